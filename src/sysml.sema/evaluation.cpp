// The evaluator's library handles and the evaluated multiplicity bounds.

#include "radude/sysml.sema/evaluation.hpp"

#include "radude/sysml.interpreter/library_cache.hpp"

namespace radude::sysml {

namespace {

void discard(void*, std::span<const Element* const>, DiagnosticArgs&&, fmt::string_view, fmt::format_args) {}

}  // namespace

vm::LibraryCache evaluation_library(const stdlib::Cached* cache) {
    // The same handles the interpreter takes everywhere else, enumeration
    // literals included, so reflection during analysis reads what it reads
    // after it.
    return cache != nullptr ? vm::library_cache_from(*cache) : vm::LibraryCache{};
}

std::optional<BoundsValue> ModelBoundsEvaluator::evaluate(const Expression& expression, const Element& context) {
    vm::EvaluationOptions options;
    options.context = &context_;
    options.scope = &context;
    auto value = compiler_.evaluate(expression, options, vm::DiagnosticSink{&discard, nullptr});
    if (!value) return std::nullopt;
    if (value->is_integer()) return BoundsValue{BoundsValue::Kind::Integer, value->get<std::int64_t>(), 0, true};
    if (value->is_infinity()) return BoundsValue{BoundsValue::Kind::Infinity, 0, 0, false};
    if (value->is_range()) {
        const auto& range = value->get<vm::Range>();
        return BoundsValue{BoundsValue::Kind::Range, range.start, range.end, range.bounded};
    }
    return std::nullopt;
}

}  // namespace radude::sysml
