// Rules on redefinitions and subsettings: the direction and end of a
// redefining feature, the featuring types of redefining and subsetting
// features, and the uniqueness and constancy a subsetting feature keeps.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/featuring_stream.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace radude::sysml::rules {

namespace {

std::atomic<bool>& validate_ignored_flag() noexcept {
    static std::atomic<bool> flag{std::getenv("RADUDE_VALIDATE_IGNORED") != nullptr};
    return flag;
}

const StringID& end_conformance_code() {
    static const StringID code("redefinition-end-conformance");
    return code;
}

const StringID& constant_conformance_code() {
    static const StringID code("subsetting-constant-conformance");
    return code;
}

std::string_view direction_name(std::optional<FeatureDirectionKind> direction) {
    if (!direction || *direction == FeatureDirectionKind::None) return "none";
    switch (*direction) {
        case FeatureDirectionKind::In: return "in";
        case FeatureDirectionKind::Inout: return "inout";
        case FeatureDirectionKind::Out: return "out";
        default: return "unknown";
    }
}

std::optional<FeatureDirectionKind> present(std::optional<FeatureDirectionKind> direction) {
    if (direction && *direction == FeatureDirectionKind::None) return std::nullopt;
    return direction;
}

DiagnosticRelatedInformation note_at_field(const Element& element, std::string_view field, std::string message) {
    auto info = note_at(element, std::move(message));
    info.segment = DocumentSegment::from_node_field(element, field, 0);
    return info;
}

// The kinds whose features are the ends of an association or a connector.
const RuleKinds& association_or_connector_kinds() {
    static const RuleKinds kinds = kinds_of<Association>() | kinds_of<Connector>() | kinds_of<ConnectorAsUsage>() |
                                   kinds_of<ConnectionDefinition>() | kinds_of<AllocationDefinition>() |
                                   kinds_of<InterfaceDefinition>() | kinds_of<FlowDefinition>();
    return kinds;
}

const RuleKinds& connector_kinds() {
    static const RuleKinds kinds = kinds_of<Connector>() | kinds_of<ConnectorAsUsage>();
    return kinds;
}

// The feature a relationship relates, none for an unresolved reference (left
// empty or filled with a placeholder): such a reference is reported by
// resolution, not here.
const Feature* resolved(const Feature* feature) noexcept {
    return feature != nullptr && !is_placeholder(*feature) ? feature : nullptr;
}

bool has_kind(const Element* element, const RuleKinds& kinds) {
    return element != nullptr && kinds.test(static_cast<std::size_t>(element->type_id()));
}

void check_redefinition_direction(RuleContext& context, const Redefinition& redefinition, const Feature& redefined,
                                  std::optional<FeatureDirectionKind> direction, const Feature& redefining,
                                  const Type& type) {
    const auto expected = present(direction_of(type, redefined));
    if (!expected) return;
    if (direction && (*expected == FeatureDirectionKind::Inout || *direction == *expected)) return;
    DiagnosticArgs args = at_node(redefinition);
    args.related_information.push_back(note_at_field(
        redefining, "direction",
        fmt::format("Redefining feature has a direction of {}, expected {}", direction_name(direction),
                    direction_name(expected))));
    args.related_information.push_back(note_at_field(redefined, "direction", "Redefined feature direction here"));
    context.report(std::move(args), "Redefining feature must have a compatible direction");
}

// Adds every feature that `feature` redefines, directly or through the
// features it redefines, to `out`.
void collect_redefined_features(const Feature& feature, std::vector<const Feature*>& out) {
    std::vector<const Feature*> queue{&feature};
    while (!queue.empty()) {
        const Feature* current = queue.back();
        queue.pop_back();
        const auto& heritage = current->heritage();
        for (std::uint32_t i = 0; i < heritage.size(); ++i) {
            if (heritage.relationship_types()[i] != Types::Redefinition) continue;
            const auto* redefined = as<Feature>(heritage.elements()[i]);
            if (redefined == nullptr || std::find(out.begin(), out.end(), redefined) != out.end()) continue;
            out.push_back(redefined);
            queue.push_back(redefined);
        }
    }
}

bool share_redefined_feature(const Feature& a, const Feature& b) {
    std::vector<const Feature*> first;
    std::vector<const Feature*> second;
    collect_redefined_features(a, first);
    if (first.empty()) return false;
    collect_redefined_features(b, second);
    for (const Feature* feature : second)
        if (std::find(first.begin(), first.end(), feature) != first.end()) return true;
    return false;
}

bool owns_feature_member(const Type& type) {
    const auto& list = type.owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (is<Membership>(list.relationships()[i]) && is<Feature>(list.elements()[i])) return true;
    return false;
}

bool is_base_anything(const Type& type) {
    const auto name = type.name();
    if (!name || name->view() != "Anything") return false;
    const Namespace* owner = type.owning_namespace();
    if (owner == nullptr) return false;
    const auto owner_name = owner->name();
    const auto owner_short = owner->short_name();
    const bool base = (owner_name && owner_name->view() == "Base") || (owner_short && owner_short->view() == "Base");
    const Namespace* root = owner->owning_namespace();
    return base && root != nullptr && root->owning_namespace() == nullptr;
}

// Whether `type` specializes `f`, looking through feature chains, a variant counting as a specialization of
// the variation that owns it. An enumeration value is typed by its
// enumeration and a variant usage subsets its variation usage, but resolution
// does not add those implied relationships yet; without them every
// redefinition inside a variant would be reported.
bool specializes_through_variation(const Type& type, const Type& f) {
    const Type* current = &type;
    for (int depth = 0; current != nullptr && depth < 64; ++depth) {
        // A feature that references or subsets a chain (`perform a.b`, the
        // end of `flow from a.b.c`) specializes the chain's last feature.
        if (conforms(*current, f)) return true;
        if (!is<VariantMembership>(current->parent())) return false;
        current = as<Type>(current->owning_namespace());
    }
    return false;
}

// Whether the featuring type `f` of a subsetted feature can be reached from
// the featuring types of `subsetting`, climbing through featuring types that
// are features. Each feature is searched once, so featuring types that form a
// cycle still end the search.
bool featuring_type_reachable(const Type& f, const Feature& subsetting) {
    const auto* f_feature = as<Feature>(&f);
    const bool f_without_features = f_feature != nullptr && !owns_feature_member(f);
    boost::container::small_vector<const Feature*, 32> stack{&subsetting};
    boost::unordered_flat_set<const Feature*> pushed{&subsetting};
    while (!stack.empty()) {
        const Feature* x = stack.back();
        stack.pop_back();
        auto stream = featuring_types(*x);
        while (auto featuring = stream.next()) {
            const Type* p = featuring->type;
            if (p == nullptr) continue;
            if (specializes_through_variation(*p, f)) return true;
            const auto* p_feature = as<Feature>(p);
            if (p_feature == nullptr) continue;
            if (f_without_features && !owns_feature_member(*p_feature) &&
                share_redefined_feature(*p_feature, *f_feature))
                return true;
            if (pushed.insert(p_feature).second) stack.push_back(p_feature);
        }
    }
    return false;
}

void append_featuring_type_notes(const Feature& feature, std::string_view format,
                                 std::vector<DiagnosticRelatedInformation>& out) {
    auto stream = featuring_types(feature);
    while (auto featuring = stream.next()) {
        if (featuring->type == nullptr) continue;
        auto info = note_at_name(*featuring->type, fmt::format(fmt::runtime(format), qualified_name(*featuring->type)));
        info.depth = 1;
        out.push_back(std::move(info));
    }
}

bool value_is(const Feature& feature, const Feature& target) {
    const Expression* value = feature.value_expression();
    if (value == nullptr) return false;
    if (const auto* reference = as<FeatureReferenceExpression>(value))
        if (referent(*reference) == &target) return true;
    return expression_result(*value) == &target;
}

}  // namespace

