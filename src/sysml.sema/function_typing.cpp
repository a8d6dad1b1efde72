// Result types of invocations of standard-library functions, by a table of
// rules keyed by the function's name and restricted to the packages that
// declare functions of that name.

#include "radude/sysml.sema/operator_typing.hpp"

#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

namespace radude::sysml {

namespace {

using namespace std::string_view_literals;

enum class RuleKind : std::uint8_t { Argument, Body, ByPackage, Operator, Numeric };

/// One rule: the argument position, operator or numeric variant it reads,
/// and the packages a function must be declared in for the rule to apply
/// (empty: any package). An argument rule with `element` reads the element
/// feature of the argument's collection type instead of its typing.
struct Rule {
    RuleKind kind = RuleKind::Argument;
    std::uint8_t parameter = 0;
    std::span<const std::string_view> packages;
    bool element = false;
};

constexpr std::span<const std::string_view> kAny{};
constexpr std::string_view kBase[] = {"BaseFunctions"};
constexpr std::string_view kCollection[] = {"CollectionFunctions"};
constexpr std::string_view kNumericNoVector[] = {
    "ComplexFunctions", "NumericalFunctions", "RationalFunctions", "RealFunctions"};
constexpr std::string_view kProduct[] = {
    "ComplexFunctions", "DataFunctions", "IntegerFunctions", "NaturalFunctions",
    "NumericalFunctions", "RationalFunctions", "RealFunctions", "ScalarFunctions"};
constexpr std::string_view kPower[] = {
    "ComplexFunctions", "DataFunctions", "IntegerFunctions", "NumericalFunctions",
    "RationalFunctions", "RealFunctions", "ScalarFunctions"};
constexpr std::string_view kControl[] = {"ControlFunctions"};
constexpr std::string_view kOrdered[] = {
    "DataFunctions", "IntegerFunctions", "NaturalFunctions", "NumericalFunctions",
    "RationalFunctions", "RealFunctions", "ScalarFunctions"};
constexpr std::string_view kRange[] = {"DataFunctions", "IntegerFunctions", "ScalarFunctions"};
constexpr std::string_view kSum[] = {
    "IntegerFunctions", "NumericalFunctions", "RationalFunctions", "RealFunctions"};
constexpr std::string_view kNumericalVector[] = {"NumericalFunctions", "VectorFunctions"};
constexpr std::string_view kNumerical[] = {"NumericalFunctions"};
constexpr std::string_view kOccurrence[] = {"OccurrenceFunctions"};
constexpr std::string_view kRational[] = {"RationalFunctions"};
constexpr std::string_view kRationalReal[] = {"RationalFunctions", "RealFunctions"};
constexpr std::string_view kReal[] = {"RealFunctions"};
constexpr std::string_view kSequence[] = {"SequenceFunctions"};
constexpr std::string_view kVector[] = {"VectorFunctions"};
constexpr std::string_view kInterfaces[] = {"Interfaces"};

constexpr std::uint8_t op(Operator o) { return static_cast<std::uint8_t>(o); }

const boost::unordered_flat_map<std::string_view, Rule>& rules() {
    static const auto table = [] {
        boost::unordered_flat_map<std::string_view, Rule> t;
        auto add = [&](std::initializer_list<std::string_view> names, Rule rule) {
            for (auto name : names) t.emplace(name, rule);
        };
        auto operator_rule = [&](std::string_view name, Operator o, std::span<const std::string_view> p) {
            t.emplace(name, Rule{RuleKind::Operator, op(o), p});
        };
        operator_rule("[", Operator::Quantity, kBase);
        operator_rule(",", Operator::Comma, kBase);
        operator_rule("all", Operator::All, kBase);
        operator_rule("istype", Operator::IsType, kBase);
        operator_rule("hastype", Operator::HasType, kBase);
        operator_rule("@", Operator::At, kBase);
        operator_rule("@@", Operator::AtAt, kBase);
        operator_rule("as", Operator::As, kBase);
        operator_rule("meta", Operator::Meta, kBase);
        add({"#"}, {RuleKind::ByPackage, 0, kAny});
        add({"head", "tail", "last"}, {RuleKind::ByPackage, 1, kAny});
        add({"+"}, {RuleKind::ByPackage, 2, kAny});
        add({"-"}, {RuleKind::ByPackage, 3, kAny});
        add({"array#"}, {RuleKind::Argument, 0, kCollection, true});
        add({"abs"}, {RuleKind::Numeric, 0, kNumericNoVector});
        operator_rule("*", Operator::Multiply, kProduct);
        operator_rule("/", Operator::Divide, kProduct);
        operator_rule("**", Operator::ExponentStar, kPower);
        operator_rule("^", Operator::ExponentCaret, kPower);
        operator_rule("if", Operator::If, kControl);
        operator_rule("??", Operator::NullCoalescing, kControl);
        for (auto name : {"collect"sv, "minimize"sv, "maximize"sv}) operator_rule(name, Operator::Collect, kControl);
        for (auto name : {"select"sv, "selectOne"sv}) operator_rule(name, Operator::Select, kControl);
        add({"reject"}, {RuleKind::Argument, 0, kControl});
        add({"reduce"}, {RuleKind::Body, 1, kControl});
        operator_rule("%", Operator::Modulo, kOrdered);
        add({"max", "min"}, {RuleKind::Argument, 0, kOrdered});
        operator_rule("..", Operator::Range, kRange);
        add({"sum", "product"}, {RuleKind::Argument, 0, kSum});
        add({"sum0"}, {RuleKind::Argument, 0, kNumericalVector});
        add({"product1"}, {RuleKind::Argument, 0, kNumerical});
        add({"create", "destroy"}, {RuleKind::Argument, 0, kOccurrence});
        add({"addNew", "addNewAt"}, {RuleKind::Argument, 1, kOccurrence});
        add({"numer", "denom"}, {RuleKind::Numeric, 1, kRational});
        add({"floor", "round"}, {RuleKind::Numeric, 1, kRationalReal});
        add({"re", "im"}, {RuleKind::Argument, 0, kReal});
        add({"ToInteger"}, {RuleKind::Numeric, 1, kReal});
        add({"ToRational"}, {RuleKind::Numeric, 2, kReal});
        add({"union", "intersection", "including", "includingAt"}, {RuleKind::Numeric, 3, kSequence});
        add({"excluding", "excludingAt", "subsequence"}, {RuleKind::Argument, 0, kSequence});
        add({"scalarVectorMult", "cartesianScalarVectorMult"}, {RuleKind::Argument, 1, kVector});
        add({"vectorScalarMult", "vectorScalarDiv", "cartesian+", "cartesian-", "cartesianVectorScalarMult"},
            {RuleKind::Argument, 0, kVector});
        add({"excludingOnce"}, {RuleKind::Argument, 0, kInterfaces});
        return t;
    }();
    return table;
}

/// The rule a by-package entry stands for in the function's package; none
/// for packages without one.
std::optional<Rule> by_package(std::uint8_t table, std::string_view package) {
    static constexpr std::array<std::string_view, 8> arithmetic{
        "ComplexFunctions", "DataFunctions", "IntegerFunctions", "NaturalFunctions",
        "NumericalFunctions", "RationalFunctions", "RealFunctions", "ScalarFunctions"};
    auto in = [&](std::initializer_list<std::string_view> names) {
        for (auto name : names)
            if (name == package) return true;
        return false;
    };
    switch (table) {
    case 0:
        if (in({"BaseFunctions", "SequenceFunctions"})) return Rule{RuleKind::Operator, op(Operator::Index), kAny};
        if (package == "CollectionFunctions") return Rule{RuleKind::Argument, 0, kAny, true};
        return std::nullopt;
    case 1:
        if (package == "SequenceFunctions") return Rule{RuleKind::Argument, 0, kAny};
        if (package == "CollectionFunctions") return Rule{RuleKind::Argument, 0, kAny, true};
        return std::nullopt;
    case 2:
    case 3: {
        if (package == "VectorFunctions") return Rule{RuleKind::Argument, 0, kAny};
        const bool listed = std::find(arithmetic.begin(), arithmetic.end(), package) != arithmetic.end();
        // "-" is not declared for Naturals.
        if (!listed || (table == 3 && package == "NaturalFunctions")) return std::nullopt;
        return Rule{RuleKind::Operator, op(table == 2 ? Operator::Plus : Operator::Minus), kAny};
    }
    default: return std::nullopt;
    }
}

/// Numeric variants: the result type for an argument of a given basic type.
ResultTyping numeric(std::uint8_t variant, const std::vector<const Expression*>& arguments,
                     const stdlib::Cached& cache) {
    if (variant >= 3) return infer_from_argument(arguments, 0, 1, false);
    const Type* fallback = variant == 1 ? cache.integer() : variant == 2 ? cache.rational() : nullptr;
    auto plain = [](const Type* t) { return t != nullptr ? ResultTyping::make(t) : ResultTyping{}; };
    if (arguments.empty()) return plain(fallback);
    const ResultTyping typing = typing_of(*arguments.front(), false);
    if (typing.get() == nullptr) return plain(fallback);
    const auto basic = basic_type_of(*typing.get(), typing.tag() == kClassificationTest, cache);
    switch (variant) {
    case 0:
        if (basic == BasicType::Positive) return plain(cache.positive());
        if (basic == BasicType::Integer || basic == BasicType::Natural) return plain(cache.natural());
        if (typing.tag() == kClassificationTest) return plain(cache.boolean());
        return plain(typing.get());
    case 1:
        if (basic == BasicType::Natural || basic == BasicType::Positive) return plain(basic == BasicType::Natural ? cache.natural() : cache.positive());
        return plain(fallback);
    default:
        if (basic == BasicType::Integer) return plain(cache.integer());
        if (basic == BasicType::Natural) return plain(cache.natural());
        if (basic == BasicType::Positive) return plain(cache.positive());
        return plain(fallback);
    }
}

std::string_view declared(const Element* element) {
    if (element == nullptr) return {};
    auto name = element->declared_name();
    return name ? name->view() : std::string_view{};
}

bool is_function_like(Types kind) {
    return is_subtype_kind(kind, Types::Function) || is_subtype_kind(kind, Types::Expression);
}

/// The element a feature reference expression names: the member of its
/// first membership (an owned body or a referenced feature).
const Element* referent(const Expression& reference) {
    for (Element* r : reference.owned_relationship_list().relationships())
        if (const auto* membership = as<Membership>(r)) return membership->member_element();
    return nullptr;
}

/// The function a body written in place names: the body is a plain
/// expression owned by the reference and explicitly typed, first of all, by
/// a function or function-like usage.
const Type* named_body_function(const Expression& body, const Element* referenced) {
    if (referenced == nullptr || referenced->type_id() != Types::Expression || referenced->parent() == nullptr ||
        referenced->parent()->parent() != &body)
        return nullptr;
    const auto& heritage = static_cast<const Expression*>(referenced)->heritage();
    auto kinds = heritage.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::FeatureTyping && kinds[i] != Types::ConjugatedPortTyping) continue;
        if (heritage.relationship_at(i)->is_implied()) return nullptr;
        const auto* type = as<Type>(heritage.element_at(i));
        if (type == nullptr || is_placeholder(*type) || !is_function_like(type->type_id())) return nullptr;
        return type;
    }
    return nullptr;
}

