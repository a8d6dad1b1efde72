#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/element_views.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using detail::RelatedElements;

namespace {

Element& add_owned(Namespace& owner, Types kind, const char* name, Types via = Types::OwningMembership) {
    auto r = RelatedElements::create_owned_element({&owner, &owner.owned_relationship_list()}, kind, via);
    if (name) r.element->set_declared_name(StringID(name));
    return *r.element;
}

}  // namespace

TEST(Element, Names) {
    auto doc = make_document({});
    Element& e = doc->make_element(Types::Package);
    EXPECT_FALSE(e.name());
    EXPECT_FALSE(e.declared_name());

    e.set_declared_name(StringID("A"));
    EXPECT_EQ(e.declared_name()->view(), "A");
    e.set_declared_name(StringID(""));
    EXPECT_FALSE(e.declared_name());
    e.set_name(StringID("implied"));
    EXPECT_EQ(e.name()->view(), "implied");
    EXPECT_FALSE(e.declared_name()) << "set_name leaves the declared bit alone";

    e.set_declared_short_name(StringID("s"));
    EXPECT_EQ(e.declared_short_name()->view(), "s");
}

TEST(Element, OwnershipThroughAnOwningMembership) {
    auto doc = make_document({});
    Element& p = add_owned(*doc->root(), Types::Package, "P");
    Element& a = add_owned(static_cast<Namespace&>(p), Types::PartDefinition, "A");
    EXPECT_EQ(a.owner_link(), &p);
    EXPECT_EQ(a.owning_namespace(), &p);
    EXPECT_EQ(a.owner(), &p);
    ASSERT_NE(a.owning_membership(), nullptr);
    EXPECT_EQ(a.parent(), a.owning_membership());
    EXPECT_EQ(a.owning_relationship(), a.owning_membership());

    // Taking ownership again with the same parent changes nothing.
    Element* membership = a.parent();
    Element::take_ownership(*membership, a);
    EXPECT_EQ(a.parent(), membership);
}

TEST(Element, AnnotationHasNoOwnerNorOwningRelationship) {
    auto doc = make_document({});
    auto& comment = doc->make<Comment>();
    auto r = RelatedElements::create_owned_relationship(
        {&comment, &comment.about()}, {doc->root(), std::nullopt, Types::Annotation, detail::Ownership::Referenced});
    EXPECT_EQ(r.relationship->parent(), &comment);
    EXPECT_EQ(r.relationship->owner(), nullptr);
    EXPECT_EQ(r.relationship->owning_relationship(), nullptr);

    auto& annotation = cast<Annotation>(*r.relationship);
    EXPECT_EQ(annotation.annotated_element(), doc->root());
    EXPECT_EQ(annotation.annotating_element(), &comment);
    EXPECT_EQ(annotation.owning_annotating_element(), &comment);
    Element& other = doc->make_element(Types::Package);
    EXPECT_TRUE(annotation.try_set_annotated_element(other, 1, 4u));
    EXPECT_EQ(annotation.annotated_element(), &other);

    // Owned by the element it annotates, an annotation takes that element as
    // its annotated end and owns its annotating element.
    auto& pkg = doc->make<Package>();
    auto& owned = doc->make<Annotation>();
    Element::take_ownership(pkg, owned);
    auto& doc_comment = doc->make<Documentation>();
    owned.set_related_element(doc_comment, std::nullopt, {1, 1});
    EXPECT_EQ(owned.annotated_element(), &pkg);
    EXPECT_EQ(owned.owning_annotated_element(), &pkg);
    EXPECT_EQ(owned.annotating_element(), &doc_comment);
    EXPECT_EQ(doc_comment.owner_link(), &pkg) << "owned through an annotation: the owner is the annotated element";
    EXPECT_FALSE(owned.try_set_annotated_element(other, 1, std::nullopt));
}

TEST(Element, ViewsOfOwnedRelationshipsAnnotationsAndDocumentation) {
    auto doc = make_document({});
    auto& package = static_cast<Namespace&>(add_owned(*doc->root(), Types::Package, "P"));
    auto prefix = RelatedElements::create_owned_element({&package, &package.prefixes()}, Types::MetadataUsage,
                                                        Types::Annotation);
    Element& doc_comment = add_owned(package, Types::Documentation, nullptr);
    Element& text = add_owned(package, Types::TextualRepresentation, nullptr);
    add_owned(package, Types::Comment, nullptr);

    EXPECT_EQ(owned_annotation(package).to_vector(), std::vector<Annotation*>{&cast<Annotation>(*prefix.relationship)});
    EXPECT_EQ(documentation(package).to_vector(), std::vector<Documentation*>{&cast<Documentation>(doc_comment)});
    EXPECT_EQ(textual_representation(package).to_vector(),
              std::vector<TextualRepresentation*>{&cast<TextualRepresentation>(text)});
    EXPECT_EQ(owned_relationship(package).size(), 4u);
    EXPECT_EQ(owned_relationship(*package.parent()).size(), 0u) << "an owning membership owns no relationship";
    EXPECT_EQ(owned_annotation(*prefix.element).size(), 0u) << "an annotating element owns no annotation";
}