bool validate_ignored() noexcept { return validate_ignored_flag().load(); }
void set_validate_ignored(bool value) noexcept { validate_ignored_flag().store(value); }

RuleDescriptor RedefinitionConformance::descriptor() {
    static const std::array<RuleCode, 1> extra{
        RuleCode{end_conformance_code(), std::nullopt, documentation("redefinition-end-conformance")}};
    return make_descriptor("redefinition-direction-conformance", documentation("redefinition-direction-conformance"),
                           extra);
}

void RedefinitionConformance::check(const Redefinition& redefinition, RuleContext& context) const {
    const Feature* redefined = resolved(redefinition.redefined_feature());
    const Feature* redefining = resolved(redefinition.redefining_feature());
    if (redefined == nullptr || redefining == nullptr) return;
    const auto direction = present(redefining->direction());
    const Type* owner = redefining->owning_type();

    if (const auto* flow_end = as<FlowEnd>(owner)) {
        if (const Relationship* subsetting =
                first_relationship_of(flow_end->heritage(), Types::ReferenceSubsetting)) {
            // A flow end's feature is directed relative to the feature that the end references.
            // Written without a direction (`flow from a.b to c.d`), it stands for the feature it
            // redefines and has that feature's direction, so only a written direction is compared.
            // Analysis gives such a feature the direction of its end, which
            // was not written either: the declared direction is compared.
            const auto written = present(redefining->declared_direction());
            if (!written) return;
            if (const auto* referenced = as<Feature>(subsetting->related_element()))
                check_redefinition_direction(context, redefinition, *redefined, written, *redefining,
                                             feature_target(*referenced));
            return;
        }
    }
    if (redefining->is_variable()) {
        if (owner != nullptr)
            check_redefinition_direction(context, redefinition, *redefined, direction, *redefining, *owner);
    } else {
        auto stream = featuring_types(*redefining);
        while (auto featuring = stream.next())
            if (featuring->type != nullptr)
                check_redefinition_direction(context, redefinition, *redefined, direction, *redefining,
                                             *featuring->type);
    }

    if (!redefined->is_end() || redefining->is_end()) return;
    if (end_conformance != conf::RedefinitionEndConformance::all &&
        !has_kind(owner, association_or_connector_kinds()))
        return;
    DiagnosticArgs args = with_code(at_node(redefinition), end_conformance_code());
    args.related_information.push_back(
        redefined->declared_is_end()
            ? note_at_field(*redefined, "is_end", "Redefined feature declared `end` here")
            : note_at_name(*redefined, "Redefined feature is implicitly `end` feature"));
    context.report(std::move(args), "Redefining feature must be an `end` feature because it redefines an `end` feature");
}

