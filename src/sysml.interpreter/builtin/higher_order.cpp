// Built-ins that apply a function value to every item of a sequence. The
// callable comes from the runtime of the evaluation; every call runs within
// the same evaluation and counts against its step limit, so the walks that
// accept unbounded ranges (selectOne, forAll, exists) end at the limit.

#include "builtin/builtin_impl.hpp"

namespace radude::sysml::vm::builtin {

namespace {

enum class Walk { Counted, Unbounded };

// Makes the callable and walks the items; `step` gets the function and the
// item and returns false to stop. Returns false when the walk did not start.
template <class Step>
bool walk(Context& context, const Args& a, Walk kind, Step&& step) {
    const Value& sequence = a[0];
    if (kind == Walk::Counted) {
        auto n = context.count_of(sequence);
        if (!n || *n == 0) return false;
    }
    auto function = context.make_function(a[1]);
    if (!function) return false;
    if (sequence.is_unbounded_range()) {
        for (std::int64_t i = sequence.get<Range>().start;; ++i) {
            if (!step(*function, Value(i)) || context.failed()) return true;
            if (i == std::numeric_limits<std::int64_t>::max()) return true;
        }
    }
    std::uint64_t n = sequence.size();
    for (std::uint64_t i = 0; i < n; ++i) {
        Value item = Value::from_scalar(*sequence.item(static_cast<std::int64_t>(i)));
        if (!step(*function, std::move(item)) || context.failed()) return true;
    }
    return true;
}

Value call(Context& context, const Function& f, const Value& argument) {
    const Value* arguments[] = {&argument};
    return f(context, arguments);
}

Value filter(Context& context, const Args& a, bool keep_truthy) {
    Value out;
    walk(context, a, Walk::Counted, [&](const Function& f, Value item) {
        Value r = call(context, f, item);
        if (context.failed()) return false;
        if (r.truthy() == keep_truthy) {
            auto appended = concat(out, std::move(item));
            if (!appended) {
                context.error_text("value-error", appended.error());
                return false;
            }
        }
        return true;
    });
    return out;
}

Value extreme(Context& context, const Args& a, int direction) {
    Value acc;
    walk(context, a, Walk::Counted, [&](const Function& f, Value item) {
        Value r = call(context, f, item);
        if (context.failed()) return false;
        acc = acc.is_null() ? std::move(r) : compare_data(context, acc, r, direction);
        return !context.failed();
    });
    return acc;
}

}  // namespace

Value collect(Context& context, const Args& a) {
    Value out;
    std::uint64_t index = 0;
    walk(context, a, Walk::Counted, [&](const Function& f, Value item) {
        ++index;
        Value r = call(context, f, item);
        if (context.failed()) return false;
        auto appended = concat(out, std::move(r));
        if (!appended) {
            context.error("value-error", "Error appending collected values at index {}: {}", index, appended.error());
            return false;
        }
        return true;
    });
    return out;
}

Value select(Context& context, const Args& a) { return filter(context, a, true); }
Value reject(Context& context, const Args& a) { return filter(context, a, false); }

Value select_one(Context& context, const Args& a) {
    Value found;
    walk(context, a, Walk::Unbounded, [&](const Function& f, Value item) {
        Value r = call(context, f, item);
        if (context.failed()) return false;
        if (!r.truthy()) return true;
        found = std::move(item);
        return false;
    });
    return found;
}

Value for_all(Context& context, const Args& a) {
    bool result = true;
    walk(context, a, Walk::Unbounded, [&](const Function& f, Value item) {
        Value r = call(context, f, item);
        if (context.failed()) return false;
        if (r.truthy()) return true;
        result = false;
        return false;
    });
    return Value(result);
}

Value exists(Context& context, const Args& a) {
    bool result = false;
    walk(context, a, Walk::Unbounded, [&](const Function& f, Value item) {
        Value r = call(context, f, item);
        if (context.failed()) return false;
        if (!r.truthy()) return true;
        result = true;
        return false;
    });
    return Value(result);
}

Value reduce(Context& context, const Args& a) {
    const Value& sequence = a[0];
    auto n = context.count_of(sequence);
    if (!n || *n == 0) return {};
    Value acc = Value::from_scalar(*sequence.item(0));
    if (*n == 1) return acc;
    auto function = context.make_function(a[1]);
    if (!function) return {};
    for (std::uint64_t i = 1; i < *n; ++i) {
        Value item = Value::from_scalar(*sequence.item(static_cast<std::int64_t>(i)));
        const Value* arguments[] = {&acc, &item};
        Value r = (*function)(context, arguments);
        if (context.failed()) break;
        acc = std::move(r);
    }
    return acc;
}

Value minimize(Context& context, const Args& a) { return extreme(context, a, -1); }
Value maximize(Context& context, const Args& a) { return extreme(context, a, 1); }

}  // namespace radude::sysml::vm::builtin
