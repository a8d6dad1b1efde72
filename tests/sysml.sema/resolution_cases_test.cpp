// Name resolution cases against the real standard library: each snippet is
// analysed in a pipeline that already holds the library, and its diagnostics
// and resolved targets are checked.

#include "sema_test_support.hpp"

#include <radude/sysml.model/paths.hpp>
#include <radude/sysml.sema/implicit_specializations.hpp>
#include <radude/sysml.sema/sema_reset.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.model/type_operations.hpp>

#include <limits>

namespace radude::sysml {
namespace {

using namespace testing;

class WithLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pipeline_ = make_pipeline();
        library_ = new std::vector<basic_shared_document_t>(library_sources());
        run_pipeline(pipeline_, *library_);
    }
    static void TearDownTestSuite() {
        release_all(*library_);
        delete library_;
        library_ = nullptr;
        pipeline_.reset();
    }

    /// Analyses the snippet; returns its diagnostics' messages.
    std::vector<std::string> analyse(std::string_view text, bool kerml = false) {
        if (snippet_.document.get() != nullptr) release_all({snippet_});
        snippet_ = make_source("/snippet" + std::to_string(++counter_) + (kerml ? ".kerml" : ".sysml"), text, kerml);
        auto result = run_pipeline(pipeline_, {snippet_});
        last_sema_.clear();
        for (const auto& d : result.diagnostics) last_sema_.insert(last_sema_.end(), d.sema.begin(), d.sema.end());
        std::vector<std::string> out;
        for (const auto& d : result.diagnostics)
            for (const auto* list : {&d.parser, &d.sema})
                for (const auto& diagnostic : *list) out.push_back(diagnostic.message);
        return out;
    }

    /// The snippet's model after analysis, with reference targets.
    std::string dump() const {
        SexpOptions options;
        options.indent = 0;
        options.print_references = true;
        return write_sexp(*model(snippet_).root(), options);
    }

    static inline std::shared_ptr<Pipeline> pipeline_;
    static inline std::vector<basic_shared_document_t>* library_ = nullptr;
    basic_shared_document_t snippet_;
    /// The analysis diagnostics of the last snippet.
    std::vector<Diagnostic> last_sema_;
    int counter_ = 0;

    void TearDown() override {
        if (snippet_.document.get() != nullptr) release_all({snippet_});
    }
};

struct Case {
    const char* name;
    const char* text;
    /// Every diagnostic message, in order.
    std::vector<std::string> diagnostics;
    /// Fragments the analysed model's dump must contain.
    std::vector<std::string> dump_has;
    /// Fragments it must not contain.
    std::vector<std::string> dump_lacks = {};
};

