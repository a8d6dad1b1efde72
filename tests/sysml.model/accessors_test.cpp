// Metaclass accessors generated from the metamodel description.

#include "model_fixture.hpp"

#include "radude/sysml.model/generated/accessors.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;
namespace acc = radude::sysml::accessors;

namespace {

TEST(Accessors, NamespaceViews) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own(p, Types::PartDefinition, "A");
    auto& alias = m.alias(p, a, "Alias");
    auto& q = m.own<Namespace>(m.root(), Types::Package, "Q");
    auto& b = m.own(q, Types::PartDefinition, "B");
    auto& import = m.import(p, q);

    EXPECT_EQ(acc::owned_membership(p).to_vector(), (std::vector<Membership*>{static_cast<Membership*>(a.parent()), &alias}));
    EXPECT_EQ(acc::owned_member(p).to_vector(), (std::vector<Element*>{&a}));
    EXPECT_EQ(acc::owned_import(p).size(), 1u);
    EXPECT_EQ(acc::owned_import(p).first(), &import);
    EXPECT_EQ(acc::imported_membership(p).to_vector(), (std::vector<Membership*>{static_cast<Membership*>(b.parent())}));
}

TEST(Accessors, AssociationEndsAndTheirTypes) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& t1 = m.own<Type>(p, Types::Classifier, "T1");
    auto& t2 = m.own<Type>(p, Types::Classifier, "T2");
    auto& assoc = m.own<Namespace>(p, Types::Association, "Assoc");
    auto& one = m.own<Type>(assoc, Types::Feature, "one", Types::EndFeatureMembership);
    m.own(assoc, Types::Feature, "plain", Types::FeatureMembership);
    EXPECT_EQ(acc::source_type(assoc), nullptr);
    m.specialize(one, t1, Types::FeatureTyping);

    // With one end the views after the first are empty.
    EXPECT_EQ(acc::target_types(assoc).size(), 0u);
    EXPECT_TRUE(acc::association_targets(assoc).empty());
    EXPECT_EQ(acc::source_type(assoc), &t1);

    auto& two = m.own<Type>(assoc, Types::Feature, "two", Types::EndFeatureMembership);
    m.specialize(two, t2, Types::FeatureTyping);
    EXPECT_EQ(acc::related_types(assoc).to_vector(), (std::vector<Type*>{&t1, &t2}));
    EXPECT_EQ(acc::target_types(assoc).to_vector(), (std::vector<Type*>{&t2}));
    EXPECT_EQ(acc::association_end(assoc).size(), 2u);
    EXPECT_EQ(acc::association_source(assoc), &one);
    EXPECT_EQ(acc::association_targets(assoc).at(0), &two);
    EXPECT_EQ(acc::association_targets(assoc).at(1), nullptr);

    // Inherited ends count for the derived association.
    auto& derived = m.own<Type>(p, Types::Association, "Derived");
    m.specialize(derived, static_cast<Type&>(static_cast<Element&>(assoc)));
    EXPECT_EQ(acc::association_end(derived).size(), 2u);
    EXPECT_EQ(acc::owned_related_elements(derived).size(), 0u);
}

TEST(Accessors, ConnectorFeaturesSkipEndsWithoutReference) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& x = m.own<Feature>(p, Types::PartUsage, "x");
    auto& y = m.own<Feature>(p, Types::PartUsage, "y");
    auto& connector = m.own<Namespace>(p, Types::Connector, "c");
    m.own(connector, Types::Feature, {}, Types::EndFeatureMembership);
    auto& e1 = m.own<Type>(connector, Types::Feature, {}, Types::EndFeatureMembership);
    auto& e2 = m.own<Type>(connector, Types::Feature, {}, Types::EndFeatureMembership);
    m.specialize(e1, x, Types::ReferenceSubsetting);
    m.specialize(e2, y, Types::ReferenceSubsetting);
    EXPECT_EQ(acc::connector_end(connector).size(), 3u);
    EXPECT_EQ(acc::source_feature(connector), &x);
    EXPECT_EQ(acc::target_feature(connector).to_vector(), (std::vector<Feature*>{&y}));
    EXPECT_EQ(acc::related_feature(connector).to_vector(), (std::vector<Feature*>{&x, &y}));
}

