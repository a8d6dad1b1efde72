// Sequence built-ins: counting, truth over items, membership, combination
// and positional operations. Runs of consecutive integers stay ranges where
// they can, so unbounded ranges are handled without expanding them, and the
// operations that would have to expand one refuse it.

#include "builtin/builtin_impl.hpp"

#include <cmath>

namespace radude::sysml::vm::builtin {

namespace {

constexpr std::int64_t int_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int_min = std::numeric_limits<std::int64_t>::min();

std::optional<std::int64_t> integer_view(const ScalarView& x) {
    switch (x.kind) {
    case ValueType::Integer: return x.integer;
    case ValueType::Infinity: return x.boolean ? int_max : int_min;
    case ValueType::Real:
        if (std::floor(x.real) == x.real && std::fabs(x.real) < 9223372036854775808.0)
            return static_cast<std::int64_t>(x.real);
        return std::nullopt;
    default: return std::nullopt;
    }
}

bool in_range(const Range& r, const ScalarView& x) {
    auto v = integer_view(x);
    return v && *v >= r.start && (!r.bounded || *v < r.end);
}

}  // namespace

/// Whether `x` is one of the items of `container`.
bool contains(const Value& container, const ScalarView& x) {
    switch (container.tag()) {
    case 9: return false;
    case 10: return in_range(container.get<Range>(), x);
    case 11:
        for (auto& i : container.get<Array>().items)
            if (*i.as_scalar() == x) return true;
        return false;
    case 12:
    case 13:
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(container.size()); ++i)
            if (*container.item(i) == x) return true;
        return false;
    default: return *container.as_scalar() == x;
    }
}

namespace {

bool is_empty_value(const Value& v) { return v.is_null() || (v.is_range() && v.get<Range>().bounded && v.size() == 0); }

// Visits the items of a finite value; the visitor returns false to stop.
template <class F>
void visit_items(const Value& v, F&& visit) {
    std::uint64_t n = v.size();
    for (std::uint64_t i = 0; i < n; ++i)
        if (!visit(*v.item(static_cast<std::int64_t>(i)))) return;
}

Value range_value(std::int64_t start, std::int64_t end, bool bounded) {
    if (!bounded) return Value::unbounded_range(start);
    return Value::range(start, end);
}

// The position p (1-based) as a range boundary, saturating.
std::int64_t boundary(const Range& r, std::int64_t p) {
    Int128 b = Int128(r.start) + p - 1;
    if (b > int_max) return int_max;
    if (b < r.start) return r.start;
    if (r.bounded && b > r.end) return r.end;
    return static_cast<std::int64_t>(b);
}

Value report_sequence_error(Context& context, std::string_view message) {
    context.error_text("value-error", message);
    return {};
}

Value normalised(std::vector<Value> items) { return Value::from_values(std::move(items)); }

}  // namespace

Value size(Context&, const Args& a) {
    const Value& x = a[0];
    if (x.is_unbounded_range()) return Value(std::int64_t{0});
    return Value(static_cast<std::int64_t>(x.size()));
}

Value is_empty(Context&, const Args& a) { return Value(is_empty_value(a[0])); }
Value not_empty(Context&, const Args& a) { return Value(!is_empty_value(a[0])); }

Value all_true(Context&, const Args& a) {
    const Value& x = a[0];
    if (x.is_bool()) return x;
    if (!x.is_array()) return Value(false);
    for (auto& i : x.get<Array>().items)
        if (!(i.is_bool() && i.get<bool>())) return Value(false);
    return Value(true);
}

Value any_true(Context&, const Args& a) {
    const Value& x = a[0];
    if (x.is_bool()) return x;
    if (!x.is_array()) return Value(false);
    for (auto& i : x.get<Array>().items)
        if (i.is_bool() && i.get<bool>()) return Value(true);
    return Value(false);
}

namespace {

bool includes_values(const Value& seq, const Value& values) {
    if (values.is_null() || (values.is_array() && values.size() == 0)) return false;
    if (values.is_range()) {
        auto& v = values.get<Range>();
        if (seq.is_range()) {
            auto& s = seq.get<Range>();
            if (is_empty_value(seq)) return false;
            if (is_empty_value(values)) return true;
            if (s.bounded && !v.bounded) return false;
            return v.start >= s.start && (!s.bounded || v.end <= s.end);
        }
        if (!v.bounded) {
            // Every integer from the start on would have to be in a finite sequence.
            return false;
        }
        if (is_empty_value(values)) return false;
        bool all = true;
        visit_items(values, [&](const ScalarView& x) { return all = contains(seq, x); });
        return all;
    }
    bool all = true;
    visit_items(values, [&](const ScalarView& x) { return all = contains(seq, x); });
    return all;
}

bool excludes_values(const Value& seq, const Value& values) {
    if (values.is_null() || (values.is_array() && values.size() == 0)) return true;
    if (values.is_range()) {
        auto& v = values.get<Range>();
        if (seq.is_range()) {
            auto& s = seq.get<Range>();
            if (is_empty_value(seq)) return true;
            if (is_empty_value(values)) return false;
            return (s.bounded && v.start >= s.end) || (v.bounded && s.start >= v.end);
        }
        // A finite sequence: test its items against the range instead.
        bool none = true;
        visit_items(seq, [&](const ScalarView& x) { return none = !in_range(v, x); });
        return none;
    }
    bool none = true;
    visit_items(values, [&](const ScalarView& x) { return none = !contains(seq, x); });
    return none;
}

bool array_equals_range(const Value& array, const Range& r) {
    if (!r.bounded || array.size() != Value(r).size()) return false;
    auto& items = array.get<Array>().items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto v = integer_view(*items[i].as_scalar());
        if (!v || *v != r.start + static_cast<std::int64_t>(i)) return false;
    }
    return true;
}

