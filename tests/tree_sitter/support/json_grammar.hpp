#pragma once
// The JSON grammar compiled into the tests as a stand-in grammar.
#include <tree_sitter/api.h>

extern "C" const TSLanguage* tree_sitter_json(void);
