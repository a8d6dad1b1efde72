// Derived properties read from an element's own lists or owner.

#include "model_fixture.hpp"

#include "radude/sysml.model/derived_properties.hpp"
#include "radude/sysml.model/owned_feature_member.hpp"
#include "radude/sysml.model/reference_accessor.hpp"
#include "radude/sysml.model/relationship_children.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

template <class T>
T& as_class(Element& e) {
    return static_cast<T&>(e);
}

TEST(DerivedProperties, MessageConnectionIsDecidedByTheFirstDeclaredRow) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& empty = m.own<ConnectorAsUsage>(p, Types::ConnectionUsage, "empty");
    auto& ends = m.own<ConnectorAsUsage>(p, Types::ConnectionUsage, "ends");
    auto& messages = m.own<ConnectorAsUsage>(p, Types::FlowUsage, "messages");
    auto add_row = [&](ConnectorAsUsage& usage, Types relationship) {
        RelatedElements::create_owned_element({&usage, &usage.declared_ends()}, Types::ReferenceUsage, relationship);
    };
    add_row(ends, Types::EndFeatureMembership);
    add_row(messages, Types::ParameterMembership);

    EXPECT_FALSE(is_message_connection(empty));
    EXPECT_FALSE(is_message_connection(ends));
    EXPECT_TRUE(is_message_connection(messages));
}

TEST(DerivedProperties, ConjugatedPortDefinitions) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& port = m.own<Namespace>(p, Types::PortDefinition, "Port");
    auto& conjugated = m.own<ConjugatedPortDefinition>(port, Types::ConjugatedPortDefinition, "~Port");
    auto& stray = m.own<ConjugatedPortDefinition>(p, Types::ConjugatedPortDefinition, "~Stray");
    auto& port_conjugation = m.specialize(conjugated, as_class<Type>(port), Types::PortConjugation);
    auto& plain = m.own<Type>(p, Types::PartDefinition, "Plain");
    auto& other = m.own<Type>(p, Types::PartDefinition, "Other");
    m.specialize(plain, other, Types::Conjugation);

    EXPECT_EQ(original_port_definition(conjugated), &as_class<PortDefinition>(port));
    EXPECT_EQ(original_port_definition(stray), nullptr);
    EXPECT_EQ(owned_port_conjugator(conjugated), &port_conjugation);
    EXPECT_EQ(owned_port_conjugator(plain), nullptr) << "a plain conjugation is no port conjugation";
    EXPECT_EQ(owned_port_conjugator(other), nullptr);
}

TEST(DerivedProperties, ExhibitedState) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& state = m.own<Type>(p, Types::StateUsage, "s");
    auto& part = m.own<Type>(p, Types::PartUsage, "x");
    auto& own = m.own<ExhibitStateUsage>(p, Types::ExhibitStateUsage, "own");
    auto& of_state = m.own<ExhibitStateUsage>(p, Types::ExhibitStateUsage, "ofState");
    m.specialize(of_state, state, Types::ReferenceSubsetting);
    auto& of_part = m.own<ExhibitStateUsage>(p, Types::ExhibitStateUsage, "ofPart");
    m.specialize(of_part, part, Types::ReferenceSubsetting);

    EXPECT_EQ(exhibited_state(own), &own);
    EXPECT_EQ(exhibited_state(of_state), &as_class<StateUsage>(state));
    EXPECT_EQ(exhibited_state(of_part), nullptr);
}