TEST(Element, CommentLocaleAndDocumentedElement) {
    auto doc = make_document({});
    auto& package = static_cast<Namespace&>(add_owned(*doc->root(), Types::Package, "P"));
    auto& documentation = cast<Documentation>(add_owned(package, Types::Documentation, nullptr));
    EXPECT_EQ(documentation.documented_element(), &package);
    EXPECT_EQ(documentation.locale(), std::nullopt);
    documentation.set_locale("");
    EXPECT_EQ(documentation.locale(), std::nullopt) << "an empty locale is none";
    documentation.set_locale("en_US");
    EXPECT_EQ(documentation.locale(), std::optional<std::string_view>("en_US"));
    documentation.set_locale(std::nullopt);
    EXPECT_EQ(documentation.locale(), std::nullopt);
}

TEST(Element, MatchesQualifiedName) {
    auto doc = make_document({});
    auto& p = static_cast<Namespace&>(add_owned(*doc->root(), Types::Package, "P"));
    Element& a = add_owned(p, Types::PartDefinition, "A");
    std::string_view full[] = {"P", "A"};
    std::string_view partial[] = {"A"};
    EXPECT_TRUE(a.matches_qualified_name(full));
    EXPECT_FALSE(a.matches_qualified_name(partial));
    EXPECT_TRUE(doc->root()->matches_qualified_name({}));
    EXPECT_FALSE(p.matches_qualified_name({}));
    StringID interned[] = {StringID("P"), StringID("A")};
    std::string owned[] = {"P", "B"};
    EXPECT_TRUE(a.matches_qualified_name(std::span<const StringID>(interned)));
    EXPECT_FALSE(a.matches_qualified_name(std::span<const std::string>(owned)));
}

TEST(Element, IsLibraryElementFollowsOwners) {
    auto doc = make_document({});
    auto& lib = static_cast<Namespace&>(add_owned(*doc->root(), Types::LibraryPackage, "L"));
    Element& inside = add_owned(lib, Types::Package, "Q");
    Element& outside = add_owned(*doc->root(), Types::Package, "R");
    EXPECT_TRUE(inside.is_library_element());
    EXPECT_FALSE(outside.is_library_element());
}

TEST(Element, AdoptingAReleasedElementRevivesIt) {
    auto doc = make_document({});
    auto& p = static_cast<Namespace&>(add_owned(*doc->root(), Types::Package, "P"));
    Element& q = doc->make_element(Types::Package);
    doc->release_element(q);
    ASSERT_FALSE(q.is_alive());
    RelatedElements::create_owned_relationship({&p, &p.owned_relationship_list()},
                                               {&q, std::nullopt, Types::OwningMembership});
    EXPECT_TRUE(q.is_alive());
    EXPECT_EQ(q.owner_link(), &p);
}

TEST(ElementDeathTest, OwnershipPreconditions) {
    auto doc = make_document({});
    auto other = make_document({});
    Element& a = doc->make_element(Types::Package);
    Element& b = doc->make_element(Types::Package);
    Element& child = doc->make_element(Types::Comment);
    Element::take_ownership(a, child);
    EXPECT_EXIT(Element::take_ownership(b, child), testing::ExitedWithCode(1), "Cannot steal ownership!");
    Element& foreign = other->make_element(Types::Comment);
    EXPECT_EXIT(Element::take_ownership(a, foreign), testing::ExitedWithCode(1),
                "Can only own elements in the same document!");
    doc->release_element(b);
    Element& orphan = doc->make_element(Types::Comment);
    EXPECT_EXIT(Element::take_ownership(b, orphan), testing::ExitedWithCode(1), "Invalid owner - must be alive!");
}

