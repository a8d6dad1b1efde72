#pragma once
// Interpreter values. A `Value` is at once a single value and a sequence:
// null is the empty sequence, a scalar a sequence of one item, and ranges,
// arrays and short element lists sequences of several. Sequences are always
// held in their normal form (none: null, one: the item itself, two or three
// element references: the inline lists, anything else an array of scalars).
//
// Failures: checked accesses and coercions return a `CastError`; sequence
// building returns one of four fixed messages. Misuse of the unchecked parts
// (an unchecked access of the wrong kind) is a contract failure.

#include "radude/core/expected.hpp"
#include "radude/core/rational.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

namespace radude::sysml {
class Element;
}

namespace radude::sysml::vm {

using Rational = radude::Rational;
using ElementRef = const Element*;

/// The kind of a value as messages name it; also the operator table's index.
enum class ValueType : std::uint8_t {
    Integer = 0,
    Real = 1,
    Bool = 2,
    Infinity = 3,
    String = 4,
    Element = 5,
    Metaclass = 6,
    Complex = 7,
    Rational = 8,
    Null = 9,
    Range = 10,
    Array = 11,
    Elements = 12,
};
inline constexpr unsigned value_type_count = 13;

/// "integer", "real", ..., "[element]"; "unknown" beyond the table.
std::string_view value_type_name(unsigned type) noexcept;

/// The unbounded value `*`.
struct Infinity {
    bool positive = true;
    friend bool operator==(Infinity, Infinity) = default;
};

/// A cheap stand-in for a metadata feature: the element the metadata applies
/// to and the library metaclass that types it (absent without a library).
struct BoundMetaclass {
    ElementRef element = nullptr;
    ElementRef metaclass = nullptr;
};

struct Complex {
    double re = 0.0;
    double im = 0.0;
};

/// Integers from `start`, up to `end` (exclusive) when bounded.
struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool bounded = true;
};

struct Null {};

/// A failed access or coercion: "Cannot cast {from} to {to}".
struct CastError {
    ValueType from = ValueType::Null;
    ValueType to = ValueType::Null;
    bool to_scalar = false;
    friend bool operator==(const CastError&, const CastError&) = default;
};
std::string to_string(const CastError& error);

/// One scalar (kinds 0 to 8) that does not own its string.
struct ScalarView {
    ValueType kind = ValueType::Integer;
    std::int64_t integer = 0;
    double real = 0.0;
    double imag = 0.0;
    bool boolean = false;
    std::string_view string;
    ElementRef element = nullptr;
    ElementRef metaclass = nullptr;
    Rational rational;

    static ScalarView of(std::int64_t v) noexcept { ScalarView s; s.kind = ValueType::Integer; s.integer = v; return s; }
    static ScalarView of_real(double v) noexcept { ScalarView s; s.kind = ValueType::Real; s.real = v; return s; }

    [[nodiscard]] bool is_number() const noexcept {
        return kind == ValueType::Integer || kind == ValueType::Real || kind == ValueType::Infinity ||
               kind == ValueType::Rational || kind == ValueType::Complex;
    }
    [[nodiscard]] expected<std::int64_t, CastError> to_integer() const noexcept;
    [[nodiscard]] expected<double, CastError> to_real() const noexcept;
    [[nodiscard]] expected<Complex, CastError> to_complex() const noexcept;
    [[nodiscard]] expected<Rational, CastError> to_rational() const noexcept;
    [[nodiscard]] bool truthy() const noexcept;
};

/// Scalar equality; not symmetric in two documented places.
bool operator==(const ScalarView& a, const ScalarView& b) noexcept;

class Value;
struct Array {
    std::vector<Value> items;
};
struct Elements2 {
    ElementRef e[2];
};
struct Elements3 {
    ElementRef e[3];
};

/// Messages of sequence building.
namespace sequence_error {
inline constexpr std::string_view unbounded_concat = "Trying to concat unbounded range";
inline constexpr std::string_view too_large_array = "Not enough memory for the array - too large";
inline constexpr std::string_view too_large_sequence = "Resulting sequence would be too large";
inline constexpr std::string_view infinite_target = "Cannot concatenate to an infinite range";
}  // namespace sequence_error

using SequenceResult = expected<std::monostate, std::string_view>;

class Value {
public:
    using Storage = std::variant<std::int64_t, double, bool, Infinity, std::string, ElementRef, BoundMetaclass, Complex,
                                 Rational, Null, Range, Array, Elements2, Elements3>;

    Value() noexcept : v_(Null{}) {}
    Value(std::int64_t v) noexcept : v_(v) {}
    Value(int v) noexcept : v_(std::int64_t{v}) {}
    Value(double v) noexcept : v_(v) {}
    Value(bool v) noexcept : v_(v) {}
    Value(Infinity v) noexcept : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(ElementRef v) noexcept : v_(v) {}
    Value(BoundMetaclass v) noexcept : v_(v) {}
    /// A Real when the imaginary part is zero.
    Value(Complex v) noexcept;
    /// An Integer when the denominator is 1.
    Value(Rational v) noexcept;
    Value(Range v) noexcept : v_(v) {}

    /// A bounded range; the Integer `start` when it holds exactly one item.
    static Value range(std::int64_t start, std::int64_t end) noexcept;
    static Value unbounded_range(std::int64_t start) noexcept { return Value(Range{start, 0, false}); }
    static Value from_scalar(const ScalarView& s);
    /// An array of scalar items, whatever their number (not normalised).
    static Value make_array(std::vector<Value> items);
    static Value from_values(std::vector<Value> items);
    static Value from_scalars(std::span<const ScalarView> items);
    static Value from_elements(std::span<const ElementRef> items);