TEST(Accessors, BehaviourStepsAndParameters) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& action = m.own<Namespace>(p, Types::ActionDefinition, "Act");
    auto& step = m.own<Feature>(action, Types::ActionUsage, "s", Types::FeatureMembership);
    auto& in = m.own<Feature>(action, Types::ReferenceUsage, "in", Types::FeatureMembership);
    in.set_header(header::declared_direction, 0);
    EXPECT_EQ(acc::action(action).to_vector(), (std::vector<Element*>{&step}));
    EXPECT_EQ(acc::step(action).to_vector(), (std::vector<Element*>{&step}));
    EXPECT_EQ(acc::parameter(action).to_vector(), (std::vector<Feature*>{&in}));
}

TEST(Accessors, OwnAndInheritedFeatureViews) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Type>(p, Types::PartDefinition, "Base");
    auto& end = m.own<Feature>(base, Types::PartUsage, "e", Types::EndFeatureMembership);
    auto& derived = m.own<Type>(p, Types::PartDefinition, "Derived");
    auto& own = m.own<Feature>(derived, Types::PartUsage, "own", Types::FeatureMembership);
    m.specialize(derived, base);
    EXPECT_EQ(acc::feature(derived).to_vector(), (std::vector<Feature*>{&own, &end}));
    EXPECT_EQ(acc::end_feature(derived).to_vector(), (std::vector<Feature*>{&end}));
    EXPECT_TRUE(acc::owned_end_feature(derived).empty());

    auto& connector = m.own<Namespace>(p, Types::Connector, "c");
    m.own(connector, Types::Feature, {}, Types::EndFeatureMembership);
    EXPECT_TRUE(acc::owned_related_element(connector).empty());
}

TEST(Accessors, RequirementParametersAndViewConditions) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& general = m.own<Type>(p, Types::RequirementDefinition, "General");
    auto& holder = m.own(general, Types::PartUsage, "holder", Types::StakeholderMembership);
    auto& requirement = m.own<Type>(p, Types::RequirementUsage, "r");
    auto& concern = m.own(requirement, Types::ConcernUsage, "c", Types::FramedConcernMembership);
    m.specialize(requirement, general, Types::FeatureTyping);
    EXPECT_EQ(acc::stakeholder_parameter(requirement).to_vector(), (std::vector<PartUsage*>{static_cast<PartUsage*>(&holder)}));
    EXPECT_EQ(acc::framed_concern(requirement).to_vector(), (std::vector<ConcernUsage*>{static_cast<ConcernUsage*>(&concern)}));
    EXPECT_TRUE(acc::framed_concern(general).empty());

    auto& view_def = m.own<Type>(p, Types::ViewDefinition, "VD");
    auto& inherited = m.own(view_def, Types::Expression, {}, Types::ElementFilterMembership);
    auto& view = m.own<Type>(p, Types::ViewUsage, "v");
    auto& own = m.own(view, Types::Expression, {}, Types::ElementFilterMembership);
    m.specialize(view, view_def, Types::FeatureTyping);
    EXPECT_EQ(acc::owned_view_conditions(view).to_vector(), (std::vector<Expression*>{static_cast<Expression*>(&own)}));
    EXPECT_EQ(acc::view_condition(view).to_vector(),
              (std::vector<Expression*>{static_cast<Expression*>(&own), static_cast<Expression*>(&inherited)}));
}

}  // namespace

namespace {

template <class View>
std::vector<Element*> items(const View& view) {
    std::vector<Element*> out;
    for (auto* item : view.to_vector()) out.push_back(item);
    return out;
}
std::vector<Element*> item(Element* element) {
    return element != nullptr ? std::vector<Element*>{element} : std::vector<Element*>{};
}

struct Case {
    const char* accessor;
    std::vector<Element*> actual;
    std::vector<Element*> expected;
};

void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.accessor;
}

