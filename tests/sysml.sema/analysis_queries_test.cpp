// Insertion of implicit supertypes step by step, the navigation queries,
// the decision and merge chains of successions, result typings through
// library functions and model-level evaluability, against the real
// standard library.

#include "sema_test_support.hpp"

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/paths.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.sema/expression_post.hpp>
#include <radude/sysml.sema/implicit_specializations.hpp>
#include <radude/sysml.sema/implied_redefinitions.hpp>
#include <radude/sysml.sema/navigation.hpp>
#include <radude/sysml.sema/operator_typing.hpp>
#include <radude/sysml.sema/typing_queries.hpp>

namespace radude::sysml {
namespace {

using namespace testing;
using Role = stdlib::ImplicitSpecializationKind;

class AnalysedLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        options_ = new PipelineOptions;
        pipeline_ = make_pipeline(*options_);
        library_ = new std::vector<basic_shared_document_t>(library_sources());
        run_pipeline(pipeline_, *library_);
        cache_ = new stdlib::Cached(*options_->static_index);
    }
    static void TearDownTestSuite() {
        delete cache_;
        release_all(*library_);
        delete library_;
        pipeline_.reset();
        delete options_;
    }
    void TearDown() override {
        if (snippet_.document.get() != nullptr) release_all({snippet_});
    }

    /// Analyses the snippet; returns its diagnostics' messages.
    std::vector<std::string> analyse(std::string_view text, bool kerml = false) {
        if (snippet_.document.get() != nullptr) release_all({snippet_});
        snippet_ = make_source("/queries" + std::to_string(++counter_) + (kerml ? ".kerml" : ".sysml"), text, kerml);
        auto result = run_pipeline(pipeline_, {snippet_});
        std::vector<std::string> out;
        for (const auto& d : result.diagnostics)
            for (const auto* list : {&d.parser, &d.sema})
                for (const auto& diagnostic : *list) out.push_back(diagnostic.message);
        return out;
    }

    /// The snippet's element of that name (the last one found).
    template <class T = Feature>
    T* named(std::string_view name) const {
        T* found = nullptr;
        model(snippet_).for_each_of_subtype(Types::Element, [&](Element& e) {
            if (e.name() && e.name()->view() == name)
                if (auto* t = as<T>(&e)) found = t;
        });
        return found;
    }

    static std::vector<std::string> generals(const Type& type) {
        std::vector<std::string> out;
        const auto& list = type.heritage();
        for (std::uint32_t i = 0; i < list.size(); ++i)
            out.push_back(fmt::format("{} {}", kind_name(list.relationship_types()[i]),
                                      list.element_at(i) != nullptr ? format_element_path(*list.element_at(i)) : ""));
        return out;
    }

    static inline PipelineOptions* options_ = nullptr;
    static inline std::shared_ptr<Pipeline> pipeline_;
    static inline std::vector<basic_shared_document_t>* library_ = nullptr;
    static inline stdlib::Cached* cache_ = nullptr;
    basic_shared_document_t snippet_;
    int counter_ = 0;
};

/// Collects the analysis diagnostics an insertion reports.
struct Reports {
    std::vector<std::string> codes;
    std::vector<std::string> messages;
    SemaDiagnostic sink() {
        return [this](const Element&, std::string_view code, std::string message, auto) {
            codes.emplace_back(code);
            messages.push_back(std::move(message));
        };
    }
};

