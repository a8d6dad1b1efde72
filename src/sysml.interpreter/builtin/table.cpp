// The rows of the built-in table, their lookup by name and the common part of
// every entry function: slot count, empty slots, argument conversion.

#include "builtin/builtin_impl.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <algorithm>
#include <numbers>

namespace radude::sysml::vm {

namespace builtin {
const Value& Args::operator[](std::size_t i) const {
    static const Value null_value;
    return slot[i] != nullptr ? *slot[i] : null_value;
}
}  // namespace builtin

namespace {

using builtin::Args;
using builtin::Impl;
using P = std::optional<TypeSpec>;

constexpr TypeSpec spec(std::uint8_t k, bool required = true) { return TypeSpec{k, shape::One, required, {}}; }

constexpr P Any = std::nullopt;
constexpr P Int = spec(kind::Integer);
constexpr P OptInt = spec(kind::Integer, false);
constexpr P Real = spec(kind::Real);
constexpr P Str = spec(kind::String);
constexpr P Rat = spec(kind::Rational);
constexpr P Cplx = spec(kind::Complex);
constexpr P Bool = spec(kind::Bool);

constexpr P p_any1[] = {Any};
constexpr P p_any2[] = {Any, Any};
constexpr P p_real1[] = {Real};
constexpr P p_real2[] = {Real, Real};
constexpr P p_str1[] = {Str};
constexpr P p_int2[] = {Int, Int};
constexpr P p_rat1[] = {Rat};
constexpr P p_rat2[] = {Rat, Rat};
constexpr P p_substring[] = {Str, Int, Int};
constexpr P p_including_at[] = {Any, Any, Int};
constexpr P p_excluding_at[] = {Any, Int, OptInt};

struct Row {
    std::string_view name;
    P result;
    std::span<const P> parameters;
    Impl impl;
};

constexpr Row rows[builtin_function_count] = {
    {"ToString", Str, p_any1, builtin::to_string},
    {"rect", Cplx, p_real2, builtin::rect},
    {"polar", Cplx, p_real2, builtin::polar},
    {"re", Real, p_any1, builtin::re},
    {"im", Real, p_any1, builtin::im},
    {"isZero", Bool, p_any1, builtin::is_zero},
    {"isUnit", Bool, p_any1, builtin::is_unit},
    {"abs", Any, p_any1, builtin::abs},
    {"arg", Real, p_any1, builtin::arg},
    {"ToComplex", Cplx, p_str1, builtin::to_complex},
    {"ToBoolean", Bool, p_str1, builtin::to_boolean},
    {"collect", Any, p_any2, builtin::collect},
    {"select", Any, p_any2, builtin::select},
    {"selectOne", Any, p_any2, builtin::select_one},
    {"reject", Any, p_any2, builtin::reject},
    {"reduce", Any, p_any2, builtin::reduce},
    {"forAll", Any, p_any2, builtin::for_all},
    {"exists", Any, p_any2, builtin::exists},
    {"allTrue", Bool, p_any1, builtin::all_true},
    {"anyTrue", Bool, p_any1, builtin::any_true},
    {"minimize", Any, p_any2, builtin::minimize},
    {"maximize", Any, p_any2, builtin::maximize},
    {"max", Any, p_any2, builtin::max},
    {"min", Any, p_any2, builtin::min},
    {"product", Any, p_any1, builtin::product},
    {"product1", Any, p_any2, builtin::product1},
    {"sum", Any, p_any1, builtin::sum},
    {"sum0", Any, p_any2, builtin::sum0},
    {"rat", Rat, p_int2, builtin::rat},
    {"numer", Int, p_rat1, builtin::numer},
    {"denom", Int, p_rat1, builtin::denom},
    {"gcd", Rat, p_rat2, builtin::gcd},
    {"sqrt", Real, p_real1, builtin::sqrt},
    {"floor", Int, p_real1, builtin::floor},
    {"round", Int, p_real1, builtin::round},
    {"ToRational", Rat, p_any1, builtin::to_rational},
    {"ToReal", Real, p_any1, builtin::to_real},
    {"ToInteger", Int, p_any1, builtin::to_integer},
    {"Length", Int, p_str1, builtin::length},
    {"Substring", Str, p_substring, builtin::substring},
    {"notEmpty", Bool, p_any1, builtin::not_empty},
    {"isEmpty", Bool, p_any1, builtin::is_empty},
    {"size", Int, p_any1, builtin::size},
    {"includes", Bool, p_any2, builtin::includes},
    {"excludes", Bool, p_any2, builtin::excludes},
    {"equals", Bool, p_any2, builtin::equals},
    {"same", Bool, p_any2, builtin::equals},
    {"includesOnly", Bool, p_any2, builtin::includes_only},
    {"union", Any, p_any2, builtin::union_},
    {"intersection", Any, p_any2, builtin::intersection},
    {"including", Any, p_any2, builtin::union_},
    {"includingAt", Any, p_including_at, builtin::including_at},
    {"excluding", Any, p_any2, builtin::excluding},
    {"excludingAt", Any, p_excluding_at, builtin::excluding_at},
    {"subsequence", Any, p_excluding_at, builtin::subsequence},
    {"head", Any, p_any1, builtin::head},
    {"tail", Any, p_any1, builtin::tail},
    {"last", Any, p_any1, builtin::last},
    {"deg", Real, p_real1, builtin::deg},
    {"rad", Real, p_real1, builtin::rad},
    {"sin", Real, p_real1, builtin::sin},
    {"cos", Real, p_real1, builtin::cos},
    {"tan", Real, p_real1, builtin::tan},
    {"cot", Real, p_real1, builtin::cot},
    {"arcsin", Real, p_real1, builtin::arcsin},
    {"arccos", Real, p_real1, builtin::arccos},
    {"arctan", Real, p_real1, builtin::arctan},
    {"ToNatural", Int, p_any1, builtin::to_natural},
    {"UnitBoundedReal", Real, p_real1, builtin::unit_bounded_real},
};

constexpr std::uint64_t min_arguments_of(const Row& row) {
    std::uint64_t n = 0;
    for (auto& p : row.parameters) n += p.has_value() && p->required;
    return n;
}

// Converts the argument of a typed parameter; false after a report.
bool convert(Context& context, const TypeSpec& spec, const Value& v, std::size_t i, Args& args) {
    auto fail = [&](const CastError& e) {
        context.error_cast("type-error", e);
        return false;
    };
    auto s = v.as_scalar();
    switch (spec.kind) {
    case kind::Integer: {
        if (!s) return fail(CastError{v.type(), ValueType::Integer});
        auto r = s->to_integer();
        if (!r) return fail(r.error());
        args.integer[i] = *r;
        return true;
    }
    case kind::Real: {
        if (!s) return fail(CastError{v.type(), ValueType::Real});
        auto r = s->to_real();
        if (!r) return fail(r.error());
        args.real[i] = *r;
        return true;
    }
    case kind::Rational: {
        if (!s) return fail(CastError{v.type(), ValueType::Rational});
        auto r = s->to_rational();
        if (!r) return fail(r.error());
        args.rational[i] = *r;
        return true;
    }
    case kind::String:
        if (!v.is_string()) return fail(CastError{v.type(), ValueType::String});
        args.string[i] = v.string();
        return true;
    default: return true;
    }
}

template <std::size_t Id>
Value entry(Context& context, std::span<const Value* const> slots) {
    const Row& row = rows[Id];
    if (slots.size() < row.parameters.size()) {
        context.error("type-error", "{}", "insufficient arguments");
        return {};
    }
    if (slots.size() > row.parameters.size()) {
        context.error("type-error", "{}", "too many arguments");
        return {};
    }
    Args args;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        args.slot[i] = slots[i];
        const Value& v = args[i];
        args.given[i] = !v.is_null();
        auto& p = row.parameters[i];
        if (!p) continue;
        if (!p->required && v.is_null()) continue;  // an optional argument left out
        if (!convert(context, *p, v, i, args)) return {};
    }
    return row.impl(context, args);
}

template <std::size_t... I>
constexpr std::array<BuiltinEntry, sizeof...(I)> make_entries(std::index_sequence<I...>) {
    return {&entry<I>...};
}
constexpr auto entries = make_entries(std::make_index_sequence<builtin_function_count>{});

struct IndexPair {
    std::uint32_t hash;
    BuiltinFunctionID id;
};

const std::array<IndexPair, builtin_function_count>& name_index() {
    static const auto index = [] {
        std::array<IndexPair, builtin_function_count> pairs{};
        for (BuiltinFunctionID id = 0; id < builtin_function_count; ++id)
            pairs[id] = {builtin_name_hash(rows[id].name), id};
        std::sort(pairs.begin(), pairs.end(), [](auto& a, auto& b) { return a.hash < b.hash; });
        return pairs;
    }();
    return index;
}

constexpr std::string_view kind_names[] = {"null",    "integer", "real",    "bool",    "infinity",
                                           "string",  "element", "complex", "rational"};

}  // namespace

