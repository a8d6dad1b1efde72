// Whether values fit the types that receive them: the value of a feature
// against the feature's types, and the shared test that the multiplicity-bound
// and related-feature rules call. A few library conventions are known here:
// `self`, `that` and `this` stand for their context types, units and quantity
// values are accepted where measurement references, quantity values or real
// numbers are expected, and boolean-valued expressions where a boolean
// evaluation is expected.

#include "documentation.hpp"
#include "library_types.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/action_slots.hpp>
#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.sema/implicit_specializations.hpp>
#include <radude/sysml.sema/operator_typing.hpp>

#include <boost/container/small_vector.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace radude::sysml::rules {

namespace {

// What a value stands for, by the library feature it is or specializes.
enum class ValueClass : std::uint8_t { Self, That, This, Unit, Quantity, Other };

constexpr std::array<stdlib::Named, 5> class_elements{
    stdlib::Named::self_reference, stdlib::Named::that, stdlib::Named::this_,
    stdlib::Named::tensor_measurement_reference, stdlib::Named::tensor_quantity_value};

std::string joined(stdlib::Path path) {
    std::string text;
    for (auto segment : path) {
        if (!text.empty()) text += "::";
        text += segment;
    }
    return text;
}

// `element` is the library element `which`: the cached one when the run has
// it, else a standard-library element of that qualified name.
bool is_library_element(const Element& element, stdlib::Named which, const stdlib::Cached* library) {
    if (library != nullptr)
        if (const Element* cached = library->named(which)) return &element == cached;
    if (element.document().document_tier() != DocumentTier::StandardLibrary) return false;
    return qualified_name(element) == joined(stdlib::named_path(which));
}

// `type` specializes the library type `which`, by handle or by name.
bool specializes_library(const Type& type, stdlib::Named which, const stdlib::Cached* library) {
    const Type* handle = library != nullptr ? as<Type>(library->named(which)) : nullptr;
    return is_library_type(type, handle, stdlib::named_path(which));
}

bool specializes_element(const Element& element, const Type& expected) {
    const auto* type = as<Type>(&element);
    return type != nullptr && !is_placeholder(*type) && specializes(*type, expected);
}

// The kinds of the kernel's expressions; a SysML usage that is also an
// expression is not one of them.
bool is_kernel_expression(const Element& element) {
    return is<Expression>(&element) && !is<Usage>(&element);
}

// The state of one test of a value against one target.
class Conformance {
public:
    Conformance(const DiagnosticArgs& location, const Element& target, const Element& value,
                const ConformanceRequest& request)
        : location_(location), target_(target), value_(value), request_(request),
          library_(run_library(request.context)) {}

    void run() {
        const auto* feature = as<Feature>(&target_);
        if (feature == nullptr) {
            if (const auto* type = as<Type>(&target_)) check_expected(*type);
            return;
        }
        auto stream = heritage_stream(*feature);
        while (const Type* expected = first_typing(stream)) check_expected(*expected);
    }

private:
    void check_expected(const Type& expected) {
        if (is_placeholder(expected)) return;
        // An enumerated value declared in its enumeration definition is
        // tested against the definition's supertypes: its value is what the
        // definition specializes, not an instance of the enumeration itself.
        if (expected.type_id() == Types::EnumerationDefinition && target_.type_id() == Types::EnumerationUsage) {
            const Element* owner = target_.owning_namespace();
            if (owner != nullptr && owner->type_id() == Types::EnumerationDefinition) {
                const auto& heritage = expected.heritage();
                for (std::uint32_t i = 0; i < heritage.size(); ++i)
                    if (const auto* general = as<Type>(heritage.elements()[i])) test(*general);
                return;
            }
        }
        test(expected);
    }

