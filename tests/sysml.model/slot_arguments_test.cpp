// Arguments held in the parameter slots of accept, assignment and for-loop
// actions, transition sources, and the small generated accessors of
// transitions, textual representations and intersectings.

#include "model_fixture.hpp"

#include "radude/sysml.model/accessor_searches.hpp"
#include "radude/sysml.model/action_slots.hpp"
#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/slot_accessors.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;
namespace acc = radude::sysml::accessors;

namespace {

class SlotArgumentsTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");

    /// Fills the slot with a new reference usage bound to a new literal; returns the literal.
    template <class R, class E>
    static Expression* fill(MemberAccessor<R, E> slot) {
        auto& parameter = static_cast<Feature&>(*slot.set_member_element(Types::ReferenceUsage).element);
        return static_cast<Expression*>(
            parameter.feature_value_member_accessor().set_member_element(Types::LiteralInteger).element);
    }
};

TEST_F(SlotArgumentsTest, AcceptAndAssignmentArgumentsComeFromTheirSlots) {
    auto& accept = m.own<AcceptActionUsage>(p, Types::AcceptActionUsage, "accept");
    EXPECT_EQ(payload_argument(accept), nullptr);
    EXPECT_EQ(receiver_argument(accept), nullptr);
    Expression* receiver = fill(accept.receiver_member_accessor());
    EXPECT_EQ(receiver_argument(accept), receiver);
    EXPECT_EQ(payload_argument(accept), nullptr);
    Expression* payload = fill(accept.payload_member_accessor());
    EXPECT_EQ(payload_argument(accept), payload);

    auto& assign = m.own<AssignmentActionUsage>(p, Types::AssignmentActionUsage, "assign");
    Expression* target = fill(assign.target_member_accessor());
    EXPECT_EQ(value_expression(assign), nullptr);
    Expression* value = fill(assign.value_member_accessor());
    EXPECT_EQ(target_argument(assign), target);
    EXPECT_EQ(value_expression(assign), value);
    // The usage's own feature value is another thing.
    EXPECT_EQ(assign.value_expression(), nullptr);

    // A parameter without a bound value gives none.
    accept.payload_member_accessor().set_member_element(Types::ReferenceUsage);
    EXPECT_EQ(payload_argument(accept), nullptr);
}

TEST_F(SlotArgumentsTest, ForLoopSequenceNeedsAReferenceUsage) {
    auto& loop = m.own<ForLoopActionUsage>(p, Types::ForLoopActionUsage, "loop");
    EXPECT_EQ(seq_argument(loop), nullptr);
    Expression* sequence = fill(loop.seq_member_accessor());
    EXPECT_EQ(seq_argument(loop), sequence);

    // A plain feature in the slot is no sequence parameter.
    auto& plain = m.doc->make<Feature>();
    plain.feature_value_member_accessor().set_member_element(Types::LiteralInteger);
    detail::SlotOperations::set(loop, loop.seq_member_slot(), Types::ParameterMembership, plain, 1, {});
    EXPECT_EQ(seq_argument(loop), nullptr);
}

TEST_F(SlotArgumentsTest, TransitionSourceIsTheActionAtTheEndOfTheChain) {
    auto& action = m.own<Namespace>(p, Types::ActionDefinition, "A");
    auto& from = m.own<Feature>(action, Types::ActionUsage, "from", Types::FeatureMembership);
    auto& part = m.own<Feature>(action, Types::PartUsage, "part", Types::FeatureMembership);
    auto& transition = m.own<TransitionUsage>(action, Types::TransitionUsage, "t", Types::FeatureMembership);
    EXPECT_EQ(transition_source(transition), nullptr);

    transition.source_member_accessor().set_member_element(from);
    EXPECT_EQ(transition_source(transition), static_cast<Element*>(&from));

    std::array<Feature*, 2> chained{&part, &from};
    auto& chain = RelatedElements::make_feature_chain(p, chained);
    transition.source_member_accessor().set_member_element(chain);
    EXPECT_EQ(transition_source(transition), static_cast<Element*>(&from));
    EXPECT_EQ(transition.source(), static_cast<Element*>(&from)) << "the member reader reduces the chain too";
    EXPECT_EQ(transition_source_element(transition), &chain);

    transition.source_member_accessor().set_member_element(part);
    EXPECT_EQ(transition_source(transition), nullptr);
    EXPECT_EQ(transition.source(), nullptr) << "a source that is no action is not read as one";
}