const Case cases[] = {
    {"implied specialisations of usages and definitions",
     "part def P; part p : P;",
     {},
     {"(PartDefinition P (Subclassification to Parts::Part))",
      "(PartUsage p (FeatureTyping to P) (Subsetting to Parts::parts))"}},
    {"an action keeps only its most specific implied specialisation",
     "part def P { action a; } action def A { action b; } action c;",
     {},
     {"(ActionUsage a (Subsetting to Parts::Part::ownedActions))", "(ActionUsage b (Subsetting to Actions::Action::subactions))",
      "(ActionUsage c (Subsetting to Actions::actions))"},
     {"(ActionUsage a (Subsetting to Actions::actions)", "(ActionUsage b (Subsetting to Actions::actions)"}},
    {"an individual definition also specialises Life",
     "individual part def I; part def J;",
     {},
     {"(Subclassification to Occurrences::Life)"},
     {"(PartDefinition J (Subclassification to Parts::Part) (Subclassification to Occurrences::Life)"}},
    {"succession ends are participants; other owned features are not",
     "action def S { action x; action y; first x then y; succession s first x then y { ref action z; } }",
     {},
     {"(EndFeatureMembership (Feature (ReferenceSubsetting to S::x) (Subsetting to Links::Link::participant)"},
     {"(ActionUsage z (Subsetting to Links::Link::participant)"}},
    {"constraints and requirements by their place",
     "part def P { constraint c; } requirement def R { assume constraint a; require constraint b; requirement s; "
     "concern k; } verification def VC { objective { verify requirement vr; } }",
     {},
     {"(ConstraintUsage c (Subsetting to Items::Item::checkedConstraints))",
      "(ConstraintUsage a (Subsetting to Requirements::RequirementCheck::assumptions))",
      "(ConstraintUsage b (Subsetting to Requirements::RequirementCheck::constraints))",
      "(RequirementUsage s (Subsetting to Requirements::RequirementCheck::subrequirements))",
      "(Subsetting to Requirements::RequirementCheck::subrequirements)",
      "(RequirementUsage vr (Subsetting to VerificationCases::VerificationCase::obj::requirementVerifications))"}},
    {"perform actions of parts, else branches and timeslices",
     "action def D; part def Q { perform action pa : D; } connection def CD { perform action pc; } action def E { perform action pe : D; "
     "if true { } else { } } occurrence def O { timeslice ts; }",
     {},
     {"(Subsetting to Parts::Part::performedActions)", "(PerformActionUsage pc (Subsetting to Parts::Part::performedActions))",
      "(Subsetting to Actions::ifThenElseActions)",
      "(Subsetting to Occurrences::Occurrence::timeSlices)"},
     {"(PerformActionUsage pe (FeatureTyping to D) (Subsetting to Parts::Part::performedActions)"}},
    {"views satisfy their viewpoints; flow ends and transition payloads get no implicit supertypes",
     "package X { viewpoint vp; } view def V { satisfy X::vp; } part def W { satisfy X::vp; } "
     "part def M { message m1 of Sig; message m2 :> m1 of Sig; } "
     "part def F { part a { out attribute x; } part b { in attribute y; } flow from a.x to b.y; } "
     "attribute def Sig; state def St { state s1; state s2; transition first s1 accept sg : Sig then s2; }",
     {},
     {"(SatisfyRequirementUsage (ReferenceSubsetting to X::vp) (Subsetting to Requirements::satisfiedRequirementChecks) "
      "(Subsetting to Views::View::viewpointSatisfactions))",
      "(SatisfyRequirementUsage (ReferenceSubsetting to X::vp) (Subsetting to Requirements::satisfiedRequirementChecks) "
      "(Subsetting to Items::Item::checkedConstraints))",
      "(FlowEnd sourceOutput (ReferenceSubsetting to F::a) (Redefinition to Transfers::Transfer::source::sourceOutput) "
      "(FeatureMembership (ReferenceUsage x (Redefinition to F::a::x))))",
      "(FlowEnd targetInput (ReferenceSubsetting to F::b) (Redefinition to Transfers::Transfer::target::targetInput)",
      "(FlowUsage (Subsetting to Flows::flows) (Subsetting to Parts::Part::ownedActions)",
      "(FlowUsage m1 (Subsetting to Flows::messages) (Subsetting to Parts::Part::ownedActions)",
      "(PayloadFeature payload (FeatureTyping to Sig) (Redefinition to M::m1::payload))",
      "(ReferenceUsage sg (Subsetting (Feature (FeatureChaining",
      "(TransitionFeatureMembership (AcceptActionUsage accepter (Redefinition to Actions::TransitionAction::accepter) "
      "(ParameterMembership"},
     {"(ReferenceUsage sg (Subsetting to"}},
    {"an explicit specialisation suppresses the implied one",
     "part def P; part def Q :> P; package X { part b; } part d :> X::b;",
     {},
     {"(PartDefinition Q (Subclassification to P))", "(PartUsage d (Subsetting to X::b))"}},
    {"a qualified segment sees only public members",
     "package X { private part a; protected part b; part c; } part d :> X::a; part e :> X::b; part f :> X::c;",
     {"No Feature named 'a' found.", "No Feature named 'b' found."},
     {"(PartUsage f (Subsetting to X::c)"}},
    {"an unknown name",
     "part def A; part a : B;",
     {"No Type named 'B' found."},
     {}},
    {"a segment inside something that is not a namespace",
     "package P { comment c /* note */ } part x :> P::c::w;",
     {"Expected Namespace element but found c (Comment)"},
     {}},
    {"filtered imports",
     "package M { metadata def Safety; } package Q { private import M::*; part a { @Safety; } } "
     "package U { private import Q::*[@M::Safety]; part c :> a; }",
     {},
     {"(PartUsage c (Subsetting to Q::a)"}},
    {"a filtered import leaves out what fails its condition",
     "package M2 { metadata def Safe; } package Q2 { private import M2::*; part a2 { @Safe; } part b2; } "
     "package U2 { private import Q2::*[@M2::Safe]; part c2 :> b2; }",
     {"No Feature named 'b2' found."},
     {}},
    {"a filter condition other than a metadata test is evaluated",
     "package Q3 { part a3; attribute b3; } package U3 { private import Q3::*[false]; part c3 :> a3; } "
     "package V3 { private import Q3::*[true]; part d3 :> a3; }",
     {"No Feature named 'a3' found."},
     {"(PartUsage d3 (Subsetting to Q3::a3)"}},
    {"a filter condition on the metaclass of the candidate",
     "package Q6 { part a6; attribute b6; } "
     "package U6 { private import Q6::*[@SysML::PartUsage]; part c6 :> a6; attribute d6 :> b6; }",
     {"No Feature named 'b6' found."},
     {"(PartUsage c6 (Subsetting to Q6::a6)"}},
    {"recursive imports",
     "package A { package B { part x; } } package C { private import A::**; part y :> x; }",
     {},
     {"(PartUsage y (Subsetting to A::B::x)"}},
    {"aliases",
     "package A { part x; alias y for x; } part z :> A::y;",
     {},
     {"(PartUsage z (Subsetting to A::x)"}},
    {"a redefinition names its feature and hides the inherited one",
     "part def A { attribute x; } part def B :> A { attribute :>> x; attribute y :> x; }",
     {},
     {"(AttributeUsage x (Redefinition to A::x)", "(AttributeUsage y (Subsetting to B::x)"}},
    {"an inherited feature redefined under another name is hidden",
     "part def A1 { attribute x1; } part def B1 :> A1 { attribute y1 :>> x1; attribute z1 :> x1; }",
     {"No Feature named 'x1' found."},
     {"(AttributeUsage y1 (Redefinition to A1::x1)"}},
    {"a redefinition never finds the redefining feature itself",
     "part def A { attribute selfish redefines selfish; }",
     {"No Feature named 'selfish' found."},
     {}},
    {"feature chains",
     "part def E { part f; } part def C { part e : E; } part c : C; part g :> c.e.f;",
     {},
     {"(FeatureChaining to c)", "(FeatureChaining to C::e)", "(FeatureChaining to E::f)"}},
    {"chains through a cast",
     "part def A { part x; } part b { attribute y = (b as A).x; }",
     {},
     {"(Membership to A::x)"}},
    {"conjugated ports",
     "port def Pd { in attribute v; } part q { port p : ~Pd; attribute w = p.v; }",
     {},
     {"(ConjugatedPortTyping to Pd::'~Pd')", "(Membership to Pd::v)"}},
    {"transitions and their triggers",
     "attribute def Go; state def S { entry; then off; state off; state on; "
     "transition t first off accept g : Go then on; }",
     {},
     {"(FeatureTyping to Go)"}},
    {"specialisation and import cycles end",
     "part def A :> B; part def B :> A { part :>> zzz; } "
     "package P { public import Q::*; } package Q { public import P::*; part y :> nothing; }",
     {"No Feature named 'zzz' found.", "No Feature named 'nothing' found."},
     {}},
    {"semantic metadata adds its base type",
     "metadata def cause :> Metaobjects::SemanticMetadata { :>> baseType = causes meta SysML::Usage; } "
     "occurrence causes { attribute occurs; } occurrence o { #cause occurrence c { :>> occurs = 1; } }",
     {},
     {"(Subsetting to causes)", "(Redefinition to causes::occurs)"}},
    {"a baseType value that is no type is shown",
     "metadata def wrong :> Metaobjects::SemanticMetadata { :>> baseType = \"text\"; } part w { #wrong part v; }",
     {"Invalid semantic metadata - baseType does not return a type (\"text\")."},
     {}},
    {"a baseType without a value is named by its path",
     "metadata def novalue :> Metaobjects::SemanticMetadata { :>> baseType; } part w2 { #novalue part v2; }",
     {"Incomplete semantic metadata - baseType novalue::baseType has no feature value."},
     {}},
    {"a name from another document's top level",
     "part x : ScalarValues::Real; part y : Parts::Part;",
     {},
     {"(FeatureTyping to ScalarValues::Real)", "(FeatureTyping to Parts::Part)"}},
};