TEST_F(AnalysedLibrary, ImplicitSupertypeInsertion) {
    // A KerML feature specialises nothing explicitly, so every insertion is
    // seen in its heritage list.
    ASSERT_EQ(analyse("package P { feature f; feature g; classifier C; }", true), std::vector<std::string>{});
    Feature& f = *named("f");
    const auto before = generals(f);
    Reports reports;

    // No roles: nothing inserted, nothing reported.
    add_implicit_supertypes(f, {}, *cache_, reports.sink());
    EXPECT_EQ(generals(f), before);

    // Occurrences::occurrences and Objects::objects: only the more
    // specific survives; the same role twice inserts once.
    const GeneralType roles[] = {{Role::occurrence}, {Role::object}, {Role::object}};
    Feature& g = *named("g");
    add_implicit_supertypes(g, roles, *cache_, reports.sink());
    auto after = generals(g);
    EXPECT_EQ(std::count(after.begin(), after.end(), "Subsetting Objects::objects"), 1) << fmt::format("{}", fmt::join(after, "; "));
    EXPECT_EQ(std::count(after.begin(), after.end(), "Subsetting Occurrences::occurrences"), 0);
    EXPECT_TRUE(reports.codes.empty());

    // A library element of the wrong metaclass: one report per role and an
    // unchanged heritage list.
    Type& c = *named<Type>("C");
    const auto classifier_before = generals(c);
    add_implicit_specialization(c, *named("g"), GeneralType{Role::base}, reports.sink());
    EXPECT_EQ(generals(c), classifier_before);
    ASSERT_EQ(reports.codes, std::vector<std::string>{"implicit-supertype"});
    EXPECT_EQ(reports.messages.front(),
              "Invalid implicit supertype Classifier.base, expected Classifier but got Feature ('Base'::'Anything').");

    // A pair the table does not have.
    reports = {};
    EXPECT_FALSE(implicit_supertype_or_report(c, GeneralType{Role::subpart}, reports.sink()).has_value());
    EXPECT_EQ(reports.messages, std::vector<std::string>{"Classifier.subpart has no implicit supertype assigned."});

    // The library feature chosen for a role does not specialise itself
    // (its other roles still apply).
    auto& things = *as<Feature>(cache_->implicit_supertype_for(Types::Feature, Role::base));
    const auto things_generals = generals(things);
    EXPECT_EQ(std::count(things_generals.begin(), things_generals.end(), "Subsetting Base::things"), 0);
    EXPECT_FALSE(things_generals.empty());

    // An implied redefinition is made once.
    EXPECT_TRUE(add_implied_redefinition(f, g));
    EXPECT_FALSE(add_implied_redefinition(f, g));
    ASSERT_TRUE(first_feature_redefinition(f.heritage()).has_value());
    EXPECT_EQ(first_feature_redefinition(f.heritage())->element, &g);
}

TEST_F(AnalysedLibrary, AnExplicitSupertypeSuppressesTheImpliedOne) {
    ASSERT_EQ(analyse("package P { feature f :> Base::things; feature h :> f; }", true), std::vector<std::string>{});
    Feature& h = *named("h");
    const auto before = generals(h);
    Reports reports;
    add_implicit_supertype(h, GeneralType{Role::base}, *cache_, reports.sink());
    EXPECT_EQ(generals(h), before);
    EXPECT_TRUE(reports.codes.empty());
}

TEST_F(AnalysedLibrary, PreviousAndNextFeatures) {
    ASSERT_EQ(analyse("action def A { action x; in item p; action y; } "
                      "part def P { part a; connection c connect a to b; part b; }"),
              std::vector<std::string>{});
    auto name_of = [](const Feature* f) { return f != nullptr && f->name() ? std::string(f->name()->view()) : "none"; };
    const std::tuple<const char*, const char*, const char*> cases[] = {
        // feature, previous, next
        {"x", "none", "p"},
        {"y", "x", "none"},  // a parameter of a behaviour does not come before
        {"b", "a", "none"},  // connections do not come before
        {"a", "none", "c"},
    };
    for (const auto& [feature, previous, next] : cases) {
        SCOPED_TRACE(feature);
        const Feature* f = named(feature);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(name_of(find_previous_feature(*f)), previous);
        EXPECT_EQ(name_of(find_next_feature(*f)), next);
    }
    auto* c = named<ConnectionUsage>("c");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(std::holds_alternative<ConnectionUsage*>(as_item_or_connection(*c)));
    const auto end = first_end_feature(c->declared_ends());
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->relationship_kind, Types::EndFeatureMembership);
    EXPECT_FALSE(first_owned_feature_index(named("x")->owned_relationship_list()).has_value());
}

TEST_F(AnalysedLibrary, SuccessionsOutOfDecisionsAndIntoMergesSpecialiseAChainThroughTheNode) {
    ASSERT_EQ(analyse("action def A { action a1; action a2; decide d; merge m; fork f; "
                      "succession s1 first d then a1; succession s2 first a1 then m; succession s3 first f then a2; }"),
              std::vector<std::string>{});
    auto chains = [&](const char* name) {
        std::vector<std::string> out;
        const auto& list = named(name)->heritage();
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            const auto* chain = as<Feature>(list.element_at(i));
            if (chain == nullptr || chain->first_chaining_feature() == nullptr) continue;
            EXPECT_TRUE(list.relationship_at(i)->is_implied());
            out.push_back(fmt::format("{}.{}", chain->first_chaining_feature()->name()->view(),
                                      chain->last_chaining_feature()->name()->view()));
        }
        return out;
    };
    EXPECT_EQ(chains("s1"), std::vector<std::string>{"d.outgoingHBLink"});
    EXPECT_EQ(chains("s2"), std::vector<std::string>{"m.incomingHBLink"});
    EXPECT_EQ(chains("s3"), std::vector<std::string>{});
    // Once only, however often it is asked for.
    auto& s1 = *named<Type>("s1");
    EXPECT_FALSE(add_implied_chain_specialization(s1, named("d"), Types::DecisionNode, Role::decision, *cache_));
}

