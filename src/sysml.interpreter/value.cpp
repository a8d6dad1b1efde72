#include "radude/sysml.interpreter/value.hpp"

#include "radude/core/contracts.hpp"
#include "radude/sysml.model/paths.hpp"

#include <charconv>
#include <cmath>

namespace radude::sysml::vm {

namespace {

constexpr std::int64_t int_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int_min = std::numeric_limits<std::int64_t>::min();
constexpr double two_63 = 9223372036854775808.0;
// Arrays stop well before they could exhaust the memory of a process that
// serves many documents: 2^24 items.
constexpr std::uint64_t max_array_items = 1ull << 24;
constexpr std::uint64_t max_sequence_items = 1ull << 42;

bool whole_in_range(double r) noexcept { return std::floor(r) == r && std::fabs(r) < two_63; }

CastError cast_error(ValueType from, ValueType to) noexcept { return CastError{from, to, false}; }

std::vector<ElementRef> element_refs(const Value& v) {
    switch (v.tag()) {
    case 5: return {v.element()};
    case 12: return {v.get<Elements2>().e[0], v.get<Elements2>().e[1]};
    case 13: return {v.get<Elements3>().e[0], v.get<Elements3>().e[1], v.get<Elements3>().e[2]};
    default: return {};
    }
}

}  // namespace

std::string_view value_type_name(unsigned type) noexcept {
    static constexpr std::string_view names[] = {"integer", "real",      "bool",    "infinity", "string",
                                                 "element", "metaclass", "complex", "rational", "null",
                                                 "range",   "array",     "[element]"};
    return type < std::size(names) ? names[type] : std::string_view("unknown");
}

std::string to_string(const CastError& e) {
    return fmt::format("Cannot cast {} to {}", value_type_name(static_cast<unsigned>(e.from)),
                       e.to_scalar ? std::string_view("scalar value")
                                   : value_type_name(static_cast<unsigned>(e.to)));
}

// ---------------------------------------------------------------- coercions

expected<std::int64_t, CastError> ScalarView::to_integer() const noexcept {
    switch (kind) {
    case ValueType::Integer: return integer;
    case ValueType::Real:
        if (whole_in_range(real)) return static_cast<std::int64_t>(real);
        break;
    case ValueType::Infinity: return boolean ? int_max : int_min;
    default: break;
    }
    return unexpected(cast_error(kind, ValueType::Integer));
}

expected<double, CastError> ScalarView::to_real() const noexcept {
    switch (kind) {
    case ValueType::Integer: return static_cast<double>(integer);
    case ValueType::Real: return real;
    case ValueType::Infinity:
        return boolean ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    case ValueType::Rational:
        return static_cast<double>(rational.numerator()) / static_cast<double>(rational.denominator());
    default: return unexpected(cast_error(kind, ValueType::Real));
    }
}

expected<Complex, CastError> ScalarView::to_complex() const noexcept {
    if (kind == ValueType::Complex) return Complex{real, imag};
    auto r = to_real();
    if (!r) return unexpected(cast_error(kind, ValueType::Complex));
    return Complex{*r, 0.0};
}

expected<Rational, CastError> ScalarView::to_rational() const noexcept {
    switch (kind) {
    case ValueType::Rational: return rational;
    case ValueType::Integer: return Rational(integer);
    case ValueType::Real:
        if (whole_in_range(real)) return Rational(static_cast<std::int64_t>(real));
        break;
    case ValueType::Infinity: return Rational(boolean ? int_max : int_min);
    default: break;
    }
    return unexpected(cast_error(kind, ValueType::Rational));
}

bool ScalarView::truthy() const noexcept {
    switch (kind) {
    case ValueType::Integer: return integer != 0;
    case ValueType::Real: return real != 0.0;
    case ValueType::Bool: return boolean;
    case ValueType::String: return !string.empty();
    default: return true;
    }
}

// ----------------------------------------------------------------- equality

bool operator==(const ScalarView& a, const ScalarView& b) noexcept {
    using T = ValueType;
    auto rational_real = [](const Rational& q) {
        return static_cast<double>(q.numerator()) / static_cast<double>(q.denominator());
    };
    switch (a.kind) {
    case T::Integer:
        if (b.kind == T::Integer) return a.integer == b.integer;
        if (b.kind == T::Real) return b.real == static_cast<double>(a.integer);
        if (b.kind == T::Infinity) return b.boolean ? a.integer == int_max : a.integer == int_min;
        return false;
    case T::Real:
        if (b.kind == T::Integer) return a.real == static_cast<double>(b.integer);
        if (b.kind == T::Real) return a.real == b.real;
        if (b.kind == T::Infinity) return std::isinf(a.real) && ((a.real > 0) == b.boolean);
        if (b.kind == T::Rational) return a.real == rational_real(b.rational);
        return false;
    case T::Bool: return b.kind == T::Bool && a.boolean == b.boolean;
    case T::Infinity:
        if (b.kind == T::Real) return std::isinf(b.real) && ((b.real > 0) == a.boolean);
        if (b.kind == T::Infinity) return a.boolean == b.boolean;
        return false;
    case T::String: return b.kind == T::String && a.string == b.string;
    case T::Element: return b.kind == T::Element && a.element == b.element;
    case T::Metaclass: return b.kind == T::Metaclass && a.element == b.element;
    case T::Complex: return b.kind == T::Complex && a.real == b.real && a.imag == b.imag;
    case T::Rational:
        if (b.kind == T::Integer) return a.rational.denominator() == 1 && a.rational.numerator() == b.integer;
        if (b.kind == T::Real)
            return whole_in_range(b.real) && a.rational.denominator() == 1 &&
                   a.rational.numerator() == static_cast<std::int64_t>(b.real);
        if (b.kind == T::Infinity)
            return a.rational.denominator() == 1 && a.rational.numerator() == (b.boolean ? int_max : int_min);
        if (b.kind == T::Rational) return a.rational == b.rational;
        return false;
    default: return false;
    }
}

bool operator==(const Value& a, const Value& b) noexcept {
    auto left = a.as_scalar();
    if (!left) return false;
    auto right = b.as_scalar();
    if (!right) return false;
    return *left == *right;
}

// -------------------------------------------------------------------- Value

void Value::check_kind(bool ok) { RADUDE_PRECONDITION(ok, "wrong kind of interpreter value"); }

Value::Value(Complex v) noexcept {
    if (v.im == 0.0)
        v_ = v.re;
    else
        v_ = v;
}

Value::Value(Rational v) noexcept {
    if (v.denominator() == 1)
        v_ = static_cast<std::int64_t>(v.numerator());
    else
        v_ = v;
}

Value Value::range(std::int64_t start, std::int64_t end) noexcept {
    if (end > start && static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(start) == 1) return Value(start);
    return Value(Range{start, end, true});
}

Value Value::make_array(std::vector<Value> items) {
    Value out;
    out.v_ = Array{std::move(items)};
    return out;
}

Value Value::from_scalar(const ScalarView& s) {
    switch (s.kind) {
    case ValueType::Integer: return Value(s.integer);
    case ValueType::Real: return Value(s.real);
    case ValueType::Bool: return Value(s.boolean);
    case ValueType::Infinity: return Value(Infinity{s.boolean});
    case ValueType::String: return Value(std::string(s.string));
    case ValueType::Element: return Value(s.element);
    case ValueType::Metaclass: return Value(BoundMetaclass{s.element, s.metaclass});
    case ValueType::Complex: return Value(Complex{s.real, s.imag});
    case ValueType::Rational: return Value(s.rational);
    default: RADUDE_PRECONDITION(false, "a scalar view holds a scalar kind");
    }
    return {};
}

Value Value::from_values(std::vector<Value> items) {
    if (items.empty()) return {};
    if (items.size() == 1) {
        RADUDE_PRECONDITION(items[0].is_scalar(), "a single sequence item is a scalar");
        return std::move(items[0]);
    }
    if (items.size() <= 3) {
        bool all_elements = true;
        for (auto& i : items) all_elements = all_elements && i.is_element();
        if (all_elements) {
            Value out;
            if (items.size() == 2)
                out.v_ = Elements2{{items[0].element(), items[1].element()}};
            else
                out.v_ = Elements3{{items[0].element(), items[1].element(), items[2].element()}};
            return out;
        }
    }
    Value out;
    out.v_ = Array{std::move(items)};
    return out;
}

Value Value::from_scalars(std::span<const ScalarView> items) {
    std::vector<Value> values;
    values.reserve(items.size());
    for (auto& s : items) values.push_back(from_scalar(s));
    return from_values(std::move(values));
}

Value Value::from_elements(std::span<const ElementRef> items) {
    std::vector<Value> values;
    values.reserve(items.size());
    for (auto* e : items) values.emplace_back(e);
    return from_values(std::move(values));
}

expected<ScalarView, CastError> Value::as_scalar() const {
    ScalarView s;
    s.kind = static_cast<ValueType>(tag() > 12 ? 12 : tag());
    switch (tag()) {
    case 0: s.integer = std::get<0>(v_); return s;
    case 1: s.real = std::get<1>(v_); return s;
    case 2: s.boolean = std::get<2>(v_); return s;
    case 3: s.boolean = std::get<3>(v_).positive; return s;
    case 4: s.string = std::get<4>(v_); return s;
    case 5: s.element = std::get<5>(v_); return s;
    case 6:
        s.element = std::get<6>(v_).element;
        s.metaclass = std::get<6>(v_).metaclass;
        return s;
    case 7:
        s.real = std::get<7>(v_).re;
        s.imag = std::get<7>(v_).im;
        return s;
    case 8: s.rational = std::get<8>(v_); return s;
    default: return unexpected(CastError{type(), ValueType::Null, true});
    }
}

ScalarView Value::scalar_or_zero() const {
    auto s = as_scalar();
    return s ? *s : ScalarView::of(0);
}

expected<std::span<const Value>, CastError> Value::as_array() const {
    if (!is_array()) return unexpected(cast_error(type(), ValueType::Array));
    return std::span<const Value>(get<Array>().items);
}

expected<std::vector<ElementRef>, CastError> Value::as_elements() const {
    if (is_null() || is_element() || is_element_list()) return element_refs(*this);
    return unexpected(cast_error(type(), ValueType::Elements));
}

expected<std::int64_t, CastError> Value::as_integer() const {
    if (!is_integer()) return unexpected(cast_error(type(), ValueType::Integer));
    return get<std::int64_t>();
}

bool Value::take_array(std::vector<Value>& out) {
    if (!is_array()) return false;
    out = std::move(get<Array>().items);
    v_ = Null{};
    return true;
}

std::uint64_t Value::size() const noexcept {
    switch (tag()) {
    case 9: return 0;
    case 10: {
        auto& r = std::get<Range>(v_);
        if (!r.bounded) return std::numeric_limits<std::uint64_t>::max();
        return r.end > r.start ? static_cast<std::uint64_t>(r.end) - static_cast<std::uint64_t>(r.start) : 0;
    }
    case 11: return std::get<Array>(v_).items.size();
    case 12: return 2;
    case 13: return 3;
    default: return 1;
    }
}

std::optional<ScalarView> Value::item(std::int64_t index) const {
    if (index < 0 || static_cast<std::uint64_t>(index) >= size()) return std::nullopt;
    switch (tag()) {
    case 10: return ScalarView::of(std::get<Range>(v_).start + index);
    case 11: return std::get<Array>(v_).items[static_cast<std::size_t>(index)].as_scalar().value();
    case 12:
    case 13: {
        ScalarView s;
        s.kind = ValueType::Element;
        s.element = tag() == 12 ? std::get<Elements2>(v_).e[index] : std::get<Elements3>(v_).e[index];
        return s;
    }
    default: return as_scalar().value();
    }
}

bool Value::truthy() const noexcept {
    switch (tag()) {
    case 9: return false;
    case 10: {
        auto& r = std::get<Range>(v_);
        return !r.bounded || r.start < r.end;
    }
    case 11:
    case 12:
    case 13: return true;
    default: return scalar_or_zero().truthy();
    }
}

// ------------------------------------------------------- sequence building

namespace {

template <class V>
SequenceResult append_impl(V&& v, std::vector<Value>& out) {
    switch (v.tag()) {
    case 9: return std::monostate{};
    case 10: {
        auto& r = v.template get<Range>();
        if (!r.bounded) return unexpected(sequence_error::unbounded_concat);
        std::uint64_t n = v.size();
        if (out.size() + n >= max_array_items) return unexpected(sequence_error::too_large_array);
        out.reserve(out.size() + n);
        for (std::uint64_t i = 0; i < n; ++i) out.emplace_back(static_cast<std::int64_t>(r.start + std::int64_t(i)));
        return std::monostate{};
    }
    case 11: {
        auto& items = v.template get<Array>().items;
        if constexpr (std::is_rvalue_reference_v<V&&>) {
            for (auto& i : items) out.push_back(std::move(i));
            items.clear();
        } else {
            out.insert(out.end(), items.begin(), items.end());
        }
        return std::monostate{};
    }
    case 12:
    case 13:
        for (auto* e : element_refs(v)) out.emplace_back(e);
        return std::monostate{};
    default: out.push_back(v); return std::monostate{};
    }
}

bool all_elements(std::span<const ScalarView> items) {
    for (auto& i : items)
        if (i.kind != ValueType::Element) return false;
    return true;
}

}  // namespace

SequenceResult append_items_to(const Value& v, std::vector<Value>& out) { return append_impl(v, out); }

SequenceResult append_items_to(Value&& v, std::vector<Value>& out) {
    auto r = append_impl(std::move(v), out);
    if (v.is_array()) v = Value();
    return r;
}

expected<std::vector<Value>*, std::string_view> ensure_array(Value& v, std::uint64_t count) {
    if (count >= max_sequence_items) return unexpected(sequence_error::too_large_sequence);
    std::uint64_t capacity = 1;
    while (capacity <= count) capacity <<= 1;
    if (!v.is_array()) {
        std::vector<Value> items;
        items.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(capacity, 1u << 20)));
        auto r = append_items_to(v, items);
        if (!r) return unexpected(r.error());
        v = Value::make_array(std::move(items));
    } else if (v.get<Array>().items.capacity() < capacity && capacity <= (1u << 20)) {
        v.get<Array>().items.reserve(static_cast<std::size_t>(capacity));
    }
    return &v.get<Array>().items;
}

