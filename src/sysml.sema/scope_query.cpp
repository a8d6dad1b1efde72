// The scope query: own members, then imports, then general types, depth
// first over an explicit stack.

#include "radude/sysml.sema/scope_query.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <algorithm>

namespace radude::sysml {

namespace {

bool is_conjugation_kind(Types kind) noexcept { return kind == Types::Conjugation || kind == Types::PortConjugation; }

Visibility max_visibility(Visibility a, Visibility b) noexcept {
    return static_cast<Visibility>(std::max(static_cast<unsigned>(a), static_cast<unsigned>(b)));
}

bool names_match(const Membership& membership, const StringID& name) {
    if (auto n = member_name(membership); n && *n == name) return true;
    if (auto n = member_short_name(membership); n && *n == name) return true;
    return false;
}

/// The general type a heritage entry names, looking through an owned chain.
Element* general_of(const GenericRelatedElements& list, std::uint32_t i) {
    Element* target = list.element_at(i);
    auto* feature = as<Feature>(target);
    if (feature != nullptr && feature->parent() == list.relationship_at(i))
        return const_cast<Feature*>(&feature_target(*feature));
    return target;
}

/// The element owns metadata whose type conforms to `type`.
bool has_metadata(const Element& element, const Type& type) {
    const auto* ns = as<Namespace>(&element);
    if (ns == nullptr) return false;
    for (const auto* list : {&ns->prefixes(), &ns->owned_relationship_list()})
        for (std::uint32_t i = 0; i < list->size(); ++i) {
            const Element* owned = list->element_at(i);
            if (owned == nullptr || !is_any<MetadataFeature, MetadataUsage>(*owned)) continue;
            if (conforms(static_cast<const Type&>(*owned), type)) return true;
        }
    return false;
}

}  // namespace

bool visible_at(const Relationship& membership, Visibility level) noexcept {
    switch (level) {
    case Visibility::All: return true;
    case Visibility::Inherited: return visibility(membership) != VisibilityKind::Private;
    case Visibility::Public: return visibility(membership) == VisibilityKind::Public;
    }
    return false;
}

void ScopeQuery::reset(StringID name) {
    name_ = std::move(name);
    work_.clear();
    visited_.clear();
    incomplete_ = false;
}

Membership* ScopeQuery::search(const Namespace& start, Visibility visibility, bool skip_own) {
    work_.clear();
    hiding_enabled_ = true;
    work_.push_back({&start, visibility, skip_own, false, false});
    return run();
}

Membership* ScopeQuery::search_general_types(const Type& type, Visibility visibility) {
    work_.clear();
    // A redefinition may name a feature that another general type already
    // redefines: nothing is hidden from it.
    hiding_enabled_ = false;
    push_general_types(type, visibility, type.redefined_names());
    std::reverse(work_.begin(), work_.end());
    return run();
}

Membership* ScopeQuery::run() {
    while (!work_.empty()) {
        const Item item = work_.back();
        work_.pop_back();
        if (item.hit != nullptr) {
            if (!passes_filter(item.filter, *item.hit)) continue;
            work_.clear();
            return item.hit;
        }
        if (Membership* found = examine(item)) {
            work_.clear();
            return found;
        }
    }
    return nullptr;
}

Membership* ScopeQuery::match_membership(Membership& membership, Visibility level) {
    if (!visible_at(membership, level)) return nullptr;
    return &membership;
}

Membership* ScopeQuery::examine(const Item& item) {
    const Namespace& ns = *item.ns;
    if (is_placeholder(ns)) {
        incomplete_ = true;
        return nullptr;
    }
    // A namespace is examined again only at a more permissive level (or
    // when this visit asks for its nested namespaces too).
    if (!item.skip_own && !item.recursive) {
        auto [it, inserted] = visited_.try_emplace(&ns, item.visibility);
        if (!inserted) {
            if (static_cast<unsigned>(it->second) <= static_cast<unsigned>(item.visibility)) return nullptr;
            it->second = item.visibility;
        }
    }
    if (!item.skip_own) {
        if (Membership* m = find_member(ns, name_)) {
            const bool hidden = hiding_enabled_ && item.hiding != nullptr && is<Feature>(m->member_element()) &&
                                item.hiding->contains(name_, &ns);
            if (!hidden && passes_filter(item.filter, *m))
                if (Membership* hit = match_membership(*m, item.visibility)) return hit;
        }
    }
    // Examined next: the imports, the nested namespaces of a recursive
    // import, then the general types (pushed in that order, then reversed
    // so that the first comes out first).
    const auto mark = work_.size();
    push_imports(item);
    if (item.recursive) {
        const auto first = work_.size();
        push_nested(ns);
        for (auto i = first; i < work_.size(); ++i) work_[i].filter = item.filter;
    }
    if (const auto* type = as<Type>(&ns)) {
        const RedefinitionMap* hiding = type->redefined_names() != nullptr ? type->redefined_names() : item.hiding;
        const auto first = work_.size();
        push_general_types(*type, max_visibility(item.visibility, Visibility::Inherited), hiding);
        for (auto i = first; i < work_.size(); ++i) work_[i].filter = item.filter;
    }
    std::reverse(work_.begin() + static_cast<std::ptrdiff_t>(mark), work_.end());
    return nullptr;
}

void ScopeQuery::push_general_types(const Type& type, Visibility level, const RedefinitionMap* hiding) {
    const auto& list = type.heritage();
    auto kinds = list.relationship_types();
    // A conjugated type has exactly the members of its original.
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_conjugation_kind(kinds[i])) continue;
        if (auto* general = as<Namespace>(general_of(list, i))) {
            if (is_placeholder(*general)) incomplete_ = true;
            else work_.push_back({general, level, false, false, false, nullptr, hiding});
        }
        return;
    }
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        auto* general = as<Namespace>(general_of(list, i));
        if (general == nullptr || general == &type) continue;
        if (is_placeholder(*general)) {
            incomplete_ = true;
            continue;
        }
        work_.push_back({general, level, false, false, false, nullptr, hiding});
    }
    // A feature defined by a chain has the members of the chain's last feature.
    if (is<Feature>(type)) {
        const auto& chains = type.type_relationships();
        auto chain_kinds = chains.relationship_types();
        for (std::uint32_t i = chain_kinds.size(); i-- > 0;) {
            if (chain_kinds[i] != Types::FeatureChaining) continue;
            if (auto* last = as<Namespace>(chains.element_at(i))) {
                if (is_placeholder(*last)) incomplete_ = true;
                else work_.push_back({last, level, false, false, false, nullptr, hiding});
            }
            break;
        }
    }
}

