#include <radude/protocol/base_types.hpp>

namespace radude::protocol {
static_assert(sizeof(TextDocumentSaveReason) == 1);
}
