// Rules on the specializations, conjugations, type operators and owned
// multiplicities of types.

#include "checks.hpp"
#include "documentation.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <fmt/format.h>

namespace radude::sysml::rules {

namespace {

// Each relationship of the kind `R` in the list that relates the type to
// itself gets a diagnostic.
void report_self_relationships(const Type& type, const GenericRelatedElements& list, const RuleKinds& kinds,
                               bool include_implied, DiagnosticSeverity severity, std::string_view message,
                               RuleContext& context) {
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (!kinds.test(static_cast<std::size_t>(list.relationship_types()[i]))) continue;
        const auto* relationship = as<Relationship>(list.relationships()[i]);
        if (relationship == nullptr || list.elements()[i] != &type) continue;
        if (!include_implied && relationship->is_implied()) continue;
        context.report(at_node(*relationship, severity), "{}", message);
    }
}

// Reports the one relationship of the kinds when the type owns exactly one.
void report_single(const GenericRelatedElements& list, const RuleKinds& kinds, std::string_view message,
                   RuleContext& context) {
    const Element* last = nullptr;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (!kinds.test(static_cast<std::size_t>(list.relationship_types()[i]))) continue;
        last = list.relationships()[i];
        ++count;
    }
    if (count == 1 && last != nullptr) context.report(at_node(*last), "{}", message);
}

}  // namespace

RuleDescriptor SpecializationSpecificNotConjugated::descriptor() {
    return make_descriptor("specialization-specific-not-conjugated",
                           documentation("specialization-specific-not-conjugated"));
}

void SpecializationSpecificNotConjugated::check(const Specialization& specialization, RuleContext& context) const {
    const Type* specific = specialization.specific();
    if (specific == nullptr) return;
    const auto& heritage = specific->heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != Types::Conjugation) continue;
        const Element* conjugation = heritage.relationships()[i];
        if (conjugation == nullptr) continue;
        DiagnosticArgs args = at_field(specialization, "source");
        args.related_information.push_back(note_at(*conjugation, "Conjugator declared here"));
        context.report(std::move(args), "Conjugated type cannot be a specialized type");
        return;
    }
}

RuleDescriptor TypeAtMostOneConjugator::descriptor() {
    return make_descriptor("type-at-most-one-conjugator", documentation("type-at-most-one-conjugator"));
}

void TypeAtMostOneConjugator::check(const Type& type, RuleContext& context) const {
    static const RuleKinds conjugations = exactly<Conjugation>() | exactly<PortConjugation>();
    report_duplicate_relationships(type.heritage(), context, "Type cannot have more than one conjugator",
                                   "conjugator", conjugations);
}

RuleDescriptor TypeSpecializationNotSelf::descriptor() {
    return make_descriptor("type-specialization-not-self", documentation("type-specialization-not-self"));
}

void TypeSpecializationNotSelf::check(const Type& type, RuleContext& context) const {
    RuleKinds kinds;
    kinds.flip();
    kinds.reset(static_cast<std::size_t>(Types::Conjugation));
    report_self_relationships(type, type.heritage(), kinds, false, severity,
                              "Type specialization to itself has no effect", context);
}

RuleDescriptor TypeDifferencingTypesNotSelf::descriptor() {
    return make_descriptor("type-differencing-types-not-self", documentation("type-differencing-types-not-self"));
}

void TypeDifferencingTypesNotSelf::check(const Type& type, RuleContext& context) const {
    report_self_relationships(type, type.type_relationships(), exactly<Differencing>(), true,
                              DiagnosticSeverity::Error, "Type cannot difference with itself", context);
}

RuleDescriptor TypeIntersectingTypesNotSelf::descriptor() {
    return make_descriptor("type-intersecting-types-not-self", documentation("type-intersecting-types-not-self"));
}

void TypeIntersectingTypesNotSelf::check(const Type& type, RuleContext& context) const {
    report_self_relationships(type, type.type_relationships(), exactly<Intersecting>(), true,
                              DiagnosticSeverity::Error, "Type cannot intersect with itself", context);
}

RuleDescriptor TypeUnioningTypesNotSelf::descriptor() {
    return make_descriptor("type-unioning-types-not-self", documentation("type-unioning-types-not-self"));
}

void TypeUnioningTypesNotSelf::check(const Type& type, RuleContext& context) const {
    report_self_relationships(type, type.type_relationships(), exactly<Unioning>(), true, DiagnosticSeverity::Error,
                              "Type cannot union with itself", context);
}

RuleDescriptor TypeOwnedDifferencingNotOne::descriptor() {
    return make_descriptor("type-owned-differencing-not-one", documentation("type-owned-differencing-not-one"));
}

void TypeOwnedDifferencingNotOne::check(const Type& type, RuleContext& context) const {
    report_single(type.type_relationships(), exactly<Differencing>(), "Type cannot have only one differencing",
                  context);
}

RuleDescriptor TypeOwnedIntersectingNotOne::descriptor() {
    return make_descriptor("type-owned-intersecting-not-one", documentation("type-owned-intersecting-not-one"));
}

void TypeOwnedIntersectingNotOne::check(const Type& type, RuleContext& context) const {
    report_single(type.type_relationships(), exactly<Intersecting>(), "Type cannot have only one intersecting",
                  context);
}

RuleDescriptor TypeOwnedUnioningNotOne::descriptor() {
    return make_descriptor("type-owned-unioning-not-one", documentation("type-owned-unioning-not-one"));
}

void TypeOwnedUnioningNotOne::check(const Type& type, RuleContext& context) const {
    report_single(type.type_relationships(), exactly<Unioning>(), "Type cannot have only one unioning", context);
}

RuleDescriptor TypeOwnedMultiplicity::descriptor() {
    return make_descriptor("type-owned-multiplicity", documentation("type-owned-multiplicity"));
}

void TypeOwnedMultiplicity::check(const Type& type, RuleContext& context) const {
    const Element* first = as<MultiplicityRange>(type.multiplicity());
    const auto& owned = type.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        const Types kind = owned.element_types()[i];
        if (kind != Types::Multiplicity && kind != Types::MultiplicityRange) continue;
        const Element* multiplicity = owned.elements()[i];
        if (multiplicity == nullptr) continue;
        if (first == nullptr) {
            first = multiplicity;
            continue;
        }
        DiagnosticArgs args = at_node(*multiplicity);
        args.related_information.push_back(note_at(*first, "Multiplicity already declared here"));
        context.report(std::move(args), "Type can own at most one multiplicity");
    }
}

}  // namespace radude::sysml::rules
