#include "radude/sysml.model/placeholders.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <cstdio>
#include <exception>

namespace radude::sysml {

namespace {

struct PlaceholderRow {
    Types kind;
    const char* name;
};

constexpr PlaceholderRow placeholder_rows[] = {
    {Types::Classifier, "<placeholder Classifier>"},
    {Types::Namespace, "<placeholder Namespace>"},
    {Types::Feature, "<placeholder Feature>"},
    {Types::Metaclass, "<placeholder Metaclass>"},
    {Types::Membership, "<placeholder Membership>"},
    {Types::ConjugatedPortDefinition, "<placeholder ConjugatedPortDefinition>"},
};

GeneratedDocument* build_placeholder_document() {
    static Ref<GeneratedDocument> document = make_document({.url = boost::urls::url("memory://placeholders.sysml"),
                                                            .language = StringID("sysml"),
                                                            .tier = DocumentTier::Project});
    for (const PlaceholderRow& row : placeholder_rows) {
        document->make_element(row.kind).set_declared_name(StringID(row.name));
    }
    return document.get();
}

/// The first live element of `kind` in the placeholder document; the
/// namespace family skips the root.
template <class T>
T& first_of_kind(Types kind) {
    PoolRange range = placeholder_document().pool_range(kind);
    auto it = range.begin();
    if (kind == Types::Namespace) ++it;
    return *unchecked_as<T>(*it);
}

}  // namespace

GeneratedDocument& placeholder_document() {
    static GeneratedDocument* document = build_placeholder_document();
    return *document;
}

bool is_placeholder(const Element& element) noexcept {
    try {
        return &element.document_ref() == &placeholder_document();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot build the placeholder document: %s\n", e.what());
        std::terminate();
    }
}

Element& placeholder_element_reference() {
    static Element& e = first_of_kind<Namespace>(Types::Namespace);
    return e;
}
Namespace& placeholder_namespace_reference() {
    static Namespace& e = first_of_kind<Namespace>(Types::Namespace);
    return e;
}
Type& placeholder_type_reference() {
    static Type& e = first_of_kind<Classifier>(Types::Classifier);
    return e;
}
Classifier& placeholder_classifier_reference() {
    static Classifier& e = first_of_kind<Classifier>(Types::Classifier);
    return e;
}
Feature& placeholder_feature_reference() {
    static Feature& e = first_of_kind<Feature>(Types::Feature);
    return e;
}
Metaclass& placeholder_metaclass_reference() {
    static Metaclass& e = first_of_kind<Metaclass>(Types::Metaclass);
    return e;
}
Membership& placeholder_membership_reference() {
    static Membership& e = first_of_kind<Membership>(Types::Membership);
    return e;
}
ConjugatedPortDefinition& placeholder_conjugated_port_definition_reference() {
    static ConjugatedPortDefinition& e = first_of_kind<ConjugatedPortDefinition>(Types::ConjugatedPortDefinition);
    return e;
}

Element& select_placeholder_reference(Types kind) {
    // Follows the class tree: memberships, the non-type namespaces, types,
    // classifiers (a metaclass and a conjugated port definition have their
    // own), features; everything else gets the namespace seen as an element.
    if (is_subtype_kind(kind, Types::Membership)) return placeholder_membership_reference();
    if (kind == Types::Metaclass) return placeholder_metaclass_reference();
    if (kind == Types::ConjugatedPortDefinition) return placeholder_conjugated_port_definition_reference();
    if (kind == Types::Type) return placeholder_type_reference();
    if (is_subtype_kind(kind, Types::Classifier)) return placeholder_classifier_reference();
    if (is_subtype_kind(kind, Types::Feature)) return placeholder_feature_reference();
    if (is_subtype_kind(kind, Types::Namespace)) return placeholder_namespace_reference();
    return placeholder_element_reference();
}

}  // namespace radude::sysml
