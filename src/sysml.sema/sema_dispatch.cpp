// Per-kind stage tables of the semantic worker.

#include "radude/sysml.sema/sema_dispatch.hpp"

#include "radude/sysml.sema/feature_names.hpp"
#include "radude/sysml.sema/implicit_specializations.hpp"
#include "radude/sysml.sema/implied_redefinitions.hpp"
#include "radude/sysml.sema/result_typing.hpp"
#include "radude/sysml.sema/value_typing.hpp"

#include <array>

namespace radude::sysml::sema {

namespace {

using Routine = void (*)(Element&, SemaContext&);

template <class T>
bool kind_is(Types kind) noexcept {
    return detail::in_row(ClassInfo<T>::row, kind);
}

SemaDiagnostic diagnostics_of(const SemaContext& context) {
    return document_diagnostics(context.reporter, context.document_index);
}

void nothing(Element&, SemaContext&) {}

/// Before its transform, a feature without a written type takes the type of
/// its value, so that the transform sees it among its general types.
void prepare_from_value(Element& element, SemaContext& context) {
    type_from_value(static_cast<Feature&>(element), context.cache);
}

/// A type whose general types are resolved gets its implicit supertypes,
/// implied redefinitions and its name from the feature it stands for.
void transform_type(Element& element, SemaContext& context) {
    auto& type = static_cast<Type&>(element);
    if (context.cache != nullptr) {
        complete_resolved_type(type, *context.cache, diagnostics_of(context), context.index);
    } else {
        redefine_inherited_features(type);
        redefine_flow_payload(type);
        if (auto* feature = as<Feature>(&type); feature != nullptr && !feature->name() && !feature->short_name())
            name_from_naming_source(*feature);
    }
}

void transform_expression(Element& element, SemaContext& context) {
    transform_type(element, context);
    type_expression(static_cast<Expression&>(element), context.cache);
}

/// Once the type's members are done: the redefinitions of inherited
/// features whose own references resolved in the meantime, and the name of
/// a feature whose naming feature resolved late.
void post_transform_type(Element& element, SemaContext&) {
    auto& type = static_cast<Type&>(element);
    redefine_inherited_features(type);
    redefine_flow_payload(type);
    if (auto* feature = as<Feature>(&type); feature != nullptr && !feature->name() && !feature->short_name())
        name_from_naming_source(*feature);
}

/// An expression's operands are done: its result type can be told.
void post_transform_expression(Element& element, SemaContext& context) {
    post_transform_type(element, context);
    auto& expression = static_cast<Expression&>(element);
    if (expression.result_typing() == 0) type_expression(expression, context.cache);
    if (expression.result_typing() == 0) type_expression(expression, context.cache, true);
}

/// The operator an operator expression invokes; the navigating kinds have
/// their own.
Operator invoked_operator(const OperatorExpression& expression) {
    switch (expression.type_id()) {
    case Types::FeatureChainExpression: return Operator::Dot;
    case Types::IndexExpression: return Operator::Index;
    case Types::SelectExpression: return Operator::Select;
    case Types::CollectExpression: return Operator::Collect;
    default: return expression.explicit_operator();
    }
}

/// An operator expression instantiates the library function of its
/// operator (none without a library).
void prepare_operator(Element& element, SemaContext& context) {
    prepare_from_value(element, context);
    auto& expression = static_cast<OperatorExpression&>(element);
    Type* function = nullptr;
    if (context.cache != nullptr)
        function = as<Type>(context.cache->operator_function_for(static_cast<std::size_t>(invoked_operator(expression))));
    expression.set_instantiated_type(expression, function);
}

/// A trigger invokes the library's trigger function of its kind.
void prepare_trigger(Element& element, SemaContext& context) {
    prepare_from_value(element, context);
    auto& trigger = static_cast<TriggerInvocationExpression&>(element);
    using Role = stdlib::ImplicitSpecializationKind;
    const Role role = trigger.kind() == TriggerKind::When ? Role::when
                      : trigger.kind() == TriggerKind::At ? Role::at
                                                          : Role::after;
    Type* function = nullptr;
    if (context.cache != nullptr)
        function = as<Type>(context.cache->implicit_supertype_for(Types::TriggerInvocationExpression, role));
    trigger.set_instantiated_type(trigger, function);
}

/// Asked for the post transformation of a kind that has none: the worker
/// never asks this, so an answer here is a fault of the caller.
void report_missing_post(Element& element, SemaContext& context) {
    diagnostics_of(context)(element, "internal-error",
                            fmt::format("Element {} has no post transformation defined.", kind_name(element.type_id())),
                            {});
}

/// The abstract kinds outside `Type`: no element of them exists.
bool abstract_non_type(Types kind) noexcept {
    return kind == Types::Element || kind == Types::Relationship || kind == Types::Import ||
           kind == Types::AnnotatingElement || kind == Types::Expose;
}

struct Tables {
    std::array<Routine, kind_count> prepare{};
    std::array<Routine, kind_count> transform{};
    std::array<Routine, kind_count> post{};
    std::array<bool, kind_count> has_post{};

    Tables() {
        for (std::size_t k = 0; k < kind_count; ++k) {
            const auto kind = static_cast<Types>(k);
            prepare[k] = &nothing;
            transform[k] = &nothing;
            post[k] = &nothing;
            if (kind_is<Feature>(kind)) prepare[k] = &prepare_from_value;
            if (kind_is<OperatorExpression>(kind)) prepare[k] = &prepare_operator;
            if (kind == Types::TriggerInvocationExpression) prepare[k] = &prepare_trigger;
            if (kind_is<Expression>(kind)) {
                transform[k] = &transform_expression;
                post[k] = &post_transform_expression;
                has_post[k] = true;
            } else if (kind_is<Type>(kind)) {
                transform[k] = &transform_type;
                post[k] = &post_transform_type;
                has_post[k] = true;
            } else if (!abstract_non_type(kind)) {
                post[k] = &report_missing_post;
            }
        }
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

std::size_t slot(const Element& element) {
    const auto k = static_cast<std::size_t>(element.type_id());
    RADUDE_PRECONDITION(k < kind_count);
    return k;
}

}  // namespace

void prepare_feature(Element& element, SemaContext& context) { tables().prepare[slot(element)](element, context); }

void transform(Element& element, SemaContext& context) { tables().transform[slot(element)](element, context); }

void post_transform(Element& element, SemaContext& context) { tables().post[slot(element)](element, context); }

bool has_post_transform(Types kind) noexcept {
    const auto k = static_cast<std::size_t>(kind);
    return k < kind_count && tables().has_post[k];
}

SemaDiagnostic document_diagnostics(SemaReporter reporter, std::uint32_t document_index) {
    return [reporter, document_index](const Element& element, std::string_view code, std::string message,
                                      std::vector<DiagnosticRelatedInformation> related) {
        if (reporter.function == nullptr) return;
        DiagnosticArgs args;
        args.segment = DocumentSegment::from_node(element);
        args.code = code;
        args.severity = DiagnosticSeverity::Error;
        args.source = StringID("radude");
        args.related_information = std::move(related);
        reporter.report(document_index, std::move(args), "{}", message);
    };
}

}  // namespace radude::sysml::sema