std::string format_static_type(std::uint8_t k, std::uint8_t multiplicity) {
    std::string_view name = k < std::size(kind_names) ? kind_names[k] : std::string_view("unknown");
    switch (multiplicity) {
    case shape::Optional: return k == kind::Null ? std::string(name) : fmt::format("{}?", name);
    case shape::One: return std::string(name);
    case shape::Any: return fmt::format("[{}...]", name);
    case shape::Some: return fmt::format("[{}, ...]", name);
    default: return fmt::format("{}[]", name);
    }
}

std::string_view builtin_function_name(BuiltinFunctionID id) noexcept {
    return id < builtin_function_count ? rows[id].name : std::string_view();
}

std::optional<TypeSpec> builtin_function_result_type(BuiltinFunctionID id) noexcept {
    return id < builtin_function_count ? rows[id].result : std::nullopt;
}

std::span<const std::optional<TypeSpec>> builtin_function_argument_types(BuiltinFunctionID id) noexcept {
    return id < builtin_function_count ? rows[id].parameters : std::span<const std::optional<TypeSpec>>();
}

std::pair<std::uint64_t, std::uint64_t> builtin_function_arity(BuiltinFunctionID id) noexcept {
    if (id >= builtin_function_count) return {0, 0};
    return {min_arguments_of(rows[id]), rows[id].parameters.size()};
}