/// Relationships that follow from an element's place: redefinitions of a
/// general state's or transition's actions, flow and loop completion,
/// featuring, variants, constructor results and cross features.
const Case derived_cases[] = {
    {"state entry, do and exit actions redefine the general state's",
     "state def SA { entry action e1; do action d1; exit action x1; } "
     "state def SB :> SA { entry action e2; do action d2; exit action x2; }",
     {},
     // The redefined action already brings the library's action and
     // performance subsettings, so none is added again.
     {"(PerformActionUsage e1 (Redefinition to States::StateAction::entryAction))",
      "(PerformActionUsage e2 (Redefinition to SA::e1))", "(PerformActionUsage d2 (Redefinition to SA::d1))",
      "(PerformActionUsage x2 (Redefinition to SA::x1))"}},
    {"a transition's trigger, guard and effect redefine the general transition's",
     "attribute def Sig; action def Eff; state def S { state a; state b; "
     "transition t0 first a accept s0 : Sig if true do action e0 : Eff then b; "
     "transition t1 :> t0 first a accept s1 : Sig if false do action e1 : Eff then b; }",
     {},
     {"(ParameterMembership (ReferenceUsage s0 (Subsetting (Feature (FeatureChaining to S::t0::accepter) "
      "(FeatureChaining to S::t0::accepter::s0)))))",
      "(AcceptActionUsage accepter (Redefinition to Actions::TransitionAction::accepter)",
      "(PerformActionUsage e0 (FeatureTyping to Eff) (Subsetting to Actions::actions) (Subsetting to "
      "Performances::Performance::enclosedPerformances) (Redefinition to Actions::TransitionAction::effect))",
      "(AcceptActionUsage (Redefinition to S::t0::accepter) (ParameterMembership",
      "(Redefinition to S::t0::(anonymous LiteralBoolean))",
      "(PerformActionUsage e1 (FeatureTyping to Eff) (Redefinition to S::t0::e0))"}},
    {"flow ends take the place of the transfer's source output and target input",
     "part def F { part a { out attribute x; } part b { in attribute y; } flow from a.x to b.y; }",
     {},
     {"(Redefinition to Transfers::Transfer::source::sourceOutput)",
      "(Redefinition to Transfers::Transfer::target::targetInput)"}},
    {"a for loop's variable is the loop's variable over its sequence",
     "action def L { attribute xs[*]; action body; for v in xs { perform body; } }",
     {},
     {"(ReferenceUsage v (Subsetting to Base::things) (Redefinition to Actions::ForLoopAction::var) "
      "(Subsetting to L::(anonymous ForLoopActionUsage)::(anonymous ReferenceUsage)))"}},
    {"variants specialise their variation; a value is featured like its feature",
     "part def V; variation part def VD { variant part v1; } "
     "part def Outer { variation part vp : V { variant part v2; } attribute n = 1; }",
     {},
     {"(VariantMembership (PartUsage v1 (Subsetting to Parts::parts) (FeatureTyping to VD)))",
      "(VariantMembership (PartUsage v2 (Subsetting to Parts::parts) (Subsetting to Outer::vp) (TypeFeaturing to Outer)))",
      "(AttributeUsage n (FeatureTyping to ScalarValues::Positive) (Subsetting to Base::dataValues) "
      "(FeatureValue (LiteralInteger (Subsetting to "
      "Performances::literalIntegerEvaluations) (TypeFeaturing to Outer))))"}},
    {"a feature without a written type is typed by its value's result type",
     "package VT { attribute xs : ScalarValues::Integer[*]; attribute n = 1; attribute m : ScalarValues::Real = 1; "
     "attribute k = 1 istype ScalarValues::Integer; attribute c = xs; attribute s = SequenceFunctions::size(xs); "
     "part def P { attribute a :>> n = 2; } }",
     {},
     {"(AttributeUsage n (FeatureTyping to ScalarValues::Positive)",
      // A test of classification is typed by Boolean, not by what it tests.
      "(AttributeUsage k (FeatureTyping to ScalarValues::Boolean)",
      // A value that is a feature is specialised, not typed by.
      "(AttributeUsage c (Specialization to VT::xs)",
      "(AttributeUsage s (Specialization to SequenceFunctions::size::result)"},
     // A written typing or redefinition takes the place of the value's type.
     {"(AttributeUsage m (FeatureTyping to ScalarValues::Real) (FeatureTyping",
      "(AttributeUsage a (Redefinition to VT::n) (FeatureTyping"}},
    {"a constructor's result is typed by what it instantiates",
     "part def NP; attribute x = new NP();",
     {},
     {"(FeatureTyping to NP)"}},
    {"ends of a connection definition with three ends are participants and cross through a cartesian feature",
     "part def TA; part def TB; part def TC; "
     "connection def C3 { end [1] part a : TA; end [1] part b : TB; end [1] part c : TC; }",
     {},
     {"(FeatureTyping to TA) (Subsetting to Parts::parts) (Subsetting to Links::Link::participant) "
      "(CrossSubsetting (Feature (FeatureChaining to C3::a::(anonymous Feature)) "
      "(FeatureChaining to C3::a::(anonymous ReferenceUsage))))",
      "(Subsetting to Base::things) (FeatureTyping to TA) (TypeFeaturing to C3::a::(anonymous Feature))",
      "(OwningMembership (Feature (FeatureTyping to C3::c) (TypeFeaturing to C3::b))) "
      "(FeatureMembership (Feature (FeatureTyping to C3::a::(anonymous Feature)) (TypeFeaturing to C3)))",
      "(OwningMembership (Feature (FeatureTyping to C3::b) (TypeFeaturing to C3::a))) "
      "(FeatureMembership (Feature (FeatureTyping to C3::c::(anonymous Feature)) (TypeFeaturing to C3)))"}},
    {"typed ends of a binary connection redefine its library ends and cross the other end; a bound of a cross feature is featured like its end",
     "part def TA; part def TB; connection def C2 { end [1] part a : TA; end [1] part b : TB; }",
     {},
     {"(Subsetting to Base::things) (FeatureTyping to TA) (TypeFeaturing to TB))) (FeatureTyping to TA) "
      "(Redefinition to Connections::BinaryConnection::source) (CrossSubsetting (Feature "
      "(FeatureChaining to C2::b) (FeatureChaining to C2::a::(anonymous ReferenceUsage))))",
      "(Subsetting to Base::things) (FeatureTyping to TB) (TypeFeaturing to TA))) (FeatureTyping to TB) "
      "(Redefinition to Connections::BinaryConnection::target) (CrossSubsetting (Feature "
      "(FeatureChaining to C2::a) (FeatureChaining to C2::b::(anonymous ReferenceUsage))))",
      "(LiteralInteger (Subsetting to Performances::literalIntegerEvaluations) (TypeFeaturing to C2))"}},
    {"a transition without a source starts from the state before it, its succession too",
     "attribute def Go; state def SD { state s1; accept Go then s2; state s2; }",
     {},
     {"(TransitionUsage (Subsetting to States::StateAction::stateTransitions) (Membership to SD::s1) "
      "(ParameterMembership (ReferenceUsage (Subsetting to Base::things)))",
      "(OwningMembership (SuccessionAsUsage (Subsetting to Occurrences::happensBeforeLinks) (TypeFeaturing to SD) "
      "(EndFeatureMembership (ReferenceUsage (ReferenceSubsetting to SD::s1))) "
      "(EndFeatureMembership (Feature (ReferenceSubsetting to SD::s2)",
      "(FeatureMembership (ReferenceUsage transitionLink (Subsetting to Base::things) "
      "(Redefinition to TransitionPerformances::TransitionPerformance::transitionLink)))"}},
    {"successions leaving a decision or entering a merge specialise the node's link",
     "action def DN { decide dd; succession g1 first dd then x1; action x1; merge mm; succession g2 first x1 then mm; "
     "fork ff; succession g3 first ff then x1; }",
     {},
     {"(SuccessionAsUsage g1 (Subsetting to Occurrences::happensBeforeLinks) (Subsetting (Feature "
      "(FeatureChaining to DN::dd) (FeatureChaining to ControlPerformances::DecisionPerformance::outgoingHBLink)))",
      "(SuccessionAsUsage g2 (Subsetting to Occurrences::happensBeforeLinks) (Subsetting (Feature "
      "(FeatureChaining to DN::mm) (FeatureChaining to ControlPerformances::MergePerformance::incomingHBLink)))",
      "(SuccessionAsUsage g3 (Subsetting to Occurrences::happensBeforeLinks) (EndFeatureMembership"}},
    {"arguments of an invocation of a definition redefine its public features in order",
     "attribute def Pt { attribute px; private attribute hidden; attribute py; } "
     "attribute p = Pt(1, 2); part def Np { attribute nx; } part q = new Np(3);",
     {},
     // Each argument is also typed by its value, a data value.
     {"(ParameterMembership (Feature (FeatureTyping to ScalarValues::Positive) (Subsetting to Base::dataValues) "
      "(Redefinition to Pt::px) (FeatureValue",
      "(ParameterMembership (Feature (FeatureTyping to ScalarValues::Positive) (Subsetting to Base::dataValues) "
      "(Redefinition to Pt::py) (FeatureValue",
      "(ReturnParameterMembership (Feature (Subsetting to Base::things) (FeatureTyping to Np) "
      "(ParameterMembership (Feature (FeatureTyping to ScalarValues::Positive) (Subsetting to Base::dataValues) "
      "(Redefinition to Np::nx)"},
     {"(Redefinition to Pt::hidden)"}},
    {"a body expression takes over the heritage of the parameter it is the argument of",
     "private import ControlFunctions::*; attribute xs : ScalarValues::Integer[*]; "
     "attribute s = xs->select {in v : ScalarValues::Integer; v > 0};",
     {},
     {"(FeatureMembership (Expression (Subsetting to Performances::evaluations) (Subsetting to "
      "Performances::Performance::enclosedPerformances) (Subsetting to ControlFunctions::select::selector)"}},
    {"a constraint required or a rendering rendered by reference takes the referenced feature's name",
     "constraint ck; requirement def RK { require ck; } rendering rk; view def VK { render rk; }",
     {},
     {"(RequirementConstraintMembership (ConstraintUsage ck (ReferenceSubsetting to ck)",
      "(ViewRenderingMembership (RenderingUsage rk (ReferenceSubsetting to rk)"}},
    {"a view's rendering redefines the general view's, else the library view's",
     "view def VW { render rendering r1; } view def VX :> VW { render rendering r2; }",
     {},
     {"(ViewRenderingMembership (RenderingUsage r1 (Redefinition to Views::View::viewRendering)))",
      "(ViewRenderingMembership (RenderingUsage r2 (Redefinition to VW::r1)))"}},
    {"a lone end has no opposite end to cross",
     "part def TA; connection def C1 { end [1] part a : TA; }",
     {"Invalid cross-feature - no opposite owned end feature found."},
     {}},
};

