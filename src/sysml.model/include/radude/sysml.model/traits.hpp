#pragma once
// The traits type that binds the language-independent document layer (typed
// nodes, node handles, documents) to the model: its node-type enumeration,
// its node and document classes and the kind tests behind typed casts.

#include "radude/sysml.model/generated/kinds.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace radude::sysml {

class Element;
class GeneratedDocument;

struct SysMLTraits {
    /// The node-type enumeration: a node's type byte is a `Types` value.
    using NodeType = Types;
    /// The class every node of the language derives from.
    using Node = Element;
    /// The language's concrete document.
    using Document = GeneratedDocument;

    static constexpr std::size_t type_count = kind_count;

    [[nodiscard]] static std::string_view type_name(std::uint8_t type) noexcept {
        return type < kind_count ? kind_name(static_cast<Types>(type)) : std::string_view("<unknown>");
    }
};

}  // namespace radude::sysml