namespace {

bool try_concat_elements(Value& target, std::span<const ElementRef> more) {
    if (!(target.is_null() || target.is_element() || target.is_element_list())) return false;
    if (target.size() + more.size() > 3) return false;
    auto refs = element_refs(target);
    refs.insert(refs.end(), more.begin(), more.end());
    target = Value::from_elements(refs);
    return true;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

template <class V>
SequenceResult concat_value(Value& target, V&& other) {
    if (target.is_null()) {
        target = std::forward<V>(other);
        return std::monostate{};
    }
    if (other.is_null()) return std::monostate{};
    if (other.is_element() || other.is_element_list()) {
        auto refs = element_refs(other);
        if (try_concat_elements(target, refs)) return std::monostate{};
    }
    auto room = ensure_array(target, saturating_add(target.size(), other.size()));
    if (!room) return unexpected(room.error());
    return append_items_to(std::forward<V>(other), **room);
}

}  // namespace

SequenceResult concat(Value& target, Value&& other) { return concat_value(target, std::move(other)); }
SequenceResult concat(Value& target, const Value& other) { return concat_value(target, other); }

SequenceResult concat(Value& target, std::span<const ElementRef> elements) {
    if (elements.empty()) return std::monostate{};
    if (target.is_null()) {
        target = Value::from_elements(elements);
        return std::monostate{};
    }
    if (try_concat_elements(target, elements)) return std::monostate{};
    auto room = ensure_array(target, saturating_add(target.size(), elements.size()));
    if (!room) return unexpected(room.error());
    for (auto* e : elements) (*room)->emplace_back(e);
    return std::monostate{};
}

SequenceResult concat(Value& target, std::span<const ScalarView> items) {
    if (items.empty()) return std::monostate{};
    if (target.is_unbounded_range()) return unexpected(sequence_error::infinite_target);
    if (target.is_null()) {
        target = Value::from_scalars(items);
        return std::monostate{};
    }
    if ((target.is_element() || target.is_element_list()) && target.size() + items.size() <= 3 &&
        all_elements(items)) {
        std::vector<ElementRef> refs;
        for (auto& i : items) refs.push_back(i.element);
        try_concat_elements(target, refs);
        return std::monostate{};
    }
    auto room = ensure_array(target, saturating_add(target.size(), items.size()));
    if (!room) return unexpected(room.error());
    for (auto& i : items) (*room)->push_back(Value::from_scalar(i));
    return std::monostate{};
}

SequenceResult concat(Value& target, std::vector<Value>&& items) {
    std::vector<ScalarView> views;
    views.reserve(items.size());
    for (auto& i : items) views.push_back(i.scalar_or_zero());
    auto r = concat(target, std::span<const ScalarView>(views));
    items.clear();
    return r;
}

// --------------------------------------------------------------------- text

std::string format_real(double v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

namespace {

// Length of the UTF-8 sequence at `s`, or 0 when it is not valid there.
std::size_t utf8_length(std::string_view s, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[0]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || n > s.size()) return 0;
    cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if ((c >> 6) != 2) return 0;
        cp = (cp << 6) | (c & 0x3f);
    }
    static constexpr char32_t min_for[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_for[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

bool printable(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return false;  // controls
    if (cp == 0xad || (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x2028 && cp <= 0x202e) ||
        (cp >= 0x2060 && cp <= 0x206f) || cp == 0xfeff)
        return false;  // format characters and separators
    if (cp >= 0xe000 && cp <= 0xf8ff) return false;  // private use
    return true;
}

}  // namespace

std::string quote_string(std::string_view s) {
    std::string out = "\"";
    while (!s.empty()) {
        char32_t cp = 0;
        std::size_t n = utf8_length(s, cp);
        if (n == 0) {
            out += fmt::format("\\x{{{:x}}}", static_cast<unsigned char>(s[0]));
            s.remove_prefix(1);
            continue;
        }
        switch (cp) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (printable(cp))
                out.append(s.substr(0, n));
            else
                out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        }
        s.remove_prefix(n);
    }
    out += '"';
    return out;
}

std::string element_text(const Element& element) { return format_element_path(element); }

std::string to_string(const ScalarView& s) {
    switch (s.kind) {
    case ValueType::Integer: return fmt::format("{}", s.integer);
    case ValueType::Real: return format_real(s.real);
    case ValueType::Bool: return s.boolean ? "true" : "false";
    case ValueType::Infinity: return s.boolean ? "inf" : "-inf";
    case ValueType::String: return quote_string(s.string);
    case ValueType::Element: return element_text(*s.element);
    case ValueType::Metaclass: return fmt::format("<Metaclass of {}>", element_text(*s.element));
    case ValueType::Complex: {
        bool odd = std::isinf(s.imag) || std::isnan(s.imag);
        std::string im = format_real(s.imag);
        if (s.real == 0.0) return im + (odd ? " i" : "i");
        if (!std::signbit(s.imag)) im = "+" + im;
        return fmt::format("({}{}{})", format_real(s.real), im, odd ? " i" : "i");
    }
    case ValueType::Rational: return fmt::format("{}", s.rational);
    default: RADUDE_PRECONDITION(false, "a scalar view holds a scalar kind");
    }
    return {};
}

std::string to_string(const Value& v) {
    switch (v.tag()) {
    case 9: return "null";
    case 10: {
        auto& r = v.get<Range>();
        if (!r.bounded) return fmt::format("[{}..*]", r.start);
        std::int64_t last = r.end == int_min ? int_min : r.end - 1;
        std::int64_t next = r.start == int_max ? int_max : r.start + 1;
        if (r.end == next && r.end > r.start) return fmt::format("[{}]", r.start);
        return fmt::format("[{}..{}]", r.start, last);
    }
    case 11: {
        std::string out = "[";
        bool first = true;
        for (auto& i : v.get<Array>().items) {
            if (!first) out += ", ";
            first = false;
            RADUDE_PRECONDITION(i.is_scalar(), "array items are scalars");
            out += to_string(*i.as_scalar());
        }
        return out + "]";
    }
    case 12:
    case 13: {
        std::string out = "[";
        bool first = true;
        for (auto* e : element_refs(v)) {
            if (!first) out += ", ";
            first = false;
            out += element_text(*e);
        }
        return out + "]";
    }
    default: return to_string(*v.as_scalar());
    }
}

}  // namespace radude::sysml::vm
