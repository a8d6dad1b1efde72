#pragma once

// The generated KerML grammar: a constant language record for the parsing
// runtime, the same pointer on every call, safe to use from any thread.

typedef struct TSLanguage TSLanguage;

#ifdef __cplusplus
extern "C" {
#endif

const TSLanguage *tree_sitter_kerml(void);

#ifdef __cplusplus
}
#endif
