// Metaclass accessors that search: annotations, multiplicity bounds, flow
// payload types and subject parameters.

#include "model_fixture.hpp"

#include "radude/sysml.model/accessor_searches.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

Element& annotate(Element& annotating, Element& target) {
    auto& mixin = *as<AnnotatingElementMixin>(&annotating);
    return *RelatedElements::create_owned_relationship(
                {&annotating, &mixin.about()}, {&target, std::nullopt, Types::Annotation, Ownership::Referenced})
                .relationship;
}

TEST(AccessorSearches, AnnotationsAndAnnotatedElements) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own(p, Types::PartDefinition, "A");
    auto& b = m.own(p, Types::PartDefinition, "B");
    auto& comment = m.own(p, Types::Comment);
    auto& about_a = annotate(comment, a);
    auto& about_b = annotate(comment, b);
    auto& plain = m.own(p, Types::Comment);
    auto& doc = m.own(static_cast<Namespace&>(a), Types::Documentation);
    annotate(doc, b);

    EXPECT_EQ(annotations(comment), (std::vector<Annotation*>{static_cast<Annotation*>(&about_a),
                                                              static_cast<Annotation*>(&about_b)}));
    EXPECT_EQ(annotated_elements(comment), (std::vector<Element*>{&a, &b}));
    EXPECT_EQ(annotated_elements(plain), (std::vector<Element*>{&p}));
    // A documentation comment documents its owner even when it has annotations.
    EXPECT_EQ(annotated_elements(doc), (std::vector<Element*>{&a}));

    // Owned through an annotation: that annotation alone.
    auto& annotated = m.own<Namespace>(p, Types::Package, "Annotated");
    auto& owning = cast<Annotation>(m.doc->make_element(Types::Annotation));
    auto& metadata = m.doc->make_element(Types::MetadataUsage);
    RelatedElements::link_related_element(annotated, owning, metadata, std::nullopt, {1, 1});
    EXPECT_EQ(annotations(metadata), (std::vector<Annotation*>{&owning}));
    EXPECT_TRUE(annotations(plain).empty());

    auto relationships = owned_annotating_relationship(comment);
    EXPECT_EQ(std::vector<Element*>(relationships.begin(), relationships.end()),
              (std::vector<Element*>{&about_a, &about_b}));
    EXPECT_TRUE(owned_annotating_relationship(a).empty());
    EXPECT_EQ(owning_annotating_relationship(metadata), &owning);
    EXPECT_EQ(owning_annotating_relationship(comment), nullptr);
}

TEST(AccessorSearches, SettingAConjugatedPortDefinition) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& port = m.own<PortDefinition>(p, Types::PortDefinition, "Port");
    auto* built = port.conjugated_port_definition();
    ASSERT_NE(built, nullptr);

    // A definition read from elsewhere gets its conjugation and replaces the built one.
    auto& membership = m.doc->make<OwningMembership>();
    auto& conjugated = m.doc->make<ConjugatedPortDefinition>();
    EXPECT_TRUE(set_conjugated_port_definition(port, membership, conjugated));
    EXPECT_EQ(port.conjugated_port_definition_member(), &membership);
    EXPECT_EQ(port.conjugated_port_definition(), &conjugated);
    EXPECT_EQ(conjugated.owner_link(), &port);
    ASSERT_EQ(conjugated.heritage().size(), 1u);
    EXPECT_EQ(conjugated.heritage().relationship_types()[0], Types::PortConjugation);
    EXPECT_EQ(conjugated.heritage().element_at(0), &port);

    // Setting it again adds no second conjugation; a conjugated definition refuses.
    EXPECT_TRUE(set_conjugated_port_definition(port, membership, conjugated));
    EXPECT_EQ(conjugated.heritage().size(), 1u);
    EXPECT_FALSE(set_conjugated_port_definition(conjugated, membership, conjugated));
}

TEST(AccessorSearches, MultiplicityBounds) {
    Model m;
    auto argument = [&](Namespace& in) -> Expression& {
        auto& parameter = m.own<Feature>(in, Types::Feature, {}, Types::ParameterMembership);
        return *static_cast<Expression*>(
            parameter.feature_value_member_accessor().set_member_element(Types::LiteralInteger).element);
    };
    auto range = [&]() -> MultiplicityRange& {
        return static_cast<MultiplicityRange&>(m.own(m.root(), Types::MultiplicityRange));
    };

    auto& single = range();
    auto& five = *static_cast<Expression*>(
        single.bounds_expression_member_accessor().set_member_element(Types::LiteralInteger).element);
    EXPECT_EQ(multiplicity_bounds(single), (std::pair<Expression*, Expression*>{nullptr, &five}));

    auto& two_sided = range();
    auto& op = static_cast<OperatorExpression&>(
        *two_sided.bounds_expression_member_accessor().set_member_element(Types::OperatorExpression).element);
    op.set_operator(Operator::Range);
    auto& low = argument(op);
    EXPECT_EQ(multiplicity_bounds(two_sided), (std::pair<Expression*, Expression*>{nullptr, &low}));
    auto& high = argument(op);
    EXPECT_EQ(lower_bound(two_sided), &low);
    EXPECT_EQ(upper_bound(two_sided), &high);

    EXPECT_EQ(multiplicity_bounds(range()), (std::pair<Expression*, Expression*>{nullptr, nullptr}));
}