/// The element feature of a collection type: the feature of the type, or of
/// a type it reaches, that is or redefines the library's collection
/// elements; the library feature itself when the type has none.
ResultTyping element_feature_typing(const Type& type, const stdlib::Cached& cache) {
    const auto* elements = as<Feature>(cache.named(stdlib::Named::collection_elements));
    if (elements == nullptr) return {};
    auto redefines_elements = [&](const Feature& feature) {
        if (&feature == elements) return true;
        auto stream = heritage_stream(feature);
        while (auto supertype = stream.next()) {
            if (supertype->relationship_kind != Types::Redefinition) {
                stream.prune();
                continue;
            }
            if (supertype->target == elements) return true;
        }
        return false;
    };
    auto owned_element_feature = [&](const Type& owner) -> const Feature* {
        const auto& children = owner.owned_relationship_list();
        auto kinds = children.relationship_types();
        for (std::uint32_t i = 0; i < kinds.size(); ++i) {
            if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
            const auto* feature = as<Feature>(children.element_at(i));
            if (feature != nullptr && redefines_elements(*feature)) return feature;
        }
        return nullptr;
    };
    if (const Feature* own = owned_element_feature(type)) return ResultTyping::make(own);
    auto stream = heritage_stream(type);
    while (auto supertype = stream.next())
        if (const Feature* inherited = owned_element_feature(*supertype->target)) return ResultTyping::make(inherited);
    return ResultTyping::make(elements);
}