TEST(DerivedProperties, FeatureNamedByChainAndReferenceExpressions) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& named = m.own(p, Types::PartUsage, "named");
    auto& reference = m.own<FeatureReferenceExpression>(p, Types::FeatureReferenceExpression, "r");
    m.own(reference, Types::ReferenceUsage, "param", Types::ParameterMembership);
    m.own(reference, Types::Namespace, "notFeature", Types::OwningMembership);
    m.alias(reference, named);
    auto& only_parameters = m.own<FeatureReferenceExpression>(p, Types::FeatureReferenceExpression, "o");
    m.own(only_parameters, Types::ReferenceUsage, "param", Types::ParameterMembership);
    m.own(only_parameters, Types::ReferenceUsage, "result", Types::ReturnParameterMembership);
    auto& chain = m.own<FeatureChainExpression>(p, Types::FeatureChainExpression, "c");
    m.own(chain, Types::ReferenceUsage, "source", Types::ParameterMembership);
    auto& owned_target = m.own(chain, Types::Feature, "target", Types::OwningMembership);

    EXPECT_EQ(referent(reference), &as_class<Feature>(named));
    EXPECT_EQ(referent(only_parameters), nullptr);
    EXPECT_EQ(target_feature(chain), &as_class<Feature>(owned_target));
}

}  // namespace

namespace {

std::vector<Element*> chained(const Feature& chain) {
    std::vector<Element*> out;
    const auto& list = chain.type_relationships();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list.relationship_types()[i], Types::FeatureChaining);
        out.push_back(list.element_at(i));
    }
    return out;
}

TEST(TypeRelationshipChain, SetsReusesAndRefuses) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own<Feature>(p, Types::Feature, "a");
    auto& b = m.own<Feature>(p, Types::Feature, "b");
    auto& c = m.own<Feature>(p, Types::Feature, "c");
    auto& subsetting = m.own<detail::TypeRelationship>(p, Types::Subsetting);
    ASSERT_EQ(subsetting.try_set(true, c, 1, std::nullopt), &c);

    Feature* abc[] = {&a, &b, &c};
    Feature* chain = subsetting.set_node_chain(true, abc);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->parent(), &subsetting);
    EXPECT_EQ(subsetting.target_element(), chain);
    EXPECT_TRUE(c.is_alive()) << "the referenced feature it replaced is only unlinked";
    EXPECT_EQ(chained(*chain), (std::vector<Element*>{&a, &b, &c}));

    Feature* ba[] = {&b, &a};
    EXPECT_EQ(subsetting.set_node_chain(true, ba), chain) << "an owned chain is reused";
    EXPECT_EQ(chained(*chain), (std::vector<Element*>{&b, &a}));
    EXPECT_EQ(subsetting.source_element(), nullptr);

    // A relationship in a type's declaration takes its ends from the type.
    auto& typed = m.own<Type>(p, Types::Feature, "typed");
    auto& owned = static_cast<detail::TypeRelationship&>(m.specialize(typed, c, Types::Subsetting));
    EXPECT_EQ(owned.set_node_chain(true, abc), nullptr);
    EXPECT_EQ(owned.target_element(), &c);
}

}  // namespace

namespace {

TEST(ReferenceAccessor, EndsOfADeclarationRelationshipFollowTheType) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& general = m.own<Feature>(p, Types::Feature, "general");
    auto& feature = m.own<Feature>(p, Types::Feature, "f");
    auto& subsetting = static_cast<detail::TypeRelationship&>(m.specialize(feature, general, Types::Subsetting));
    FeatureReference source(subsetting, false);
    FeatureReference target(subsetting, true);
    auto& replacement = m.own<Feature>(p, Types::Feature, "r");
    Element* replacement_parent = replacement.parent();

    EXPECT_EQ(source.element(), &feature) << "an unset source end stands for the owning feature";
    EXPECT_EQ(target.element(), &general);
    EXPECT_EQ(ClassifierReference(subsetting, true).element(), nullptr) << "a feature is no classifier";
    EXPECT_FALSE(target.modifiable());
    EXPECT_EQ(target.set_owned_element(replacement), nullptr);
    EXPECT_EQ(target.element(), &general);
    EXPECT_EQ(replacement.parent(), replacement_parent) << "the refused element stays where it was";
}

