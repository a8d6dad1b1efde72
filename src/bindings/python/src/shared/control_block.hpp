#pragma once
// `_internal._ControlBlock`: keeps one counted native object alive on behalf
// of the Python object it is attached to (a document's Python object holds
// its document through one).

#include <radude/core/intrusive_refcount.hpp>

namespace radude::py {

struct ControlBlock {
    radude::Ref<radude::AtomicIntrusiveBase> target;
};

}  // namespace radude::py
