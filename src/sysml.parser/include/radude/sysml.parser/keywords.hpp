#pragma once
// The keywords and operator symbols of the model's small enumerations: a
// feature's direction, a relationship's visibility, an operator, a portion
// kind, a state subaction kind and a trigger kind.

#include <radude/sysml.model/element.hpp>

#include <optional>
#include <string_view>

namespace radude::sysml {

/// One enumeration's keywords in value order, and the name its diagnostics use.
template <class E>
struct KeywordEnum;

template <>
struct KeywordEnum<FeatureDirectionKind> {
    static constexpr std::string_view name = "radude::sysml::api::FeatureDirectionKind";
    static constexpr std::string_view keywords[] = {"in", "inout", "out"};
};
template <>
struct KeywordEnum<VisibilityKind> {
    static constexpr std::string_view name = "radude::sysml::api::VisibilityKind";
    static constexpr std::string_view keywords[] = {"private", "protected", "public"};
};
template <>
struct KeywordEnum<PortionKind> {
    static constexpr std::string_view name = "radude::sysml::api::PortionKind";
    static constexpr std::string_view keywords[] = {"timeslice", "snapshot"};
};
template <>
struct KeywordEnum<StateSubactionKind> {
    static constexpr std::string_view name = "radude::sysml::api::StateSubactionKind";
    static constexpr std::string_view keywords[] = {"entry", "do", "exit"};
};
template <>
struct KeywordEnum<TriggerKind> {
    static constexpr std::string_view name = "radude::sysml::api::TriggerKind";
    static constexpr std::string_view keywords[] = {"when", "at", "after"};
};
/// The operators that can be written explicitly (values 0 to 34).
template <>
struct KeywordEnum<Operator> {
    static constexpr std::string_view name = "radude::sysml::ExplicitOperator";
    static constexpr std::string_view keywords[] = {
        "if", "??", "implies", "or", "|",  "xor", "and", "&",  "==", "===", "!=", "!==",
        "istype", "hastype", "@", "@@", "as", "meta", "<", "<=", ">", ">=", "..", "+",
        "-", "*", "/", "%", "**", "^", "~", "not", "all", "[", ","};
};

/// The value whose keyword is exactly `text` (case and length matter).
template <class E>
std::optional<E> keyword_value(std::string_view text) noexcept {
    std::size_t i = 0;
    for (std::string_view keyword : KeywordEnum<E>::keywords) {
        if (keyword == text) return static_cast<E>(i);
        ++i;
    }
    return std::nullopt;
}

}  // namespace radude::sysml