TEST(ReferenceAccessor, OwnedElementsReplaceReferencesAndEachOther) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& general = m.own<Type>(p, Types::Classifier, "G");
    auto& subclassification = m.own<detail::TypeRelationship>(p, Types::Subclassification);
    ClassifierReference target(subclassification, true);
    ASSERT_TRUE(target.modifiable());
    ASSERT_EQ(subclassification.try_set(true, general, 1, std::uint32_t{7}), &general);
    EXPECT_EQ(target.reference_id(), std::optional<std::uint32_t>{7});
    EXPECT_EQ(ClassifierReference(subclassification, false).element(), nullptr)
        << "a relationship owned by a package has no implicit source";

    auto& first = p.document_ref().make<Classifier>();
    EXPECT_EQ(target.set_owned_element(first), &first);
    EXPECT_EQ(first.parent(), &subclassification);
    EXPECT_EQ(target.element(), &first);
    EXPECT_EQ(target.reference_id(), std::nullopt);
    EXPECT_TRUE(general.is_alive()) << "a referenced element is only unlinked";

    auto& second = p.document_ref().make<Classifier>();
    target.set_owned_element(second);
    EXPECT_FALSE(first.is_alive()) << "the owned element it replaced goes back to the document";
    EXPECT_EQ(target.element(), &second);
}

}  // namespace

namespace {

TEST(DerivedProperties, OwnersOfChainingsAndValuesAndFramedConcerns) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own<Feature>(p, Types::Feature, "a");
    Feature* chain_of[] = {&a};
    Feature& chain = RelatedElements::make_feature_chain(p, chain_of);
    auto& chaining = static_cast<FeatureChaining&>(*chain.type_relationships().relationship_at(0));

    auto& attribute = m.own<Namespace>(p, Types::AttributeUsage, "attr");
    auto& value = m.own(attribute, Types::LiteralInteger, {}, Types::FeatureValue);
    auto& package_value = m.own(p, Types::LiteralInteger, {}, Types::FeatureValue);

    auto& target = m.own<Type>(p, Types::ConcernUsage, "target");
    auto& requirement_target = m.own<Type>(p, Types::RequirementUsage, "req");
    auto& requirement = m.own<Namespace>(p, Types::RequirementDefinition, "R");
    auto framed = [&](Types kind, Type* referenced) -> FramedConcernMembership& {
        auto& concern = m.own<Type>(requirement, kind, {}, Types::FramedConcernMembership);
        if (referenced != nullptr) m.specialize(concern, *referenced, Types::ReferenceSubsetting);
        return static_cast<FramedConcernMembership&>(*concern.parent());
    };
    auto& to_concern = framed(Types::ConcernUsage, &target);
    auto& to_requirement = framed(Types::ConcernUsage, &requirement_target);
    auto& unreferenced = framed(Types::ConcernUsage, nullptr);
    auto& not_a_concern = framed(Types::RequirementUsage, &target);

    EXPECT_EQ(feature_chained(chaining), &chain);
    EXPECT_EQ(feature_with_value(static_cast<FeatureValue&>(*value.parent())), &static_cast<Feature&>(
                                                                                    static_cast<Element&>(attribute)));
    EXPECT_EQ(feature_with_value(static_cast<FeatureValue&>(*package_value.parent())), nullptr);
    EXPECT_EQ(referenced_concern(to_concern), &static_cast<ConcernUsage&>(static_cast<Element&>(target)));
    EXPECT_EQ(referenced_concern(to_requirement), nullptr);
    EXPECT_EQ(referenced_concern(unreferenced), nullptr);
    EXPECT_NE(owned_concern(unreferenced), nullptr);
    EXPECT_EQ(owned_concern(not_a_concern), nullptr) << "a requirement usage is no concern usage here";
    EXPECT_EQ(referenced_concern(not_a_concern), nullptr);
}

}  // namespace

namespace {

TEST(DerivedProperties, VariationFlagOfDefinitions) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& part = m.own<Definition>(p, Types::PartDefinition, "Part");
    auto& enumeration = m.own<Definition>(p, Types::EnumerationDefinition, "E");

    EXPECT_FALSE(is_variation(part));
    EXPECT_TRUE(set_variation(part, true));
    EXPECT_TRUE(is_variation(part));
    EXPECT_TRUE(set_variation(part, false));
    EXPECT_FALSE(is_variation(part));