TEST(AccessorSearches, PayloadTypes) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& item = m.own<Type>(p, Types::ItemDefinition, "Item");
    auto& flow = static_cast<FlowUsage&>(m.own(p, Types::FlowUsage, "f"));
    EXPECT_TRUE(payload_type(flow).empty());
    auto& payload = static_cast<Type&>(
        *flow.payload_feature_member_accessor().set_member_element(Types::PayloadFeature).element);
    EXPECT_TRUE(payload_type(flow).empty());
    m.specialize(payload, item, Types::FeatureTyping);
    EXPECT_EQ(payload_type(flow).to_vector(), (std::vector<Classifier*>{static_cast<Classifier*>(
                                                  static_cast<Element*>(&item))}));
}

TEST(AccessorSearches, SubjectParameters) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Type>(p, Types::RequirementDefinition, "Base");
    auto& base_subject = m.own(base, Types::ReferenceUsage, "s", Types::SubjectMembership);
    auto& middle = m.own<Type>(p, Types::RequirementDefinition, "Middle");
    auto& derived = m.own<Type>(p, Types::RequirementUsage, "r");
    m.specialize(middle, base);
    m.specialize(derived, middle, Types::FeatureTyping);
    auto& own = m.own<Type>(p, Types::RequirementUsage, "own");
    auto& own_subject = m.own(own, Types::ReferenceUsage, "t", Types::SubjectMembership);
    m.specialize(own, base, Types::FeatureTyping);
    auto& lone = m.own<Type>(p, Types::CaseDefinition, "Lone");

    EXPECT_EQ(subject_parameter(base), &base_subject);
    EXPECT_EQ(subject_parameter(derived), &base_subject) << "found through the general types";
    EXPECT_EQ(subject_parameter(own), &own_subject) << "its own subject wins";
    EXPECT_EQ(subject_parameter(lone), nullptr);

    // A specialization cycle without a subject ends.
    auto& a = m.own<Type>(p, Types::RequirementDefinition, "A");
    auto& b = m.own<Type>(p, Types::RequirementDefinition, "B");
    m.specialize(a, b);
    m.specialize(b, a);
    EXPECT_EQ(subject_parameter(a), nullptr);

    // The general types are searched depth first, in heritage order: the
    // subject of the first general's own general wins over a later general's.
    auto& deep = m.own<Type>(p, Types::RequirementDefinition, "Deep");
    auto& deep_subject = m.own(deep, Types::ReferenceUsage, "d", Types::SubjectMembership);
    auto& first = m.own<Type>(p, Types::RequirementDefinition, "First");
    auto& second = m.own<Type>(p, Types::RequirementDefinition, "Second");
    m.own(second, Types::ReferenceUsage, "later", Types::SubjectMembership);
    auto& usage = m.own<Type>(p, Types::RequirementUsage, "u");
    m.specialize(first, deep);
    m.specialize(usage, first, Types::FeatureTyping);
    m.specialize(usage, second, Types::FeatureTyping);
    EXPECT_EQ(subject_parameter(usage), &deep_subject);
}

TEST(AccessorSearches, RequirementTextAndViewpointStakeholders) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& requirement = m.own<Namespace>(p, Types::RequirementDefinition, "R");
    static_cast<Comment&>(m.own(requirement, Types::Documentation)).set_body("first");
    static_cast<Comment&>(m.own(requirement, Types::Comment)).set_body("a comment");
    static_cast<Comment&>(m.own(requirement, Types::Documentation)).set_body("second");
    EXPECT_EQ(text(requirement), (std::vector<std::string_view>{"first", "second"}));

    auto& viewpoint = m.own<Namespace>(p, Types::ViewpointDefinition, "VP");
    auto& one = m.own<Namespace>(viewpoint, Types::ConcernUsage, "one", Types::FramedConcernMembership);
    auto& a = m.own(one, Types::PartUsage, "a", Types::StakeholderMembership);
    auto& two = m.own<Namespace>(viewpoint, Types::ConcernUsage, "two", Types::FramedConcernMembership);
    auto& b = m.own(two, Types::PartUsage, "b", Types::StakeholderMembership);
    auto& c = m.own(two, Types::PartUsage, "c", Types::StakeholderMembership);
    EXPECT_EQ(viewpoint_stakeholders(viewpoint),
              (std::vector<PartUsage*>{static_cast<PartUsage*>(&a), static_cast<PartUsage*>(&b),
                                       static_cast<PartUsage*>(&c)}));
}

