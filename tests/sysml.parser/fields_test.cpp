// What the fields of a node make of the element: flags, keywords, values,
// slots filled in position, and the references recorded with their roles
// and scopes.

#include "builder_test_support.hpp"

#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <gtest/gtest.h>

namespace radude::sysml::testing {
namespace {

template <class T>
T& nth(const Namespace& ns, std::size_t n = 0) {
    auto* element = as<T>(member(ns, n));
    if (element == nullptr) throw std::runtime_error("member " + std::to_string(n) + " is missing or of another kind");
    return *element;
}

TEST(FieldsTest, FlagsAndKeywordsOfFeatures) {
    Built built = build(R"(abstract part a[*] ordered nonunique; ref part r; individual snapshot part s;
variation part def V; enum def E; in derived constant attribute x;)");
    EXPECT_THAT(built.messages(), ::testing::IsEmpty());
    auto& a = nth<PartUsage>(built.root(), 0);
    EXPECT_EQ(a.get_header(header::declared_abstract), 1u);
    EXPECT_TRUE(a.is_ordered());
    EXPECT_FALSE(a.is_unique());
    auto& r = nth<PartUsage>(built.root(), 1);
    EXPECT_EQ(r.get_header(header::declared_composite), 0u);
    auto& s = nth<PartUsage>(built.root(), 2);
    EXPECT_EQ(s.get_header(header::is_individual), 1u);
    EXPECT_EQ(s.portion_kind(), PortionKind::Snapshot);
    EXPECT_EQ(nth<PartDefinition>(built.root(), 3).get_header(header::is_variation), 1u);
    auto& x = nth<AttributeUsage>(built.root(), 5);
    EXPECT_EQ(x.direction(), FeatureDirectionKind::In);
    EXPECT_TRUE(x.is_derived());
    EXPECT_EQ(x.get_header(header::declared_constant), 1u);
}

TEST(FieldsTest, KeywordsOfRelationshipsAndExpressions) {
    Built built = build(R"(package P { private part a; protected import Q::*; }
requirement r { assume constraint c1; require constraint c2; }
state s { entry action e; do action d; exit action x; }
action t { accept when b; accept at c; accept after 5; }
attribute v = 1 + 2 * 3;)");
    auto& p = nth<Package>(built.root(), 0);
    EXPECT_EQ(visibility(*p.owned_relationship_list().relationship_at(0)), VisibilityKind::Private);
    EXPECT_EQ(visibility(*p.owned_relationship_list().relationship_at(1)), VisibilityKind::Protected);
    auto& r = nth<RequirementUsage>(built.root(), 1);
    const auto& rels = r.owned_relationship_list();
    EXPECT_EQ(as<RequirementConstraintMembership>(rels.relationship_at(0))->kind(), RequirementConstraintKind::Assumption);
    EXPECT_EQ(as<RequirementConstraintMembership>(rels.relationship_at(1))->kind(), RequirementConstraintKind::Requirement);
    auto& s = nth<StateUsage>(built.root(), 2);
    std::vector<StateSubactionKind> kinds;
    for (Element* rel : s.owned_relationship_list().relationships())
        if (auto* m = as<StateSubactionMembership>(rel)) kinds.push_back(m->kind());
    EXPECT_EQ(kinds, (std::vector{StateSubactionKind::Entry, StateSubactionKind::Do, StateSubactionKind::Exit}));
    std::vector<TriggerKind> triggers;
    built.document().for_each_of_subtype(Types::TriggerInvocationExpression, [&](Element& e) {
        triggers.push_back(static_cast<TriggerInvocationExpression&>(e).kind());
    });
    EXPECT_EQ(triggers, (std::vector{TriggerKind::When, TriggerKind::At, TriggerKind::After}));
    auto& v = nth<AttributeUsage>(built.root(), 4);
    auto* plus = as<OperatorExpression>(related_as<Expression>(v.feature_value_member_accessor().slot()));
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->explicit_operator(), Operator::Plus);
    EXPECT_THAT(built.messages(), ::testing::IsEmpty());
}

TEST(FieldsTest, ParametersKeepTheirPositions) {
    Built built = build(R"(action a { send to q; accept e via p; if c { action b; } else { action e; } }
state st { transition t first a accept s then a; transition u first a then a; })");
    auto& a = nth<ActionUsage>(built.root(), 0);
    auto& send = nth<SendActionUsage>(a, 0);
    // The payload and sender exist as empty parameters before the receiver.
    ASSERT_NE(send.payload_member_accessor().member_element(), nullptr);
    ASSERT_NE(send.sender_member_accessor().member_element(), nullptr);
    EXPECT_EQ(send.payload_member_accessor().member_element()->owned_relationship_list().size(), 0u);
    EXPECT_NE(send.receiver_member_accessor().member_element(), nullptr);
    auto& accept = nth<AcceptActionUsage>(a, 1);
    EXPECT_TRUE(accept.payload_member_accessor().has_value());
    EXPECT_TRUE(accept.receiver_member_accessor().has_value());
    auto& branch = nth<IfActionUsage>(a, 2);
    EXPECT_TRUE(branch.if_argument_member_accessor().has_value());
    EXPECT_TRUE(branch.then_action_member_accessor().has_value());
    EXPECT_TRUE(branch.else_action_member_accessor().has_value());
    auto& transition = nth<TransitionUsage>(nth<StateUsage>(built.root(), 1), 0);
    // Every transition has its source as an input; one with a trigger its payload too.
    EXPECT_TRUE(transition.transition_link_source_member_accessor().has_value());
    EXPECT_TRUE(transition.payload_member_accessor().has_value());
    auto& untriggered = nth<TransitionUsage>(nth<StateUsage>(built.root(), 1), 1);
    EXPECT_TRUE(untriggered.transition_link_source_member_accessor().has_value());
    EXPECT_FALSE(untriggered.payload_member_accessor().has_value());
    ASSERT_TRUE(transition.trigger_action_member_accessor().has_value());
    EXPECT_EQ(transition.trigger_action_member_accessor().membership()->kind(), TransitionFeatureKind::Trigger);
    // A source written as a name is a plain membership to a placeholder.
    auto* source = transition.source_member_accessor().membership();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->type_id(), Types::Membership);
    EXPECT_TRUE(is_placeholder(*source->member_element()));
    EXPECT_THAT(built.messages(), ::testing::IsEmpty());
}