TEST_F(WithLibrary, DerivedRelationships) {
    for (const auto& c : derived_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(analyse(c.text), c.diagnostics);
        const auto text = dump();
        for (const auto& fragment : c.dump_has) EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
        for (const auto& fragment : c.dump_lacks) EXPECT_EQ(text.find(fragment), std::string::npos) << fragment;
    }
}

TEST_F(WithLibrary, SemaResetRemovesWhatTheDerivedRelationshipsAdd) {
    // Added memberships, features, ends, slots, directions, visibilities and
    // time variance all go, leaving what the builder made.
    SexpOptions options;
    options.indent = 0;
    options.print_references = true;
    for (const auto& c : derived_cases) {
        SCOPED_TRACE(c.name);
        if (snippet_.document.get() != nullptr) release_all({snippet_});
        snippet_ = make_source("/reset" + std::to_string(++counter_) + ".sysml", c.text);
        // What the dump does not show: directions, time variance and the
        // visibility of each feature's membership.
        auto flags = [&] {
            std::vector<unsigned> out;
            model(snippet_).for_each_of_subtype(Types::Feature, [&](Element& e) {
                const auto& feature = static_cast<const Feature&>(e);
                out.push_back(feature.direction() ? static_cast<unsigned>(*feature.direction()) : 9u);
                out.push_back(feature.get_header(header::declared_variable));
                out.push_back(e.parent() != nullptr && is<Membership>(*e.parent()) ? e.parent()->get_header(header::visibility)
                                                                                  : 9u);
            });
            return out;
        };
        run_pipeline(pipeline_, {snippet_}, 4, BuildState::Indexed);
        const std::string built = write_sexp(*model(snippet_).root(), options);
        const auto built_flags = flags();
        run_pipeline(pipeline_, {snippet_});
        ASSERT_NE(write_sexp(*model(snippet_).root(), options), built);
        sema_reset(model(snippet_));
        EXPECT_EQ(write_sexp(*model(snippet_).root(), options), built);
        EXPECT_EQ(flags(), built_flags);
    }
}

