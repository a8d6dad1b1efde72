#pragma once
// The rule structs: each has a `descriptor()` and a `check` body that takes
// one element of its kinds and the context. Stateless rules are empty; rules
// configured at registration hold their option.

#include "radude/sysml.validation/rule_object.hpp"

#include <radude/sysml.conf/config.hpp>

#include <optional>
#include <string>

namespace radude::sysml::rules {

// Element, import and namespace rules.
struct ElementIsImpliedIncluded {
    static RuleDescriptor descriptor();
    void check(const Element& element, RuleContext& context) const;
};
struct ImportExplicitVisibility {
    static RuleDescriptor descriptor();
    void check(const Import& import, RuleContext& context) const;
};
struct ImportTopLevelVisibility {
    static RuleDescriptor descriptor();
    void check(const Import& import, RuleContext& context) const;
};
struct NamespaceDistinguishability {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Namespace& ns, RuleContext& context) const;
};

// Type rules.
struct SpecializationSpecificNotConjugated {
    static RuleDescriptor descriptor();
    void check(const Specialization& specialization, RuleContext& context) const;
};
struct TypeAtMostOneConjugator {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeDifferencingTypesNotSelf {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeIntersectingTypesNotSelf {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeOwnedDifferencingNotOne {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeOwnedIntersectingNotOne {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeOwnedMultiplicity {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeOwnedUnioningNotOne {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeUnioningTypesNotSelf {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeSpecializationNotSelf {
    DiagnosticSeverity severity = DiagnosticSeverity::Warning;
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};

// Multiplicity bounds.
/// "[2]", "[0..1]", "[0..*]": a range as it is written.
std::string format_range(const IntegerRange& range);
struct MultiplicityRangeBoundResultTypes {
    conf::MultiplicityBoundType bound_type = conf::MultiplicityBoundType::integer;
    static RuleDescriptor descriptor();
    void check(const MultiplicityRange& range, RuleContext& context) const;
};

}  // namespace radude::sysml::rules
