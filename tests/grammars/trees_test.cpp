// Tree shapes: source snippets and the S-expressions of their trees, for
// the declarations, relationships, stray tokens and expressions of both
// grammars, and the tokens that the lexical rules make of tricky text.

#include "grammar_test_support.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace radude::grammar_tests {
namespace {

struct TreeCase {
  Lang lang;
  const char *what;
  const char *source;
  const char *tree;
};

void PrintTo(const TreeCase &c, std::ostream *os) { *os << lang_name(c.lang) << ": " << c.what; }

class TreeShapeTest : public testing::TestWithParam<TreeCase> {};

TEST_P(TreeShapeTest, SnippetGivesItsTree) {
  const TreeCase &c = GetParam();
  TreePtr tree = parse(c.lang, c.source);
  EXPECT_EQ(sexp(ts_tree_root_node(tree.get())), c.tree) << c.source;
}

const TreeCase kTreeCases[] = {
    {Lang::kerml, "an empty file is a root without children",
     R"x()x",
     R"x((Namespace))x"},
    {Lang::sysml, "an empty file is a root without children",
     R"x()x",
     R"x((Namespace))x"},
    {Lang::sysml, "a stray comma in a dependency is marked",
     R"x(dependency from a, to b;)x",
     R"x((Namespace children: (OwningMembership target: (Dependency client: (ElementReference segment: (NAME)) (UNEXPECTED) supplier: (ElementReference segment: (NAME))))))x"},
    {Lang::kerml, "a typing keyword with nothing after it is marked",
     R"x(feature f : ;)x",
     R"x((Namespace children: (OwningMembership target: (Feature declared_name: (NAME) (UNEXPECTED ":")))))x"},
    {Lang::sysml, "a typing symbol with nothing after it is marked",
     R"x(part p : ;)x",
     R"x((Namespace children: (OwningMembership target: (PartUsage declared_name: (NAME) (UNEXPECTED ":")))))x"},
    {Lang::sysml, "a stray :: after a reference is marked inside it",
     R"x(part x : A::;)x",
     R"x((Namespace children: (OwningMembership target: (PartUsage declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME) (UNEXPECTED)))))))x"},
    {Lang::sysml, "a stray . after a feature chain is marked",
     R"x(part p :> a.b.;)x",
     R"x((Namespace children: (OwningMembership target: (PartUsage declared_name: (NAME) heritage: (Subsetting target: (Feature type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))) type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))) (UNEXPECTED)))))))x"},
    {Lang::sysml, "defined by with nothing after it is one stray node",
     R"x(part p defined by;)x",
     R"x((Namespace children: (OwningMembership target: (PartUsage declared_name: (NAME) (UNEXPECTED "defined" "by")))))x"},
    {Lang::kerml, "a dangling redefinition and conjugation",
     R"x(feature f :>> ; type T ~;)x",
     R"x((Namespace children: (OwningMembership target: (Feature declared_name: (NAME) (UNEXPECTED))) children: (OwningMembership target: (Type declared_name: (NAME) (UNEXPECTED)))))x"},
    {Lang::kerml, "a stray :: after the metaclass of a metadata",
     R"x(metadata M::;)x",
     R"x((Namespace children: (OwningMembership target: (MetadataFeature heritage: (FeatureTyping target: (MetaclassReference segment: (NAME)) target: (UNEXPECTED))))))x"},
    {Lang::kerml, "a classifier with two subclassifications",
     R"x(classifier C specializes A, B;)x",
     R"x((Namespace children: (OwningMembership target: (Classifier declared_name: (NAME) heritage: (Subclassification target: (ClassifierReference segment: (NAME))) heritage: (Subclassification target: (ClassifierReference segment: (NAME)))))))x"},
    {Lang::kerml, "a stray comma after the last subclassification",
     R"x(classifier C specializes A,;)x",
     R"x((Namespace children: (OwningMembership target: (Classifier declared_name: (NAME) heritage: (Subclassification target: (ClassifierReference segment: (NAME))) (UNEXPECTED)))))x"},
    {Lang::kerml, "typing, multiplicity and value of a feature",
     R"x(feature f : T[1] = 5;)x",
     R"x((Namespace children: (OwningMembership target: (Feature declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))) multiplicity: (OwningMembership target: (MultiplicityRange bounds_expression: (OwningMembership target: (LiteralInteger value: (DECIMAL_VALUE))))) feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))x"},
    {Lang::kerml, "a specialization declaration",
     R"x(specialization S subtype A specializes B;)x",
     R"x((Namespace children: (OwningMembership target: (Specialization declared_name: (NAME) source: (TypeReference segment: (NAME)) target: (TypeReference segment: (NAME))))))x"},
    {Lang::kerml, "a negated invariant",
     R"x(inv false { x })x",
     R"x((Namespace children: (OwningMembership target: (Invariant is_negated: "false" result_expression: (ResultExpressionMembership target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME)))))))))x"},
    {Lang::kerml, "assoc struct is an association structure",
     R"x(assoc struct A;)x",
     R"x((Namespace children: (OwningMembership target: (AssociationStructure declared_name: (NAME)))))x"},
    {Lang::kerml, "a SysML keyword is a name in KerML",
     R"x(feature part;)x",
     R"x((Namespace children: (OwningMembership target: (Feature declared_name: (NAME)))))x"},
    {Lang::kerml, "every prefix flag sits on the declared feature",
     R"x(abstract composite feature f;)x",
     R"x((Namespace children: (OwningMembership target: (Feature is_abstract: "abstract" is_composite: "composite" declared_name: (NAME)))))x"},
    {Lang::kerml, "a comment element between two features",
     R"x(namespace N { feature a; /* c */ feature b; })x",
     R"x((Namespace children: (OwningMembership target: (Namespace declared_name: (NAME) children: (OwningMembership target: (Feature declared_name: (NAME))) children: (OwningMembership target: (Comment body: (REGULAR_COMMENT))) children: (OwningMembership target: (Feature declared_name: (NAME)))))))x"},
    {Lang::kerml, "global references and feature chains",
     R"x(feature f : $::A::B :> a.b.c;)x",
     R"x((Namespace children: (OwningMembership target: (Feature declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference is_global: "$" segment: (NAME) segment: (NAME))) heritage: (Subsetting target: (Feature type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))) type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))) type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME)))))))))x"},
    {Lang::kerml, "a conjugated and disjoint type",
     R"x(type T ~ U disjoint from V, W unions X;)x",
     R"x((Namespace children: (OwningMembership target: (Type declared_name: (NAME) heritage: (Conjugation target: (TypeReference segment: (NAME))) type_relationships: (Disjoining target: (TypeReference segment: (NAME))) type_relationships: (Disjoining target: (TypeReference segment: (NAME))) type_relationships: (Unioning target: (TypeReference segment: (NAME)))))))x"},
    {Lang::kerml, "a connector between two ends",
     R"x(connector c : C from a.b to d;)x",
     R"x((Namespace children: (OwningMembership target: (Connector declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))) ends: (EndFeatureMembership target: (Feature heritage: (ReferenceSubsetting target: (Feature type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))) type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))))))) ends: (EndFeatureMembership target: (Feature heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME)))))))))x"},
    {Lang::kerml, "a metadata feature about two elements",
     R"x(metadata m : M about a, b { x = 1; })x",
     R"x((Namespace children: (OwningMembership target: (MetadataFeature declared_name: (NAME) heritage: (FeatureTyping target: (MetaclassReference segment: (NAME))) about: (Annotation target: (ElementReference segment: (NAME))) about: (Annotation target: (ElementReference segment: (NAME))) children: (FeatureMembership target: (Feature heritage: (Redefinition target: (FeatureReference segment: (NAME))) feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))))x"},
    {Lang::kerml, "a function with a return feature and a result",
     R"x(function f { in x : Real; return r : Real; x + 1 })x",
     R"x((Namespace children: (OwningMembership target: (Function declared_name: (NAME) children: (FeatureMembership target: (Feature direction: (FeatureDirectionKind "in") declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))))) children: (ReturnParameterMembership target: (Feature declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))))) result_expression: (ResultExpressionMembership target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "+" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))))))x"},
    {Lang::kerml, "imports, aliases and filters in a package",
     R"x(package P { import A::*; private import all B::c::**; alias X for Y; filter @Safety; })x",
     R"x((Namespace children: (OwningMembership target: (Package declared_name: (NAME) children: (NamespaceImport target: (NamespaceReference segment: (NAME))) children: (MembershipImport visibility: (VisibilityKind "private") imports_all: "all" target: (MembershipReference segment: (NAME) segment: (NAME)) is_recursive: "**") children: (Membership declared_name: (NAME) target: (ElementReference segment: (NAME))) children: (ElementFilterMembership target: (OperatorExpression operator: "@" children: (ParameterMembership target: (Feature heritage: (FeatureTyping target: (TypeReference segment: (NAME)))))))))))x"},
    {Lang::sysml, "part definition with a typed part of multiplicity two",
     R"x(part def P :> Q { part x : T[2]; })x",
     R"x((Namespace children: (OwningMembership target: (PartDefinition declared_name: (NAME) heritage: (Subclassification target: (ClassifierReference segment: (NAME))) children: (FeatureMembership target: (PartUsage declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))) multiplicity: (OwningMembership target: (MultiplicityRange bounds_expression: (OwningMembership target: (LiteralInteger value: (DECIMAL_VALUE)))))))))))x"},
    {Lang::sysml, "enumerated values are variant memberships",
     R"x(enum def Color { red; green; })x",
     R"x((Namespace children: (OwningMembership target: (EnumerationDefinition declared_name: (NAME) children: (VariantMembership target: (EnumerationUsage declared_name: (NAME))) children: (VariantMembership target: (EnumerationUsage declared_name: (NAME)))))))x"},
    {Lang::sysml, "entry and exit subactions of a state",
     R"x(state s { entry; exit; })x",
     R"x((Namespace children: (OwningMembership target: (StateUsage declared_name: (NAME) children: (StateSubactionMembership kind: (StateSubactionKind "entry") target: (ActionUsage)) children: (StateSubactionMembership kind: (StateSubactionKind "exit") target: (ActionUsage))))))x"},
    {Lang::sysml, "an initial node and a merge node",
     R"x(action a { first start; merge m; })x",
     R"x((Namespace children: (OwningMembership target: (ActionUsage declared_name: (NAME) children: (Membership is_initial_node: "first" target: (FeatureReference segment: (NAME))) children: (FeatureMembership target: (MergeNode is_composite: "merge" declared_name: (NAME)))))))x"},
    {Lang::sysml, "a negated assertion",
     R"x(assert not constraint c;)x",
     R"x((Namespace children: (OwningMembership target: (AssertConstraintUsage is_negated: "not" declared_name: (NAME)))))x"},
    {Lang::sysml, "a conjugated port typing",
     R"x(port p : ~P;)x",
     R"x((Namespace children: (OwningMembership target: (PortUsage declared_name: (NAME) heritage: (ConjugatedPortTyping target: (ConjugatedPortDefinitionReference segment: (NAME)))))))x"},
    {Lang::sysml, "class and feature are names in SysML",
     R"x(part class; part feature;)x",
     R"x((Namespace children: (OwningMembership target: (PartUsage declared_name: (NAME))) children: (OwningMembership target: (PartUsage declared_name: (NAME)))))x"},
    {Lang::sysml, "a quoted keyword is a name",
     R"x(part 'part';)x",
     R"x((Namespace children: (OwningMembership target: (PartUsage declared_name: (NAME)))))x"},
    {Lang::sysml, "attribute with an initial value and an ordered reference part",
     R"x(part def P { attribute x : Real := 1; ref part q[0..*] ordered; })x",
     R"x((Namespace children: (OwningMembership target: (PartDefinition declared_name: (NAME) children: (FeatureMembership target: (AttributeUsage declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))) feature_value: (FeatureValue is_initial: ":=" target: (LiteralInteger value: (DECIMAL_VALUE))))) children: (FeatureMembership target: (PartUsage is_reference: "ref" declared_name: (NAME) multiplicity: (OwningMembership target: (MultiplicityRange bounds_expression: (OwningMembership target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE))))) operator: ".." children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInfinity "*")))))))) is_ordered: "ordered"))))))x"},
    {Lang::sysml, "successions in an action body",
     R"x(action a { action b; then c; decide; if x then d; else e; })x",
     R"x((Namespace children: (OwningMembership target: (ActionUsage declared_name: (NAME) children: (FeatureMembership target: (ActionUsage declared_name: (NAME))) children: (FeatureMembership target: (SuccessionAsUsage ends: (EndFeatureMembership target: (Feature heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME))))))) children: (FeatureMembership target: (DecisionNode is_composite: "decide" ";")) children: (FeatureMembership target: (TransitionUsage guard_expression: (TransitionFeatureMembership kind: (TransitionFeatureKind "if") target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))) succession: (OwningMembership target: (SuccessionAsUsage ends: (EndFeatureMembership target: (Feature heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME))))))))) children: (FeatureMembership target: (TransitionUsage succession: (OwningMembership target: (SuccessionAsUsage ends: (EndFeatureMembership target: (Feature heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME)))))))))))))x"},
    {Lang::sysml, "a transition with trigger, guard and effect",
     R"x(state s { transition t first off accept E if g do act then on; })x",
     R"x((Namespace children: (OwningMembership target: (StateUsage declared_name: (NAME) children: (FeatureMembership target: (TransitionUsage declared_name: (NAME) source: (Membership target: (FeatureReference segment: (NAME))) trigger_action: (TransitionFeatureMembership kind: (TransitionFeatureKind "accept") target: (AcceptActionUsage payload: (ParameterMembership target: (ReferenceUsage heritage: (FeatureTyping target: (TypeReference segment: (NAME))))))) guard_expression: (TransitionFeatureMembership kind: (TransitionFeatureKind "if") target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))) effect_action: (TransitionFeatureMembership kind: (TransitionFeatureKind "do") target: (PerformActionUsage heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME))))) succession: (OwningMembership target: (SuccessionAsUsage ends: (EndFeatureMembership target: (Feature heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME)))))))))))))x"},
    {Lang::sysml, "requirement subject and constraint",
     R"x(requirement r { subject v : V; require constraint { x > 0 } })x",
     R"x((Namespace children: (OwningMembership target: (RequirementUsage declared_name: (NAME) children: (SubjectMembership target: (ReferenceUsage declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))))) children: (RequirementConstraintMembership kind: (RequirementConstraintKind "require") target: (ConstraintUsage result_expression: (ResultExpressionMembership target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: ">" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))))))))x"},
    {Lang::sysml, "a flow between two feature ends",
     R"x(flow of X from a.b to c.d;)x",
     R"x((Namespace children: (OwningMembership target: (FlowUsage payload_feature: (FeatureMembership target: (PayloadFeature heritage: (FeatureTyping target: (TypeReference segment: (NAME))))) ends: (EndFeatureMembership target: (FlowEnd heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME))) children: (FeatureMembership target: (ReferenceUsage heritage: (Redefinition target: (FeatureReference segment: (NAME))))))) ends: (EndFeatureMembership target: (FlowEnd heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME))) children: (FeatureMembership target: (ReferenceUsage heritage: (Redefinition target: (FeatureReference segment: (NAME)))))))))))x"},
    {Lang::sysml, "prefix metadata on a usage",
     R"x(#Safety part x;)x",
     R"x((Namespace children: (OwningMembership target: (PartUsage prefixes: (OwningMembership target: (MetadataUsage heritage: (FeatureTyping target: (MetaclassReference segment: (NAME))))) declared_name: (NAME)))))x"},
    {Lang::sysml, "prefix metadata on enumerated values, with and without enum and visibility",
     R"x(enum def L { #S enum s : L = 2; private #S #T t; #S u; })x",
     R"x((Namespace children: (OwningMembership target: (EnumerationDefinition declared_name: (NAME) children: (VariantMembership target: (EnumerationUsage prefixes: (OwningMembership target: (MetadataUsage heritage: (FeatureTyping target: (MetaclassReference segment: (NAME))))) declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))) feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE))))) children: (VariantMembership visibility: (VisibilityKind "private") target: (EnumerationUsage prefixes: (OwningMembership target: (MetadataUsage heritage: (FeatureTyping target: (MetaclassReference segment: (NAME))))) prefixes: (OwningMembership target: (MetadataUsage heritage: (FeatureTyping target: (MetaclassReference segment: (NAME))))) declared_name: (NAME))) children: (VariantMembership target: (EnumerationUsage prefixes: (OwningMembership target: (MetadataUsage heritage: (FeatureTyping target: (MetaclassReference segment: (NAME))))) declared_name: (NAME)))))))x"},
    {Lang::sysml, "send, accept and assign actions",
     R"x(action a { send s via p to q; accept e : E via p; assign x := 1; })x",
     R"x((Namespace children: (OwningMembership target: (ActionUsage declared_name: (NAME) children: (FeatureMembership target: (SendActionUsage payload: (ParameterMembership target: (ReferenceUsage feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) sender: (ParameterMembership target: (ReferenceUsage feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) receiver: (ParameterMembership target: (ReferenceUsage feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))))) children: (FeatureMembership target: (AcceptActionUsage payload: (ParameterMembership target: (ReferenceUsage declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))))) receiver: (ParameterMembership target: (ReferenceUsage feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))))) children: (FeatureMembership target: (AssignmentActionUsage referent: (Membership target: (FeatureReference segment: (NAME))) value: (ParameterMembership target: (ReferenceUsage feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))))))x"},
    {Lang::sysml, "loops and conditionals",
     R"x(action a { while x { } until y; for i in s { } if c { } else { } })x",
     R"x((Namespace children: (OwningMembership target: (ActionUsage declared_name: (NAME) children: (FeatureMembership target: (WhileLoopActionUsage while_argument: (ParameterMembership target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))) body_action: (ParameterMembership target: (ActionUsage "{" "}")) until_argument: (ParameterMembership target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) children: (FeatureMembership target: (ForLoopActionUsage loop_variable: (FeatureMembership target: (ReferenceUsage declared_name: (NAME))) seq: (ParameterMembership target: (ReferenceUsage feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) body_action: (ParameterMembership target: (ActionUsage "{" "}")))) children: (FeatureMembership target: (IfActionUsage if_argument: (ParameterMembership target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))) then_action: (ParameterMembership target: (ActionUsage "{" "}")) else_action: (ParameterMembership target: (ActionUsage "{" "}"))))))))x"},
    {Lang::sysml, "a satisfy with a subject",
     R"x(satisfy r by s;)x",
     R"x((Namespace children: (OwningMembership target: (SatisfyRequirementUsage heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME))) satisfaction_subject: (SubjectMembership target: (ReferenceUsage feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME)))))))))))x"},
    {Lang::sysml, "a use case with an objective and an actor",
     R"x(use case u { objective o; actor a : A; include i; })x",
     R"x((Namespace children: (OwningMembership target: (UseCaseUsage declared_name: (NAME) children: (ObjectiveMembership target: (RequirementUsage declared_name: (NAME))) children: (ActorMembership target: (PartUsage declared_name: (NAME) heritage: (FeatureTyping target: (TypeReference segment: (NAME))))) children: (FeatureMembership target: (IncludeUseCaseUsage heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME)))))))))x"},
    {Lang::sysml, "a view with an expose and a rendering",
     R"x(view v { expose A::*; render r; })x",
     R"x((Namespace children: (OwningMembership target: (ViewUsage declared_name: (NAME) children: (NamespaceExpose target: (NamespaceReference segment: (NAME))) children: (ViewRenderingMembership target: (RenderingUsage heritage: (ReferenceSubsetting target: (FeatureReference segment: (NAME)))))))))x"},
    {Lang::sysml, "a connection between ports",
     R"x(connection c connect a.p to b.q;)x",
     R"x((Namespace children: (OwningMembership target: (ConnectionUsage declared_name: (NAME) ends: (EndFeatureMembership target: (Feature heritage: (ReferenceSubsetting target: (Feature type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))) type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))))))) ends: (EndFeatureMembership target: (Feature heritage: (ReferenceSubsetting target: (Feature type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))) type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME)))))))))))x"},
    {Lang::sysml, "an accept with a time trigger",
     R"x(action a { accept at t; accept when b; })x",
     R"x((Namespace children: (OwningMembership target: (ActionUsage declared_name: (NAME) children: (FeatureMembership target: (AcceptActionUsage payload: (ParameterMembership target: (ReferenceUsage feature_value: (FeatureValue target: (TriggerInvocationExpression kind: (TriggerKind "at") children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))))))))) children: (FeatureMembership target: (AcceptActionUsage payload: (ParameterMembership target: (ReferenceUsage feature_value: (FeatureValue target: (TriggerInvocationExpression kind: (TriggerKind "when") children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (FeatureMembership target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME)))))))))))))))))))x"},
};

INSTANTIATE_TEST_SUITE_P(Grammars, TreeShapeTest, testing::ValuesIn(kTreeCases));

// Expressions are the value of a KerML feature `x`; the expected text is
// the tree of the value's expression.
struct ExpressionCase {
  const char *what;
  const char *expression;
  const char *tree;
};

void PrintTo(const ExpressionCase &c, std::ostream *os) { *os << c.what; }

class ExpressionShapeTest : public testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionShapeTest, ExpressionGroupsByBindingStrength) {
  const ExpressionCase &c = GetParam();
  for (Lang lang : {Lang::kerml, Lang::sysml}) {
    std::string source = std::string(lang == Lang::kerml ? "feature" : "attribute") + " x = " + c.expression + ";";
    TreePtr tree = parse(lang, source);
    std::string owner = lang == Lang::kerml ? "Feature" : "AttributeUsage";
    std::string expected = "(Namespace children: (OwningMembership target: (" + owner +
                           " declared_name: (NAME) feature_value: (FeatureValue target: " + c.tree + "))))";
    EXPECT_EQ(sexp(ts_tree_root_node(tree.get())), expected) << lang_name(lang) << ": " << source;
  }
}