TEST(ElementFlags, AccessorsChangeOnlyTheirBits) {
    auto doc = make_document({});
    auto& op = doc->make<OperatorExpression>();
    EXPECT_EQ(op.explicit_operator(), Operator::Plus);
    EXPECT_TRUE(op.set_operator(Operator(64 + 22)));
    EXPECT_EQ(op.explicit_operator(), Operator::Range);
    EXPECT_EQ(op.get_header(header::declared_direction), 3u) << "the top bits of the byte stay";
    auto& index = doc->make<IndexExpression>();
    EXPECT_FALSE(index.set_operator(Operator::Minus));
    EXPECT_EQ(index.explicit_operator(), Operator::Index);

    auto& usage = doc->make<OccurrenceUsage>();
    usage.set_portion_kind(PortionKind::Timeslice);
    EXPECT_EQ(usage.portion_kind(), PortionKind::Timeslice);
    usage.set_portion_kind(std::nullopt);
    EXPECT_EQ(usage.portion_kind(), std::nullopt);
    EXPECT_EQ(usage.get_header(header::portion_kind), 1u);

    auto& constraint = doc->make<ConstraintUsage>();
    constraint.set_is_model_level_evaluable(true);
    EXPECT_FALSE(constraint.is_model_level_evaluable());
    auto& literal = doc->make<LiteralInteger>();
    literal.set_is_model_level_evaluable(false);
    EXPECT_TRUE(literal.is_model_level_evaluable());
    auto& plain = doc->make<Expression>();
    plain.set_is_model_level_evaluable(true);
    EXPECT_TRUE(plain.is_model_level_evaluable());

    auto& transition = doc->make<TransitionFeatureMembership>();
    transition.set_is_implied(true);
    transition.set_kind(TransitionFeatureKind(4 + 2));
    EXPECT_EQ(transition.kind(), TransitionFeatureKind::Effect);
    EXPECT_TRUE(transition.is_implied());

    auto& framed = doc->make<FramedConcernMembership>();
    EXPECT_FALSE(framed.set_kind(RequirementConstraintKind::Assumption));
    EXPECT_EQ(framed.kind(), RequirementConstraintKind::Requirement);
    auto& constraint_membership = doc->make<RequirementConstraintMembership>();
    EXPECT_EQ(constraint_membership.kind(), RequirementConstraintKind::Assumption);
    EXPECT_TRUE(constraint_membership.set_kind(RequirementConstraintKind::Requirement));
    EXPECT_EQ(constraint_membership.kind(), RequirementConstraintKind::Requirement);
    EXPECT_EQ(doc->make<TriggerInvocationExpression>().kind(), TriggerKind::When);
}

TEST(ElementFlags, CachedBoundsOfAMultiplicityRange) {
    auto doc = make_document({});
    auto& range = doc->make<MultiplicityRange>();
    EXPECT_FALSE(range.has_cached_bounds());
    range.set_cached_bounds({2, 99, false});
    EXPECT_TRUE(range.has_cached_bounds());
    EXPECT_EQ(range.cached_lower_bound(), 2);
    EXPECT_EQ(range.cached_upper_bound(), std::nullopt);
    range.set_cached_bounds({1, 5, true});
    EXPECT_EQ(range.cached_bounds(), (IntegerRange{1, 5, true}));
    range.clear_cached_bounds();
    EXPECT_FALSE(range.has_cached_bounds());
    EXPECT_EQ(range.cached_lower_bound(), 0);
}

TEST(ElementFlags, OperatorNames) {
    EXPECT_EQ(operator_name(Operator::Plus).view(), "+");
    EXPECT_EQ(operator_name(Operator::Select).view(), ".?");
    EXPECT_EQ(operator_name(Operator::Or).view(), "|");
    EXPECT_EQ(operator_name(Operator::Quantity), operator_name(Operator::Quantity));
}

TEST(RelationshipEnds, TypeRelationshipsTakeTheirOwnerAsSource) {
    auto doc = make_document({});
    auto& feature = doc->make<Feature>();
    auto& general = doc->make<Classifier>();
    auto r = RelatedElements::create_owned_relationship({&feature, &feature.heritage()},
                                                        {&general, std::nullopt, Types::FeatureTyping});
    auto& typing = cast<FeatureTyping>(*r.relationship);
    EXPECT_EQ(typing.type(), &general);
    EXPECT_EQ(typing.typed_feature(), &feature);
    EXPECT_EQ(typing.owning_feature(), &feature);
    EXPECT_EQ(typing.owning_related_element(), &feature);
    EXPECT_EQ(typing.try_set(true, general, 1, std::nullopt), nullptr) << "owned by a type: refused";

    auto& free = doc->make<Specialization>();
    auto& specific = doc->make<Classifier>();
    EXPECT_EQ(free.try_set(false, specific, 1, 7u), &specific);
    EXPECT_EQ(free.specific(), &specific);
    EXPECT_EQ(free.owning_type(), nullptr);
}

