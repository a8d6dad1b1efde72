// The evaluator's library handles and the evaluated multiplicity bounds.

#include "radude/sysml.sema/evaluation.hpp"

namespace radude::sysml {

namespace {

void discard(void*, std::span<const Element* const>, DiagnosticArgs&&, fmt::string_view, fmt::format_args) {}

}  // namespace

vm::LibraryCache evaluation_library(const stdlib::Cached* cache) {
    vm::LibraryCache library;
    if (cache == nullptr) return library;
    using stdlib::Named;
    auto type = [&](Named which) { return as<Type>(cache->named(which)); };
    auto feature = [&](Named which) { return as<Feature>(cache->named(which)); };
    library.boolean = type(Named::boolean);
    library.string = type(Named::string);
    library.complex = type(Named::complex);
    library.real = type(Named::real);
    library.rational = type(Named::rational);
    library.integer = type(Named::integer);
    library.positive = type(Named::positive);
    library.self = feature(Named::self_reference);
    library.annotated_element = feature(Named::metadata_annotated_element);
    library.ordered_collection = type(Named::ordered_collection);
    library.collection_elements = feature(Named::collection_elements);
    library.array = type(Named::array);
    library.array_dimensions = feature(Named::array_dimensions);
    library.unit_prefix = type(Named::unit_prefix);
    library.unit_prefix_conversion_factor = feature(Named::unit_prefix_factor);
    library.unit_conversion = feature(Named::measurement_unit_conversion);
    library.conversion_factor = feature(Named::unit_conversion_factor);
    library.reference_unit = feature(Named::unit_conversion_reference);
    for (std::size_t kind = 0; kind < library.metaclasses.size(); ++kind)
        library.metaclasses[kind] = as<Type>(cache->metaclass_for(static_cast<Types>(kind)));
    return library;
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