TEST(Accessors, TypesOfTypingsAndFirstTypeOfAClass) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& part_def = m.own<Type>(p, Types::PartDefinition, "PD");
    auto& individual = m.own<Type>(p, Types::OccurrenceDefinition, "Ind");
    static_cast<OccurrenceDefinition&>(static_cast<Element&>(individual)).set_is_individual(true);
    auto& item_def = m.own<Type>(p, Types::ItemDefinition, "Item");
    auto& usage = m.own<Type>(p, Types::PartUsage, "u");
    m.specialize(usage, part_def, Types::FeatureTyping);
    m.specialize(usage, individual, Types::FeatureTyping);
    m.specialize(usage, item_def, Types::FeatureTyping);
    // A subsetting is no typing: its target is never one of the types.
    auto& other = m.own<Type>(p, Types::PartUsage, "other");
    m.specialize(usage, other, Types::Subsetting);

    auto& metaclass = m.own<Type>(p, Types::Metaclass, "Meta");
    auto& metadata_def = m.own<Type>(p, Types::MetadataDefinition, "MD");
    auto& metadata = m.own<Type>(p, Types::MetadataUsage, "md");
    m.specialize(metadata, metaclass, Types::FeatureTyping);
    m.specialize(metadata, metadata_def, Types::FeatureTyping);

    auto& untyped = m.own<Type>(p, Types::PartUsage, "untyped");

    check({
        {"part_definition", items(acc::part_definition(usage)), {&part_def}},
        {"occurrence_definition", items(acc::occurrence_definition(usage)), {&part_def, &individual, &item_def}},
        {"item_definition", items(acc::item_definition(usage)), {&part_def, &item_def}},
        {"definition", items(acc::definition(usage)), {&part_def, &individual, &item_def}},
        {"individual_definition", item(acc::individual_definition(usage)), {&individual}},
        {"metaclass", item(acc::metaclass(metadata)), {&metaclass}},
        {"metadata_definition", item(acc::metadata_definition(metadata)), {&metadata_def}},
        {"definition of untyped", items(acc::definition(untyped)), {}},
        {"individual_definition of untyped", item(acc::individual_definition(untyped)), {}},
    });
    EXPECT_EQ(acc::part_definition(usage).size(), 1u);
    EXPECT_TRUE(acc::port_definition(m.own<Type>(p, Types::PortUsage, "port")).empty());
}

TEST(Accessors, ReferencedOrSelf) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& action = m.own<Type>(p, Types::ActionUsage, "a");
    auto& part = m.own<Type>(p, Types::PartUsage, "x");
    auto& plain = m.own<Type>(p, Types::PerformActionUsage, "plain");
    auto& referring = m.own<Type>(p, Types::PerformActionUsage, "referring");
    m.specialize(referring, action, Types::ReferenceSubsetting);
    auto& wrong = m.own<Type>(p, Types::PerformActionUsage, "wrong");
    m.specialize(wrong, part, Types::ReferenceSubsetting);
    auto& constraint = m.own<Type>(p, Types::ConstraintUsage, "c");
    auto& assert_usage = m.own<Type>(p, Types::AssertConstraintUsage, "assert");
    m.specialize(assert_usage, constraint, Types::ReferenceSubsetting);

    check({
        {"performed_action without reference", item(acc::performed_action(plain)), {&plain}},
        {"performed_action of an action", item(acc::performed_action(referring)), {&action}},
        {"performed_action of a part", item(acc::performed_action(wrong)), {}},
        {"asserted_constraint", item(acc::asserted_constraint(assert_usage)), {&constraint}},
        {"event_occurrence", item(acc::event_occurrence(referring)), {&action}},
    });
}