RuleDescriptor RedefinitionFeaturingTypes::descriptor() {
    return make_descriptor("redefinition-featuring-types", documentation("redefinition-featuring-types"));
}

void RedefinitionFeaturingTypes::check(const Redefinition& redefinition, RuleContext& context) const {
    const Feature* redefined = resolved(redefinition.redefined_feature());
    if (redefined == nullptr || redefined->parent() == &redefinition) return;
    const Feature* redefining = resolved(redefinition.redefining_feature());
    if (redefining == nullptr) return;
    const auto comparison = featuring_types_equal(*redefining, *redefined, true);
    std::string_view message;
    if (comparison.a_size == 0) {
        message = "A package-level feature cannot be redefined";
    } else if (comparison.equal) {
        message = "Featuring types of redefining and redefined features cannot be the same";
    } else {
        return;
    }
    DiagnosticArgs args = at_field(redefinition, "target");
    args.related_information.push_back(note_at_name(*redefined, "Redefined feature declared here"));
    context.report(std::move(args), "{}", message);
}

RuleDescriptor SubsettingFeaturingTypes::descriptor() {
    return make_descriptor("subsetting-featuring-types", documentation("subsetting-featuring-types"));
}

void SubsettingFeaturingTypes::check(const Subsetting& subsetting, RuleContext& context) const {
    if (subsetting.is_implied() && subsetting.is_ignored() && !validate_ignored()) return;
    const Feature* subsetted = resolved(subsetting.subsetted_feature());
    const Feature* feature = resolved(subsetting.subsetting_feature());
    if (subsetted == nullptr || feature == nullptr) return;
    if (has_kind(subsetted->owning_type(), connector_kinds()) || has_kind(feature->owning_type(), connector_kinds()))
        return;
    if (value_is(*feature, *subsetted)) return;
    // The featuring types of a cross feature are the other ends of its
    // association, which resolution does not give it; the cross-feature rules
    // check it instead.
    if (const auto* end = as<Feature>(feature->owning_namespace()); end != nullptr && end->owned_cross_feature() == feature)
        return;
    // An argument of an invocation redefines a parameter of the invoked
    // function; the invocation rules check that redefinition.
    if (is<InvocationExpression>(feature->owning_type())) return;

    auto stream = featuring_types(*subsetted);
    while (auto featuring = stream.next()) {
        const Type* f = featuring->type;
        if (f == nullptr || is_base_anything(*f) || featuring_type_reachable(*f, *feature)) continue;
        const auto severity =
            is<FlowEnd>(feature->owning_type()) ? DiagnosticSeverity::Error : DiagnosticSeverity::Warning;
        DiagnosticArgs args = at_field(subsetting, "target", severity);
        args.related_information.push_back(note_at_name(*subsetted, "Subsetted feature declared here"));
        append_featuring_type_notes(*subsetted, "Subsetted feature is featured by {}", args.related_information);
        args.related_information.push_back(note_at_name(
            *feature,
            "Because featuring types of subsetted feature do not conform to the featuring types of the subsetting "
            "feature"));
        append_featuring_type_notes(*feature, "Subsetting feature is featured by {}", args.related_information);
        context.report(std::move(args),
                       "Subsetted feature must be accessible from the subsetting feature (use dot notation for nesting)");
        return;
    }
}

