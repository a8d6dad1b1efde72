// Reference scopes of referencing relationships.

#include "radude/sysml.model/reference_scope.hpp"

#include "radude/sysml.model/members.hpp"

namespace radude::sysml {

namespace {

constexpr std::uint16_t member = ReferenceScope::member_lookup_flag;

bool is_instantiation(const Element* element) noexcept { return is<InstantiationExpression>(element); }

bool is_connector(const Element* element) noexcept { return is_any<Connector, ConnectorAsUsage>(*element); }

bool exactly(const Element* element, Types kind) noexcept { return element != nullptr && element->type_id() == kind; }

/// The feature's value expression, when it has one.
Expression* value_of(const Element* feature) noexcept {
    const auto* f = as<Feature>(feature);
    return f != nullptr ? f->value_expression() : nullptr;
}

ReferenceScope typed_scope(const Expression* expression) noexcept {
    if (expression == nullptr) return {nullptr, member};
    auto typing = ResultTyping{expression->result_typing()};
    return {typing.get(), static_cast<std::uint16_t>(member | (typing.tag() << 8))};
}

/// The first owned feature of the expression that carries a value expression.
const Expression* first_argument(const Namespace& expression) noexcept {
    const auto& children = expression.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        if (const Expression* value = value_of(children.element_at(i))) return value;
    }
    return nullptr;
}

/// (namespace, member flag) candidate of one element (first list of the rules).
ReferenceScope candidate(const Element& e) {
    Namespace* inner = owning_namespace_of(e);
    if (inner == nullptr) return {};
    Namespace* outer = owning_namespace_of(*inner);
    if (exactly(inner, Types::Feature) && outer != nullptr) {
        if (exactly(outer, Types::ConstructorExpression)) {
            inner = outer;
            outer = as<Namespace>(outer->owner_link());
        } else if (exactly(outer, Types::Feature) && exactly(outer->parent(), Types::ReturnParameterMembership)) {
            if (Namespace* above = owning_namespace_of(*outer); exactly(above, Types::ConstructorExpression)) {
                inner = outer;
                outer = above;
            }
        }
    }
    if (outer == nullptr || !is_instantiation(outer))
        return {inner, static_cast<std::uint16_t>(is_instantiation(inner) ? member : 0)};
    // e sits in an argument of the instantiation expression.
    bool in_value = e.type_id() == Types::FeatureValue ||
                    (!is<Relationship>(e) && exactly(e.parent(), Types::FeatureValue));
    return {in_value ? outer : inner, member};
}

}  // namespace

Namespace* owning_namespace_of(const Element& element) noexcept {
    for (Element* e = element.owner_link(); e != nullptr; e = e->owner_link())
        if (auto* ns = as<Namespace>(e)) return ns;
    return nullptr;
}

ReferenceScope owning_namespace_scope(const Element& element) {
    // Climb while the candidate is an expression that only forwards its
    // scope; a feature value always climbs once more, so that a value is
    // resolved around the feature it belongs to, not inside it.
    const Element* e = &element;
    ReferenceScope result = candidate(*e);
    for (;;) {
        bool feature_value = e->type_id() == Types::FeatureValue;
        if (feature_value && result.scope == nullptr) [[unlikely]]
            ::radude::detail::contract_violation_with_message("Postcondition failed: self", std::source_location::current(),
                                                    "{}", "A feature value must sit in a namespace");
        if (!feature_value && (result.scope == nullptr || (result.scope->type_id() != Types::FeatureReferenceExpression &&
                                                           !is_instantiation(result.scope))))
            break;
        const Element* next = as<OwningMembership>(result.scope->parent());
        if (next == nullptr) break;
        e = next;
        result = candidate(*e);
    }
    return result;
}

Namespace* owning_namespace_of_owner(const Element& element) {
    const Element* owner = element.owner_link();
    if (exactly(&element, Types::Expression) && exactly(owner, Types::FeatureReferenceExpression)) {
        auto* s = as<Namespace>(owning_namespace_scope(*owner).scope);
        const Element* owner_of_owner = owner->owner_link();
        if (owner_of_owner != nullptr && is<ParameterMembership>(owner_of_owner->parent())) return s;
        return s != nullptr ? owning_namespace_of(*s) : nullptr;
    }
    return owning_namespace_of(element);
}

std::optional<ReferenceScope> expression_scope(const Element& element) {
    if (element.type_id() == Types::FeatureChainExpression)
        return typed_scope(first_argument(static_cast<const Namespace&>(element)));
    if (const auto* assignment = as<AssignmentActionUsage>(&element)) {
        if (const ReferenceUsage* target = assignment->target_parameter())
            if (const Expression* value = target->value_expression()) return typed_scope(value);
        return ReferenceScope{const_cast<AssignmentActionUsage*>(assignment), 0};
    }
    return std::nullopt;
}

