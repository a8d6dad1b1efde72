// The combinations of feature flags that cannot hold together: constant
// without variable, ends with a direction or with derived, abstract,
// composite or portion, variables outside occurrences, variable portions.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/type_operations.hpp>

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace radude::sysml::rules {

namespace {

const StringID& end_no_direction_code() {
    static const StringID code("feature-end-no-direction");
    return code;
}
const StringID& end_flags_code() {
    static const StringID code("feature-end-not-derived-abstract-composite-or-portion");
    return code;
}
const StringID& is_variable_code() {
    static const StringID code("feature-is-variable");
    return code;
}
const StringID& portion_not_variable_code() {
    static const StringID code("feature-portion-not-variable");
    return code;
}

constexpr std::array<std::string_view, 2> occurrence_name{"Occurrences", "Occurrence"};

DiagnosticRelatedInformation keyword_here(const Feature& feature, std::string_view keyword, std::string_view field) {
    auto info = note_at(feature, fmt::format("`{}` here", keyword));
    info.segment = DocumentSegment::from_node_field(feature, field, 0);
    return info;
}

std::string_view portion_field(const Feature& feature) { return is<Usage>(feature) ? "portion_kind" : "is_portion"; }

bool is_occurrence_owner(const Type& owner) {
    static const RuleKinds classes = kinds_of<Class>();
    if (classes.test(static_cast<std::size_t>(owner.type_id()))) return true;
    return specializes(owner, std::span<const std::string_view>(occurrence_name));
}

}  // namespace

RuleDescriptor FeatureConformance::descriptor() {
    static const std::array<RuleCode, 4> extra{
        RuleCode{end_no_direction_code(), std::nullopt, documentation("feature-end-no-direction")},
        RuleCode{end_flags_code(), std::nullopt, documentation("feature-end-not-derived-abstract-composite-or-portion")},
        RuleCode{is_variable_code(), std::nullopt, documentation("feature-is-variable")},
        RuleCode{portion_not_variable_code(), std::nullopt, documentation("feature-portion-not-variable")}};
    return make_descriptor("feature-constant-is-variable", documentation("feature-constant-is-variable"), extra);
}

void FeatureConformance::check(const Feature& feature, RuleContext& context) const {
    const bool variable = is_variable_feature(feature);
    const bool constant = feature.is_constant();
    if (constant && !variable)
        context.report(at_field(feature, "is_constant"), "A `constant` feature must also be `variable`");

    if (feature.is_end()) {
        const auto direction = feature.direction();
        if (direction && *direction != FeatureDirectionKind::None)
            context.report(with_code(at_field(feature, "is_end"), end_no_direction_code()),
                           "An `end` feature must not have a `direction`");

        const bool variation = is<Usage>(feature) && is_variation(static_cast<const Usage&>(feature));
        if (feature.is_derived() || is_abstract(feature) || feature.is_composite() || feature.is_portion()) {
            DiagnosticArgs args = with_code(at_name(feature), end_flags_code());
            if (feature.is_derived()) args.related_information.push_back(keyword_here(feature, "derived", "is_derived"));
            if (is_abstract_explicitly(feature))
                args.related_information.push_back(keyword_here(feature, "abstract", "is_abstract"));
            if (variation) args.related_information.push_back(keyword_here(feature, "variation", "is_variation"));
            if (feature.is_composite())
                args.related_information.push_back(keyword_here(feature, "composite", "is_composite"));
            if (feature.is_portion())
                args.related_information.push_back(keyword_here(feature, "portion", portion_field(feature)));
            context.report(std::move(args), "An `end` feature cannot be `derived`, `abstract`, `composite`, or `portion`");
        }
    }

    if (variable && !is<Usage>(feature)) {
        const Type* owner = feature.owning_type();
        if (owner == nullptr || !is_occurrence_owner(*owner))
            context.report(
                with_code(at_field(feature, feature.declared_is_variable() ? "is_variable" : "is_constant"),
                          is_variable_code()),
                "A `variable` feature must be owned by an occurrence");
    }

    if (feature.is_portion() && variable) {
        DiagnosticArgs args = with_code(at_name(feature), portion_not_variable_code());
        if (feature.declared_is_variable())
            args.related_information.push_back(keyword_here(feature, "variable", "is_variable"));
        if (constant) args.related_information.push_back(keyword_here(feature, "constant", "is_constant"));
        args.related_information.push_back(keyword_here(feature, "portion", portion_field(feature)));
        context.report(std::move(args), "A feature with `portion` cannot be `variable`");
    }
}

}  // namespace radude::sysml::rules