TEST(AccessorSearches, FlowEndFeatures) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& flow = m.own<Namespace>(p, Types::FlowUsage, "f");
    EXPECT_EQ(source_output_feature(flow), nullptr);
    auto& source_end = m.own<Namespace>(flow, Types::FlowEnd, {}, Types::EndFeatureMembership);
    auto& output = m.own<Feature>(source_end, Types::ReferenceUsage, "out", Types::FeatureMembership);
    auto& target_end = m.own<Namespace>(flow, Types::FlowEnd, {}, Types::EndFeatureMembership);
    EXPECT_EQ(source_output_feature(flow), &output);
    EXPECT_EQ(target_input_feature(flow), nullptr) << "an end without an owned feature";
    auto& input = m.own<Feature>(target_end, Types::ReferenceUsage, "in", Types::FeatureMembership);
    EXPECT_EQ(target_input_feature(flow), &input);
}

TEST(AccessorSearches, SuccessionStepsOfATransitionPerformance) {
    Model m;
    auto& library = m.own<Namespace>(m.root(), Types::Package, "TransitionPerformances");
    auto& performance = m.own<Type>(library, Types::Behavior, "TransitionPerformance");
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& step = m.own<Namespace>(p, Types::ActionUsage, "t");
    m.own(step, Types::ReferenceUsage, "transitionLinkSource", Types::ParameterMembership);
    auto& trigger = m.own(step, Types::AcceptActionUsage, "trigger", Types::FeatureMembership);
    auto& guard = m.own(step, Types::Expression, "guard", Types::FeatureMembership);
    auto& effect = m.own(step, Types::ActionUsage, "effect", Types::FeatureMembership);
    auto& succession = m.own(step, Types::Succession, "s", Types::FeatureMembership);

    // Not yet a transition performance: nothing.
    EXPECT_EQ(succession_steps(succession).transition_step, nullptr);
    m.specialize(static_cast<Type&>(step), performance, Types::FeatureTyping);
    auto steps = succession_steps(succession);
    EXPECT_EQ(steps.transition_step, &step);
    EXPECT_EQ(steps.trigger_step, &trigger);
    EXPECT_EQ(steps.guard_expression, &guard);
    EXPECT_EQ(steps.effect_step, &effect);

    // A succession owned by something that is no step has none.
    auto& loose = m.own(p, Types::Succession, "loose");
    EXPECT_EQ(succession_steps(loose).transition_step, nullptr);
}

TEST(AccessorSearches, CaseVerifiedRequirementsAndDeclaredMultiplicity) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& verification = m.own<Namespace>(p, Types::VerificationCaseDefinition, "V");
    EXPECT_TRUE(case_verified_requirements(verification).empty());
    auto& objective = m.own<Namespace>(verification, Types::RequirementUsage, "obj", Types::ObjectiveMembership);
    auto& verified = m.own(objective, Types::RequirementUsage, "r", Types::RequirementVerificationMembership);
    m.own(objective, Types::RequirementUsage, "plain", Types::FeatureMembership);
    EXPECT_EQ(case_verified_requirements(verification),
              (std::vector<RequirementUsage*>{static_cast<RequirementUsage*>(&verified)}));
    // Those the objective inherits from its requirement definition follow its own.
    auto& definition = m.own<Type>(p, Types::RequirementDefinition, "Req");
    auto& inherited = m.own(definition, Types::RequirementUsage, "i", Types::RequirementVerificationMembership);
    m.specialize(static_cast<Type&>(objective), definition, Types::FeatureTyping);
    EXPECT_EQ(case_verified_requirements(verification),
              (std::vector<RequirementUsage*>{static_cast<RequirementUsage*>(&verified),
                                              static_cast<RequirementUsage*>(&inherited)}));

    auto& with_range = m.own<Type>(p, Types::PartUsage, "x");
    EXPECT_EQ(declared_multiplicity(with_range), nullptr);
    auto* range = with_range.multiplicity_member_accessor().set_member_element(Types::MultiplicityRange).element;
    EXPECT_EQ(declared_multiplicity(with_range), range);
    auto& with_plain = m.own<Type>(p, Types::PartUsage, "y");
    with_plain.multiplicity_member_accessor().set_member_element(Types::Multiplicity);
    EXPECT_EQ(declared_multiplicity(with_plain), nullptr);
}

}  // namespace