BuiltinEntry builtin_function_entry(BuiltinFunctionID id) noexcept {
    return id < builtin_function_count ? entries[id] : nullptr;
}

std::string format_arity(std::uint64_t min, std::uint64_t max) {
    return min == max ? fmt::format("{}", min) : fmt::format("[{}..{}]", min, max);
}

std::uint32_t builtin_name_hash(std::string_view name) noexcept {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h *= 16777619u;
        h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }
    return h;
}

std::optional<BuiltinFunctionID> find_builtin_function_by_name(std::string_view owner,
                                                               std::string_view name) noexcept {
    if (owner == "CollectionFunctions") return std::nullopt;
    std::uint32_t h = builtin_name_hash(name);
    auto& index = name_index();
    auto it = std::lower_bound(index.begin(), index.end(), h, [](const IndexPair& p, std::uint32_t v) {
        return p.hash < v;
    });
    if (it == index.end() || it->hash != h) return std::nullopt;
    return it->id;
}

bool is_standard_library_element(const Element& element) noexcept {
    return element.document_ref().document_tier() == DocumentTier::StandardLibrary;
}

std::optional<BuiltinFunctionID> find_builtin_function(const Element& function) noexcept {
    if (!is_standard_library_element(function)) return std::nullopt;
    const Element* owner = function.owner_link();
    if (owner == nullptr) return std::nullopt;
    auto owner_name = owner->name();
    auto name = function.name();
    if (!owner_name || !name) return std::nullopt;
    return find_builtin_function_by_name(owner_name->view(), name->view());
}

std::string_view builtin_constant_name(std::uint32_t id) noexcept {
    return id == 0 ? std::string_view("pi") : std::string_view();
}

TypeSpec builtin_constant_type(std::uint32_t id) noexcept {
    return id == 0 ? spec(kind::Real) : TypeSpec{kind::Element, shape::Any, true, {}};
}

Value builtin_constant_value(std::uint32_t id) noexcept {
    return id == 0 ? Value(std::numbers::pi) : Value();
}

std::optional<std::uint32_t> find_builtin_constant_by_name(std::string_view name) noexcept {
    if (name == "pi") return 0u;
    return std::nullopt;
}

std::optional<std::uint32_t> find_builtin_constant(const Element& feature) noexcept {
    if (!is_standard_library_element(feature)) return std::nullopt;
    auto* f = as<Feature>(&feature);
    if (f == nullptr) return std::nullopt;
    if (auto* owner = f->owner_link(); owner != nullptr && is<Type>(*owner)) return std::nullopt;
    auto name = feature.declared_name();
    if (!name) return std::nullopt;
    return find_builtin_constant_by_name(name->view());
}

}  // namespace radude::sysml::vm