TEST(Accessors, MembershipKindsOfSubactionsAndConstraints) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& state = m.own<Namespace>(p, Types::StateDefinition, "S");
    auto subaction = [&](StateSubactionKind kind) -> Element& {
        auto& action = m.own(state, Types::ActionUsage, {}, Types::StateSubactionMembership);
        static_cast<StateSubactionMembership*>(action.parent())->set_kind(kind);
        return action;
    };
    auto& exit = subaction(StateSubactionKind::Exit);
    auto& entry = subaction(StateSubactionKind::Entry);
    auto& second_entry = subaction(StateSubactionKind::Entry);
    auto& requirement = m.own<Namespace>(p, Types::RequirementDefinition, "R");
    auto& assumed = m.own(requirement, Types::ConstraintUsage, "assumed", Types::RequirementConstraintMembership);
    static_cast<RequirementConstraintMembership*>(assumed.parent())->set_kind(RequirementConstraintKind::Assumption);
    auto& required = m.own(requirement, Types::ConstraintUsage, "required", Types::RequirementConstraintMembership);
    static_cast<RequirementConstraintMembership*>(required.parent())->set_kind(RequirementConstraintKind::Requirement);
    auto& concern = m.own(requirement, Types::ConcernUsage, "concern", Types::FramedConcernMembership);

    check({
        {"entry_action", item(acc::entry_action(state)), {&entry}},
        {"exit_action", item(acc::exit_action(state)), {&exit}},
        {"do_action", item(acc::do_action(state)), {}},
        {"subaction", item(acc::subaction(*second_entry.parent())), {&second_entry}},
        {"assumed_constraint", items(acc::assumed_constraint(requirement)), {&assumed}},
        {"required_constraint", items(acc::required_constraint(requirement)), {&required, &concern}},
        {"owned_constraint", item(acc::owned_constraint(*concern.parent())), {&concern}},
    });
}

TEST(Accessors, MemberElementsOfMemberships) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& requirement = m.own<Namespace>(p, Types::RequirementUsage, "R");
    auto& target = m.own<Type>(p, Types::ConstraintUsage, "target");
    auto& own = m.own<Type>(requirement, Types::ConstraintUsage, "own", Types::RequirementConstraintMembership);
    auto& referring = m.own<Type>(requirement, Types::ConstraintUsage, "ref", Types::RequirementConstraintMembership);
    m.specialize(referring, target, Types::ReferenceSubsetting);
    auto& subject_ref = m.own(requirement, Types::ReferenceUsage, "s", Types::SubjectMembership);
    auto& case_def = m.own<Namespace>(p, Types::CaseDefinition, "C");
    auto& subject_part = m.own(case_def, Types::PartUsage, "s", Types::SubjectMembership);
    auto& objective = m.own(case_def, Types::RequirementUsage, "obj", Types::ObjectiveMembership);

    check({
        {"referenced_constraint of own", item(acc::referenced_constraint(*own.parent())), {&own}},
        {"referenced_constraint of referring", item(acc::referenced_constraint(*referring.parent())), {&target}},
        {"owned_subject_parameter exact", item(acc::owned_subject_parameter(*subject_ref.parent())), {&subject_ref}},
        {"owned_subject_parameter other kind", item(acc::owned_subject_parameter(*subject_part.parent())), {}},
        {"objective_requirement", item(acc::objective_requirement(case_def)), {&objective}},
    });
}

TEST(Accessors, NestedUsagesAndTypeRelationshipViews) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Type>(p, Types::PartDefinition, "Base");
    auto& inherited = m.own(base, Types::PartUsage, "inh", Types::FeatureMembership);
    auto& usage = m.own<Type>(p, Types::PartUsage, "u");
    auto& part = m.own(usage, Types::PartUsage, "part", Types::FeatureMembership);
    auto& attribute = m.own(usage, Types::AttributeUsage, "attr", Types::FeatureMembership);
    auto& connection = m.own(usage, Types::ConnectionUsage, "conn", Types::FeatureMembership);
    auto& variant = m.own(usage, Types::PartUsage, "var", Types::VariantMembership);
    auto& typing = m.specialize(usage, base, Types::FeatureTyping);

    check({
        {"nested_usage", items(acc::nested_usage(usage)), {&part, &attribute, &connection}},
        {"nested_part", items(acc::nested_part(usage)), {&part, &connection}},
        {"nested_attribute", items(acc::nested_attribute(usage)), {&attribute}},
        {"nested_connection", items(acc::nested_connection(usage)), {&connection}},
        {"nested_port", items(acc::nested_port(usage)), {}},
        {"usage", items(acc::usage(usage)), {&part, &attribute, &connection, &inherited}},
        {"inherited_feature", items(acc::inherited_feature(usage)), {&inherited}},
        {"owned_feature", items(acc::owned_feature(usage)), {&part, &attribute, &connection}},
        {"variant", items(acc::variant(usage)), {&variant}},
        {"owned_variant_usage", item(acc::owned_variant_usage(*variant.parent())), {&variant}},
        {"owned_specialization", items(acc::owned_specialization(usage)), {&typing}},
    });
}