bool sequences_equal(const Value& a, const Value& b) {
    switch (a.tag()) {
    case 9: return b.is_null();
    case 11:
        if (b.is_array()) {
            auto &x = a.get<Array>().items, &y = b.get<Array>().items;
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!(*x[i].as_scalar() == *y[i].as_scalar())) return false;
            return true;
        }
        return b.is_range() && array_equals_range(a, b.get<Range>());
    case 10: {
        auto& r = a.get<Range>();
        if (b.is_array()) return array_equals_range(b, r);
        if (!b.is_range()) return false;
        auto& s = b.get<Range>();
        return r.start == s.start && r.bounded == s.bounded && (!r.bounded || r.end == s.end);
    }
    case 12:
    case 13: return b.tag() == a.tag() && *a.as_elements() == *b.as_elements();
    default: return b.is_scalar() && *b.as_scalar() == *a.as_scalar();
    }
}

}  // namespace

Value includes(Context&, const Args& a) { return Value(includes_values(a[0], a[1])); }
Value excludes(Context&, const Args& a) { return Value(excludes_values(a[0], a[1])); }
Value includes_only(Context&, const Args& a) {
    return Value(includes_values(a[0], a[1]) && includes_values(a[1], a[0]));
}
Value equals(Context&, const Args& a) { return Value(sequences_equal(a[0], a[1])); }

Value union_(Context& context, const Args& args) {
    const Value &a = args[0], &b = args[1];
    if (b.size() == 0 && !b.is_unbounded_range()) return a;
    if (a.size() == 0 && !a.is_unbounded_range()) return b;
    if (a.is_range() && b.is_range()) {
        auto &x = a.get<Range>(), &y = b.get<Range>();
        if (x.bounded && x.end == y.start) return range_value(x.start, y.end, y.bounded);
    }
    if (a.is_unbounded_range())
        return report_sequence_error(context, fmt::format("Cannot union sequence with an infinite range {}", a));
    if (b.is_unbounded_range())
        return report_sequence_error(context, fmt::format("Cannot union infinite range {} with another sequence", b));
    Value out = a;
    auto r = concat(out, b);
    if (!r) return report_sequence_error(context, r.error());
    return out;
}

Value intersection(Context&, const Args& args) {
    const Value &a = args[0], &b = args[1];
    if (a.is_range() && b.is_range()) {
        auto &x = a.get<Range>(), &y = b.get<Range>();
        if (is_empty_value(a)) return {};
        if (is_empty_value(b)) return b;
        std::int64_t start = std::max(x.start, y.start);
        bool bounded = x.bounded || y.bounded;
        std::int64_t end = !x.bounded ? y.end : !y.bounded ? x.end : std::min(x.end, y.end);
        if (bounded && end <= start) return {};
        return range_value(start, end, bounded);
    }
    std::vector<Value> out;
    if (a.is_range()) {
        auto& r = a.get<Range>();
        visit_items(b, [&](const ScalarView& x) {
            if (in_range(r, x)) out.push_back(Value::from_scalar(x));
            return true;
        });
    } else {
        visit_items(a, [&](const ScalarView& x) {
            if (contains(b, x)) out.push_back(Value::from_scalar(x));
            return true;
        });
    }
    return normalised(std::move(out));
}

Value excluding(Context& context, const Args& args) {
    const Value &seq = args[0], &values = args[1];
    if ((seq.size() == 0 && !seq.is_unbounded_range()) || (values.size() == 0 && !values.is_unbounded_range()))
        return seq;
    if (seq.is_range() && values.is_range()) {
        auto &s = seq.get<Range>(), &v = values.get<Range>();
        bool covers_start = v.start <= s.start;
        bool covers_end = !v.bounded || (s.bounded && v.end >= s.end);
        bool apart = (s.bounded && v.start >= s.end) || (v.bounded && v.end <= s.start);
        if (apart) return seq;
        if (covers_start && covers_end) return {};
        if (covers_start) return range_value(v.end, s.end, s.bounded);
        if (covers_end) return range_value(s.start, v.start, true);
        if (s.bounded) {
            Value out = Value::range(s.start, v.start);
            auto r = concat(out, Value::range(v.end, s.end));
            if (!r) return report_sequence_error(context, r.error());
            return out;
        }
    }
    if (seq.is_unbounded_range())
        return report_sequence_error(context, fmt::format("Cannot exclude values from an infinite range {}", seq));
    std::vector<Value> out;
    visit_items(seq, [&](const ScalarView& x) {
        if (!contains(values, x)) out.push_back(Value::from_scalar(x));
        return true;
    });
    return normalised(std::move(out));
}

