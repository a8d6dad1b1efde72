#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/placeholders.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace radude::sysml;
using detail::Ownership;
using detail::RelatedElements;

namespace {

struct Expected {
    Relationship* relationship;
    Element* element;
    bool owned;
};

int alive_count(const GeneratedDocument& doc, Types kind) {
    int n = 0;
    for (Element* e : doc.pool_range(kind)) n += e->is_alive();
    return n;
}

class RandomisedAdapter {
public:
    explicit RandomisedAdapter(unsigned seed) : rng_(seed), doc_(make_document({})) {
        auto& root = *doc_->root();
        owner_ = &add_package(root);
        targets_ = &add_package(root);
        for (int i = 0; i < 8; ++i)
            RelatedElements::create_owned_element({targets_, &targets_->owned_relationship_list()},
                                                  Types::PartDefinition, Types::OwningMembership);
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            step();
            check();
            if (testing::Test::HasFailure()) return;
        }
        RelatedElements::clear(*owner_, list());
        expected_.clear();
        check();
    }

private:
    Namespace& add_package(Namespace& in) {
        auto r = RelatedElements::create_owned_element({&in, &in.owned_relationship_list()}, Types::Package,
                                                       Types::OwningMembership);
        return static_cast<Namespace&>(*r.element);
    }
    GenericRelatedElements& list() { return owner_->owned_relationship_list(); }
    std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n)(rng_); }

    /// A request for either a new owned part definition or a reference to one
    /// of the shared targets.
    detail::RelatedElementArgs request(bool& owned) {
        owned = pick(1) == 0;
        if (owned)
            return {&doc_->make_element(Types::PartDefinition), std::nullopt, Types::OwningMembership,
                    Ownership::Auto};
        Element* target = targets_->owned_relationship_list().elements()[pick(7)];
        return {target, pick(100), Types::Membership, Ownership::Auto};
    }

    void step() {
        std::uint32_t size = list().size();
        bool owned = false;
        switch (pick(4)) {
        case 0: {
            auto args = request(owned);
            auto r = RelatedElements::create_owned_relationship({owner_, &list()}, args);
            expected_.push_back({r.relationship, r.element, owned});
            break;
        }
        case 1: {
            std::uint32_t at = pick(size);
            auto args = request(owned);
            auto r = RelatedElements::create_owned_relationship_at({owner_, &list(), at}, args);
            expected_.insert(expected_.begin() + at, {r.relationship, r.element, owned});
            break;
        }
        case 2: {
            std::uint32_t at = pick(size);
            bool keep = pick(1) == 0;
            auto args = request(owned);
            Element* old = at < size ? expected_[at].element : nullptr;
            bool old_owned = at < size && expected_[at].owned;
            auto r = RelatedElements::replace_owned_relationship_at({owner_, &list(), at}, args, keep);
            if (at < size)
                expected_[at] = {r.relationship, r.element, owned};
            else
                expected_.push_back({r.relationship, r.element, owned});
            if (old && old_owned && old != r.element) settle_removed(old, keep);
            break;
        }
        default: {
            std::uint32_t at = pick(size + 1);  // sometimes past the end
            bool keep = pick(1) == 0;
            Element* survivor = RelatedElements::erase_at({owner_, &list()}, at, keep);
            if (at >= size) {
                EXPECT_EQ(survivor, nullptr);
                break;
            }
            Expected gone = expected_[at];
            expected_.erase(expected_.begin() + at);
            EXPECT_FALSE(gone.relationship->is_alive());
            if (gone.owned) {
                EXPECT_EQ(survivor, keep ? gone.element : nullptr);
                settle_removed(gone.element, keep);
            } else {
                EXPECT_EQ(survivor, gone.element) << "a referenced element is never released";
            }
        }
        }
    }

    /// An owned element that left the list is released, or detached and alive when kept.
    void settle_removed(Element* element, bool kept) {
        if (!kept) {
            EXPECT_FALSE(element->is_alive());
            return;
        }
        EXPECT_TRUE(element->is_alive());
        EXPECT_EQ(element->parent(), nullptr);
        EXPECT_EQ(element->owner_link(), nullptr);
        doc_->release_element(*element);
    }

    void check() {
        const GenericRelatedElements& l = list();
        ASSERT_EQ(l.size(), expected_.size());
        int owned = 0;
        for (std::uint32_t i = 0; i < l.size(); ++i) {
            const Expected& x = expected_[i];
            auto entry = *l.entry_at(i);
            ASSERT_EQ(entry.relationship, x.relationship) << i;
            ASSERT_EQ(entry.element, x.element) << i;
            EXPECT_EQ(entry.relationship_kind, x.relationship->type_id());
            EXPECT_EQ(entry.element_kind, x.element->type_id());
            EXPECT_TRUE(x.relationship->is_alive());
            EXPECT_EQ(x.relationship->parent(), owner_);
            EXPECT_EQ(x.relationship->related_element(), x.element);
            EXPECT_TRUE(x.element->is_alive());
            if (x.owned) {
                ++owned;
                EXPECT_EQ(x.element->parent(), x.relationship);
                EXPECT_EQ(x.element->owner_link(), owner_);
            } else {
                EXPECT_EQ(x.element->owner_link(), targets_);
            }
        }
        // Nothing alive beyond what the lists hold: the root's two packages and
        // their memberships, the eight targets and their memberships, and the
        // entries of the list under test.
        EXPECT_EQ(alive_count(*doc_, Types::PartDefinition), 8 + owned);
        EXPECT_EQ(alive_count(*doc_, Types::OwningMembership) + alive_count(*doc_, Types::Membership),
                  2 + 8 + static_cast<int>(expected_.size()));
    }

    std::mt19937 rng_;
    Ref<GeneratedDocument> doc_;
    Namespace* owner_;
    Namespace* targets_;
    std::vector<Expected> expected_;
};

}  // namespace

