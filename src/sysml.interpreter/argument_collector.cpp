#include "radude/sysml.interpreter/argument_collector.hpp"

#include "radude/sysml.model/arguments_accessor.hpp"
#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/type_operations.hpp"

namespace radude::sysml::vm {

namespace {

bool is_feature_membership(Types kind) {
    return kind == Types::FeatureMembership || is_subtype_kind(kind, Types::FeatureMembership);
}

bool is_input(const Feature& f) {
    auto d = f.direction();
    return d && (*d == FeatureDirectionKind::In || *d == FeatureDirectionKind::Inout);
}

const Feature* first_redefined(const Feature& f, bool& implied) {
    auto& heritage = f.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != Types::Redefinition) continue;
        auto* r = heritage.relationships()[i];
        implied = r != nullptr && static_cast<const Relationship*>(r)->is_implied();
        return as<Feature>(heritage.elements()[i]);
    }
    return nullptr;
}

// The element whose body holds the arguments: a constructor's result.
const Namespace* argument_source(const InstantiationExpression& expression) {
    if (expression.type_id() != Types::ConstructorExpression) return &expression;
    auto& list = expression.owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.relationship_types()[i] == Types::ReturnParameterMembership)
            return as<Namespace>(list.elements()[i]);
    return nullptr;
}

}  // namespace

std::span<const Expression* const> ArgumentCollector::collect_positional(const InstantiationExpression& expression) {
    named_.clear();
    result_.clear();
    const Namespace* source = argument_source(expression);
    if (source == nullptr) return {};
    auto& list = source->owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (!is_feature_membership(list.relationship_types()[i])) continue;
        auto* f = as<Feature>(list.elements()[i]);
        if (f == nullptr || !is_input(*f) || f->value_expression() == nullptr) continue;
        result_.push_back(f->value_expression());
    }
    return result_;
}

std::span<const Expression* const> ArgumentCollector::collect_named(const Type& type,
                                                                    const InstantiationExpression& expression) {
    named_.clear();
    result_.clear();
    const Namespace* source = argument_source(expression);
    if (source == nullptr) return {};
    std::size_t pending = 0;
    auto& list = source->owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (!is_feature_membership(list.relationship_types()[i])) continue;
        auto* f = as<Feature>(list.elements()[i]);
        if (f == nullptr) continue;
        auto d = f->direction();
        if (!d || *d != FeatureDirectionKind::In) continue;
        bool implied = false;
        const Feature* redefined = first_redefined(*f, implied);
        if (redefined == nullptr || implied) break;
        const Expression* value = f->value_expression();
        if (auto name = f->name()) named_.emplace(*name, value);
        if (auto short_name = f->short_name()) named_.emplace(*short_name, value);
        ++pending;
    }
    if (pending == 0) return collect_positional(expression);
    std::vector<Feature*> parameters;
    if (expression.type_id() == Types::ConstructorExpression)
        parameters = accessors::feature(type).to_vector();
    else
        parameters = inputs(type);
    for (Feature* p : parameters) {
        if (pending == 0) break;
        if (!is_input(*p)) continue;
        const Expression* found = nullptr;
        bool matched = false;
        if (auto name = p->name(); name && named_.contains(*name)) {
            found = named_[*name];
            matched = true;
        } else if (auto short_name = p->short_name(); short_name && named_.contains(*short_name)) {
            found = named_[*short_name];
            matched = true;
        }
        result_.push_back(found);
        if (matched) --pending;
    }
    return result_;
}

}  // namespace radude::sysml::vm