    EXPECT_TRUE(is_variation(enumeration));
    EXPECT_FALSE(set_variation(enumeration, false));
    EXPECT_TRUE(is_variation(enumeration)) << "an enumeration stays a variation";
}

}  // namespace

namespace {

TEST(DerivedProperties, FiltersOfImportFilterPackagesArePrivate) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& q = m.own<Namespace>(m.root(), Types::Package, "Q");
    auto& import = m.import(p, q);
    auto& filter_package =
        static_cast<Namespace&>(*RelationshipChildren::of(import).emplace_related(Types::Package).element);
    auto visibility = [](Element& expression) {
        return static_cast<VisibilityKind>(expression.parent()->get_header(header::visibility));
    };

    auto& filtered = m.own(filter_package, Types::Expression, {}, Types::ElementFilterMembership);
    auto& plain = m.own(p, Types::Expression, {}, Types::ElementFilterMembership);
    EXPECT_EQ(visibility(filtered), VisibilityKind::Private);
    EXPECT_NE(visibility(plain), VisibilityKind::Private);
}

}  // namespace

TEST(DerivedProperties, CalculationDefinitionIsTheFirstFunctionTypingTheUsage) {
    Model m;
    auto& usage = m.doc->make<CalculationUsage>();
    EXPECT_EQ(calculation_definition(usage), nullptr);
    auto& attribute = m.doc->make<AttributeDefinition>();
    auto& calculation = m.doc->make<CalculationDefinition>();
    for (Type* type : {static_cast<Type*>(&attribute), static_cast<Type*>(&calculation)})
        RelatedElements::create_owned_relationship({&usage, &usage.heritage()},
                                                   {type, std::nullopt, Types::FeatureTyping, Ownership::Referenced});
    EXPECT_EQ(calculation_definition(usage), &calculation);
}

TEST(OwnedFeatureMember, FindsReplacesInPlaceAndChains) {
    Model m;
    auto& expression = m.doc->make<FeatureReferenceExpression>();
    OwnedFeatureMemberAccessor member(expression);
    EXPECT_FALSE(member.has_value());
    EXPECT_FALSE(member.erase());

    // A parameter comes first in the body; the member row is found after it.
    auto parameter = RelatedElements::create_owned_element({&expression, &expression.owned_relationship_list()},
                                                           Types::Feature, Types::ParameterMembership);
    auto& named = m.doc->make<Feature>();
    auto alias = member.set(named);
    EXPECT_EQ(alias.relationship_kind, Types::Membership);
    EXPECT_EQ(member.index(), 1u);
    EXPECT_EQ(member.element(), &named);
    EXPECT_EQ(referent(expression), &named);
    EXPECT_EQ(named.parent(), nullptr) << "an alias only names its feature";

    auto owned = member.make_expression(Types::LiteralInteger);
    EXPECT_EQ(owned.relationship_kind, Types::FeatureMembership);
    EXPECT_EQ(member.index(), 1u) << "the row keeps its place";
    EXPECT_EQ(owned.element->parent(), owned.relationship);

    Feature* path[] = {&m.doc->make<Feature>(), &m.doc->make<Feature>()};
    auto chain = member.set_chain(path);
    EXPECT_EQ(chain.element->type_id(), Types::Feature);
    EXPECT_EQ(&cast<Feature>(*chain.element).feature_target(), path[1]);
    Feature* other[] = {path[1]};
    EXPECT_EQ(member.set_chain(other).element, chain.element) << "an owned chain is reused";
    EXPECT_EQ(cast<Feature>(*chain.element).first_chaining_feature(), path[1]);

    Feature* taken = member.take();
    EXPECT_EQ(taken, chain.element);
    EXPECT_EQ(taken->parent(), nullptr);
    EXPECT_TRUE(taken->is_alive());
    EXPECT_FALSE(member.has_value());
    EXPECT_EQ(expression.owned_relationship_list().size(), 1u);
    EXPECT_EQ(expression.owned_relationship_list().elements()[0], parameter.element);
}
