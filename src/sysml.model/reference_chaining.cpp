// Feature chains applied to the ends of member type relationships.

#include "radude/sysml.model/references.hpp"

namespace radude::sysml {

std::variant<ReferenceOk, NotChainableError> apply_member_relationship_chaining_to(
    detail::TypeRelationship& relationship, Feature& chaining, ReferenceDetails details) {
    if (is<Type>(relationship.parent())) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: !referent.parent().is<Type>()",
                                                std::source_location::current(), "{}",
                                                "Expected a member relationship, not a declaration relationship");
    Types kind = relationship.type_id();
    if (kind == Types::Subclassification || kind == Types::TypeFeaturing) return NotChainableError{kind, details.end};
    bool target = details.end == ReferenceEnd::Target;
    if (relationship.try_set(target, chaining, static_cast<std::uint8_t>(details.name), details.reference_id) ==
        nullptr)
        ::radude::contract_failure_with_message("Postcondition failed: accessor.try_set_chain_directly(chaining)", std::source_location::current(),
                                 "The end refused the chaining feature");
    return ReferenceOk{&chaining, details};
}

std::string format_not_chainable(const NotChainableError& error) {
    std::string_view end = error.end == ReferenceEnd::Source   ? "source"
                           : error.end == ReferenceEnd::Target ? "target"
                                                               : "unknown";
    return fmt::format("{}::{} cannot be chained", kind_name(error.kind), end);
}

}  // namespace radude::sysml
