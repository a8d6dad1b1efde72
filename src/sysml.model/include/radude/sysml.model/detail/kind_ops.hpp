#pragma once
// Per-kind construction and destruction of pooled elements, one row per
// concrete kind in pool order (generated from the metamodel description).

#include "radude/sysml.model/generated/kinds.hpp"

#include <cstddef>
#include <cstdint>

namespace radude::sysml {
class GeneratedDocument;
class Element;
class PortDefinition;
}  // namespace radude::sysml

namespace radude::sysml::detail {

struct KindOps {
    Types kind;
    std::size_t size;
    std::size_t align;
    std::uint32_t slots_per_block;
    Element* (*construct)(void* slot, GeneratedDocument& document, Types kind);
    void (*destroy)(Element* element) noexcept;
};

extern const KindOps kind_ops[concrete_kind_count];

/// Gives a new port definition its conjugated port definition, owned through
/// an owning membership and conjugated back to it.
void make_conjugated_port_definition(PortDefinition& port);

}  // namespace radude::sysml::detail