const ExpressionCase kExpressionCases[] = {
    {"multiplication binds tighter than addition",
     R"x(a + b * c)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "+" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "*" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME)))))))))))))x"},
    {"exponentiation is right-associative",
     R"x(a ** b ** c)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "**" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "**" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME)))))))))))))x"},
    {"subtraction is left-associative",
     R"x(a - b - c)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "-" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))))))) operator: "-" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME)))))))))x"},
    {"classification binds tighter than equality",
     R"x(x == y istype T)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "==" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "istype" children: (ParameterMembership target: (Feature heritage: (FeatureTyping target: (TypeReference segment: (NAME)))))))))))x"},
    {"relational binds tighter than classification",
     R"x(x < y istype T)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "<" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))))))) operator: "istype" children: (ParameterMembership target: (Feature heritage: (FeatureTyping target: (TypeReference segment: (NAME)))))))x"},
    {"and and & share one level",
     R"x(a and b & c)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "and" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))))))) operator: "&" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME)))))))))x"},
    {"the conditional is the loosest",
     R"x(if a ? b else c + d)x",
     R"x((OperatorExpression operator: "if" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "+" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME)))))))))))))x"},
    {"a sequence in parentheses",
     R"x((a, b, c))x",
     R"x("(" target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "," children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "," children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME)))))))) target: ")")x"},
    {"a metadata access",
     R"x(a.metadata)x",
     R"x((MetadataAccessExpression referenced_element: (Membership target: (ElementReference segment: (NAME)))))x"},
    {"positional arguments",
     R"x(f(1, 2))x",
     R"x((InvocationExpression children: (Membership target: (TypeReference segment: (NAME))) children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE))))) children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))x"},
    {"named arguments",
     R"x(f(y = 2))x",
     R"x((InvocationExpression children: (Membership target: (TypeReference segment: (NAME))) children: (ParameterMembership target: (Feature heritage: (Redefinition target: (FeatureReference segment: (NAME))) feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))x"},
    {"a constructor",
     R"x(new T(1))x",
     R"x((ConstructorExpression children: (Membership target: (TypeReference segment: (NAME))) children: (ReturnParameterMembership target: (Feature children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))))x"},
    {"an invocation of a feature chain",
     R"x(a.b(1))x",
     R"x((InvocationExpression children: (OwningMembership target: (Feature type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))) type_relationships: (FeatureChaining target: (FeatureReference segment: (NAME))))) children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))x"},
    {"an arrow invocation with a body",
     R"x(a->select {e > 1})x",
     R"x((InvocationExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) children: (Membership target: (TypeReference segment: (NAME))) children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (FeatureMembership target: (Expression result_expression: (ResultExpressionMembership target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: ">" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInteger value: (DECIMAL_VALUE)))))))))))))))x"},
    {"an index expression",
     R"x(a #(1))x",
     R"x((IndexExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) children: (FeatureMembership target: (LiteralInteger value: (DECIMAL_VALUE)))))x"},
    {"a bracket expression followed by a chain",
     R"x(a[1].b)x",
     R"x((FeatureChainExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "[" children: (FeatureMembership target: (LiteralInteger value: (DECIMAL_VALUE))))))) children: (Membership target: (FeatureReference segment: (NAME)))))x"},
    {"null, empty parentheses and infinity",
     R"x((null, (), *))x",
     R"x("(" target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (NullExpression "null")))) operator: "," children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (NullExpression "(" ")")))) operator: "," children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralInfinity "*"))))) target: ")")x"},
    {"extent and metaclassification",
     R"x(all T and m @@ T)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression operator: "all" children: (ParameterMembership target: (Feature heritage: (FeatureTyping target: (TypeReference segment: (NAME))))))))) operator: "and" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (MetadataAccessExpression referenced_element: (Membership target: (ElementReference segment: (NAME))))))) operator: "@@" children: (ParameterMembership target: (Feature heritage: (FeatureTyping target: (TypeReference segment: (NAME)))))))))))x"},
    {"real literals",
     R"x(1.5e+3 + .5)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralRational value: (REAL_VALUE))))) operator: "+" children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (LiteralRational value: (REAL_VALUE)))))))x"},
    {"a string spanning lines",
     R"x("line one
line two")x",
     R"x((LiteralString value: (STRING_VALUE)))x"},
    {"a cast",
     R"x(x as T)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) operator: "as" children: (ReturnParameterMembership target: (Feature heritage: (FeatureTyping target: (TypeReference segment: (NAME)))))))x"},
    {"a metadata cast",
     R"x(m meta T)x",
     R"x((OperatorExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (MetadataAccessExpression referenced_element: (Membership target: (ElementReference segment: (NAME))))))) operator: "meta" children: (ReturnParameterMembership target: (Feature heritage: (FeatureTyping target: (TypeReference segment: (NAME)))))))x"},
    {"collect and select",
     R"x(a.{x}.?{true})x",
     R"x((SelectExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (CollectExpression children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))) children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (FeatureMembership target: (Expression result_expression: (ResultExpressionMembership target: (FeatureReferenceExpression referent: (Membership target: (FeatureReference segment: (NAME))))))))))))))) children: (ParameterMembership target: (Feature feature_value: (FeatureValue target: (FeatureReferenceExpression referent: (FeatureMembership target: (Expression result_expression: (ResultExpressionMembership target: (LiteralBoolean value: "true"))))))))))x"},
};

INSTANTIATE_TEST_SUITE_P(Grammars, ExpressionShapeTest, testing::ValuesIn(kExpressionCases));

// The leaf tokens of a text, as "type:text" with notes included.
std::vector<std::string> leaves(Lang lang, const std::string &text) {
  TreePtr tree = parse(lang, text);
  std::vector<std::string> out;
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree.get()));
  for (;;) {
    TSNode node = ts_tree_cursor_current_node(&cursor);
    if (ts_node_child_count(node) == 0 && ts_node_end_byte(node) > ts_node_start_byte(node)) {
      uint32_t start = ts_node_start_byte(node), end = ts_node_end_byte(node);
      std::string type = ts_node_is_error(node) ? "ERROR" : ts_node_type(node);
      out.push_back(type + ":" + text.substr(start, end - start));
    }
    if (ts_tree_cursor_goto_first_child(&cursor)) continue;
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        ts_tree_cursor_delete(&cursor);
        return out;
      }
    }
  }
}