namespace {

// The items of a finite value from position `from` to `to` (1-based, both
// included, clamped), as values.
void copy_positions(const Value& v, std::int64_t from, std::int64_t to, std::vector<Value>& out) {
    std::int64_t n = static_cast<std::int64_t>(v.size());
    for (std::int64_t p = std::max<std::int64_t>(from, 1); p <= std::min(to, n); ++p)
        out.push_back(Value::from_scalar(*v.item(p - 1)));
}

}  // namespace

Value including_at(Context& context, const Args& args) {
    const Value &seq = args[0], &values = args[1];
    std::int64_t index = args.integer[2];
    if (values.size() == 0 && !values.is_unbounded_range()) return seq;
    if (seq.size() == 0 && !seq.is_unbounded_range()) return values;
    if (seq.is_range() && values.is_range()) {
        auto &s = seq.get<Range>(), &v = values.get<Range>();
        if (index <= 1 && v.bounded && v.end == s.start) return range_value(v.start, s.end, s.bounded);
        if (s.bounded && index - 1 >= static_cast<std::int64_t>(seq.size()) && s.end == v.start)
            return range_value(s.start, v.end, v.bounded);
    }
    if (seq.is_unbounded_range())
        return report_sequence_error(context, fmt::format("Cannot splice values into an infinite range {}", seq));
    if (values.is_unbounded_range())
        return report_sequence_error(context, fmt::format("Cannot splice infinite range {} into another sequence", values));
    std::vector<Value> out;
    copy_positions(seq, 1, index - 1, out);
    if (values.size() + out.size() >= (1u << 24)) return report_sequence_error(context, sequence_error::too_large_array);
    visit_items(values, [&](const ScalarView& x) {
        out.push_back(Value::from_scalar(x));
        return true;
    });
    copy_positions(seq, std::max<std::int64_t>(index, 1), int_max, out);
    return normalised(std::move(out));
}

Value excluding_at(Context& context, const Args& args) {
    const Value& seq = args[0];
    std::int64_t start = args.integer[1];
    std::int64_t end = args.given[2] ? args.integer[2] : start;
    if (seq.is_range()) {
        auto& r = seq.get<Range>();
        std::int64_t cut = end == int_max ? int_max : end + 1;
        std::int64_t before_end = boundary(r, std::min(start, cut));
        std::int64_t after_start = boundary(r, cut);
        Value out = Value::range(r.start, before_end);
        Value after = r.bounded ? Value::range(after_start, r.end) : Value::unbounded_range(after_start);
        if (!out.is_array()) {
            auto made = ensure_array(out, out.size());
            if (!made) return report_sequence_error(context, made.error());
        }
        auto c = concat(out, after);
        if (!c) return report_sequence_error(context, c.error());
        return out;
    }
    std::vector<Value> out;
    copy_positions(seq, 1, std::min(end, start - 1), out);
    copy_positions(seq, end == int_max ? int_max : end + 1, int_max, out);
    return normalised(std::move(out));
}

Value subsequence(Context&, const Args& args) {
    const Value& seq = args[0];
    std::int64_t start = std::max<std::int64_t>(args.integer[1], 1);
    if (seq.is_range()) {
        auto& r = seq.get<Range>();
        bool open_end = !args.given[2] && !r.bounded;
        if (open_end) return Value::unbounded_range(boundary(r, start));
        std::int64_t end = args.given[2] ? args.integer[2] : static_cast<std::int64_t>(seq.size());
        if (end < start) return {};
        std::int64_t first = boundary(r, start);
        std::int64_t stop = boundary(r, end == int_max ? int_max : end + 1);
        if (stop <= first) return {};
        return Value::range(first, stop);
    }
    std::int64_t end = args.given[2] ? args.integer[2] : static_cast<std::int64_t>(seq.size());
    std::vector<Value> out;
    copy_positions(seq, start, end, out);
    return normalised(std::move(out));
}

Value head(Context&, const Args& a) {
    auto first = a[0].item(0);
    return first ? Value::from_scalar(*first) : Value();
}

Value tail(Context&, const Args& a) {
    const Value& x = a[0];
    if (x.is_range()) {
        auto& r = x.get<Range>();
        if (!r.bounded) return Value::unbounded_range(r.start == int_max ? int_max : r.start + 1);
        if (x.size() == 0) return x;
        return Value::range(r.start + 1, r.end);
    }
    if (x.is_null() || x.is_scalar()) return {};
    std::vector<Value> out;
    copy_positions(x, 2, int_max, out);
    return normalised(std::move(out));
}

Value last(Context& context, const Args& a) {
    const Value& x = a[0];
    if (x.is_unbounded_range()) return report_sequence_error(context, "`last` is undefined on an unbounded range");
    auto n = x.size();
    if (n == 0) return {};
    return Value::from_scalar(*x.item(static_cast<std::int64_t>(n - 1)));
}

}  // namespace radude::sysml::vm::builtin