TEST_F(WithLibrary, FlowEndFeaturesPointOutOfTheSourceAndIntoTheTarget) {
    ASSERT_EQ(analyse("part def F { part a { attribute x; } part b { attribute y; } flow from a.x to b.y; }"),
              std::vector<std::string>{});
    std::vector<std::optional<FeatureDirectionKind>> directions;
    model(snippet_).for_each_of_subtype(Types::FlowEnd, [&](Element& e) {
        const auto& list = static_cast<const Feature&>(e).owned_relationship_list();
        for (std::uint32_t i = 0; i < list.size(); ++i)
            if (const auto* feature = as<Feature>(list.element_at(i))) directions.push_back(feature->direction());
    });
    const std::vector<std::optional<FeatureDirectionKind>> expected{FeatureDirectionKind::Out, FeatureDirectionKind::In};
    EXPECT_EQ(directions, expected);
}

TEST_F(WithLibrary, UsagesOfOccurrencesMayVaryInTime) {
    ASSERT_EQ(analyse("attribute def D { attribute inData; } part def P { attribute inPart; timeslice slice; } "
                      "part p { action act; ref action refAct; } attribute free;"),
              std::vector<std::string>{});
    const std::pair<const char*, bool> expected[] = {{"inPart", true}, {"slice", false}, {"inData", false},
                                                     {"act", false},   {"refAct", true},  {"free", false}};
    for (const auto& [name, varies] : expected) {
        SCOPED_TRACE(name);
        const Usage* found = nullptr;
        model(snippet_).for_each_of_subtype(Types::Usage, [&](Element& e) {
            if (e.name() && e.name()->view() == name) found = static_cast<const Usage*>(&e);
        });
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(may_time_vary(*found), varies);
    }
}