    void test(const Type& expected) {
        if (is_placeholder(expected)) return;
        const Type* substitute = nullptr;
        switch (value_class()) {
            case ValueClass::Self: substitute = self_context(); break;
            case ValueClass::That: substitute = that_context(); break;
            case ValueClass::This: substitute = this_context(); break;
            case ValueClass::Unit:
                if (specializes_library(expected, stdlib::Named::tensor_measurement_reference, library_)) return;
                break;
            case ValueClass::Quantity:
                // Arithmetic on units is typed as quantity values, so a
                // quantity value also fits a measurement reference.
                if (specializes_library(expected, stdlib::Named::tensor_quantity_value, library_) ||
                    specializes_library(expected, stdlib::Named::tensor_measurement_reference, library_) ||
                    specializes_library(expected, stdlib::Named::real, library_))
                    return;
                break;
            case ValueClass::Other:
                if (accepts_boolean_evaluation(expected)) return;
                break;
        }
        if (substitute != nullptr && specializes(*substitute, expected)) return;
        // The context that `self`, `that` and `this` stand for is found from
        // where the value is written, which inside invocation arguments and
        // nested features is not always the context the library means: such
        // values are accepted rather than reported on a guess.
        if (class_ == ValueClass::Self || class_ == ValueClass::That || class_ == ValueClass::This) return;
        if (substitute != &value_ && specializes_element(value_, expected)) return;
        if (substitute == nullptr && may_narrow_to(expected)) {
            narrowed_.push_back(&expected);
            return;
        }
        // A value that may be of a narrower expected type conforms to every
        // type that one specializes.
        for (const Type* narrowed : narrowed_)
            if (specializes(*narrowed, expected)) return;
        for (const Type* reported : reported_)
            if (specializes(*reported, expected)) return;
        reported_.push_back(&expected);

        const Element* shown = substitute != nullptr ? substitute : &value_;
        if (request_.report_feature_type)
            if (const auto* feature = as<Feature>(shown))
                if (const Type* first = first_typing(*feature)) shown = first;
        DiagnosticArgs args = location_;
        args.severity = request_.severity;
        const std::string shown_text = qualified_name(*shown);
        const std::string expected_text = qualified_name(expected);
        request_.context.vreport(std::move(args), fmt::string_view(request_.message.data(), request_.message.size()),
                                 fmt::make_format_args(shown_text, expected_text));
    }

    // Whether the value is too loosely typed to be judged against `expected`.
    // Library and user models routinely give a feature a value whose declared
    // type is more general than the feature's (`Positive = size(s) + 1`, a
    // string for a date encoding, a collection result typed `Anything`): such
    // values may well be of the narrower type, so only a value whose type is
    // unrelated to the expected one is reported. A feature whose types are all
    // implied (or inherited through a redefinition) has no type of its own to
    // judge.
    bool may_narrow_to(const Type& expected) const {
        if (const auto* feature = as<Feature>(&value_)) {
            if (!has_written_typing(*feature)) return true;
            const Type* type = first_typing(*feature);
            return type != nullptr && !is_placeholder(*type) && specializes(expected, *type);
        }
        const auto* type = as<Type>(&value_);
        if (type == nullptr) return false;
        if (specializes(expected, *type)) return true;
        // A decimal number is typed `Rational` but stands for a real value
        // written in decimal, which any type of real numbers may hold.
        const Type* rational = library_ != nullptr ? library_->rational() : nullptr;
        return rational != nullptr && type == rational && specializes_library(expected, stdlib::Named::real, library_);
    }

