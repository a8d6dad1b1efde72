// Editing the declared ends of connectors and the messages of flow usages:
// the sort of rows a list holds decides which accessor may change it, and
// every change keeps rows, ownership and the document's pools consistent.

#include "model_fixture.hpp"

#include "radude/sysml.model/connector_ends.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

class DeclaredListsTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");

    /// The row's relationship is owned by `owner` and owns the row's element.
    static void expect_owned_row(const Element& owner, const detail::DeclaredListAccessor<false>& ends,
                                 std::uint32_t i) {
        auto row = ends.at(i);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->relationship->parent(), &owner);
        EXPECT_EQ(row->element->parent(), row->relationship);
        EXPECT_EQ(row->element->owner_link(), &owner);
        EXPECT_EQ(static_cast<Membership*>(row->relationship)->member_element(), row->element);
    }
};

TEST_F(DeclaredListsTest, ConnectorEndsAreMadeInsertedAndRemoved) {
    auto& connector = m.own<Connector>(p, Types::Connector, "c");
    auto ends = declared_ends_accessor(connector);
    ASSERT_TRUE(ends.modifiable());
    EXPECT_TRUE(ends.empty());

    auto made = ends.emplace_back();
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->relationship_kind, Types::EndFeatureMembership);
    EXPECT_EQ(made->element_kind, Types::Feature);
    EXPECT_TRUE(static_cast<Feature*>(made->element)->is_end());

    auto& given = m.doc->make<Feature>();
    auto inserted = ends.insert(0, given);
    ASSERT_TRUE(inserted.has_value());
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends.elements()[0], &given);
    EXPECT_EQ(ends.elements()[1], made->element);
    expect_owned_row(connector, ends, 0);
    expect_owned_row(connector, ends, 1);

    // Past the end nothing changes.
    EXPECT_FALSE(ends.erase(2));
    EXPECT_EQ(ends.extract(2), nullptr);
    EXPECT_EQ(ends.size(), 2u);

    // Extracting keeps the element, alive and detached; erasing releases it.
    Feature* kept = ends.extract(0);
    EXPECT_EQ(kept, &given);
    EXPECT_TRUE(given.is_alive());
    EXPECT_EQ(given.parent(), nullptr);
    EXPECT_EQ(given.owner_link(), nullptr);
    Element* erased = made->element;
    EXPECT_TRUE(ends.erase(0));
    EXPECT_FALSE(erased->is_alive());
    EXPECT_TRUE(ends.empty());

    // An extracted end can be put back, here behind a fresh one; clear releases all.
    ends.emplace_back();
    ASSERT_TRUE(ends.push_back(given).has_value());
    EXPECT_EQ(ends.elements()[1], &given);
    ends.clear();
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(given.is_alive());
}

TEST_F(DeclaredListsTest, NewEndsTakeTheConnectorsEndKind) {
    struct Case {
        Types connector;
        Types end;
    };
    for (auto [connector, end] : {Case{Types::Connector, Types::Feature}, Case{Types::BindingConnector, Types::Feature},
                                  Case{Types::Flow, Types::FlowEnd}, Case{Types::SuccessionFlow, Types::FlowEnd},
                                  Case{Types::ConnectionUsage, Types::ReferenceUsage},
                                  Case{Types::InterfaceUsage, Types::PortUsage},
                                  Case{Types::FlowUsage, Types::FlowEnd},
                                  Case{Types::SuccessionFlowUsage, Types::FlowEnd}}) {
        auto& owner = m.own(p, connector);
        auto made = declared_ends_accessor(owner).emplace_back();
        ASSERT_TRUE(made.has_value()) << kind_name(connector);
        EXPECT_EQ(made->element_kind, end) << kind_name(connector);
    }
}

TEST_F(DeclaredListsTest, EndsAndMessagesShareOnePlace) {
    auto& flow = m.own<FlowUsage>(p, Types::FlowUsage, "f");
    auto ends = declared_ends_accessor(flow);
    auto messages = declared_messages(flow);
    EXPECT_TRUE(ends.modifiable());
    EXPECT_TRUE(messages.modifiable());

    auto first = messages.emplace_back();
    auto second = messages.emplace_back();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->relationship_kind, Types::ParameterMembership);
    EXPECT_EQ(second->element_kind, Types::EventOccurrenceUsage);
    EXPECT_NE(first->element, second->element);
    EXPECT_EQ(messages.size(), 2u);

    // With messages in place the ends read empty and refuse every change.
    EXPECT_FALSE(ends.modifiable());
    EXPECT_EQ(ends.size(), 0u);
    EXPECT_TRUE(ends.elements().empty());
    EXPECT_FALSE(ends.emplace_back().has_value());
    EXPECT_FALSE(ends.push_back(m.doc->make<Feature>()).has_value());
    EXPECT_FALSE(ends.erase(0));
    ends.clear();
    EXPECT_EQ(messages.size(), 2u);

    auto* extracted = messages.extract(0);
    EXPECT_EQ(extracted, first->element);
    EXPECT_TRUE(extracted->is_alive());
    EXPECT_EQ(extracted->parent(), nullptr);
    messages.clear();
    EXPECT_TRUE(ends.modifiable());

    // And the other way round.
    ASSERT_TRUE(ends.emplace_back().has_value());
    EXPECT_FALSE(messages.modifiable());
    EXPECT_EQ(messages.size(), 0u);
    EXPECT_FALSE(messages.emplace_back().has_value());
    EXPECT_EQ(messages.extract(0), nullptr);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(DeclaredListsTest, MessagesTakeARelationshipMadeByTheCaller) {
    auto& flow = m.own<FlowUsage>(p, Types::FlowUsage, "f");
    auto messages = declared_messages(flow);
    auto& membership = m.doc->make<ParameterMembership>();
    auto& event = m.doc->make<EventOccurrenceUsage>();
    auto pushed = messages.push_back(membership, event);
    ASSERT_TRUE(pushed.has_value());
    EXPECT_EQ(pushed->relationship, &membership);
    EXPECT_EQ(membership.parent(), &flow);
    EXPECT_EQ(event.parent(), &membership);
    EXPECT_EQ(membership.member_element(), &event);
    // A message that is no event occurrence still leaves the list when extracted.
    messages.emplace_back();
    auto& other = m.doc->make<ReferenceUsage>();
    messages.insert(0, other);
    EXPECT_EQ(messages.extract(0), nullptr);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(other.is_alive());
}

using DeclaredListsDeathTest = DeclaredListsTest;

TEST_F(DeclaredListsDeathTest, ElementsOwnedElsewhereAreRefused) {
    auto& connector = m.own<Connector>(p, Types::Connector, "c");
    auto& owned = m.own<Feature>(p, Types::Feature, "owned");
    EXPECT_DEATH(declared_ends_accessor(connector).push_back(owned), "Cannot steal ownership of an element!");
    auto& relationship = m.doc->make<FeatureMembership>();
    EXPECT_DEATH(declared_ends_accessor(connector).push_back(relationship, m.doc->make<Feature>()),
                 "Invalid relationship type");
    EXPECT_DEATH(declared_ends_accessor(p), "Cannot cast");
}

}  // namespace