struct TokenCase {
  Lang lang;
  const char *what;
  std::string source;
  std::vector<std::string> tokens;
};

void PrintTo(const TokenCase &c, std::ostream *os) { *os << lang_name(c.lang) << ": " << c.what; }

class TokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenTest, TextSplitsIntoTheseTokens) {
  const TokenCase &c = GetParam();
  EXPECT_EQ(leaves(c.lang, c.source), c.tokens) << c.source;
}

const TokenCase kTokenCases[] = {
    {Lang::kerml, "an escaped quote continues an unrestricted name", R"(feature 'it\'s';)",
     {"feature:feature", R"(NAME:'it\'s')", ";:;"}},
    {Lang::kerml, "an escaped backslash ends before the closing quote", R"(feature 'a\\';)",
     {"feature:feature", R"(NAME:'a\\')", ";:;"}},
    {Lang::kerml, "notes are skipped between any two tokens", "feature //* n */ a // x\n;",
     {"feature:feature", "MULTILINE_NOTE://* n */", "NAME:a", "SINGLE_LINE_NOTE:// x", ";:;"}},
    {Lang::kerml, "//*/ does not close a note", "//*/ x\n*/ feature a;",
     {"MULTILINE_NOTE://*/ x\n*/", "feature:feature", "NAME:a", ";:;"}},
    {Lang::kerml, "// alone is a note", "//", {"SINGLE_LINE_NOTE://"}},
    {Lang::kerml, "an escaped line separator stays in a name", "feature 'a\\\xE2\x80\xA8" "b';",
     {"feature:feature", "NAME:'a\\\xE2\x80\xA8" "b'", ";:;"}},
    {Lang::kerml, "a line separator is ordinary inside a string", "feature x = \"a\xE2\x80\xA8" "b\";",
     {"feature:feature", "NAME:x", "=:=", "STRING_VALUE:\"a\xE2\x80\xA8" "b\"", ";:;"}},
    {Lang::kerml, "1..5 is an integer, a range and an integer", "feature f[1..5];",
     {"feature:feature", "NAME:f", "[:[", "DECIMAL_VALUE:1", "..:..", "DECIMAL_VALUE:5", "]:]", ";:;"}},
    {Lang::kerml, "1.e5 is an integer, a dot and a name", "feature x = 1.e5;",
     {"feature:feature", "NAME:x", "=:=", "DECIMAL_VALUE:1", ".:.", "NAME:e5", ";:;"}},
    {Lang::kerml, "tab, vertical tab and form feed separate tokens", "feature\ta\v:\fT;",
     {"feature:feature", "NAME:a", ":::", "NAME:T", ";:;"}},
    {Lang::sysml, "keywords need no space before punctuation", "part def P:>Q;",
     {"part:part", "def:def", "NAME:P", ":>::>", "NAME:Q", ";:;"}},
};


INSTANTIATE_TEST_SUITE_P(Grammars, TokenTest, testing::ValuesIn(kTokenCases));

}  // namespace
}  // namespace radude::grammar_tests
