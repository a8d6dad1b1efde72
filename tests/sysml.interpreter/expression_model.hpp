#pragma once
// Builds expression models by hand through the model API: literals,
// operator expressions, references, bodies, invocations of model functions
// and of standard-library functions (in a second document of the standard
// library tier).

#include "radude/sysml.interpreter/compiler.hpp"
#include "radude/sysml.model/arguments_accessor.hpp"
#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace radude::sysml::vm::testing {

using radude::sysml::detail::Ownership;
using radude::sysml::detail::RelatedElements;

class ExpressionModel {
public:
    Ref<GeneratedDocument> doc = make_document({});
    Ref<GeneratedDocument> library = make_library();
    Namespace& package = own<Namespace>(*doc->root(), Types::Package, "P");

    template <class T = Element>
    static T& own(Namespace& in, Types kind, std::string_view name = {}, Types relationship = Types::OwningMembership) {
        auto r = RelatedElements::create_owned_element({&in, &in.owned_relationship_list()}, kind, relationship);
        if (!name.empty()) r.element->set_declared_name(StringID(name));
        return static_cast<T&>(*r.element);
    }
    /// A membership of `from` that refers to `to`.
    static void refer(Namespace& from, Element& to) {
        RelatedElements::create_owned_relationship({&from, &from.owned_relationship_list()},
                                                   {&to, std::nullopt, Types::Membership, Ownership::Referenced});
    }
    /// A heritage relationship of `kind` from `specific` to `general`.
    static void specialize(Type& specific, Type& general, Types kind) {
        RelatedElements::create_owned_relationship({&specific, &specific.heritage()},
                                                   {&general, std::nullopt, kind, Ownership::Referenced});
    }

    Expression& integer(std::int64_t v) {
        auto& e = doc->make<LiteralInteger>();
        e.set_value(static_cast<std::uint64_t>(v));
        return e;
    }
    Expression& unsigned_integer(std::uint64_t v) {
        auto& e = doc->make<LiteralInteger>();
        e.set_value(v);
        return e;
    }
    Expression& real(double v) {
        auto& e = doc->make<LiteralRational>();
        e.set_value(v);
        return e;
    }
    Expression& boolean(bool v) {
        auto& e = doc->make<LiteralBoolean>();
        e.set_value(v);
        return e;
    }
    Expression& string(std::string_view v) {
        auto& e = doc->make<LiteralString>();
        e.set_value(v);
        return e;
    }
    Expression& null() { return doc->make<NullExpression>(); }
    Expression& infinity() { return doc->make<LiteralInfinity>(); }

    /// An operator expression of `kind` (the kinds with a fixed operator
    /// ignore `o`) over the arguments.
    Expression& op(Operator o, std::vector<Expression*> args, Types kind = Types::OperatorExpression) {
        auto& e = *unchecked_as<OperatorExpression>(&doc->make_element(kind));
        e.set_operator(o);
        for (auto* a : args) argument_mut(e).append(*a);
        return e;
    }
    Expression& op(Operator o, Expression& a) { return op(o, {&a}); }
    Expression& op(Expression& a, Operator o, Expression& b) { return op(o, {&a, &b}); }

    Expression& ref(Feature& f) {
        auto& e = doc->make<FeatureReferenceExpression>();
        refer(e, f);
        return e;
    }
    /// `source.target` (a feature chain expression).
    Expression& chain(Expression& source, Feature& target) {
        auto& e = op(Operator::If, {&source}, Types::FeatureChainExpression);
        refer(e, target);
        return e;
    }
    /// `operand istype T` and the other classification operators.
    Expression& classify(Operator o, Expression* operand, Type& type) {
        auto& e = doc->make<OperatorExpression>();
        e.set_operator(o);
        if (operand != nullptr) argument_mut(e).append(*operand);
        auto& typed = own<Feature>(e, Types::Feature, {}, Types::ParameterMembership);
        specialize(typed, type, Types::FeatureTyping);
        return e;
    }
    Expression& metadata_access(Element& referenced) {
        auto& e = doc->make<MetadataAccessExpression>();
        e.referenced_element_member_accessor().set_member_element(referenced);
        return e;
    }

    /// A body `{ in p...; result }` written in place, as the reference that
    /// owns it.
    Expression& body(std::vector<std::string_view> parameters,
                     const std::function<Expression&(std::vector<Feature*>&)>& result) {
        auto& fre = doc->make<FeatureReferenceExpression>();
        auto& expression = own<Expression>(fre, Types::Expression);
        auto ps = in_parameters(expression, parameters);
        expression.result_expression_member_accessor().set_member_element(result(ps));
        return fre;
    }

    std::vector<Feature*> in_parameters(Namespace& of, const std::vector<std::string_view>& names) {
        std::vector<Feature*> out;
        for (auto name : names) {
            auto& p = own<Feature>(of, Types::Feature, name, Types::ParameterMembership);
            p.set_direction(FeatureDirectionKind::In);
            out.push_back(&p);
        }
        return out;
    }