TEST(Accessors, ViewsAndViewpoints) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& exposed_package = m.own<Namespace>(m.root(), Types::Package, "Q");
    auto& shown = m.own(exposed_package, Types::PartDefinition, "Shown");
    auto& imported_package = m.own<Namespace>(m.root(), Types::Package, "R");
    m.own(imported_package, Types::PartDefinition, "Imported");
    auto& view_def = m.own<Type>(p, Types::ViewDefinition, "VD");
    auto& view = m.own<Type>(p, Types::ViewUsage, "v");
    m.specialize(view, m.own<Type>(p, Types::PartDefinition, "NotAView"), Types::FeatureTyping);
    m.specialize(view, view_def, Types::FeatureTyping);
    m.import(view, exposed_package, Types::NamespaceExpose);
    m.import(view, imported_package, Types::NamespaceImport);
    auto& viewpoint_def = m.own<Type>(p, Types::ViewpointDefinition, "VPD");
    auto& viewpoint = m.own<Type>(p, Types::ViewpointUsage, "vp");
    m.specialize(viewpoint, viewpoint_def, Types::FeatureTyping);

    check({
        {"view_definition", item(acc::view_definition(view)), {&view_def}},
        {"viewpoint_definition", item(acc::viewpoint_definition(viewpoint)), {&viewpoint_def}},
        {"exposed_element", items(acc::exposed_element(view)), {shown.parent()}},
    });
}

TEST(Accessors, IncludedUseCasesAndRenderings) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& use_case = m.own<Type>(p, Types::UseCaseUsage, "uc");
    auto& part = m.own<Type>(p, Types::PartUsage, "x");
    auto& definition = m.own<Namespace>(p, Types::UseCaseDefinition, "UCD");
    auto& plain = m.own<Type>(definition, Types::IncludeUseCaseUsage, "plain", Types::FeatureMembership);
    auto& referring = m.own<Type>(definition, Types::IncludeUseCaseUsage, "referring", Types::FeatureMembership);
    m.specialize(referring, use_case, Types::ReferenceSubsetting);
    auto& wrong = m.own<Type>(definition, Types::IncludeUseCaseUsage, "wrong", Types::FeatureMembership);
    m.specialize(wrong, part, Types::ReferenceSubsetting);

    auto& rendering = m.own<Type>(p, Types::RenderingUsage, "r");
    auto& view = m.own<Namespace>(p, Types::ViewUsage, "v");
    auto& own_rendering = m.own<Type>(view, Types::RenderingUsage, {}, Types::ViewRenderingMembership);
    auto& other_view = m.own<Namespace>(p, Types::ViewUsage, "w");
    auto& referring_rendering = m.own<Type>(other_view, Types::RenderingUsage, {}, Types::ViewRenderingMembership);
    m.specialize(referring_rendering, rendering, Types::ReferenceSubsetting);

    check({
        {"included_use_case", items(acc::included_use_case(definition)), {&plain, &use_case}},
        {"referenced_rendering of its own", item(acc::referenced_rendering(*own_rendering.parent())), {&own_rendering}},
        {"referenced_rendering by reference", item(acc::referenced_rendering(*referring_rendering.parent())), {&rendering}},
        {"view_rendering", item(acc::view_rendering(other_view)), {&rendering}},
    });
    (void)wrong;
}

