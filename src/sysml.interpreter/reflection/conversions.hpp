#pragma once
// How getters hand model data to the interpreter. `reflect` turns whatever a
// model accessor returns into a value: texts into strings, flags into
// booleans, counts into integers, elements into elements bound to the
// library metaclass of their own kind, enumeration values into the
// library's literal features, and lists by the list rule (no item gives
// null, one item gives that item, more give a sequence).
//
// Every overload is constrained, so `Reflectable<T>` says whether a model
// result has a conversion; the generated getters use it to tell the
// properties that the model can read from those it cannot.

#include "radude/sysml.interpreter/context.hpp"
#include "radude/sysml.interpreter/value.hpp"
#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/kinds.hpp"
#include "radude/sysml.model/reference_accessor.hpp"

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace radude::sysml::vm::detail {

/// The element bound to the library metaclass of its own kind; null for none.
inline Value bind_element(const Context& context, const Element* element) {
    return context.bound_metaclass(element);
}

/// Names joined by "::", each written as an identifier or quoted.
Value qualified_name_value(std::span<const StringID> segments);

/// The 36-character lowercase form of an element identifier.
Value element_id_value(const ElementId& id);

/// A count as an integer, clamped to the largest signed 64-bit value.
inline Value count_value(std::uint64_t n) noexcept {
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return Value(static_cast<std::int64_t>(n < max ? n : max));
}

/// A list of values by the list rule.
inline Value list_value(std::vector<Value> items) { return Value::from_values(std::move(items)); }

/// The elements of a span by the list rule, each bound to its metaclass.
template <class T>
Value element_list_value(const Context& context, std::span<T* const> elements) {
    std::vector<Value> items;
    items.reserve(elements.size());
    for (T* e : elements) items.push_back(bind_element(context, e));
    return list_value(std::move(items));
}

/// The library literal of an enumeration value as a plain element
/// reference; null when the value is unset or the library lacks it.
Value enumeration_value(const Context& context, LibraryCache::Enumeration enumeration, unsigned value);

template <class T>
concept ElementPointer = std::is_pointer_v<T> && std::derived_from<std::remove_cv_t<std::remove_pointer_t<T>>, Element>;

template <class T>
concept ElementView = requires(const T& view) { view.for_each([](auto*) { return false; }); };

template <class T>
concept ElementRange = !ElementView<T> && requires(const T& range) {
    { *std::begin(range) } -> std::convertible_to<const Element*>;
};

template <class T>
concept StringRange = requires(const T& range) {
    { *std::begin(range) } -> std::convertible_to<std::string_view>;
} && !std::convertible_to<T, std::string_view>;

inline Value reflect(const Context&, bool flag) { return Value(flag); }
template <class T>
    requires(std::integral<T> && !std::same_as<T, bool>)
Value reflect(const Context&, T n) {
    if constexpr (std::is_signed_v<T>) {
        return Value(static_cast<std::int64_t>(n));
    } else {
        return count_value(n);
    }
}
inline Value reflect(const Context&, double x) { return Value(x); }
inline Value reflect(const Context&, std::string_view text) { return Value(text); }
inline Value reflect(const Context&, const std::string& text) { return Value(text); }
inline Value reflect(const Context&, std::string&& text) { return Value(std::move(text)); }
inline Value reflect(const Context&, const StringID& name) { return Value(name.view()); }
inline Value reflect(const Context&, const std::optional<StringID>& name) {
    return name ? Value(name->view()) : Value();
}
inline Value reflect(const Context&, const std::optional<std::string_view>& text) {
    return text ? Value(*text) : Value();
}
inline Value reflect(const Context&, const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }
inline Value reflect(const Context&, const ElementId& id) { return element_id_value(id); }
template <ElementPointer P>
Value reflect(const Context& context, P element) {
    return bind_element(context, element);
}
/// An element the model hands by reference (never absent).
template <class T>
    requires(std::derived_from<T, Element> && !ElementView<T> && !ElementRange<T>)
Value reflect(const Context& context, const T& element) {
    return bind_element(context, &element);
}
template <class T>
Value reflect(const Context& context, const ReferenceAccessor<T>& end) {
    return bind_element(context, end.element());
}
template <ElementView V>
Value reflect(const Context& context, const V& view) {
    std::vector<Value> items;
    view.for_each([&](auto* item) {
        items.push_back(bind_element(context, item));
        return false;
    });
    return list_value(std::move(items));
}
template <ElementRange R>
Value reflect(const Context& context, const R& range) {
    std::vector<Value> items;
    for (const Element* e : range) items.push_back(bind_element(context, e));
    return list_value(std::move(items));
}
template <StringRange R>
    requires(!ElementRange<R>)
Value reflect(const Context&, const R& range) {
    std::vector<Value> items;
    for (std::string_view s : range) items.emplace_back(s);
    return list_value(std::move(items));
}
inline Value reflect(const Context& context, VisibilityKind kind) {
    return enumeration_value(context, LibraryCache::Enumeration::VisibilityKind, static_cast<unsigned>(kind));
}
inline Value reflect(const Context& context, FeatureDirectionKind kind) {
    return enumeration_value(context, LibraryCache::Enumeration::FeatureDirectionKind, static_cast<unsigned>(kind));
}
inline Value reflect(const Context& context, PortionKind kind) {
    return enumeration_value(context, LibraryCache::Enumeration::PortionKind, static_cast<unsigned>(kind));
}
inline Value reflect(const Context& context, RequirementConstraintKind kind) {
    return enumeration_value(context, LibraryCache::Enumeration::RequirementConstraintKind,
                             static_cast<unsigned>(kind));
}
inline Value reflect(const Context& context, StateSubactionKind kind) {
    return enumeration_value(context, LibraryCache::Enumeration::StateSubactionKind, static_cast<unsigned>(kind));
}
inline Value reflect(const Context& context, TransitionFeatureKind kind) {
    return enumeration_value(context, LibraryCache::Enumeration::TransitionFeatureKind, static_cast<unsigned>(kind));
}
inline Value reflect(const Context& context, TriggerKind kind) {
    return enumeration_value(context, LibraryCache::Enumeration::TriggerKind, static_cast<unsigned>(kind));
}
template <class T>
    requires requires(const Context& c, const T& v) { reflect(c, v); }
Value reflect(const Context& context, const std::optional<T>& value) {
    return value ? reflect(context, *value) : Value();
}

/// Whether a model result is a list (a view, a range of elements or texts).
template <class T>
concept ListReading = ElementView<std::remove_cvref_t<T>> || ElementRange<std::remove_cvref_t<T>> ||
                      StringRange<std::remove_cvref_t<T>>;

/// Whether a model result has a conversion.
template <class T>
concept Reflectable = requires(const Context& context, T&& value) { reflect(context, std::forward<T>(value)); };

}  // namespace radude::sysml::vm::detail