TEST(RelatedElements, RandomisedEditsKeepListOwnershipAndPoolsConsistent) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        RandomisedAdapter(seed).run(1500);
        if (HasFailure()) return;
    }
}

TEST(RelatedElements, AutoOwnershipFollowsTheRelationshipKind) {
    auto doc = make_document({});
    Namespace& ns = *doc->root();
    Element& target = doc->make_element(Types::Package);
    auto referenced = RelatedElements::create_owned_relationship({&ns, &ns.owned_relationship_list()},
                                                                 {&target, std::nullopt, Types::Membership});
    EXPECT_EQ(target.parent(), nullptr);
    EXPECT_EQ(referenced.relationship->related_element(), &target);
    auto owned = RelatedElements::create_owned_relationship({&ns, &ns.owned_relationship_list()},
                                                            {&target, std::nullopt, Types::OwningMembership});
    EXPECT_EQ(target.parent(), owned.relationship);
}

TEST(RelatedElements, ReplacingWithTheSameElementChangesNothing) {
    auto doc = make_document({});
    Namespace& ns = *doc->root();
    auto r = RelatedElements::create_owned_element({&ns, &ns.owned_relationship_list()}, Types::Package,
                                                   Types::OwningMembership);
    auto again = RelatedElements::replace_owned_relationship_at(
        {&ns, &ns.owned_relationship_list(), 0}, {r.element, std::nullopt, Types::OwningMembership}, false);
    EXPECT_EQ(again.relationship, r.relationship);
    EXPECT_TRUE(r.element->is_alive());
    EXPECT_EQ(r.element->parent(), r.relationship);
    EXPECT_EQ(RelatedElements::erase_element({&ns, &ns.owned_relationship_list()}, *doc->root(), false), nullptr);
}

TEST(RelatedElements, ChainsReferenceTheirFeaturesInOrder) {
    auto doc = make_document({});
    auto& owner = doc->make<Feature>();
    Feature* features[] = {&doc->make<Feature>(), &doc->make<Feature>(), &doc->make<Feature>()};
    auto r = RelatedElements::push_back_chain({&owner, &owner.heritage()}, Types::Subsetting, features);
    EXPECT_EQ(r.relationship_kind, Types::Subsetting);
    auto& chain = cast<Feature>(*r.element);
    EXPECT_EQ(chain.parent(), r.relationship);
    ASSERT_EQ(chain.type_relationships().size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chain.type_relationships().elements()[i], features[i]);
        EXPECT_EQ(features[i]->parent(), nullptr) << "chained features are referenced";
    }
}