namespace {

ReferenceScope lexical(Namespace* ns) noexcept { return {ns, 0}; }

ReferenceScope connector_end_scope(const Relationship& r) {
    const Element* p = r.parent();
    const auto* f = as<Feature>(p);
    if (f == nullptr || !f->is_end()) return lexical(p ? owning_namespace_of(*p) : nullptr);
    Element* c = f->owner_link();
    if (c == nullptr || !is_connector(c)) return lexical(owning_namespace_of(*p));
    if (auto* succession = as<SuccessionAsUsage>(c)) {
        if (auto* transition = as<TransitionUsage>(succession->owner_link());
            transition != nullptr && transition->succession() == succession) {
            const auto& ends = succession->declared_ends();
            if (ends.size() > 1 && ends.element_at(1) == f) return lexical(owning_namespace_of(*transition));
        }
    }
    return lexical(as<Namespace>(c->owner_link()));
}

ReferenceScope chain_scope(const Relationship& r) {
    const Element* c = r.parent();
    if (c == nullptr || !is<Feature>(*c)) return lexical(c ? owning_namespace_of(*c) : nullptr);
    const auto& chain = static_cast<const Type&>(*c);
    const auto& list = chain.type_relationships();
    if (auto position = list.index_of_relationship(r)) {
        auto kinds = list.relationship_types();
        for (std::uint32_t i = *position; i-- > 0;)
            if (kinds[i] == Types::FeatureChaining) return {list.element_at(i), member};
    }
    const Element* owning = as<Relationship>(c->parent());
    if (owning != nullptr && is<Subsetting>(*owning)) {
        const Element* b = owning->parent();
        if (is<Feature>(b)) {
            const Element* d = b;
            Namespace* o = as<Namespace>(b->owner_link());
            if (o != nullptr && is_connector(o) && owning->type_id() == Types::ReferenceSubsetting) d = o;
            if (o != nullptr)
                if (auto scope = expression_scope(*o)) return *scope;
            return owning_namespace_scope(*d);
        }
        Namespace* ns = b != nullptr ? owning_namespace_of(*b) : nullptr;
        bool member_lookup = is_instantiation(ns) ||
                             (exactly(ns, Types::Feature) && exactly(ns->parent(), Types::ReturnParameterMembership) &&
                              exactly(ns->owner_link(), Types::ConstructorExpression));
        return {ns, static_cast<std::uint16_t>(member_lookup ? member : 0)};
    }
    if (auto* o = as<Namespace>(c->owner_link()))
        if (auto scope = expression_scope(*o)) return *scope;
    return owning_namespace_scope(*c);
}

}  // namespace

ReferenceScope reference_scope(const Element& element) {
    if (is_any<Comment, TextualRepresentation>(element)) return lexical(owning_namespace_of(element));
    if (!is<Relationship>(element)) {
        RADUDE_PRECONDITION(!is_abstract_kind(element.type_id()), "No reference scope for the abstract kind {}",
                             kind_name(element.type_id()));
        return {const_cast<Element*>(&element), 0};
    }
    const auto& r = static_cast<const Relationship&>(element);
    const Element* p = r.parent();
    Types kind = r.type_id();
    if (is<Membership>(r)) {
        if (auto* transition = as<TransitionUsage>(p); transition != nullptr && transition->source_member() == &r)
            return lexical(owning_namespace_of(*transition));
        if (Namespace* ns = owning_namespace_of(r))
            if (auto scope = expression_scope(*ns)) return *scope;
        return owning_namespace_scope(r);
    }
    switch (kind) {
    case Types::Dependency:
    case Types::Annotation:
    case Types::NamespaceImport:
    case Types::MembershipImport:
    case Types::MembershipExpose:
    case Types::NamespaceExpose:
    case Types::TypeFeaturing:
    case Types::FeatureInverting:
    case Types::Intersecting:
    case Types::Unioning:
    case Types::Disjoining:
    case Types::Differencing: return lexical(owning_namespace_of(r));
    case Types::Conjugation:
    case Types::PortConjugation: return lexical(p ? owning_namespace_of(*p) : nullptr);
    case Types::FeatureTyping:
    case Types::ConjugatedPortTyping:
    case Types::Specialization:
    case Types::Subclassification:
    case Types::Subsetting:
    case Types::Redefinition:
    case Types::CrossSubsetting: return p ? owning_namespace_scope(*p) : ReferenceScope{};
    case Types::ReferenceSubsetting: return connector_end_scope(r);
    case Types::FeatureChaining: return chain_scope(r);
    default: break;
    }
    RADUDE_PRECONDITION(!is_abstract_kind(kind), "No reference scope for the abstract kind {}", kind_name(kind));
    return {const_cast<Relationship*>(&r), 0};
}

}  // namespace radude::sysml
