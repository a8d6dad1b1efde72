#pragma once
// Small helpers that build model trees by hand for the model tests.

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <optional>
#include <string_view>

namespace radude::sysml::testing_model {

using detail::Ownership;
using detail::RelatedElements;

struct Model {
    Ref<GeneratedDocument> doc = make_document({});
    Namespace& root() { return *doc->root(); }

    /// A new element of `kind` owned by `in` through a new `relationship`.
    template <class T = Element>
    T& own(Namespace& in, Types kind, std::string_view name = {}, Types relationship = Types::OwningMembership) {
        auto r = RelatedElements::create_owned_element({&in, &in.owned_relationship_list()}, kind, relationship);
        if (!name.empty()) r.element->set_declared_name(StringID(name));
        return static_cast<T&>(*r.element);
    }
    Membership& owning_membership_of(Element& e) { return static_cast<Membership&>(*e.parent()); }

    /// An alias membership in `in` naming `target`.
    Membership& alias(Namespace& in, Element& target, std::string_view name = {}) {
        auto r = RelatedElements::create_owned_relationship(
            {&in, &in.owned_relationship_list()}, {&target, std::nullopt, Types::Membership, Ownership::Referenced});
        if (!name.empty()) r.relationship->set_declared_name(StringID(name));
        return static_cast<Membership&>(*r.relationship);
    }

    /// An import of `target` in `in`.
    Import& import(Namespace& in, Element& target, Types kind = Types::NamespaceImport,
                   std::optional<VisibilityKind> visibility = std::nullopt, bool recursive = false,
                   bool import_all = false) {
        auto r = RelatedElements::create_owned_relationship(
            {&in, &in.owned_relationship_list()}, {&target, std::nullopt, kind, Ownership::Referenced});
        auto& i = static_cast<Import&>(*r.relationship);
        if (visibility) i.set_header(header::visibility, static_cast<unsigned>(*visibility));
        i.set_header(header::is_recursive, recursive ? 1 : 0);
        i.set_header(header::is_import_all, import_all ? 1 : 0);
        return i;
    }

    /// A heritage relationship of `kind` from `specific` to `general`.
    Relationship& specialize(Type& specific, Type& general, Types kind = Types::Subclassification,
                             bool implied = false) {
        auto r = RelatedElements::create_owned_relationship(
            {&specific, &specific.heritage()}, {&general, std::nullopt, kind, Ownership::Referenced});
        r.relationship->set_is_implied(implied);
        return *r.relationship;
    }
};

inline void set_visibility(Element& relationship, VisibilityKind v) {
    relationship.set_header(header::visibility, static_cast<unsigned>(v));
}

}  // namespace radude::sysml::testing_model