TEST(Accessors, OperandsAndDirectedOwnedFeatures) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& invocation = m.own<Namespace>(p, Types::InvocationExpression, "call");
    auto argument = [&](Types membership) -> Element* {
        auto& parameter = m.own<Feature>(invocation, Types::Feature, {}, membership);
        return parameter.feature_value_member_accessor().set_member_element(Types::LiteralInteger).element;
    };
    auto* first = argument(Types::ParameterMembership);
    m.own<Feature>(invocation, Types::Feature, {}, Types::ParameterMembership);  // no value: no operand
    argument(Types::FeatureMembership);                                       // not a parameter
    auto* last = argument(Types::ParameterMembership);

    auto& type = m.own<Type>(p, Types::PartDefinition, "T");
    auto directed = [&](FeatureDirectionKind d) -> Element* {
        auto& f = m.own<Feature>(type, Types::PartUsage, {}, Types::FeatureMembership);
        f.set_header(header::declared_direction, static_cast<unsigned>(d));
        return &f;
    };
    auto* in = directed(FeatureDirectionKind::In);
    auto* inout = directed(FeatureDirectionKind::Inout);
    auto* out = directed(FeatureDirectionKind::Out);
    m.own(type, Types::PartUsage, "undirected", Types::FeatureMembership);

    check({
        {"operand", items(acc::operand(invocation)), {first, last}},
        {"owned_input", items(acc::owned_input(type)), {in, inout}},
        {"owned_output", items(acc::owned_output(type)), {inout, out}},
    });
}

}  // namespace

TEST(Accessors, OwnedUsagesOfDefinitions) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Namespace>(p, Types::PartDefinition, "Base");
    auto& inherited = m.own(base, Types::PortUsage, "inh", Types::FeatureMembership);
    auto& def = m.own<Type>(p, Types::PartDefinition, "D");
    auto& part = m.own(def, Types::PartUsage, "part", Types::FeatureMembership);
    auto& connection = m.own(def, Types::ConnectionUsage, "conn", Types::FeatureMembership);
    auto& flow = m.own(def, Types::FlowUsage, "flow", Types::FeatureMembership);
    auto& attribute = m.own(def, Types::AttributeUsage, "attr", Types::FeatureMembership);
    auto& metadata = m.own(def, Types::MetadataUsage, "md", Types::FeatureMembership);
    auto& variant = m.own(def, Types::PartUsage, "var", Types::VariantMembership);
    m.own(def, Types::Feature, "plain", Types::FeatureMembership);
    m.specialize(def, static_cast<Type&>(static_cast<Element&>(base)));
    auto& enumeration = m.own<Namespace>(p, Types::EnumerationDefinition, "E");
    auto& red = m.own(enumeration, Types::EnumerationUsage, "red", Types::VariantMembership);

    check({
        {"owned_usage", items(acc::owned_usage(def)), {&part, &connection, &flow, &attribute, &metadata}},
        {"owned_part takes connections", items(acc::owned_part(def)), {&part, &connection}},
        {"owned_connection", items(acc::owned_connection(def)), {&connection, &flow}},
        {"owned_flow", items(acc::owned_flow(def)), {&flow}},
        {"owned_action takes flows", items(acc::owned_action(def)), {&flow}},
        {"owned_attribute", items(acc::owned_attribute(def)), {&attribute}},
        {"owned_metadata", items(acc::owned_metadata(def)), {&metadata}},
        {"owned_port leaves out inherited", items(acc::owned_port(def)), {}},
        {"usage with inherited, no plain feature", items(acc::usage(def)),
         {&part, &connection, &flow, &attribute, &metadata, &inherited}},
        {"variant", items(acc::variant(def)), {&variant}},
        {"enumerated_value", items(acc::enumerated_value(enumeration)), {&red}},
    });
}