    static bool has_written_typing(const Feature& feature) {
        const auto& list = feature.heritage();
        auto kinds = list.relationship_types();
        for (std::uint32_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] != Types::FeatureTyping && kinds[i] != Types::ConjugatedPortTyping) continue;
            const Relationship* relationship = list.relationship_at(i);
            if (relationship != nullptr && !relationship->is_implied()) return true;
        }
        return false;
    }

    // A boolean evaluation accepts an expression whose result is a boolean.
    bool accepts_boolean_evaluation(const Type& expected) const {
        static constexpr std::array<std::string_view, 2> path{"Performances", "BooleanEvaluation"};
        if (qualified_name(expected) != joined(path) || !is_kernel_expression(value_)) return false;
        const ResultTyping typing = result_typing_of(static_cast<const Expression&>(value_));
        if (typing.get() == nullptr) return false;
        if (typing.tag() == kClassificationTest) return true;
        return specializes_library(*typing.get(), stdlib::Named::boolean, library_);
    }

    // The class of the value: the first of the value and its supertypes that
    // is one of the five library features.
    ValueClass value_class() {
        if (class_) return *class_;
        class_ = ValueClass::Other;
        if (classify(value_)) return *class_;
        if (const auto* type = as<Type>(&value_)) {
            auto stream = heritage_stream(*type);
            while (auto next = stream.next())
                if (next->target != nullptr && classify(*next->target)) break;
        }
        return *class_;
    }

    bool classify(const Element& element) {
        for (std::size_t i = 0; i < class_elements.size(); ++i) {
            if (is_library_element(element, class_elements[i], library_)) {
                class_ = static_cast<ValueClass>(i);
                return true;
            }
        }
        return false;
    }

    // The type `self` stands for: the namespace the validated element sits
    // in. For a feature value that is the namespace around the valued
    // feature, looking past instantiation and reference expressions.
    const Type* self_context() {
        if (self_) return *self_;
        const Namespace* scope = request_.report_node.owning_namespace();
        if (is<FeatureValue>(&request_.report_node))
            while (scope != nullptr && (is<InstantiationExpression>(scope) || is<FeatureReferenceExpression>(scope)))
                scope = scope->owning_namespace();
        self_ = as<Type>(scope);
        return *self_;
    }

    const Type* that_context() {
        if (that_) return *that_;
        const auto* feature = as<Feature>(self_context());
        that_ = feature != nullptr ? feature->owning_type() : nullptr;
        return *that_;
    }

    const Type* this_context() {
        if (this_) return *this_;
        const Type* context = self_context();
        if (const auto* feature = as<Feature>(context)) context = enclosing_occurrence_context(*feature);
        this_ = context;
        return *this_;
    }

    const DiagnosticArgs& location_;
    const Element& target_;
    const Element& value_;
    const ConformanceRequest& request_;
    const stdlib::Cached* library_;
    std::optional<ValueClass> class_;
    std::optional<const Type*> self_;
    std::optional<const Type*> that_;
    std::optional<const Type*> this_;
    boost::container::small_vector<const Type*, 8> reported_;
    boost::container::small_vector<const Type*, 4> narrowed_;
};

// A reference passed to one of these invocations is tested by the result
// type the invocation gives it, not as the referenced feature.
bool tested_by_result(const Element& invocation) {
    switch (invocation.type_id()) {
        case Types::SelectExpression:
        case Types::CollectExpression:
        case Types::FeatureChainExpression:
        case Types::TriggerInvocationExpression:
        case Types::IndexExpression: return true;
        case Types::OperatorExpression:
            return static_cast<const OperatorExpression&>(invocation).explicit_operator() == Operator::If;
        default: return false;
    }
}

// The end features a type owns, in order.
boost::container::small_vector<const Feature*, 4> owned_ends(const Type& type) {
    boost::container::small_vector<const Feature*, 4> out;
    const auto& owned = type.owned_relationship_list();
    const auto kinds = owned.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        const auto* feature = as<Feature>(owned.element_at(i));
        if (feature != nullptr && (kinds[i] == Types::EndFeatureMembership || feature->is_end())) out.push_back(feature);
    }
    return out;
}

// The end of a connector's first type at the position of `end` among the
// connector's own ends; none when `end` is not a connector end or the type
// has no end there.
const Feature* positional_end(const Feature& end) {
    if (!end.is_end()) return nullptr;
    const auto* connector = as<Feature>(end.owning_type());
    if (connector == nullptr || !(is<Connector>(connector) || is<ConnectorAsUsage>(connector))) return nullptr;
    const Type* type = first_typing(*connector);
    if (type == nullptr || is_placeholder(*type)) return nullptr;
    // A connector lists the ends it declares ahead of its body first.
    boost::container::small_vector<const Feature*, 4> own;
    auto declared = [&](const auto& list) {
        for (std::uint32_t i = 0; i < list.size(); ++i)
            if (const auto* feature = as<Feature>(list.element_at(i))) own.push_back(feature);
    };
    if (const auto* plain = as<Connector>(connector)) declared(plain->declared_ends());
    else if (const auto* usage = as<ConnectorAsUsage>(connector)) declared(usage->declared_ends());
    for (const Feature* feature : owned_ends(*connector)) own.push_back(feature);
    const auto at = std::find(own.begin(), own.end(), &end);
    if (at == own.end()) return nullptr;
    const auto ends = owned_ends(*type);
    const auto index = static_cast<std::size_t>(at - own.begin());
    return index < ends.size() ? ends[index] : nullptr;
}

}  // namespace

