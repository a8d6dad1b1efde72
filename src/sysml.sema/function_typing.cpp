// Result types of invocations of standard-library functions, by a table of
// rule words keyed by the function's name and restricted to the packages
// that declare functions of that name.

#include "radude/sysml.sema/operator_typing.hpp"

#include <radude/core/contracts.hpp>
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
#include <vector>

namespace radude::sysml {

namespace {

using generics::TreeItem;

/// Forms of a rule word.
enum Form : std::uint8_t { argument = 0, body = 1, by_package = 2, operator_rule_form = 4, numeric_variant = 5 };
constexpr std::uint8_t any_package = 0xFF;
constexpr std::uint8_t unchanged = 0xFF;

/// The packages a function must be declared in, by the rule word's group.
const std::array<std::vector<std::string_view>, 18> package_sets{{
    {"BaseFunctions"},
    {"CollectionFunctions"},
    {"ComplexFunctions", "NumericalFunctions", "RationalFunctions", "RealFunctions"},
    {"ComplexFunctions", "DataFunctions", "IntegerFunctions", "NaturalFunctions", "NumericalFunctions",
     "RationalFunctions", "RealFunctions", "ScalarFunctions"},
    {"ComplexFunctions", "DataFunctions", "IntegerFunctions", "NumericalFunctions", "RationalFunctions",
     "RealFunctions", "ScalarFunctions"},
    {"ControlFunctions"},
    {"DataFunctions", "IntegerFunctions", "NaturalFunctions", "NumericalFunctions", "RationalFunctions",
     "RealFunctions", "ScalarFunctions"},
    {"DataFunctions", "IntegerFunctions", "ScalarFunctions"},
    {"IntegerFunctions", "NumericalFunctions", "RationalFunctions", "RealFunctions"},
    {"NumericalFunctions", "VectorFunctions"},
    {"NumericalFunctions"},
    {"OccurrenceFunctions"},
    {"RationalFunctions"},
    {"RationalFunctions", "RealFunctions"},
    {"RealFunctions"},
    {"SequenceFunctions"},
    {"VectorFunctions"},
    {"Interfaces"},
}};

bool listed(std::span<const std::string_view> names, std::string_view package) {
    return std::find(names.begin(), names.end(), package) != names.end();
}
bool listed(std::initializer_list<std::string_view> names, std::string_view package) {
    return listed(std::span<const std::string_view>(names.begin(), names.size()), package);
}

/// The rule a by-package word stands for in the function's package; none
/// for packages without one.
std::optional<TreeItem> by_package_rule(std::uint8_t table, std::string_view package) {
    RADUDE_PRECONDITION(table <= 3);
    constexpr TreeItem element_of_first{0, 0, argument, any_package};
    constexpr TreeItem typing_of_first{0, unchanged, argument, any_package};
    switch (table) {
    case 0:
        if (listed({"BaseFunctions", "SequenceFunctions"}, package))
            return TreeItem{static_cast<std::uint8_t>(Operator::Index), 0, operator_rule_form, any_package};
        if (package == "CollectionFunctions") return element_of_first;
        return std::nullopt;
    case 1:
        if (package == "CollectionFunctions") return element_of_first;
        if (package == "SequenceFunctions") return typing_of_first;
        return std::nullopt;
    default: {
        if (package == "VectorFunctions") return typing_of_first;
        // "-" is not declared for Naturals.
        if (!listed(package_sets[3], package) || (table == 3 && package == "NaturalFunctions")) return std::nullopt;
        const Operator o = table == 2 ? Operator::Plus : Operator::Minus;
        return TreeItem{static_cast<std::uint8_t>(o), 0, operator_rule_form, any_package};
    }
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

namespace generics {

const boost::unordered_flat_map<std::string_view, TreeItem>& generics_table() {
    static const auto table = [] {
        boost::unordered_flat_map<std::string_view, TreeItem> t;
        t.reserve(119);
        auto add = [&](std::initializer_list<std::string_view> names, TreeItem item) {
            for (auto name : names) t.emplace(name, item);
        };
        auto op = [](Operator o, std::uint8_t group) {
            return TreeItem{static_cast<std::uint8_t>(o), 0, operator_rule_form, group};
        };
        add({"["}, op(Operator::Quantity, 0));
        add({","}, op(Operator::Comma, 0));
        add({"all"}, op(Operator::All, 0));
        add({"istype"}, op(Operator::IsType, 0));
        add({"hastype"}, op(Operator::HasType, 0));
        add({"@"}, op(Operator::At, 0));
        add({"@@"}, op(Operator::AtAt, 0));
        add({"as"}, op(Operator::As, 0));
        add({"meta"}, op(Operator::Meta, 0));
        add({"#"}, {0, 0, by_package, any_package});
        add({"head", "tail", "last"}, {1, 0, by_package, any_package});
        add({"+"}, {2, 0, by_package, any_package});
        add({"-"}, {3, 0, by_package, any_package});
        add({"array#"}, {0, 0, argument, 1});
        add({"abs"}, {0, 0, numeric_variant, 2});
        add({"*"}, op(Operator::Multiply, 3));
        add({"/"}, op(Operator::Divide, 3));
        add({"**"}, op(Operator::ExponentStar, 4));
        add({"^"}, op(Operator::ExponentCaret, 4));
        add({"if"}, op(Operator::If, 5));
        add({"??"}, op(Operator::NullCoalescing, 5));
        add({"collect", "minimize", "maximize"}, op(Operator::Collect, 5));
        add({"select", "selectOne"}, op(Operator::Select, 5));
        add({"reject"}, {0, unchanged, argument, 5});
        add({"reduce"}, {1, 0, body, 5});
        add({"%"}, op(Operator::Modulo, 6));
        add({"max", "min"}, {0, unchanged, argument, 6});
        add({".."}, op(Operator::Range, 7));
        add({"sum", "product"}, {0, unchanged, argument, 8});
        add({"sum0"}, {0, unchanged, argument, 9});
        add({"product1"}, {0, unchanged, argument, 10});
        add({"create", "destroy"}, {0, unchanged, argument, 11});
        add({"addNew", "addNewAt"}, {1, unchanged, argument, 11});
        add({"numer", "denom"}, {1, 0, numeric_variant, 12});
        add({"floor", "round"}, {1, 0, numeric_variant, 13});
        add({"re", "im"}, {0, unchanged, argument, 14});
        add({"ToInteger"}, {1, 0, numeric_variant, 14});
        add({"ToRational"}, {2, 0, numeric_variant, 14});
        add({"union", "intersection", "including", "includingAt"}, {3, 0, numeric_variant, 15});
        add({"excluding", "excludingAt", "subsequence"}, {0, unchanged, argument, 15});
        add({"scalarVectorMult", "cartesianScalarVectorMult"}, {1, unchanged, argument, 16});
        add({"vectorScalarMult", "vectorScalarDiv", "cartesian+", "cartesian-", "cartesianVectorScalarMult"},
            {0, unchanged, argument, 16});
        add({"excludingOnce"}, {0, unchanged, argument, 17});
        return t;
    }();
    return table;
}

}  // namespace generics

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
        const auto& table = generics::generics_table();
        const auto found = table.find(name);
        if (f.document_ref().document_tier() != DocumentTier::StandardLibrary || found == table.end()) break;
        const std::string_view package = declared(as<Namespace>(owning_namespace_of(f)));
        std::optional<TreeItem> rule = found->second;
        if (rule->form == by_package) rule = by_package_rule(rule->a, package);
        if (!rule) break;
        if (rule->group != any_package && !listed(package_sets.at(rule->group), package)) break;
        // Until the arguments the rule reads are typed, the declared result
        // stands. A reduction reads its collection only (the operator rule
        // checks its selection itself).
        const bool ready = rule->form == body || !selection.empty()
                               ? arguments_ready({arguments.begin(), arguments.begin() + (arguments.empty() ? 0 : 1)})
                               : arguments_ready(arguments);
        if (!ready) break;
        ResultTyping typing;
        switch (rule->form) {
        case argument:
            RADUDE_PRECONDITION(rule->b == 0 || rule->b == unchanged);
            if (rule->a < arguments.size()) {
                const ResultTyping typed{arguments[rule->a]->result_typing()};
                if (typed.get() != nullptr)
                    typing = rule->b == unchanged ? typed : element_feature_typing(*typed.get(), cache);
            }
            break;
        case body: {
            const Expression* reduced = rule->a < arguments.size() ? arguments[rule->a] : nullptr;
            if (reduced == nullptr || reduced->type_id() != Types::FeatureReferenceExpression) break;
            const Element* referenced = referent(*reduced);
            if (const Type* body_function = named_body_function(*reduced, referenced)) {
                RADUDE_PRECONDITION(rule->b == 0);
                current = body_function;
                selection = {0, 0};
                continue;
            }
            if (const auto* expression = as<Expression>(referenced)) typing = ResultTyping{expression->result_typing()};
            break;
        }
        case operator_rule_form:
            typing = operator_rule(invocation, static_cast<Operator>(rule->a), cache, selection);
            break;
        case numeric_variant: typing = numeric(rule->a, arguments, cache); break;
        default: break;
        }
        if (typing.get() != nullptr) return typing;
        break;
    }
    return declared_result(*current);
}

}  // namespace radude::sysml