TEST(FieldsTest, FilteredImportsAndMessages) {
    Built built = build(R"(package P { import Q::*[@S]; } message m1 of A from a to b;)");
    auto& p = nth<Package>(built.root(), 0);
    auto* outer = as<NamespaceImport>(p.owned_relationship_list().relationship_at(0));
    ASSERT_NE(outer, nullptr);
    auto* filter = as<Package>(outer->imported_element());
    ASSERT_NE(filter, nullptr);
    auto* inner = as<NamespaceImport>(filter->owned_relationship_list().relationship_at(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(visibility(*inner), VisibilityKind::Public);
    auto& flow = nth<FlowUsage>(built.root(), 1);
    std::size_t messages = 0;
    for (Element* rel : flow.owned_relationship_list().relationships())
        if (rel->type_id() == Types::ParameterMembership) ++messages;
    EXPECT_EQ(messages, 2u);
}

TEST(FieldsTest, ReferencesRecordRolesScopesAndSegments) {
    Built kerml = build("specialization S subclassifier A specializes B;", ModelLanguage::KerML);
    EXPECT_THAT(kerml.messages(), ::testing::IsEmpty());
    const auto* declared = kerml.document().parse_result();
    ASSERT_EQ(declared->references.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& reference = declared->references[i];
        EXPECT_EQ(reference.detail.middle & 0xFF, i);  // the subclassifier a source, the superclassifier a target
        EXPECT_EQ(static_cast<Types>(reference.resolution_flag), Types::Classifier);
        EXPECT_EQ(static_cast<Element*>(reference.scope)->type_id(), Types::Subclassification);
    }

    Built built = build("dependency from c to d; part p : $::X::Y::Z;");
    const auto* tables = built.document().parse_result();
    ASSERT_EQ(tables->references.size(), 3u);
    auto role = [&](std::size_t i) { return tables->references[i].detail.middle & 0xFF; };
    auto expected = [&](std::size_t i) { return static_cast<Types>(tables->references[i].resolution_flag); };
    auto scope = [&](std::size_t i) { return static_cast<Element*>(tables->references[i].scope)->type_id(); };
    EXPECT_EQ(role(0), 0u);  // a client
    EXPECT_EQ(role(1), 1u);  // a supplier
    EXPECT_EQ(expected(0), Types::Element);
    EXPECT_EQ(scope(1), Types::Dependency);
    const auto& typed = tables->references[2];
    EXPECT_EQ(typed.detail.high & 1, 1);  // global
    EXPECT_EQ(typed.detail.low, 0xFFFFFFFFu);
    EXPECT_EQ(typed.detail.middle >> 8, 1);
    std::vector<std::string> names;
    for (auto i = typed.first_segment.raw; i < typed.end_segment.raw; ++i)
        names.emplace_back(tables->segments[i].name.view());
    EXPECT_EQ(names, (std::vector<std::string>{"X", "Y", "Z"}));
    auto& dependency = nth<Dependency>(built.root(), 0);
    EXPECT_EQ(dependency.client().size(), 1u);
    EXPECT_EQ(dependency.supplier().size(), 1u);
    EXPECT_THAT(built.messages(), ::testing::IsEmpty());
}

TEST(FieldsTest, LiteralsAndTheirDiagnostics) {
    Built built = build(R"(attribute a = 99999999999999999999999; attribute b = 1.5e3; attribute c = true;)");
    auto value = [&](std::size_t n) {
        return related_as<Expression>(nth<AttributeUsage>(built.root(), n).feature_value_member_accessor().slot());
    };
    EXPECT_EQ(as<LiteralInteger>(value(0))->value(), UINT64_MAX);
    EXPECT_DOUBLE_EQ(as<LiteralRational>(value(1))->value(), 1500.0);
    EXPECT_TRUE(as<LiteralBoolean>(value(2))->value());
    ASSERT_EQ(built.diagnostics.size(), 1u);
    EXPECT_EQ(built.diagnostics[0].code_text(), "truncation-warning");
}

}  // namespace
}  // namespace radude::sysml::testing