TEST_F(SlotArgumentsTest, SmallGeneratedAccessors) {
    auto& transition = m.own<TransitionUsage>(p, Types::TransitionUsage, "t");
    EXPECT_FALSE(acc::guard_expressions(transition).has_value());
    auto* guard = transition.guard_expression_member_accessor().set_member_element(Types::LiteralBoolean).element;
    EXPECT_EQ(acc::guard_expressions(transition), std::optional<Expression*>(static_cast<Expression*>(guard)));
    EXPECT_FALSE(acc::trigger_actions(transition).has_value());

    // A transition feature is an expression or an action, nothing else.
    struct Case {
        Types member;
        bool kept;
    };
    for (auto [member, kept] : {Case{Types::LiteralBoolean, true}, Case{Types::AcceptActionUsage, true},
                                Case{Types::ReferenceUsage, false}}) {
        auto& feature = m.own(transition, member, {}, Types::TransitionFeatureMembership);
        EXPECT_EQ(acc::transition_feature(*feature.parent()) != nullptr, kept) << kind_name(member);
    }

    auto& text = m.own(p, Types::TextualRepresentation);
    EXPECT_EQ(acc::represented_element(text), &p);

    auto& a = m.own<Type>(p, Types::Classifier, "A");
    auto& b = m.own<Type>(p, Types::Classifier, "B");
    auto made = RelatedElements::create_owned_relationship(
        {&a, &a.type_relationships()}, {&b, std::nullopt, Types::Intersecting, Ownership::Referenced});
    EXPECT_EQ(acc::type_intersected(*made.relationship), &a);

    auto& requirement = m.own(p, Types::RequirementUsage, "r");
    EXPECT_FALSE(req_id(requirement).has_value());
    set_req_id(requirement, StringID("R1"));
    EXPECT_EQ(req_id(requirement), std::optional<StringID>(StringID("R1")));
}

TEST_F(SlotArgumentsTest, ParameterSlotsBindAndUnbindArguments) {
    auto& accept = m.own<AcceptActionUsage>(p, Types::AcceptActionUsage, "accept");
    ParameterAccessor payload = accept.payload_member_accessor();
    EXPECT_EQ(payload.set_argument(nullptr), std::nullopt);
    EXPECT_FALSE(payload.has_value()) << "nothing to bind makes no parameter";
    EXPECT_EQ(payload.argument(), nullptr);

    auto& literal = m.doc->make<LiteralInteger>();
    auto bound = payload.set_argument(&literal);
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(bound->relationship_kind, Types::FeatureValue);
    EXPECT_EQ(payload.member_element()->type_id(), Types::ReferenceUsage);
    EXPECT_EQ(payload.argument(), &literal);
    EXPECT_EQ(payload_argument(accept), &literal);

    EXPECT_EQ(payload.extract_argument(true), &literal);
    EXPECT_TRUE(literal.is_alive());
    EXPECT_EQ(literal.parent(), nullptr);
    auto made = payload.set_argument(Types::LiteralBoolean);
    EXPECT_EQ(made.element_kind, Types::LiteralBoolean);
    payload.remove_argument();
    EXPECT_FALSE(made.element->is_alive());
    EXPECT_TRUE(payload.has_value()) << "the parameter stays";
}

TEST_F(SlotArgumentsTest, FeatureMemberSlotsNameChainsThroughOneOwnedFeature) {
    auto& assignment = m.own<AssignmentActionUsage>(p, Types::AssignmentActionUsage, "assign");
    ChainedMemberAccessor referent = assignment.referent_member_accessor();
    Feature* path[] = {&m.doc->make<Feature>(), &m.doc->make<Feature>()};
    auto chain = referent.set_member_element_chain(path);
    EXPECT_EQ(chain.relationship_kind, Types::OwningMembership);
    EXPECT_EQ(chain.element->parent(), chain.relationship);
    EXPECT_EQ(&cast<Feature>(*chain.element).feature_target(), path[1]);
    Feature* shorter[] = {path[0]};
    auto again = referent.set_member_element_chain(shorter);
    EXPECT_EQ(again.element, chain.element) << "the owned chain feature is reused";
    EXPECT_EQ(&cast<Feature>(*chain.element).feature_target(), path[0]);

    auto& own = m.doc->make<Feature>();
    referent.set_owned_member_element(own);
    EXPECT_EQ(own.parent(), referent.membership());
    EXPECT_FALSE(chain.element->is_alive()) << "the chain feature it replaced is released";
}

using SlotArgumentsDeathTest = SlotArgumentsTest;

TEST_F(SlotArgumentsDeathTest, AnArgumentKindMustBeAnExpression) {
    auto& accept = m.own<AcceptActionUsage>(p, Types::AcceptActionUsage, "accept");
    ParameterAccessor receiver = accept.receiver_member_accessor();
    EXPECT_EXIT(receiver.set_argument(Types::PartUsage), testing::ExitedWithCode(1),
                "Cannot cast PartUsage to Expression");
}

TEST_F(SlotArgumentsDeathTest, AParameterSlotHoldingNoReferenceUsageBreaksTheModel) {
    auto& accept = m.own<AcceptActionUsage>(p, Types::AcceptActionUsage, "accept");
    auto& attribute = m.doc->make<AttributeUsage>();
    detail::SlotOperations::set(accept, accept.payload_member_slot(), Types::ParameterMembership, attribute, 1, {});
    EXPECT_DEATH(payload_argument(accept), "Postcondition failed: self");
}

}  // namespace