TEST_F(WithLibrary, EnclosingOccurrenceContextClimbsThroughPerformances) {
    ASSERT_TRUE(analyse("part def P { action a { action b { action c; } } } action def A { action x; } "
                        "part def Q { constraint k; } view def V { viewpoint vp; } action z; attribute w;")
                    .empty());
    auto named = [&](std::string_view name) -> const Feature* {
        const Feature* found = nullptr;
        model(snippet_).for_each_of_subtype(Types::Feature, [&](Element& e) {
            if (e.name() && e.name()->view() == name) found = static_cast<const Feature*>(&e);
        });
        return found;
    };
    const std::pair<const char*, const char*> expected[] = {
        {"c", "P"}, {"a", "P"}, {"x", "A"}, {"k", "Q"}, {"vp", "V"}, {"z", "z"}, {"w", "w"}};
    for (const auto& [feature, context] : expected) {
        SCOPED_TRACE(feature);
        const Feature* f = named(feature);
        ASSERT_NE(f, nullptr);
        const Type* found = enclosing_occurrence_context(*f);
        ASSERT_NE(found, nullptr);
        ASSERT_TRUE(found->name());
        EXPECT_EQ(found->name()->view(), context);
    }
}

TEST_F(WithLibrary, ResolutionCases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(analyse(c.text), c.diagnostics);
        const auto text = dump();
        for (const auto& fragment : c.dump_has) EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
        for (const auto& fragment : c.dump_lacks) EXPECT_EQ(text.find(fragment), std::string::npos) << fragment;
    }
}

