// Rules on every element, on imports and on the names of namespaces.

#include "checks.hpp"
#include "documentation.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/name_index.hpp>
#include <radude/sysml.model/redefinition_map.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace radude::sysml::rules {

// ----------------------------------------------------------------- elements

RuleDescriptor ElementIsImpliedIncluded::descriptor() {
    return make_descriptor("element-is-implied-included", documentation("element-is-implied-included"));
}

void ElementIsImpliedIncluded::check(const Element& element, RuleContext& context) const {
    // A resolved element counts as having its implied relationships included.
    if (element.is_implied_included()) return;
    // Relationships that are not themselves types (connectors, associations
    // and their kin are types and carry their own implied heritage).
    static const RuleKinds relationships = kinds_of<Relationship>() & ~kinds_of<Type>();
    std::vector<Element*> owned;
    detail::collect_owned(element, owned);
    for (const Element* child : owned) {
        if (child == nullptr || !relationships.test(static_cast<std::size_t>(child->type_id()))) continue;
        if (!static_cast<const Relationship*>(child)->is_implied()) continue;
        context.report(at_node(element), "Element cannot have implied relationships included");
        return;
    }
}

// ------------------------------------------------------------------ imports

RuleDescriptor ImportExplicitVisibility::descriptor() {
    return make_descriptor("import-explicit-visibility", documentation("import-explicit-visibility"));
}

void ImportExplicitVisibility::check(const Import& import, RuleContext& context) const {
    if (is_visibility_unset(import)) context.report(at_node(import), "Imports must have explicit visibility.");
}

RuleDescriptor ImportTopLevelVisibility::descriptor() {
    return make_descriptor("import-top-level-visibility", documentation("import-top-level-visibility"));
}

void ImportTopLevelVisibility::check(const Import& import, RuleContext& context) const {
    // Without a keyword an exposure is private and any other import public.
    const VisibilityKind visibility = is_visibility_unset(import)
                                          ? (is_expose_kind(import.type_id()) ? VisibilityKind::Private
                                                                              : VisibilityKind::Public)
                                          : sysml::visibility(import);
    if (visibility == VisibilityKind::Private) return;
    const auto& document = static_cast<const GeneratedDocument&>(import.document_ref());
    const Element* owner = import.parent();
    if (owner == nullptr || owner != static_cast<const Element*>(document.root())) return;
    context.report(at_field(import, "visibility"), "Top level import must be private.");
}

// --------------------------------------------------------------- namespaces

namespace {

// One step of a specialization path: the relationship and the general it reaches.
struct PathEntry {
    const Relationship* relationship;
    const Type* general;
};

// The element a shadowing diagnostic names: an owning membership's member,
// else the membership itself.
const Element& shadowed_element(const Membership& membership) {
    if (is<OwningMembership>(membership)) {
        if (const Element* member = membership.member_element()) return *member;
    }
    return membership;
}

std::optional<std::string> full_name(const Element& element) {
    std::vector<std::string_view> parts;
    for (const Element* current = &element; current != nullptr; current = current->owning_namespace()) {
        if (current->owning_namespace() == nullptr) break;  // the root namespace has no name
        auto name = current->name();
        if (!name || name->view().empty()) return std::nullopt;
        parts.push_back(name->view());
    }
    if (parts.empty()) return std::nullopt;
    std::string text;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!text.empty()) text += "::";
        text += *it;
    }
    return text;
}

void report_shadowing(RuleContext& context, const Membership& other, const StringID& name,
                      const Membership& reporting, std::string note, std::span<const PathEntry> path) {
    DiagnosticArgs args = at_name(reporting, DiagnosticSeverity::Error, name);
    args.related_information.push_back(note_at_name(other, std::move(note), name));
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        auto info = note_at(*it->relationship,
                            fmt::format("Because {} is {}specialized through {}",
                                        full_name(*it->general).value_or(qualified_name(*it->general)),
                                        it->relationship->is_implied() ? "implicitly " : "",
                                        kind_name(it->relationship->type_id())));
        info.depth = 1;
        args.related_information.push_back(std::move(info));
    }
    if (auto shadowed = full_name(shadowed_element(other))) {
        context.report(std::move(args), "Member name '{}' shadows {}", name.view(), *shadowed);
    } else {
        context.report(std::move(args), "Member name '{}' shadows another member", name.view());
    }
}

void check_owned_members(const Namespace& ns, const NameIndex& index, RuleContext& context) {
    const auto& list = ns.owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const auto* membership = as<Membership>(list.relationships()[i]);
        if (membership == nullptr || membership->member_element() == nullptr) continue;
        const Element& named = membership->type_id() == Types::Membership
                                   ? static_cast<const Element&>(*membership)
                                   : *membership->member_element();
        const auto name = named.name();
        const auto short_name = named.short_name();
        auto look_up = [&](const StringID& key) {
            if (key.view().empty()) return;
            const Membership* found = index.find(key);
            if (found != nullptr && found != membership)
                report_shadowing(context, *found, key, *membership, "First declared here", {});
        };
        if (name) look_up(*name);
        if (short_name && (!name || *name != *short_name)) look_up(*short_name);
    }
}