TEST_F(AnalysedLibrary, ModelLevelEvaluability) {
    ASSERT_EQ(analyse("package P { function F { in x; return r; } "
                      "expr e1 { in a; } expr e2 : F; expr e3 { in a; in b { feature c; } } expr e4 { in a = 1; } "
                      "expr e5 { 1 } feature v1 = 1 + 2; feature v2 = not true; feature v3 = all F; "
                      "feature v4 = (1 + 2) * 3; feature v5 = (all F) + 1; }",
                      true),
              std::vector<std::string>{});
    auto evaluable = [&](const char* name) -> bool {
        if (auto* e = named<Expression>(name)) return e->is_model_level_evaluable();
        const Feature* f = named(name);
        EXPECT_NE(f, nullptr) << name;
        EXPECT_NE(f->value_expression(), nullptr) << name;
        return f->value_expression()->is_model_level_evaluable();
    };
    const std::pair<const char*, bool> cases[] = {
        {"e1", true},   // only `in` parameters without values
        {"e2", false},  // an explicit specialisation
        {"e3", false},  // a parameter with a feature of its own
        {"e4", false},  // a parameter with a value
        {"e5", false},  // the body's result expression is not an `in` parameter
        {"v1", true},   {"v2", true}, {"v3", false},
        {"v4", true},   // inner operator expressions are decided first
        {"v5", false},  // an argument that is not evaluable
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(evaluable(name), expected) << name;
    // An expression without a result of its own is typed by the result of
    // the function that types it.
    const ResultTyping typing{named<Expression>("e2")->result_typing()};
    ASSERT_NE(typing.get(), nullptr);
    EXPECT_EQ(format_element_path(*typing.get()), "P::F::r");
}

TEST_F(AnalysedLibrary, EvaluabilityOfReferencesAndInvocations) {
    ASSERT_EQ(analyse("package P { metaclass M { feature f; } classifier C { feature g; feature s :> self; } "
                      "feature top; function '+' { in a; in b; return r; } "
                      "feature r1 = M::f; feature r2 = C::g; feature r3 = top; feature r4 = C::s; "
                      "feature i1 = DataFunctions::'+'(1, 2); feature i2 = '+'(1, 2); "
                      "feature i3 = ScalarFunctions::'~'(1); feature i4 = DataFunctions::'+'(1, C::g); "
                      "feature i5 = DataFunctions::'+'(1, DataFunctions::'+'(2, 3)); }",
                      true),
              std::vector<std::string>{});
    const std::pair<const char*, bool> cases[] = {
        {"r1", true},   // a feature of metadata
        {"r2", false},  // a feature of a classifier
        {"r3", true},   // featured by nothing, without a value
        {"r4", true},   // specialises self
        {"i1", true},   // a library operator function with literal arguments
        {"i2", false},  // a function of the project named like an operator
        {"i3", false},  // conjugation is never folded
        {"i4", false},  // an argument that is not evaluable
        {"i5", true},   // inner invocations are decided first
    };
    for (const auto& [name, expected] : cases) {
        const Feature* f = named(name);
        ASSERT_NE(f, nullptr) << name;
        ASSERT_NE(f->value_expression(), nullptr) << name;
        EXPECT_EQ(f->value_expression()->is_model_level_evaluable(), expected) << name;
    }
}

TEST_F(AnalysedLibrary, OperatorExpressionsInstantiateTheLibraryOperatorFunction) {
    ASSERT_EQ(analyse("package P { feature xs[*]; feature v1 = 1 + 2; feature v2 = not true; feature v3 = xs#(1); "
                      "feature c { feature d; } feature v4 = c.d; feature v5 = xs.?{in x; true}; feature v6 = xs.{in x; x}; }",
                      true),
              std::vector<std::string>{});
    const std::pair<const char*, const char*> cases[] = {
        {"v1", "DataFunctions::'+'"}, {"v2", "DataFunctions::not"}, {"v3", "BaseFunctions::'#'"},
        {"v4", "ControlFunctions::'.'"}, {"v5", "ControlFunctions::select"}, {"v6", "ControlFunctions::collect"},
    };
    for (const auto& [name, expected] : cases) {
        const Feature* f = named(name);
        ASSERT_NE(f, nullptr) << name;
        const auto* expression = as<InstantiationExpression>(f->value_expression());
        ASSERT_NE(expression, nullptr) << name;
        const Type* function = instantiated_type(*expression);
        EXPECT_EQ(function != nullptr ? format_element_path(*function) : "", expected) << name;
    }
}

TEST_F(AnalysedLibrary, TriggersInvokeTheLibraryTriggerFunctionOfTheirKind) {
    ASSERT_EQ(analyse("private import ScalarValues::*; attribute b : Boolean; state def S { entry; then s1; "
                      "state s1; accept when b then s2; state s2; accept after 1 [SI::s] then s3; "
                      "state s3; accept at t then s1; attribute t : Time::TimeInstantValue; }"),
              std::vector<std::string>{});
    std::vector<std::string> functions;
    model(snippet_).for_each_of_subtype(Types::TriggerInvocationExpression, [&](Element& e) {
        const Type* function = instantiated_type(static_cast<const InstantiationExpression&>(e));
        functions.push_back(function != nullptr ? format_element_path(*function) : "");
    });
    EXPECT_EQ(functions, (std::vector<std::string>{"Triggers::TriggerWhen", "Triggers::TriggerAfter", "Triggers::TriggerAt"}));
}

TEST_F(AnalysedLibrary, CandidateSearchesAndPerKindTypings) {
    ASSERT_EQ(analyse("private import ScalarValues::*; attribute def Both :> Boolean, Integer; "
                      "attribute def Neither; attribute nat : Natural; attribute re : Real; "
                      "calc def C { in x : Real; return r : Real; } calc def D :> C; "
                      "attribute v = NumericalFunctions::abs(nat); attribute w = NumericalFunctions::abs(re);"),
              std::vector<std::string>{});
    const Type* candidates[] = {as<Type>(cache_->named(stdlib::Named::scalar_value)), cache_->boolean(),
                                cache_->string(), cache_->real(), cache_->integer()};
    // Two candidates reached through different paths: the later one.
    EXPECT_EQ(most_specific_candidate(*named<Type>("Both"), candidates), 4u);
    // A candidate itself: its own index, without a walk.
    EXPECT_EQ(most_specific_candidate(*cache_->real(), candidates), 3u);
    EXPECT_EQ(most_specific_candidate(*named<Type>("Neither"), candidates), std::nullopt);

    // Integer arguments give Positive, anything else the default (or the
    // argument's own type without one).
    const Type* from[] = {cache_->integer()};
    const Type* to[] = {cache_->positive()};
    const auto& v = *named("v")->value_expression();
    const auto& w = *named("w")->value_expression();
    EXPECT_EQ(result_typing_by_first_argument(v, *cache_, {nullptr, from, to}).get(), cache_->positive());
    EXPECT_EQ(result_typing_by_first_argument(w, *cache_, {cache_->string(), from, to}).get(), cache_->string());
    EXPECT_EQ(result_typing_by_first_argument(w, *cache_, {nullptr, from, to}).get(), named("re"));

    // A definition's result: its own return parameter, else an inherited one.
    EXPECT_EQ(format_element_path(*result_typing_of(*named<Type>("C"), false).get()), "C::r");
    EXPECT_EQ(format_element_path(*result_typing_of(*named<Type>("D"), false).get()), "C::r");
    // Any other type is its own typing.
    EXPECT_EQ(result_typing_of(*named<Type>("Neither"), false).get(), named<Type>("Neither"));
    const auto typing = first_typing_entry(named("nat")->heritage());
    ASSERT_TRUE(typing.has_value());
    EXPECT_EQ(typing->element, cache_->natural());
}

TEST(LibraryFunctionRules, OneWordPerFunctionName) {
    const auto& table = generics::generics_table();
    EXPECT_EQ(table.size(), 65u);
    auto word = [&](std::string_view name) {
        const auto& w = table.at(name);
        return std::array<int, 4>{w.a, w.b, w.form, w.group};
    };
    EXPECT_EQ(word("reduce"), (std::array<int, 4>{1, 0, 1, 5}));
    EXPECT_EQ(word("array#"), (std::array<int, 4>{0, 0, 0, 1}));
    EXPECT_EQ(word("addNewAt"), (std::array<int, 4>{1, 0xff, 0, 11}));
    EXPECT_EQ(word("select"), (std::array<int, 4>{0x26, 0, 4, 5}));
    EXPECT_EQ(word("-"), (std::array<int, 4>{3, 0, 2, 0xff}));
    EXPECT_FALSE(table.contains("size"));
}

}  // namespace
}  // namespace radude::sysml
