// Rules on metadata features and annotations: the metaclass a metadata
// feature is typed by, the features of its body, and who owns an annotation.

#include "checks.hpp"
#include "documentation.hpp"
#include "library_types.hpp"
#include "rules.hpp"

#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/membership_walk.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/type_operations.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace radude::sysml::rules {

namespace {

const StringID& not_abstract_code() {
    static const StringID code("metadata-feature-metaclass-not-abstract");
    return code;
}

// The features a type owns through feature memberships, in order.
std::vector<const Feature*> owned_features(const Type& type) {
    std::vector<const Feature*> out;
    const auto& list = type.owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (is<FeatureMembership>(list.relationships()[i]))
            if (const auto* feature = as<Feature>(list.elements()[i])) out.push_back(feature);
    return out;
}

void check_body_feature(const Feature& body, RuleContext& context) {
    const Type* owner = body.owning_type();
    const auto& heritage = body.heritage();
    std::uint32_t redefinitions = 0;
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != Types::Redefinition) continue;
        ++redefinitions;
        if (owner == nullptr) continue;
        const auto* redefined = as<Feature>(heritage.elements()[i]);
        // An unresolved name is reported by resolution.
        if (redefined == nullptr || is_placeholder(*redefined)) continue;
        const Type* general = redefined->owning_type();
        if (general != nullptr && specializes(*owner, *general)) continue;
        if (const Element* relationship = heritage.relationships()[i])
            context.report(at_field(*relationship, "target"), "Metadata body feature must redefine an inherited feature");
    }
    const auto declared = [](const std::optional<StringID>& name) { return name && !name->view().empty(); };
    if (declared(body.declared_name()))
        context.report(at_field(body, "declared_name", DiagnosticSeverity::Warning),
                       "Metadata body feature must not have a declared name");
    if (declared(body.declared_short_name()))
        context.report(at_field(body, "declared_short_name", DiagnosticSeverity::Warning),
                       "Metadata body feature must not have a declared short name");
    if (redefinitions != 1) context.report(at_node(body), "Metadata body feature must redefine exactly one owning type feature");
    // Metadata values are read from the model, never from instances. Analysis
    // decides evaluability; before it nothing is known.
    if (const Expression* value = body.value_expression();
        value != nullptr && value->sema_state() >= SemaState::Resolved && !is_model_level_evaluable(*value))
        context.report(at_node(*value), "Metadata body feature value must be model-level evaluable");
}


// Whether kind `a` is kind `b` or one of its subtypes.
bool kind_conforms(Types a, Types b) {
    const KindRow* row = subtype_row(b);
    const auto index = static_cast<std::size_t>(a);
    return row != nullptr && index < kind_count && (*row)[kind_count - 1 - index] == '1';
}

// The element kind whose reflective library metaclass `general` is, if any.
std::optional<Types> metaclass_kind(const Type& general, const stdlib::Cached* lib) {
    if (general.document().document_tier() != DocumentTier::StandardLibrary) return std::nullopt;
    const auto& name = general.declared_name();
    if (!name || name->view().empty()) return std::nullopt;
    for (std::size_t k = 0; k < kind_count; ++k) {
        const auto kind = static_cast<Types>(k);
        if (kind_name(kind) != name->view()) continue;
        if (const Element* cached = lib != nullptr ? lib->metaclass_for(kind) : nullptr) {
            if (cached == &general) return kind;
            continue;
        }
        const auto path = stdlib::metaclass_path(kind);
        std::string joined;
        for (std::string_view segment : path) joined += joined.empty() ? std::string(segment) : "::" + std::string(segment);
        if (!path.empty() && qualified_name(general) == joined) return kind;
    }
    return std::nullopt;
}

// The metaclass kinds an annotated-element feature admits: the library
// metaclasses among its generals, the nearest on each branch.
std::vector<Types> admitted_kinds(const Feature& feature, const stdlib::Cached* lib) {
    std::vector<Types> kinds;
    auto stream = heritage_stream(feature, HeritageOptions{false, true, true});
    while (auto general = stream.next()) {
        if (general->target == nullptr) continue;
        if (auto kind = metaclass_kind(*general->target, lib)) {
            kinds.push_back(*kind);
            stream.prune();
        }
    }
    return kinds;
}

bool admits(std::vector<Types> kinds, Types annotated) {
    if (kinds.empty()) return false;
    if (kinds.size() > 1) {
        // Keep the most specific kinds: drop each that another, different one conforms to.
        std::vector<Types> specific;
        for (Types k : kinds) {
            const bool general = std::any_of(kinds.begin(), kinds.end(),
                                             [&](Types other) { return other != k && kind_conforms(other, k); });
            if (!general) specific.push_back(k);
        }
        kinds = std::move(specific);
    }
    return std::all_of(kinds.begin(), kinds.end(), [&](Types k) { return kind_conforms(annotated, k); });
}

}  // namespace

RuleDescriptor MetadataFeatureAnnotatedElement::descriptor() {
    return make_descriptor("metadata-feature-annotated-element", documentation("metadata-feature-annotated-element"));
}