RuleDescriptor SubsettingConformance::descriptor() {
    static const std::array<RuleCode, 1> extra{
        RuleCode{constant_conformance_code(), std::nullopt, documentation("subsetting-constant-conformance")}};
    return make_descriptor("subsetting-uniqueness-conformance", documentation("subsetting-uniqueness-conformance"),
                           extra);
}

void SubsettingConformance::check(const Subsetting& subsetting, RuleContext& context) const {
    const Feature* subsetted = resolved(subsetting.subsetted_feature());
    const Feature* feature = resolved(subsetting.subsetting_feature());
    if (subsetted == nullptr || feature == nullptr) return;
    // Resolution adds implied subsettings of library collections (such as a
    // port's `ownedPorts`) without regard to uniqueness; only the written
    // subsettings and those the model implies by itself are compared.
    if (subsetted->is_unique() && !feature->is_unique() && !subsetting.is_ignored()) {
        DiagnosticArgs args = at_node(subsetting);
        args.related_information.push_back(
            note_at_field(*feature, "is_nonunique", "Subsetting feature is declared nonunique here"));
        args.related_information.push_back(note_at_name(*subsetted, "Subsetted feature declared here"));
        context.report(std::move(args), "Subsetting feature cannot be nonunique if subsetted feature is unique");
    }
    if (subsetted->is_constant() && feature->is_variable() && !feature->is_constant()) {
        DiagnosticArgs args = with_code(at_node(subsetting), constant_conformance_code());
        args.related_information.push_back(
            subsetted->declared_is_constant()
                ? note_at_field(*subsetted, "is_constant", "Subsetted feature is declared `constant` here")
                : note_at_name(*subsetted,
                               "Subsetted feature is implicitly constant because it is `variable` and `end`"));
        context.report(std::move(args),
                       "Subsetting feature must be constant because it is `variable` and subsets a `constant` feature");
    }
}

}  // namespace radude::sysml::rules