RuleDescriptor TypeChecker::descriptor() { return make_descriptor("type-error", documentation("type-error")); }

void TypeChecker::check(const FeatureValue& value, RuleContext& context) const {
    const Feature* feature = feature_with_value(value);
    const Expression* expression = as<Expression>(value.member_element());
    if (feature == nullptr || expression == nullptr) return;
    // The library overloads operators by the types of their operands; the
    // function that types an operator expression need not be the one whose
    // parameters fit every operand, so operands are not judged against it.
    if (is<OperatorExpression>(feature->owning_namespace())) return;
    const ConformanceRequest request{context, value, "{} does not conform to {}", false, severity};
    check_expression_type(at_field(value, "target", severity), *feature, *expression, request);
}

void TypeChecker::check_expression_type(const DiagnosticArgs& location, const Element& target,
                                        const Expression& expression, const ConformanceRequest& request) {
    // A conditional is typed by one of its branches only, which says too
    // little about the value it gives to judge it.
    if (expression.type_id() == Types::OperatorExpression &&
        static_cast<const OperatorExpression&>(expression).explicit_operator() == Operator::If)
        return;
    const Element* value = nullptr;
    bool by_result = expression.type_id() != Types::FeatureReferenceExpression;
    if (!by_result) {
        const Element* argument = expression.owner_link();
        const Element* invocation = argument != nullptr ? argument->owner_link() : nullptr;
        by_result = invocation != nullptr && tested_by_result(*invocation);
    }
    if (!by_result) {
        value = feature_reference_referent(expression);
    } else {
        const ResultTyping typing = result_typing_of(expression);
        if (typing.get() != nullptr && typing.tag() == kClassificationTest) {
            const stdlib::Cached* library = run_library(request.context);
            value = library != nullptr ? library->boolean() : nullptr;
        } else {
            value = typing.get();
        }
    }
    if (value == nullptr) return;
    check_value_conformance(location, target, *value, request);
}

void TypeChecker::check_value_conformance(const DiagnosticArgs& location, const Element& target,
                                          const Element& value, const ConformanceRequest& request) {
    if (is_placeholder(value)) return;
    Conformance(location, target, value, request).run();
}

RuleDescriptor RelatedFeatureConformance::descriptor() {
    return make_descriptor("related-feature-conformance", documentation("related-feature-conformance"));
}

void RelatedFeatureConformance::check(const ReferenceSubsetting& subsetting, RuleContext& context) const {
    const Feature* referencing = subsetting.subsetting_feature();
    const Feature* referenced = subsetting.subsetted_feature();
    if (referencing == nullptr || referenced == nullptr || is_placeholder(*referenced)) return;
    const Feature& related = feature_target(*referenced);
    const ConformanceRequest request{context, subsetting, "{} does not conform to {}", false, severity};
    bool redefines_end = false;
    const auto& heritage = referencing->heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != Types::Redefinition) continue;
        // An unresolved or damaged redefinition relates no end feature.
        const auto* redefined = as<Feature>(heritage.elements()[i]);
        if (redefined == nullptr || is_placeholder(*redefined) || !redefined->is_end()) continue;
        redefines_end = true;
        TypeChecker::check_value_conformance(at_node(subsetting, severity), *redefined, related, request);
    }
    if (redefines_end) return;
    // A connector end that names no end of its own stands for the end at
    // the same position of the connector's type, which analysis does not
    // record as a redefinition.
    if (const Feature* end = positional_end(*referencing))
        TypeChecker::check_value_conformance(at_node(subsetting, severity), *end, related, request);
}

}  // namespace radude::sysml::rules