TEST(RelatedElementsDeathTest, KindChecksName) {
    auto doc = make_document({});
    auto& owner = doc->make<Feature>();
    Feature* none[] = {&doc->make<Feature>()};
    EXPECT_EXIT(RelatedElements::push_back_chain({&owner, &owner.heritage()}, Types::FeatureTyping, none),
                testing::ExitedWithCode(1), "FeatureTyping cannot be chained");

    Namespace& ns = *doc->root();
    const Types rels[] = {Types::MembershipImport, Types::NamespaceImport, Types::Membership};
    const Types targets[] = {Types::Element};
    static constexpr KindRow body_rels =
        detail::union_row<MembershipImport, NamespaceImport, Membership>();
    detail::RelatedElementsConfig body{&body_rels, &rows::Element, rels, targets};
    EXPECT_EXIT(RelatedElements::create_owned_relationship(body, {&ns, &ns.owned_relationship_list()},
                                                           {&owner, std::nullopt, Types::Specialization}),
                testing::ExitedWithCode(1),
                "Invalid relationship type Specialization, expected MembershipImport \\| NamespaceImport \\| Membership");

    auto& typed = doc->make<Feature>();
    Element& pkg = doc->make_element(Types::Package);
    auto& typing = doc->make<FeatureTyping>();
    EXPECT_EXIT(typed.heritage().push_back_checked(typing, pkg, &doc->memory_resource()), testing::ExitedWithCode(1),
                "Invalid target type Package for relationship FeatureTyping, expected one of \\[Type\\]");
}

TEST(OwnedSlots, SetReplaceExtractAndRemoveKeepOwnershipConsistent) {
    auto doc = make_document({});
    auto& flow = doc->make<Flow>();
    auto slot = flow.payload_feature_member_accessor();
    auto first = slot.add_member_element();
    auto* payload = flow.payload_feature();
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(first.relationship_kind, Types::FeatureMembership);
    EXPECT_EQ(payload->parent(), flow.payload_feature_member());
    EXPECT_EQ(flow.payload_feature_member()->parent(), &flow);
    EXPECT_EQ(slot.add_member_element().element, payload) << "ensure keeps the present element";

    auto& second = doc->make<PayloadFeature>();
    auto replaced = slot.set_member_element(second);
    EXPECT_EQ(replaced.relationship, first.relationship) << "same kind: the relationship stays";
    EXPECT_FALSE(payload->is_alive());
    EXPECT_EQ(flow.payload_feature(), &second);

    PayloadFeature* extracted = slot.extract_member_element();
    EXPECT_EQ(extracted, &second);
    EXPECT_TRUE(second.is_alive());
    EXPECT_EQ(second.parent(), nullptr);
    EXPECT_FALSE(first.relationship->is_alive());
    EXPECT_FALSE(slot.has_value());

    slot.set_member_element(Types::PayloadFeature);
    auto* third = flow.payload_feature();
    Relationship* membership = flow.payload_feature_member();
    slot.remove_member_element();
    EXPECT_FALSE(third->is_alive());
    EXPECT_FALSE(membership->is_alive());
}

TEST(OwnedSlots, ReferencingSlotsLeaveTheirElementAlive) {
    auto doc = make_document({});
    auto& access = doc->make<MetadataAccessExpression>();
    Element& target = doc->make_element(Types::Package);
    access.referenced_element_member_accessor().set_member_element(target);
    EXPECT_EQ(access.referenced_element(), &target);
    EXPECT_EQ(target.parent(), nullptr);
    access.referenced_element_member_accessor().remove_member_element();
    EXPECT_TRUE(target.is_alive());
    EXPECT_EQ(access.referenced_element(), nullptr);

    auto& expression = doc->make<Expression>();
    expression.result_expression_member_accessor().add_member_element();
    ASSERT_NE(expression.result_expression(), nullptr);
    EXPECT_EQ(expression.result_expression()->owner_link(), &expression);
}