    /// A model function with input parameters and a result expression.
    Type& function(std::string_view name, std::vector<std::string_view> parameters,
                   const std::function<Expression&(std::vector<Feature*>&)>& result,
                   Types kind = Types::Function) {
        auto& f = own<Type>(package, kind, name);
        auto ps = in_parameters(f, parameters);
        set_result_expression(f, result(ps));
        return f;
    }

    /// Sets the result expression of any element kind that has one.
    static void set_result_expression(Element& owner, Expression& result) {
        auto* mixin = dynamic_cast<ResultExpressionMixin*>(&owner);
        ASSERT_NE(mixin, nullptr) << "no result expression";
        MemberAccessor<ResultExpressionMembership, Expression>(owner, mixin->result_expression_member_slot())
            .set_member_element(result);
    }

    /// An invocation of `function` whose arguments redefine its parameters.
    Expression& invoke(Type& function, std::vector<Expression*> args) {
        auto& e = doc->make<InvocationExpression>();
        refer(e, function);
        auto parameters = inputs_of(function);
        for (std::size_t i = 0; i < args.size(); ++i) {
            auto& p = own<Feature>(e, Types::Feature, {}, Types::ParameterMembership);
            p.set_direction(FeatureDirectionKind::In);
            p.feature_value_member_accessor().set_member_element(*args[i]);
            if (i < parameters.size()) specialize(p, *parameters[i], Types::Redefinition);
        }
        return e;
    }

    /// An invocation of the standard-library function `name` (of the
    /// library package `owner`).
    Expression& call(std::string_view name, std::vector<Expression*> args, std::string_view owner = "DataFunctions") {
        auto& e = doc->make<InvocationExpression>();
        refer(e, library_function(name, owner));
        for (auto* a : args) argument_mut(e).append(*a);
        return e;
    }

    Type& library_function(std::string_view name, std::string_view owner = "DataFunctions") {
        std::string key = std::string(owner) + "::" + std::string(name);
        auto it = library_functions_.find(key);
        if (it != library_functions_.end()) return *it->second;
        Namespace*& package = library_packages_[std::string(owner)];
        if (package == nullptr) package = &own<Namespace>(*library->root(), Types::Package, owner);
        auto& f = own<Type>(*package, Types::Function, name);
        library_functions_[key] = &f;
        return f;
    }
    Feature& library_feature(std::string_view name) {
        return own<Feature>(*library->root(), Types::Feature, name);
    }

    /// A feature of `in`, with a value when given.
    Feature& feature(Namespace& in, std::string_view name, Expression* value = nullptr, Types kind = Types::Feature) {
        auto& f = own<Feature>(in, kind, name, Types::FeatureMembership);
        if (value != nullptr) f.feature_value_member_accessor().set_member_element(*value);
        return f;
    }

    /// Makes `e` the value of a new feature of the package, so that it has
    /// an owner and a place.
    Expression& place(Expression& e, std::string_view name = "x") {
        auto& f = own<Feature>(package, Types::Feature, name, Types::OwningMembership);
        f.feature_value_member_accessor().set_member_element(e);
        return e;
    }

private:
    static Ref<GeneratedDocument> make_library() {
        auto d = make_document({});
        d->change_document_tier(DocumentTier::StandardLibrary);
        return d;
    }
    static std::vector<Feature*> inputs_of(Type& function) {
        std::vector<Feature*> out;
        auto& list = function.owned_relationship_list();
        for (std::uint32_t i = 0; i < list.size(); ++i)
            if (list.relationship_types()[i] == Types::ParameterMembership)
                if (auto* f = as<Feature>(list.elements()[i])) out.push_back(f);
        return out;
    }
    std::map<std::string, Type*> library_functions_;
    std::map<std::string, Namespace*> library_packages_;
};

/// One evaluation with its report, printed for comparisons: the value's
/// text, or "!" followed by the first error message.
struct Evaluation {
    std::optional<Value> value;
    std::vector<Diagnostic> diagnostics;

    [[nodiscard]] std::string text() const {
        if (value) return to_string(*value);
        for (auto& d : diagnostics)
            if (d.severity == DiagnosticSeverity::Error) return "!" + d.message;
        return "!<no diagnostic>";
    }
};

inline Evaluation evaluate(Compiler& compiler, const Element& expression, EvaluationOptions options = {}) {
    Context context;
    if (options.context == nullptr) options.context = &context;
    auto result = compiler.evaluate(expression, options, std::pmr::get_default_resource());
    EXPECT_EQ(result.report.fatal, !result.value.has_value());
    return Evaluation{std::move(result.value),
                      std::vector<Diagnostic>(result.report.diagnostics.begin(), result.report.diagnostics.end())};
}

}  // namespace radude::sysml::vm::testing
