// Arguments of send and terminate actions, transition targets and
// satisfaction subjects.

#include "model_fixture.hpp"

#include "radude/sysml.model/action_slots.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

class SlotsTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");

    /// Gives the feature a bound value and returns it.
    static Expression& bind_value(Element& feature) {
        auto made = static_cast<Feature&>(feature).feature_value_member_accessor().set_member_element(
            Types::LiteralInteger);
        return static_cast<Expression&>(*made.element);
    }
    Feature& parameter(Namespace& in, std::optional<FeatureDirectionKind> d, Types membership) {
        auto& f = m.own<Feature>(in, Types::ReferenceUsage, {}, membership);
        if (d) f.set_header(header::declared_direction, static_cast<unsigned>(*d));
        return f;
    }
    /// An end feature of `connector` referencing `target`.
    void end(Namespace& connector, GenericRelatedElements& ends, Feature& target) {
        auto made = RelatedElements::create_owned_element({&connector, &ends}, Types::Feature,
                                                          Types::EndFeatureMembership);
        m.specialize(static_cast<Type&>(*made.element), target, Types::ReferenceSubsetting);
    }
};

TEST_F(SlotsTest, SendArgumentsFromSlotsOrByPosition) {
    auto& send = m.own<SendActionUsage>(p, Types::SendActionUsage, "send");
    auto& receiver = *send.receiver_member_accessor().set_member_element(Types::ReferenceUsage).element;
    auto& receiver_value = bind_value(receiver);
    EXPECT_EQ(payload_argument(send), nullptr);
    EXPECT_EQ(receiver_argument(send), &receiver_value);

    auto& positional = m.own<SendActionUsage>(p, Types::SendActionUsage, "positional");
    auto& first = bind_value(parameter(positional, FeatureDirectionKind::In, Types::FeatureMembership));
    bind_value(parameter(positional, FeatureDirectionKind::Out, Types::FeatureMembership));
    auto& second = bind_value(parameter(positional, FeatureDirectionKind::Inout, Types::FeatureMembership));
    auto& third = bind_value(parameter(positional, std::nullopt, Types::ParameterMembership));
    EXPECT_EQ(payload_argument(positional), &first);
    EXPECT_EQ(sender_argument(positional), &second);
    EXPECT_EQ(receiver_argument(positional), &third);

    // With the payload in its slot, the sender is the first positional argument.
    auto& payload = *positional.payload_member_accessor().set_member_element(Types::ReferenceUsage).element;
    auto& payload_value = bind_value(payload);
    EXPECT_EQ(payload_argument(positional), &payload_value);
    EXPECT_EQ(sender_argument(positional), &first);
    EXPECT_EQ(receiver_argument(positional), &second);
}

TEST_F(SlotsTest, TerminateArgumentHasNoPositionalFallback) {
    auto& terminate = m.own<TerminateActionUsage>(p, Types::TerminateActionUsage, "t");
    bind_value(parameter(terminate, FeatureDirectionKind::In, Types::ParameterMembership));
    EXPECT_EQ(terminated_occurrence_argument(terminate), nullptr);
    auto& slot = *terminate.terminated_occurrence_member_accessor().set_member_element(Types::ReferenceUsage).element;
    auto& value = bind_value(slot);
    EXPECT_EQ(terminated_occurrence_argument(terminate), &value);
}

TEST_F(SlotsTest, TransitionTargetIsTheSecondReferencedEnd) {
    auto& action = m.own<Namespace>(p, Types::ActionDefinition, "A");
    auto& transition = m.own<TransitionUsage>(action, Types::TransitionUsage, "t", Types::FeatureMembership);
    EXPECT_EQ(transition_target(transition), nullptr);
    EXPECT_TRUE(has_neither_source_nor_guard(transition));

    auto& from = m.own<Feature>(action, Types::ActionUsage, "from", Types::FeatureMembership);
    auto& to = m.own<Feature>(action, Types::ActionUsage, "to", Types::FeatureMembership);
    auto& succession = static_cast<SuccessionAsUsage&>(
        *transition.succession_member_accessor().set_member_element(Types::SuccessionAsUsage).element);
    end(succession, succession.declared_ends(), from);
    RelatedElements::create_owned_element({&succession, &succession.declared_ends()}, Types::Feature,
                                          Types::EndFeatureMembership);  // no reference: passed over
    end(succession, succession.declared_ends(), to);
    EXPECT_EQ(transition_target(transition), &to);

    Membership& source = set_transition_source(transition, from, 0, 5u);
    EXPECT_EQ(transition.source_member(), &source);
    EXPECT_EQ(transition_source_element(transition), &from);
    EXPECT_FALSE(has_neither_source_nor_guard(transition));
    // A second source keeps the membership and replaces what it refers to.
    EXPECT_EQ(&set_transition_source(transition, to), &source);
    EXPECT_EQ(transition_source(transition), &to);
}

TEST_F(SlotsTest, SatisfyingFeatureFromTheSubjectOrABindingConnector) {
    auto& satisfy = m.own<SatisfyRequirementUsage>(p, Types::SatisfyRequirementUsage, "s");
    EXPECT_EQ(satisfying_feature(satisfy), nullptr);

    auto& bound = m.own<Feature>(p, Types::PartUsage, "bound");
    auto& by = m.own<Feature>(p, Types::PartUsage, "by");
    auto& subject = m.own<Feature>(satisfy, Types::ReferenceUsage, "subj", Types::SubjectMembership);
    auto& binding = m.own<Namespace>(satisfy, Types::BindingConnector, {}, Types::OwningMembership);
    end(binding, static_cast<BindingConnector&>(static_cast<Element&>(binding)).declared_ends(), subject);
    end(binding, static_cast<BindingConnector&>(static_cast<Element&>(binding)).declared_ends(), bound);
    EXPECT_EQ(satisfying_feature(satisfy), &bound);

    set_satisfaction_subject(satisfy, by);
    EXPECT_EQ(satisfaction_subject_referent(satisfy), &by);
    EXPECT_EQ(satisfying_feature(satisfy), &by);

    clear_satisfaction_subject(satisfy);
    EXPECT_EQ(satisfy.satisfaction_subject_member(), nullptr);
    clear_satisfaction_subject(satisfy);

    std::array<Feature*, 3> chain{&bound, &by, &subject};
    auto& owning = set_satisfaction_subject_chain(satisfy, chain);
    auto& chain_feature = static_cast<Feature&>(*owning.member_element());
    auto chained = chain_feature.type_relationships().elements();
    ASSERT_EQ(chained.size(), 3u);
    EXPECT_EQ(chained[0], &bound);
    EXPECT_EQ(chained[2], &subject);
    EXPECT_EQ(satisfying_feature(satisfy), &chain_feature);
}

}  // namespace