TEST(OwnedSlots, TransitionSlotsMarkTheirMembershipAndAssigningNoneEmpties) {
    auto doc = make_document({});
    auto& transition = doc->make<TransitionUsage>();
    struct Case {
        detail::related_element_t made;
        TransitionFeatureKind kind;
    };
    const Case cases[] = {
        {transition.trigger_action_member_accessor().add_member_element(), TransitionFeatureKind::Trigger},
        {transition.guard_expression_member_accessor().add_member_element(), TransitionFeatureKind::Guard},
        {transition.effect_action_member_accessor().set_member_element(Types::AcceptActionUsage),
         TransitionFeatureKind::Effect},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.made.relationship_kind, Types::TransitionFeatureMembership);
        EXPECT_EQ(cast<TransitionFeatureMembership>(*c.made.relationship).kind(), c.kind);
    }
    EXPECT_EQ(cases[1].made.element_kind, Types::Expression);

    auto guard = transition.guard_expression_member_accessor();
    Element* old = cases[1].made.element;
    EXPECT_EQ(guard.assign_member_element(nullptr), std::nullopt);
    EXPECT_FALSE(guard.has_value());
    EXPECT_FALSE(old->is_alive());
    auto& expression = doc->make<Expression>();
    EXPECT_EQ(guard.assign_member_element(&expression)->element, &expression);

    // An existing relationship takes the place of the one in the slot.
    auto& membership = doc->make<TransitionFeatureMembership>();
    Relationship* replaced = guard.membership();
    auto& other = doc->make<Expression>();
    auto set = guard.set_member_element(membership, other);
    EXPECT_EQ(set.relationship, &membership);
    EXPECT_EQ(membership.kind(), TransitionFeatureKind::Guard);
    EXPECT_FALSE(replaced->is_alive());
    EXPECT_FALSE(expression.is_alive());
}

TEST(RelatedElements, ReplacingARelationshipEndRelinksTheSameRelationship) {
    auto doc = make_document({});
    Namespace& root = *doc->root();
    Element& a = doc->make_element(Types::Package);
    Element& b = doc->make_element(Types::Package);
    auto alias = RelatedElements::create_owned_relationship({&root, &root.owned_relationship_list()},
                                                            {&a, std::nullopt, Types::Membership});
    auto& membership = cast<Membership>(*alias.relationship);
    detail::ReplaceRelationshipEndArgs args{&root, &root.owned_relationship_list(), &membership, &b, 7u, &b};
    EXPECT_EQ(RelatedElements::replace_relationship_end(args, std::nullopt, {0, 1}, false), std::nullopt)
        << "the entry holds another element than expected";
    args.expected = &a;
    EXPECT_EQ(RelatedElements::replace_relationship_end(args, std::nullopt, {0, 1}, false), &a);
    EXPECT_EQ(membership.member_element(), &b);
    EXPECT_EQ(root.owned_relationship_list().elements()[0], &b);
    EXPECT_TRUE(membership.is_alive());
    EXPECT_TRUE(a.is_alive()) << "a referenced element stays";

    // The element forms at a position, the filter-package import and the unchecked erase.
    RelatedElements::create_owned_element_at({&root, &root.owned_relationship_list(), 0}, Types::Comment,
                                             Types::OwningMembership);
    EXPECT_EQ(root.owned_relationship_list().element_types()[0], Types::Comment);
    auto filter = RelatedElements::create_filter_package_import({&root, &root.owned_relationship_list()});
    EXPECT_EQ(filter.relationship_kind, Types::NamespaceImport);
    EXPECT_EQ(filter.element->parent(), filter.relationship);
    auto replaced = RelatedElements::replace_owned_element_at({&root, &root.owned_relationship_list(), 0},
                                                              Types::Package, Types::OwningMembership, false);
    EXPECT_EQ(root.owned_relationship_list().elements()[0], replaced.element);
    EXPECT_EQ(RelatedElements::erase_at_unchecked(root, root.owned_relationship_list(), 0, true), replaced.element);
    EXPECT_EQ(replaced.element->parent(), nullptr);
}