// Whether `type` redefines a feature named `name` that `owner` owns: its
// redefinition map (name to the owning type of the redefined feature)
// records it, or its own member of that name redefines such a feature.
bool redefines_from(const Type& type, const StringID& name, const Type* owner) {
    if (owner == nullptr) return false;
    auto owned_by = [&](const Element* feature) { return is<Feature>(feature) && owner_of(*feature) == owner; };
    if (const RedefinitionMap* map = type.redefined_names()) {
        for (const auto& [key, general] : map->entries())
            if (key == name && general == owner) return true;
    }
    const NameIndex* index = type.name_index();
    const Membership* member = index != nullptr ? index->find(name) : nullptr;
    const auto* feature = member != nullptr ? as<Feature>(member->member_element()) : nullptr;
    if (feature == nullptr) return false;
    const auto& heritage = feature->heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != Types::Redefinition) continue;
        // A redefinition of the inherited feature, or of one it redefines in turn.
        const Element* redefined = heritage.elements()[i];
        if (owned_by(redefined)) return true;
        if (is<Feature>(redefined) && redefined->name() && *redefined->name() == name) return true;
    }
    return false;
}

void check_inherited_members(const Type& type, const NameIndex& own, RuleContext& context) {
    std::vector<PathEntry> path;
    // Handled names split into levels, one level per path entry; a level is
    // dropped with its names when the walk returns above its general.
    std::vector<std::vector<StringID>> handled(1);
    auto is_handled = [&](const StringID& name) {
        return std::any_of(handled.begin(), handled.end(), [&](const auto& level) {
            return std::find(level.begin(), level.end(), name) != level.end();
        });
    };
    auto stream = heritage_stream(type, HeritageOptions{true, true, true});
    while (auto entry = stream.next()) {
        if (entry->relationship == nullptr || entry->target == nullptr) continue;
        const std::size_t depth = std::max<std::uint32_t>(entry->depth, 1);
        const std::size_t length = path.size();
        if (length > depth) handled.resize(handled.size() - std::min(handled.size() - 1, length - depth + 1));
        path.resize(std::min(path.size(), depth - 1));
        path.push_back({entry->relationship, entry->target});
        handled.emplace_back();

        const NameIndex* inherited = entry->target->name_index();
        if (inherited == nullptr || inherited->size() == 0) continue;
        const bool own_smaller = own.size() < inherited->size();
        const NameIndex& walk = own_smaller ? own : *inherited;
        const NameIndex& other = own_smaller ? *inherited : own;
        std::vector<std::pair<StringID, std::pair<const Membership*, const Membership*>>> matches;
        walk.for_each([&](const StringID& name, const Membership& membership) {
            const Membership* found = other.find(name);
            if (found == nullptr) return;
            const Membership* m1 = own_smaller ? &membership : found;
            const Membership* m2 = own_smaller ? found : &membership;
            matches.push_back({name, {m1, m2}});
        });
        for (const auto& [name, pair] : matches) {
            const auto [m1, m2] = pair;
            if (is_handled(name) || m1 == m2) continue;
            if (sysml::visibility(*m2) == VisibilityKind::Private) continue;
            const auto* feature = is<OwningMembership>(*m2) ? as<Feature>(m2->member_element()) : nullptr;
            if (feature != nullptr) {
                // Parameters and ends of a specialization redefine those of
                // its general by position, whatever names they reuse.
                const auto* own = as<Feature>(m1->member_element());
                auto positional = [](const Feature& f) {
                    return f.is_end() || f.direction().has_value() || is<ParameterMembership>(f.parent());
                };
                if (own != nullptr && positional(*own) && positional(*feature)) {
                    handled.back().push_back(name);
                    continue;
                }
                const auto* feature_owner = as<Type>(owner_of(*feature));
                if (feature_owner == nullptr) {
                    handled.back().push_back(name);
                    continue;
                }
                bool redefined = false;
                if (const auto* m1_owner = as<Type>(m1->parent())) redefined = redefines_from(*m1_owner, name, feature_owner);
                for (std::size_t i = path.size(); !redefined && i-- > 1;)
                    redefined = redefines_from(*path[i - 1].general, name, feature_owner);
                if (redefined) {
                    handled.back().push_back(name);
                    continue;
                }
            }
            report_shadowing(context, *m2, name, *m1, "Inherited from here", path);
            handled.back().push_back(name);
        }
    }
}

}  // namespace

RuleDescriptor NamespaceDistinguishability::descriptor() {
    return make_descriptor("namespace-distinguishability", documentation("namespace-distinguishability"));
}

RuleKinds NamespaceDistinguishability::kinds() {
    RuleKinds set = kinds_of<Namespace>();
    set &= ~kinds_of<InvocationExpression>();
    set &= ~kinds_of<FeatureReferenceExpression>();
    set &= ~kinds_of<LiteralExpression>();
    set &= ~kinds_of<NullExpression>();
    set &= ~kinds_of<BindingConnector>();
    set |= exactly<BindingConnectorAsUsage>();
    return set;
}

void NamespaceDistinguishability::check(const Namespace& ns, RuleContext& context) const {
    const NameIndex* index = ns.name_index();
    if (index == nullptr || index->size() == 0) return;
    check_owned_members(ns, *index, context);
    if (const auto* type = as<Type>(&ns)) check_inherited_members(*type, *index, context);
}

}  // namespace radude::sysml::rules