TEST(Accessors, DefinitionsOfUsagesByClass) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& attribute_def = m.own<Type>(p, Types::AttributeDefinition, "A");
    auto& data_type = m.own<Type>(p, Types::DataType, "DT");
    auto& requirement_def = m.own<Type>(p, Types::RequirementDefinition, "R");
    auto& concern_def = m.own<Type>(p, Types::ConcernDefinition, "C");
    auto& case_def = m.own<Type>(p, Types::CaseDefinition, "Case");
    auto& analysis_def = m.own<Type>(p, Types::AnalysisCaseDefinition, "An");
    auto& enumeration_def = m.own<Type>(p, Types::EnumerationDefinition, "E");
    auto& connection_def = m.own<Type>(p, Types::ConnectionDefinition, "Conn");
    auto& allocation_def = m.own<Type>(p, Types::AllocationDefinition, "Alloc");
    auto& part_def = m.own<Type>(p, Types::PartDefinition, "PD");

    auto typed = [&](Types kind, std::string_view name, std::initializer_list<Type*> types) -> Type& {
        auto& usage = m.own<Type>(p, kind, name);
        for (auto* t : types) m.specialize(usage, *t, Types::FeatureTyping);
        return usage;
    };
    auto& constraint = typed(Types::ConstraintUsage, "c", {&attribute_def, &requirement_def});
    auto& concern = typed(Types::ConcernUsage, "cn", {&requirement_def, &concern_def});
    auto& concern_of_requirement = typed(Types::ConcernUsage, "cr", {&requirement_def});
    auto& analysis = typed(Types::AnalysisCaseUsage, "an", {&case_def, &analysis_def});
    auto& case_usage = typed(Types::CaseUsage, "cs", {&part_def, &analysis_def});
    auto& enumeration = typed(Types::EnumerationUsage, "e", {&attribute_def, &enumeration_def});
    auto& attribute = typed(Types::AttributeUsage, "a", {&attribute_def, &part_def, &data_type});
    auto& allocation = typed(Types::AllocationUsage, "al", {&part_def, &connection_def, &allocation_def});

    check({
        {"constraint_definition skips a non-predicate", item(acc::constraint_definition(constraint)), {&requirement_def}},
        {"concern_definition ignores requirements", item(acc::concern_definition(concern)), {&concern_def}},
        {"concern_definition without a concern", item(acc::concern_definition(concern_of_requirement)), {}},
        {"analysis_case_definition is exact", item(acc::analysis_case_definition(analysis)), {&analysis_def}},
        {"case_definition takes subkinds", item(acc::case_definition(case_usage)), {&analysis_def}},
        {"enumeration_definition is exact", item(acc::enumeration_definition(enumeration)), {&enumeration_def}},
        {"attribute_definition", items(acc::attribute_definition(attribute)), {&attribute_def, &data_type}},
        {"connection_definition", items(acc::connection_definition(allocation)), {&connection_def, &allocation_def}},
        {"allocation_definition", items(acc::allocation_definition(allocation)), {&allocation_def}},
    });
}

TEST(Accessors, EndsConditionsActorsAndSubclassifications) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Type>(p, Types::PartDefinition, "Base");
    auto& connection_def = m.own<Type>(p, Types::ConnectionDefinition, "C");
    auto& end = m.own(connection_def, Types::PartUsage, "end", Types::EndFeatureMembership);
    m.own(connection_def, Types::PartUsage, "inner", Types::FeatureMembership);
    auto& subclassification = m.specialize(connection_def, base);
    auto& allocation_def = m.own<Type>(p, Types::AllocationDefinition, "A");
    auto& allocation = m.own(allocation_def, Types::AllocationUsage, "al", Types::FeatureMembership);
    m.own(allocation_def, Types::PartUsage, "other", Types::FeatureMembership);
    auto& calculation_def = m.own<Type>(p, Types::CalculationDefinition, "Calc");
    auto& calculation = m.own(calculation_def, Types::CalculationUsage, "calc", Types::FeatureMembership);

    auto& requirement = m.own<Namespace>(p, Types::RequirementDefinition, "R");
    auto& actor = m.own(requirement, Types::PartUsage, "actor", Types::ActorMembership);
    auto& filtered = m.own<Namespace>(p, Types::Package, "F");
    auto& condition = m.own(filtered, Types::Expression, {}, Types::ElementFilterMembership);
    auto& not_expression = m.own(filtered, Types::Feature, {}, Types::ElementFilterMembership);

    check({
        {"connection_end", items(acc::connection_end(connection_def)), {&end}},
        {"allocation", items(acc::allocation(allocation_def)), {&allocation}},
        {"calculation", items(acc::calculation(calculation_def)), {&calculation}},
        {"owned_subclassification", items(acc::owned_subclassification(connection_def)), {&subclassification}},
        {"owned_actor_parameter", item(acc::owned_actor_parameter(*actor.parent())), {&actor}},
        {"condition", item(acc::condition(*condition.parent())), {&condition}},
        {"condition of a non-expression", item(acc::condition(*not_expression.parent())), {}},
    });
}