TEST(Imports, TargetsAndFlags) {
    auto doc = make_document({});
    Namespace& root = *doc->root();
    auto imported = RelatedElements::create_owned_element({&root, &root.owned_relationship_list()}, Types::Package,
                                                          Types::OwningMembership);
    auto r = RelatedElements::create_owned_relationship(
        {&root, &root.owned_relationship_list()},
        {imported.relationship, std::nullopt, Types::MembershipImport, Ownership::Auto});
    auto& import = cast<MembershipImport>(*r.relationship);
    EXPECT_EQ(import.imported_element(), imported.relationship);
    EXPECT_EQ(import.imported_member_or_namespace(), imported.element);
    EXPECT_EQ(import.import_owning_namespace(), &root);
    EXPECT_TRUE(import.set_is_import_all(true));
    EXPECT_TRUE(import.is_import_all());
    auto& expose = doc->make<NamespaceExpose>();
    EXPECT_FALSE(expose.set_is_import_all(false));
    EXPECT_TRUE(expose.is_import_all());

    // The reference ids the ends were resolved from.
    auto named = RelatedElements::create_owned_relationship(
        {&root, &root.owned_relationship_list()}, {imported.element, 7u, Types::NamespaceImport, Ownership::Auto});
    EXPECT_EQ(cast<NamespaceImport>(*named.relationship).reference_id(), 7u);
    EXPECT_EQ(import.reference_id(), std::nullopt);
    auto& comment = doc->make<Comment>();
    auto about = RelatedElements::create_owned_relationship({&comment, &comment.about()},
                                                            {&root, 3u, Types::Annotation, Ownership::Referenced});
    EXPECT_EQ(cast<Annotation>(*about.relationship).annotated_element_reference_id(), 3u);
    auto& type = doc->make<Classifier>();
    auto unioning = RelatedElements::create_owned_relationship({&type, &type.type_relationships()},
                                                               {&doc->make<Classifier>(), 9u, Types::Unioning});
    EXPECT_EQ(cast<Unioning>(*unioning.relationship).reference_id(), 9u);

    // A filter package is owned by its namespace import.
    auto filter = RelatedElements::create_owned_element({&root, &root.owned_relationship_list()}, Types::Package,
                                                        Types::NamespaceImport);
    EXPECT_EQ(filter.element->parent(), filter.relationship);
}

TEST(ReferencedElements, VanishedEndsHoldPlaceholdersInRelationshipAndList) {
    auto doc = make_document({});
    Namespace& root = *doc->root();
    Element& target = doc->make_element(Types::PartDefinition);
    auto alias = RelatedElements::create_owned_relationship({&root, &root.owned_relationship_list()},
                                                            {&target, 3u, Types::Membership});
    alias.relationship->do_update_reference_link(target, ReferenceDetails{}, std::nullopt);
    Element* placeholder = alias.relationship->related_element();
    EXPECT_TRUE(is_placeholder(*placeholder));
    EXPECT_EQ(placeholder, &select_placeholder_reference(Types::PartDefinition));
    EXPECT_EQ(root.owned_relationship_list().elements().back(), placeholder);
    EXPECT_EQ(root.owned_relationship_list().element_types().back(), placeholder->type_id());

    auto& feature = doc->make<Feature>();
    auto& general = doc->make<Feature>();
    auto typing = RelatedElements::create_owned_relationship({&feature, &feature.heritage()},
                                                             {&general, std::nullopt, Types::Subsetting});
    typing.relationship->do_update_reference_link(general, ReferenceDetails{}, std::nullopt);
    EXPECT_EQ(typing.relationship->related_element(), &placeholder_feature_reference());
    EXPECT_EQ(feature.heritage().elements()[0], &placeholder_feature_reference());

    auto& dependency = doc->make<Dependency>();
    dependency.suppliers().push_back(target);
    dependency.do_update_reference_link(target, ReferenceDetails{}, std::nullopt);
    EXPECT_EQ(dependency.supplier().size(), 0u) << "a dependency drops the end";

    // A declaration relationship of a type points at the feature placeholder,
    // whatever the kind of the vanished type.
    auto& classifier = doc->make<Classifier>();
    auto intersecting = RelatedElements::create_owned_relationship(
        {&feature, &feature.type_relationships()}, {&classifier, std::nullopt, Types::Intersecting});
    intersecting.relationship->do_update_reference_link(classifier, ReferenceDetails{}, std::nullopt);
    EXPECT_EQ(intersecting.relationship->related_element(), &placeholder_feature_reference());
    EXPECT_EQ(feature.type_relationships().elements().back(), &placeholder_feature_reference());
}