    [[nodiscard]] unsigned tag() const noexcept { return static_cast<unsigned>(v_.index()); }
    [[nodiscard]] ValueType type() const noexcept { return static_cast<ValueType>(tag() > 12 ? 12 : tag()); }
    [[nodiscard]] bool is_scalar() const noexcept { return tag() < 9; }
    [[nodiscard]] bool is_null() const noexcept { return tag() == 9; }
    [[nodiscard]] bool is_integer() const noexcept { return tag() == 0; }
    [[nodiscard]] bool is_real() const noexcept { return tag() == 1; }
    [[nodiscard]] bool is_bool() const noexcept { return tag() == 2; }
    [[nodiscard]] bool is_infinity() const noexcept { return tag() == 3; }
    [[nodiscard]] bool is_string() const noexcept { return tag() == 4; }
    [[nodiscard]] bool is_element() const noexcept { return tag() == 5; }
    [[nodiscard]] bool is_metaclass() const noexcept { return tag() == 6; }
    [[nodiscard]] bool is_complex() const noexcept { return tag() == 7; }
    [[nodiscard]] bool is_rational() const noexcept { return tag() == 8; }
    [[nodiscard]] bool is_range() const noexcept { return tag() == 10; }
    [[nodiscard]] bool is_array() const noexcept { return tag() == 11; }
    [[nodiscard]] bool is_element_list() const noexcept { return tag() == 12 || tag() == 13; }
    [[nodiscard]] bool is_unbounded_range() const noexcept { return is_range() && !get<Range>().bounded; }

    /// Unchecked access: the wrong kind is a contract failure.
    template <class T>
    [[nodiscard]] const T& get() const {
        check_kind(std::holds_alternative<T>(v_));
        return *std::get_if<T>(&v_);
    }
    template <class T>
    [[nodiscard]] T& get() {
        check_kind(std::holds_alternative<T>(v_));
        return *std::get_if<T>(&v_);
    }
    [[nodiscard]] std::string_view string() const { return get<std::string>(); }
    [[nodiscard]] ElementRef element() const { return get<ElementRef>(); }

    /// Checked access.
    [[nodiscard]] expected<ScalarView, CastError> as_scalar() const;
    /// The scalar view, or the Integer 0 for a sequence kind.
    [[nodiscard]] ScalarView scalar_or_zero() const;
    [[nodiscard]] expected<std::span<const Value>, CastError> as_array() const;
    /// Null: none; an element: one; element lists: two or three.
    [[nodiscard]] expected<std::vector<ElementRef>, CastError> as_elements() const;
    [[nodiscard]] expected<std::int64_t, CastError> as_integer() const;
    bool take_array(std::vector<Value>& out);

    /// Number of items; an unbounded range gives the largest count.
    [[nodiscard]] std::uint64_t size() const noexcept;
    /// The item at a 0-based index, or none.
    [[nodiscard]] std::optional<ScalarView> item(std::int64_t index) const;

    /// The truth value of the whole value (conditions and filters).
    [[nodiscard]] bool truthy() const noexcept;

    const Storage& storage() const noexcept { return v_; }

private:
    static void check_kind(bool ok);
    Storage v_;
};

/// Value equality through scalar views: false when the left side is no scalar.
bool operator==(const Value& a, const Value& b) noexcept;

/// Appends the items of `v` to `out` (copying).
SequenceResult append_items_to(const Value& v, std::vector<Value>& out);
/// Appends the items of `v` to `out`, taking an array's items.
SequenceResult append_items_to(Value&& v, std::vector<Value>& out);
/// Turns `v` into an array with room for `count` items.
expected<std::vector<Value>*, std::string_view> ensure_array(Value& v, std::uint64_t count);
/// Appends in place; on failure `target` still holds a valid value.
SequenceResult concat(Value& target, Value&& other);
SequenceResult concat(Value& target, const Value& other);
SequenceResult concat(Value& target, std::span<const ElementRef> elements);
SequenceResult concat(Value& target, std::span<const ScalarView> items);
SequenceResult concat(Value& target, std::vector<Value>&& items);

/// The shortest text of a double that reads back the same ("1.5", "1e+20").
std::string format_real(double v);
/// A string in double quotes with escapes.
std::string quote_string(std::string_view s);
/// The text of an element inside values: its full path.
std::string element_text(const Element& element);

std::string to_string(const ScalarView& s);
std::string to_string(const Value& v);

}  // namespace radude::sysml::vm

template <>
struct fmt::formatter<radude::sysml::vm::Value> : fmt::formatter<std::string_view> {
    auto format(const radude::sysml::vm::Value& v, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "{}", radude::sysml::vm::to_string(v));
    }
};
template <>
struct fmt::formatter<radude::sysml::vm::ScalarView> : fmt::formatter<std::string_view> {
    auto format(const radude::sysml::vm::ScalarView& v, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "{}", radude::sysml::vm::to_string(v));
    }
};
template <>
struct fmt::formatter<radude::sysml::vm::CastError> : fmt::formatter<std::string_view> {
    auto format(const radude::sysml::vm::CastError& v, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "{}", radude::sysml::vm::to_string(v));
    }
};
template <>
struct fmt::formatter<radude::sysml::vm::ValueType> : fmt::formatter<std::string_view> {
    auto format(radude::sysml::vm::ValueType v, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(
            radude::sysml::vm::value_type_name(static_cast<unsigned>(v)), ctx);
    }
};