TEST_F(WithLibrary, FilterProblemsAreReportedAtTheReference) {
    // A number is no boolean: reported once at the reference, and the
    // member passes by the value's truth.
    const std::string text = "package Q4 { part a4; } package U4 { private import Q4::*[1]; part c4 :> a4; }";
    analyse(text);
    ASSERT_EQ(last_sema_.size(), 1u);
    const Diagnostic& diagnostic = last_sema_.front();
    EXPECT_EQ(diagnostic.message, "Invalid filter expression encountered while attempting to resolve a name");
    EXPECT_EQ(diagnostic.segment.range.start.character, text.find(":> a4") + 3);
    ASSERT_FALSE(diagnostic.related_information.empty());
    EXPECT_EQ(diagnostic.related_information.front().message, "Filter expression did not evaluate to a boolean");
    EXPECT_NE(dump().find("(PartUsage c4 (Subsetting to Q4::a4)"), std::string::npos) << dump();
}

TEST_F(WithLibrary, AFilterNamingWhatItFiltersIsReported) {
    // `M5` is found only through the import its own condition filters: the
    // condition cannot be told while `M5` is being resolved.
    const std::string text =
        "package P5 { metadata def M5; part a5 { @M5; } } package U5 { private import P5::*[@M5]; part c5 :> a5; }";
    analyse(text);
    ASSERT_EQ(last_sema_.size(), 1u);
    const Diagnostic& diagnostic = last_sema_.front();
    EXPECT_EQ(diagnostic.message, "Filter expression potentially references a name that is filtered by the expression");
    EXPECT_EQ(diagnostic.code_text(), "filter-reference");
    EXPECT_EQ(diagnostic.severity, DiagnosticSeverity::Warning);
    EXPECT_EQ(diagnostic.segment.range.start.character, text.find("[@M5]") + 2);
    EXPECT_FALSE(diagnostic.related_information.empty());
    EXPECT_NE(dump().find("(PartUsage c5 (Subsetting to P5::a5)"), std::string::npos) << dump();
}

TEST_F(WithLibrary, ExpressionsAreTypedByTheLibraryScalarTypes) {
    // Each expression is the value of an attribute; the expected type is the
    // library type's path, "" for none, with " (test)" for a classification
    // test. A conditional reads a feature reference as the feature it names.
    const std::pair<const char*, const char*> cases[] = {
        {"nat + nat", "ScalarValues::Natural"},   {"nat + pos", "ScalarValues::Positive"},
        {"nat + re", "ScalarValues::Real"},       {"str + str", "ScalarValues::String"},
        {"str + nat", ""},                        {"nat - nat", "ScalarValues::Integer"},
        {"-pos", "ScalarValues::Integer"},        {"-re", "ScalarValues::Real"},
        {"-str", ""},                             {"+str", "ScalarValues::String"},
        {"nat * pos", "ScalarValues::Natural"},   {"pos * pos", "ScalarValues::Positive"},
        {"int * nat", "ScalarValues::Integer"},   {"nat / nat", "ScalarValues::Rational"},
        {"re / nat", "ScalarValues::Real"},       {"nat % pos", "ScalarValues::Natural"},
        {"int % pos", "ScalarValues::Integer"},   {"nat ** nat", "ScalarValues::Natural"},
        {"int ** int", "ScalarValues::Rational"}, {"rat ** int", "ScalarValues::Rational"},
        {"rat ** rat", "ScalarValues::Real"},     {"nat + b", ""},
        {"q * re", "Quantities::TensorQuantityValue"},
        {"nat..re", "ScalarValues::Natural"},     {"pos..nat", "ScalarValues::Positive"},
        {"re..nat", "ScalarValues::Integer"},     {"if b ? 0 else 1.5", "ScalarValues::Natural"},
        {"if b ? null else re", "re"},
        {"nat istype T", "T (test)"},             {"nat < re", "ScalarValues::Boolean"},
        {"not b", "ScalarValues::Boolean"},       {"(nat + nat) * pos", "ScalarValues::Natural"},
        {"0", "ScalarValues::Natural"},           {"7", "ScalarValues::Positive"},
        {"\"a\"", "ScalarValues::String"},        {"true", "ScalarValues::Boolean"},
        {"1.5", "ScalarValues::Rational"},
        // Standard-library functions whose result follows from their arguments.
        {"RealFunctions::floor(re)", "ScalarValues::Integer"},
        {"RealFunctions::floor(nat)", "ScalarValues::Natural"},
        {"RealFunctions::ToRational(int)", "ScalarValues::Integer"},
        {"RealFunctions::ToRational(re)", "ScalarValues::Rational"},
        {"NumericalFunctions::abs(int)", "ScalarValues::Natural"},
        {"RealFunctions::abs(re)", "re"},
        {"NumericalFunctions::sum(ints)", "ints"},
        {"DataFunctions::'+'(nat, pos)", "ScalarValues::Positive"},
        {"IntegerFunctions::'-'(nat, pos)", "ScalarValues::Integer"},
        // A reduction by a library operator function reads the collection's
        // type as both operands.
        {"ints->ControlFunctions::reduce IntegerFunctions::'+'", "ScalarValues::Integer"},
        {"nats->ControlFunctions::reduce NaturalFunctions::'+'", "ScalarValues::Natural"},
        {"nats->ControlFunctions::reduce RealFunctions::'/'", "ScalarValues::Rational"},
        // Collection functions give the element feature of the collection's
        // type; sequence functions are typed like their argument.
        {"CollectionFunctions::head(coll)", "Coll::elements"},
        {"CollectionFunctions::last(oc)", "Collections::OrderedCollection::elements"},
        {"SequenceFunctions::head(ints)", "ints"},
        // A function without a rule is typed by its declared result.
        {"SequenceFunctions::size(ints)", "SequenceFunctions::size::result"},
    };
    std::string text =
        "private import ScalarValues::*; part def T; attribute nat : Natural; attribute pos : Positive; "
        "attribute int : Integer; attribute rat : Rational; attribute re : Real; attribute str : String; "
        "attribute b : Boolean; attribute q : Quantities::TensorQuantityValue; attribute ints : Integer[*]; "
        "attribute nats : Natural[*]; attribute oc : Collections::OrderedCollection; "
        "attribute def Coll :> Collections::OrderedCollection { attribute :>> elements : Real; } attribute coll : Coll; ";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "attribute e" + std::to_string(i) + " = " + cases[i].first + "; ";
    ASSERT_EQ(analyse(text), std::vector<std::string>{});
    std::vector<const Expression*> values;
    for (Element* r : model(snippet_).root()->owned_relationship_list().relationships()) {
        const auto* membership = as<Membership>(r);
        const auto* feature = membership != nullptr ? as<Feature>(membership->member_element()) : nullptr;
        if (feature != nullptr && feature->value_expression() != nullptr) values.push_back(feature->value_expression());
    }
    ASSERT_EQ(values.size(), std::size(cases));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ResultTyping typing{values[i]->result_typing()};
        std::string got = typing.get() != nullptr ? format_element_path(*typing.get()) : "";
        if (typing.tag() == 1) got += " (test)";
        EXPECT_EQ(got, cases[i].second) << cases[i].first;
    }
}