void ScopeQuery::push_imports(const Item& item) {
    const Namespace& ns = *item.ns;
    const auto first = work_.size();
    struct Inherit {
        std::vector<Item>& work;
        std::size_t first;
        const Namespace* filter;
        ~Inherit() {
            for (auto i = first; i < work.size(); ++i)
                if (work[i].filter == nullptr) work[i].filter = filter;
        }
    };
    // A filter package's own imports bring only what its conditions pass,
    // also to a search that starts inside the conditions.
    const bool filters = item.filter_package || (ns.parent() != nullptr && is<Import>(*ns.parent()));
    Inherit inherit{work_, first, filters ? item.ns : item.filter};
    // Kinds are read from the list's own kind column: most owned
    // relationships are memberships, and loading each one to learn that
    // costs a cache miss per member of every namespace searched.
    const auto& owned = ns.owned_relationship_list();
    const auto kinds = owned.relationship_types();
    const auto relationships = owned.relationships();
    const auto& imports = ClassInfo<Import>::row;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (!detail::in_row(imports, kinds[i]) || is_expose_kind(kinds[i])) continue;
        Element* r = relationships[i];
        if (r == nullptr) continue;
        auto& import = static_cast<Import&>(*r);
        if (item.visibility != Visibility::All && !item.filter_package &&
            visibility(import) != VisibilityKind::Public)
            continue;
        Element* target = import.imported_element();
        if (target == nullptr) continue;
        if (is_placeholder(*target)) {
            incomplete_ = true;
            continue;
        }
        const bool recursive = import.get_header(header::is_recursive) != 0;
        if (auto* membership = as<Membership>(target); membership != nullptr && is<MembershipImport>(import)) {
            if (names_match(*membership, name_)) {
                // A hit, taken when the stack reaches it.
                work_.push_back({nullptr, Visibility::Public, false, false, false, membership});
            }
            Element* member = membership->member_element();
            if (recursive && member != nullptr && is<Namespace>(*member)) {
                if (is_placeholder(*member)) incomplete_ = true;
                else work_.push_back({static_cast<Namespace*>(member), Visibility::Public, false, true, false});
            }
            continue;
        }
        if (auto* imported = as<Namespace>(target)) {
            const bool filter = imported->parent() == &import;
            work_.push_back({imported, Visibility::Public, false, recursive, filter});
        }
    }
}