TEST(RelationshipEnds, SourceAndTargetOfEachFamily) {
    auto doc = make_document({});
    Namespace& root = *doc->root();
    auto& feature = doc->make<Feature>();
    auto& general = doc->make<Classifier>();
    auto& package = static_cast<Namespace&>(add_owned(root, Types::Package, "P"));
    auto ends = [](const Relationship& r) {
        auto s = r.source(), t = r.target();
        return std::pair{std::vector<Element*>(s.begin(), s.end()), std::vector<Element*>(t.begin(), t.end())};
    };
    using Ends = std::pair<std::vector<Element*>, std::vector<Element*>>;

    auto typing = RelatedElements::create_owned_relationship({&feature, &feature.heritage()},
                                                             {&general, std::nullopt, Types::FeatureTyping});
    EXPECT_EQ(ends(*typing.relationship), (Ends{{&feature}, {&general}}));
    auto chaining = RelatedElements::create_owned_relationship({&feature, &feature.type_relationships()},
                                                               {&feature, std::nullopt, Types::FeatureChaining});
    EXPECT_EQ(ends(*chaining.relationship), (Ends{{&feature}, {&feature}}));
    Relationship& membership = *package.owning_membership();
    EXPECT_EQ(ends(membership), (Ends{{&root}, {&package}}));
    auto import = RelatedElements::create_owned_relationship({&root, &root.owned_relationship_list()},
                                                             {&package, std::nullopt, Types::NamespaceImport,
                                                              detail::Ownership::Referenced});
    EXPECT_EQ(ends(*import.relationship), (Ends{{&root}, {&package}}));

    auto& dependency = doc->make<Dependency>();
    EXPECT_EQ(ends(dependency), (Ends{{}, {}}));
    dependency.clients().push_back(package);
    dependency.clients().push_back(general);
    dependency.suppliers().push_back(feature);
    auto copy = dependency.source();
    EXPECT_EQ(std::vector<Element*>(copy.begin(), copy.end()), (std::vector<Element*>{&package, &general}));
    EXPECT_EQ(ends(dependency).second, std::vector<Element*>{&feature});

    // An annotation takes whichever end it does not store from its parent.
    auto& comment = doc->make<Comment>();
    auto about = RelatedElements::create_owned_relationship(
        {&comment, &comment.about()}, {&package, std::nullopt, Types::Annotation, detail::Ownership::Referenced});
    EXPECT_EQ(ends(*about.relationship), (Ends{{&comment}, {&package}}));
    auto prefix = RelatedElements::create_owned_element({&package, &package.prefixes()}, Types::MetadataUsage,
                                                        Types::Annotation);
    EXPECT_EQ(ends(*prefix.relationship), (Ends{{prefix.element}, {&package}}));
    EXPECT_EQ(ends(doc->make<Annotation>()), (Ends{{}, {}}));
}

TEST(RelationshipEnds, DeclarationOwnersAndThePortDefinitionOfAConjugatedTyping) {
    auto doc = make_document({});
    auto& type = doc->make<Classifier>();
    auto& other = doc->make<Classifier>();
    for (Types kind : {Types::Intersecting, Types::Differencing, Types::Unioning}) {
        auto r = RelatedElements::create_owned_relationship({&type, &type.type_relationships()},
                                                            {&other, std::nullopt, kind});
        Type* owner = kind == Types::Intersecting    ? cast<Intersecting>(*r.relationship).type_intersected()
                      : kind == Types::Differencing ? cast<Differencing>(*r.relationship).type_differenced()
                                                    : cast<Unioning>(*r.relationship).type_unioned();
        EXPECT_EQ(owner, &type) << kind_name(kind);
    }

    auto& port = doc->make<PortDefinition>();
    auto& usage = doc->make<PortUsage>();
    auto typing = RelatedElements::create_owned_relationship(
        {&usage, &usage.heritage()}, {port.conjugated_port_definition(), std::nullopt, Types::ConjugatedPortTyping});
    EXPECT_EQ(cast<ConjugatedPortTyping>(*typing.relationship).port_definition(), &port);
    EXPECT_EQ(doc->make<ConjugatedPortTyping>().port_definition(), nullptr);
}

TEST(RelationshipEndsDeathTest, OnlyTypesCanBeSpecialised) {
    auto doc = make_document({});
    auto& feature = doc->make<Feature>();
    Element& pkg = doc->make_element(Types::Package);
    EXPECT_EXIT(RelatedElements::create_owned_relationship({&feature, &feature.heritage()},
                                                           {&pkg, std::nullopt, Types::Specialization}),
                testing::ExitedWithCode(1), "Can only specialize Types! Package is not a Type");
}

TEST(Element, RenamingAPortDefinitionRenamesItsConjugate) {
    auto doc = make_document({});
    auto& port = doc->make<PortDefinition>();
    port.set_declared_name(StringID("P"));
    port.set_declared_short_name(StringID("p"));
    EXPECT_EQ(port.conjugated_port_definition()->declared_name()->view(), "~P");
    EXPECT_EQ(port.conjugated_port_definition()->declared_short_name()->view(), "~p");
}
