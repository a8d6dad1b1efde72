#pragma once

// Documents are shared the way text documents are: with a type-erased
// reference to the mutex that guards them.

#include <radude/languageserver.documents/shared_mutex.hpp>