ResultTyping declared_result(const Type& function) {
    if (const auto* expression = as<Expression>(&function)) return declared_result_typing(*expression);
    if (Feature* result = function_result(function)) return ResultTyping::make(result);
    return {};
}

}  // namespace

ResultTyping library_function_result_typing(const Expression& invocation, const Type& function,
                                            const stdlib::Cached& cache) {
    const auto arguments = arguments_of(invocation);
    const Type* current = &function;
    // A `reduce` whose body names a library function is typed by that
    // function's rule, applied to the collection's type as both operands.
    std::vector<std::uint8_t> selection;
    for (int level = 0; level < 2; ++level) {
        const Type& f = *current;
        const std::string_view name = declared(&f);
        const auto found = rules().find(name);
        if (f.document_ref().document_tier() != DocumentTier::StandardLibrary || found == rules().end()) break;
        const std::string_view package = declared(as<Namespace>(owning_namespace_of(f)));
        std::optional<Rule> rule = found->second;
        if (rule->kind == RuleKind::ByPackage) rule = by_package(rule->parameter, package);
        if (!rule) break;
        bool in_package = rule->packages.empty();
        for (auto p : rule->packages) in_package = in_package || (p == package);
        if (!in_package) break;
        // Until the arguments the rule reads are typed, the declared result
        // stands. A reduction reads its collection only (the operator rule
        // checks its selection itself).
        const bool ready = rule->kind == RuleKind::Body || !selection.empty()
                               ? arguments_ready({arguments.begin(), arguments.begin() + (arguments.empty() ? 0 : 1)})
                               : arguments_ready(arguments);
        if (!ready) break;
        ResultTyping typing;
        switch (rule->kind) {
        case RuleKind::Argument:
            if (rule->parameter < arguments.size()) {
                const ResultTyping argument{arguments[rule->parameter]->result_typing()};
                if (argument.get() != nullptr)
                    typing = rule->element ? element_feature_typing(*argument.get(), cache) : argument;
            }
            break;
        case RuleKind::Body: {
            const Expression* body = rule->parameter < arguments.size() ? arguments[rule->parameter] : nullptr;
            if (body == nullptr || body->type_id() != Types::FeatureReferenceExpression) break;
            const Element* referenced = referent(*body);
            if (const Type* body_function = named_body_function(*body, referenced)) {
                current = body_function;
                selection = {0, 0};
                continue;
            }
            if (const auto* expression = as<Expression>(referenced)) typing = ResultTyping{expression->result_typing()};
            break;
        }
        case RuleKind::Operator:
            typing = operator_rule(invocation, static_cast<Operator>(rule->parameter), cache, selection);
            break;
        case RuleKind::Numeric: typing = numeric(rule->parameter, arguments, cache); break;
        case RuleKind::ByPackage: break;
        }
        if (typing.get() != nullptr) return typing;
        break;
    }
    return declared_result(*current);
}

}  // namespace radude::sysml