void MetadataFeatureAnnotatedElement::check(const Feature& metadata, RuleContext& context) const {
    // Inherited features and the library's metaclasses come with resolution.
    if (metadata.sema_state() < SemaState::Resolved) return;
    const stdlib::Cached* lib = run_library(context);
    static constexpr std::array<std::string_view, 3> base_path{"Metaobjects", "Metaobject", "annotatedElement"};
    const auto* base = lib != nullptr ? as<Type>(lib->named(stdlib::Named::metadata_annotated_element)) : nullptr;
    std::vector<const Feature*> restricting;
    MembershipWalkOptions options;
    options.inherited = WalkMode::OwnThenOther;
    ReferenceContext seen;
    visit_memberships(
        metadata, options,
        [&](Membership&, Element& element) {
            const auto* feature = as<Feature>(&element);
            if (feature != nullptr && !is_placeholder(*feature) && !is_abstract(*feature) &&
                is_library_type(*feature, base, base_path))
                restricting.push_back(feature);
            return false;
        },
        &seen);
    if (restricting.empty()) return;
    std::vector<std::vector<Types>> kinds;
    kinds.reserve(restricting.size());
    for (const Feature* feature : restricting) kinds.push_back(admitted_kinds(*feature, lib));
    for (const Element* annotated : annotated_elements(metadata)) {
        if (annotated == nullptr || is_placeholder(*annotated)) continue;
        const bool allowed = std::any_of(kinds.begin(), kinds.end(),
                                         [&](const auto& admitted) { return admits(admitted, annotated->type_id()); });
        if (allowed) continue;
        DiagnosticArgs args = at_node(metadata);
        for (const Feature* feature : restricting) args.related_information.push_back(note_at(*feature, "Tried annotated element here"));
        const auto index = static_cast<std::size_t>(annotated->type_id());
        context.report(std::move(args), "Metadata feature cannot annotate {}",
                       index < kind_count ? kind_name(annotated->type_id()) : std::string_view("unknown"));
    }
}

RuleKinds MetadataFeatureBody::kinds() { return exactly<MetadataFeature>() | exactly<MetadataUsage>(); }

RuleDescriptor MetadataFeatureBody::descriptor() {
    return make_descriptor("metadata-feature-body", documentation("metadata-feature-body"));
}

void MetadataFeatureBody::check(const Feature& metadata, RuleContext& context) const {
    // The metadata feature's own body features from the last to the first;
    // the features nested in each follow it.
    std::vector<const Feature*> pending = owned_features(metadata);
    while (!pending.empty()) {
        const Feature* body = pending.back();
        pending.pop_back();
        check_body_feature(*body, context);
        const auto nested = owned_features(*body);
        pending.insert(pending.end(), nested.begin(), nested.end());
    }
}

RuleDescriptor MetadataFeatureMetaclass::descriptor() {
    static const std::array<RuleCode, 1> extra{
        RuleCode{not_abstract_code(), std::nullopt, documentation("metadata-feature-metaclass-not-abstract")}};
    return make_descriptor("metadata-feature-metaclass", documentation("metadata-feature-metaclass"), extra);
}

void MetadataFeatureMetaclass::check(const Feature& metadata, RuleContext& context) const {
    // The typings come with resolution (the library's metaclasses among them).
    if (metadata.sema_state() < SemaState::Resolved) return;
    std::vector<const Type*> metaclasses;
    auto stream = heritage_stream(metadata, HeritageOptions{true, true, true});
    while (const Type* typed = first_typing(stream)) {
        // An unresolved type is reported by resolution.
        if (is_placeholder(*typed)) return;
        if (typed->type_id() == Types::Metaclass || typed->type_id() == Types::MetadataDefinition)
            metaclasses.push_back(typed);
    }
    const auto specific = most_specific_types(metaclasses);
    if (specific.size() != 1) {
        DiagnosticArgs args = at_node(metadata);
        for (const Type* type : specific) args.related_information.push_back(note_at_name(*type, "Metaclass declared here"));
        context.report(std::move(args), "Metadata feature must be typed by exactly one metaclass");
    }
    if (!specific.empty() && is_abstract(*specific.front())) {
        DiagnosticArgs args = with_code(at_node(metadata), not_abstract_code());
        args.related_information.push_back(note_at_name(*specific.front(), "Abstract type declared here"));
        context.report(std::move(args), "Metadata feature cannot be typed by an abstract metaclass");
    }
}

RuleDescriptor AnnotationAnnotatingElement::descriptor() {
    return make_descriptor("annotation-annotating-element", documentation("annotation-annotating-element"));
}

void AnnotationAnnotatingElement::check(const Annotation& annotation, RuleContext& context) const {
    if (annotation.owned_annotating_element() != nullptr) return;
    static const RuleKinds annotating =
        kinds_of<AnnotatingElement>() | kinds_of<MetadataFeature>() | kinds_of<MetadataUsage>();
    const Element* parent = annotation.parent();
    if (parent != nullptr && annotating.test(static_cast<std::size_t>(parent->type_id()))) return;
    context.report(at_field(annotation, "target"), "Annotation must either own or be owned by its annotating element");
}

}  // namespace radude::sysml::rules