TEST(Accessors, FlowAndInterfaceEndsValuesAndMemberFeatures) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& flow = m.own<Type>(p, Types::Flow, "f");
    auto& source = m.own(flow, Types::FlowEnd, "src", Types::EndFeatureMembership);
    m.own(flow, Types::Feature, "payload", Types::FeatureMembership);
    auto& interface_def = m.own<Type>(p, Types::InterfaceDefinition, "I");
    auto& port_end = m.own(interface_def, Types::PortUsage, "p", Types::EndFeatureMembership);
    m.own(interface_def, Types::PortUsage, "inner", Types::FeatureMembership);
    auto& interface = m.own<Type>(p, Types::InterfaceUsage, "i");
    auto& part_def = m.own<Type>(p, Types::PartDefinition, "PD");
    m.specialize(interface, part_def, Types::FeatureTyping);
    m.specialize(interface, interface_def, Types::FeatureTyping);
    auto& flow_def = m.own<Type>(p, Types::FlowDefinition, "FD");
    auto& flow_usage = m.own<Type>(p, Types::FlowUsage, "fu");
    m.specialize(flow_usage, part_def, Types::FeatureTyping);
    m.specialize(flow_usage, flow_def, Types::FeatureTyping);

    auto& attribute = m.own<Namespace>(p, Types::AttributeUsage, "a");
    auto& value = m.own(attribute, Types::LiteralInteger, {}, Types::FeatureValue);
    auto& member = m.own(p, Types::PartUsage, "member", Types::FeatureMembership);

    check({
        {"flow_end", items(acc::flow_end(flow)), {&source}},
        {"interface_end", items(acc::interface_end(interface_def)), {&port_end}},
        {"interface_definition", items(acc::interface_definition(interface)), {&interface_def}},
        {"flow_definitions", items(acc::flow_definitions(flow_usage)), {&flow_def}},
        {"value", item(acc::value(*value.parent())), {&value}},
        {"owned_member_feature", item(acc::owned_member_feature(*member.parent())), {&member}},
    });
}

TEST(Accessors, EndHandlesOfTypeRelationships) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& general = m.own<Type>(p, Types::Feature, "general");
    auto& feature = m.own<Type>(p, Types::Feature, "f");
    auto& redefinition = m.specialize(feature, general, Types::Redefinition);
    auto& base = m.own<Type>(p, Types::Classifier, "Base");
    auto& classifier = m.own<Type>(p, Types::Classifier, "C");
    auto& subclassification = m.specialize(classifier, base);

    check({
        {"subsetting_feature_target of a redefinition", item(acc::subsetting_feature_target(redefinition).element()),
         {&feature}},
        {"subsetted_feature_target", item(acc::subsetted_feature_target(redefinition).element()), {&general}},
        {"specific_target", item(acc::specific_target(redefinition).element()), {&feature}},
        {"superclassifier_target", item(acc::superclassifier_target(subclassification).element()), {&base}},
        {"subclassifier_target", item(acc::subclassifier_target(subclassification).element()), {&classifier}},
    });
    EXPECT_TRUE(acc::general_target(redefinition).is_target_end());
    EXPECT_FALSE(acc::general_target(redefinition).modifiable());

    // A conjugation written as a package member can take an owned end.
    auto& conjugation = m.own<detail::TypeRelationship>(p, Types::Conjugation);
    auto& original = p.document_ref().make<Classifier>();
    EXPECT_EQ(acc::original_type_target(conjugation).set_owned_element(original), &original);
    EXPECT_EQ(conjugation.target_element(), &original);
    EXPECT_EQ(acc::conjugated_type_target(conjugation).element(), nullptr);
}