TEST_F(WithLibrary, MultiplicityBoundsAreCached) {
    ASSERT_EQ(analyse("attribute n = 3; part a[5]; part b[*]; part c[1..*]; part d[0..n]; part e[2..4]; "
                      "attribute k = m; attribute m = k; part f[k];"),
              std::vector<std::string>{});
    std::vector<const MultiplicityRange*> ranges;
    model(snippet_).for_each_of_subtype(Types::MultiplicityRange,
                                        [&](Element& e) { ranges.push_back(static_cast<MultiplicityRange*>(&e)); });
    ASSERT_EQ(ranges.size(), 6u);
    constexpr auto unbounded = std::numeric_limits<std::int64_t>::max();
    const std::pair<std::int64_t, std::int64_t> expected[] = {{5, 6}, {0, unbounded}, {1, unbounded}, {0, 4}, {2, 5}};
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(ranges[i]->has_cached_bounds()) << i;
        EXPECT_EQ(ranges[i]->cached_bounds().lower(), expected[i].first) << i;
        EXPECT_EQ(ranges[i]->cached_bounds().upper_field(), expected[i].second) << i;
    }
    // A constant defined through a cycle has no value: the range stays unevaluated.
    EXPECT_FALSE(ranges[5]->has_cached_bounds());
}

TEST_F(WithLibrary, BoundsExpressionsAreEvaluated) {
    // Arithmetic over constants evaluates; a value of another kind (a
    // boolean, a real) leaves the range unevaluated without a diagnostic.
    ASSERT_EQ(analyse("attribute n = 3; part a[n * 2]; part b[n - 1..n + 1]; part c[true]; part d[1.5];"),
              std::vector<std::string>{});
    std::vector<const MultiplicityRange*> ranges;
    model(snippet_).for_each_of_subtype(Types::MultiplicityRange,
                                        [&](Element& e) { ranges.push_back(static_cast<MultiplicityRange*>(&e)); });
    ASSERT_EQ(ranges.size(), 4u);
    ASSERT_TRUE(ranges[0]->has_cached_bounds());
    EXPECT_EQ(ranges[0]->cached_bounds().lower(), 6);
    EXPECT_EQ(ranges[0]->cached_bounds().upper_field(), 7);
    ASSERT_TRUE(ranges[1]->has_cached_bounds());
    EXPECT_EQ(ranges[1]->cached_bounds().lower(), 2);
    EXPECT_EQ(ranges[1]->cached_bounds().upper_field(), 5);
    EXPECT_FALSE(ranges[2]->has_cached_bounds());
    EXPECT_FALSE(ranges[3]->has_cached_bounds());
}

TEST_F(WithLibrary, DeepNestingIsAnalysedWithoutRecursion) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "part p" + std::to_string(i) + " {";
    text += "part x :> p0;";
    for (int i = 0; i < 10000; ++i) text += "}";
    EXPECT_EQ(analyse(text), std::vector<std::string>{});
}

}  // namespace
}  // namespace radude::sysml