bool ScopeQuery::holds_resolving(const Element& condition) const {
    for (const Element* e = resolving_; e != nullptr; e = e->parent())
        if (e == &condition) return true;
    return false;
}

bool ScopeQuery::passes_filter(const Namespace* filter, const Membership& membership) {
    if (filter == nullptr) return true;
    const Element* member = membership.member_element();
    if (member == nullptr || is_placeholder(*member)) return true;
    const auto& children = filter->owned_relationship_list();
    auto kinds = children.relationship_types();
    conditions_.clear();
    bool structural_pass = true;
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::ElementFilterMembership) continue;
        const auto* expression = as<Expression>(children.element_at(i));
        if (expression == nullptr) continue;
        conditions_.push_back(expression);
        // A metadata test (`@T`) whose type is not resolved yet may change
        // its answer: the member passes for now and the search is marked
        // incomplete, so the final answer waits for the type.
        const auto* condition = as<OperatorExpression>(expression);
        if (condition == nullptr || condition->explicit_operator() != Operator::At) continue;
        const Type* required = nullptr;
        for (Element* r : condition->owned_relationship_list().relationships()) {
            if (r == nullptr || r->type_id() != Types::ParameterMembership) continue;
            const auto* operand = as<Feature>(static_cast<Membership*>(r)->member_element());
            if (operand == nullptr) break;
            const auto& list = operand->heritage();
            for (std::uint32_t j = 0; j < list.size() && required == nullptr; ++j)
                if (list.relationship_types()[j] == Types::FeatureTyping) required = as<Type>(list.element_at(j));
            break;
        }
        if (required == nullptr) continue;
        if (is_placeholder(*required)) {
            if (filter_evaluator_ != nullptr && (filters_final_ || holds_resolving(*expression))) continue;
            incomplete_ = true;
            if (filter_evaluator_ != nullptr) return true;
            continue;
        }
        if (!has_metadata(*member, *required)) structural_pass = false;
    }
    if (filter_evaluator_ == nullptr || conditions_.empty()) return structural_pass;
    const std::vector<const Expression*> conditions = std::move(conditions_);
    conditions_.clear();
    return filter_evaluator_->passes(*member, conditions);
}

void ScopeQuery::push_nested(const Namespace& ns) {
    for (Element* r : ns.owned_relationship_list().relationships()) {
        auto* membership = as<OwningMembership>(r);
        if (membership == nullptr || visibility(*membership) != VisibilityKind::Public) continue;
        if (auto* member = as<Namespace>(membership->member_element()))
            work_.push_back({member, Visibility::Public, false, true, false});
    }
}

}  // namespace radude::sysml