TEST(ReferencedElements, TypeRelationshipsOutsideATypeDropVanishedEnds) {
    auto doc = make_document({});
    auto& specific = doc->make<Classifier>();
    auto& general = doc->make<Classifier>();
    auto& specialization = cast<detail::TypeRelationship>(doc->make_element(Types::Specialization));
    ASSERT_NE(specialization.try_set(false, specific, 1, std::nullopt), nullptr);
    ASSERT_NE(specialization.try_set(true, general, 1, std::nullopt), nullptr);
    specialization.do_update_reference_link(general, ReferenceDetails{}, std::nullopt);
    EXPECT_EQ(specialization.target_element(), nullptr);
    EXPECT_EQ(specialization.source_element(), &specific);
}

TEST(Annotations, AnAnnotationOwnedByItsAnnotatedElementKeepsItAsTarget) {
    auto doc = make_document({});
    Namespace& package = cast<Namespace>(doc->make_element(Types::Package));
    Element& other = doc->make_element(Types::Package);
    auto& annotation = doc->make<Annotation>();
    Element::take_ownership(package, annotation);
    EXPECT_FALSE(annotation.try_set_annotated_element(other, 1, std::nullopt));
    annotation.set_related_element(other, std::nullopt, {0, 1});
    EXPECT_EQ(annotation.annotated_element(), &package) << "a referenced element is refused";
    EXPECT_EQ(annotation.owning_annotated_element(), &package);

    // Only an annotating element is owned: a package given as owned is refused too.
    annotation.set_related_element(other, std::nullopt, {1, 1});
    EXPECT_EQ(other.parent(), nullptr);
    auto& comment = doc->make<Comment>();
    annotation.set_related_element(comment, std::nullopt, {1, 1});
    EXPECT_EQ(comment.parent(), &annotation);
    EXPECT_EQ(comment.owner_link(), &package);
    EXPECT_EQ(annotation.annotating_element(), &comment);
}

TEST(DeclarationRelationshipDeathTest, TargetsAreTypesAndOwnedOnesPlainFeatures) {
    auto doc = make_document({});
    auto& unioning = doc->make<Unioning>();
    EXPECT_EXIT(unioning.set_related_element(doc->make_element(Types::Package), std::nullopt, {0, 1}),
                testing::ExitedWithCode(1), "Expected a Type related element!");
    EXPECT_EXIT(unioning.set_related_element(doc->make_element(Types::PartUsage), std::nullopt, {1, 1}),
                testing::ExitedWithCode(1), "Owned declaration relationship types can only be Features!");
    unioning.set_related_element(doc->make_element(Types::PartUsage), std::nullopt, {0, 1});
    EXPECT_EQ(unioning.related_element()->type_id(), Types::PartUsage) << "a referenced usage is accepted";
}

TEST(Dependency, EndListsOfNameReferences) {
    auto doc = make_document({});
    auto& dependency = doc->make<Dependency>();
    Element& a = doc->make_element(Types::Package);
    Element& b = doc->make_element(Types::Package);
    dependency.clients().push_back(a, 1, 7u);
    dependency.suppliers().push_back(b);
    dependency.suppliers().push_back(a);
    EXPECT_EQ(dependency.clients().reference_id(0), 7u);
    EXPECT_EQ(dependency.suppliers().reference_id(0), std::nullopt);
    EXPECT_EQ(dependency.owning_related_element(), nullptr);
    EXPECT_EQ(a.parent(), nullptr) << "ends are never owned";
    EXPECT_EQ(dependency.suppliers().replace_at(0, a), &b);
    EXPECT_TRUE(dependency.suppliers().erase(a));
    EXPECT_EQ(dependency.suppliers().size(), 1u);
    EXPECT_FALSE(dependency.suppliers().erase_at(5));
    dependency.clients().clear();
    EXPECT_EQ(dependency.clients().size(), 0u);
}

TEST(DependencyDeathTest, ReleasedDependencyRefusesEnds) {
    auto doc = make_document({});
    auto& dependency = doc->make<Dependency>();
    Element& a = doc->make_element(Types::Package);
    doc->release_element(dependency);
    EXPECT_EXIT(dependency.clients().push_back(a), testing::ExitedWithCode(1), "Invalid referent - must be alive!");
}
