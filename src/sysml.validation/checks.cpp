#include "checks.hpp"

#include <fmt/format.h>

namespace radude::sysml::rules {

const Element* report_duplicate_relationships(const GenericRelatedElements& list, RuleContext& context,
                                              std::string_view message, std::string_view noun,
                                              const RuleKinds& kinds, const Element* first) {
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (!kinds.test(static_cast<std::size_t>(list.relationship_types()[i]))) continue;
        const Element* relationship = list.relationships()[i];
        if (relationship == nullptr) continue;
        if (first == nullptr) {
            first = relationship;
            continue;
        }
        DiagnosticArgs args = at_node(*relationship);
        args.related_information.push_back(note_at(*first, fmt::format("First {} declared here", noun)));
        context.report(std::move(args), "{}", message);
    }
    return first;
}

const Element* owner_of(const Element& element) noexcept {
    if (const Element* owner = element.owner_link()) return owner;
    const Element* parent = element.parent();
    if (parent == nullptr || is<Relationship>(element)) return parent;
    if (is<Relationship>(*parent)) return parent->parent();
    return parent;
}

void check_owning_type(const Element& element, const RuleKinds& owner_kinds, RuleContext& context,
                       std::string_view message) {
    const Element* owner = owner_of(element);
    if (owner == nullptr) return;
    if (owner_kinds.test(static_cast<std::size_t>(owner->type_id()))) return;
    context.report(at_node(element), "{}", message);
}

}  // namespace radude::sysml::rules

#include <radude/sysml.model/featuring_stream.hpp>
#include <radude/sysml.model/heritage_stream.hpp>

#include <algorithm>

#include <boost/unordered/unordered_flat_set.hpp>

namespace radude::sysml::rules {

namespace {

void fill_featuring_set(const Feature& feature, bool use_owning_type_if_variable,
                        boost::unordered_flat_set<const Type*>& set) {
    if (use_owning_type_if_variable && feature.is_variable()) {
        if (const Type* owner = feature.owning_type()) set.insert(owner);
        return;
    }
    auto stream = featuring_types(feature);
    while (auto featuring = stream.next())
        if (featuring->type != nullptr) set.insert(featuring->type);
}

}  // namespace

FeaturingComparison featuring_types_equal(const Feature& a, const Feature& b, bool use_owning_type_if_variable) {
    thread_local boost::unordered_flat_set<const Type*> a_set;
    thread_local boost::unordered_flat_set<const Type*> b_set;
    fill_featuring_set(a, use_owning_type_if_variable, a_set);
    fill_featuring_set(b, use_owning_type_if_variable, b_set);
    FeaturingComparison result{a_set.size(), b_set.size(), false};
    if (a_set.size() == b_set.size()) {
        result.equal = true;
        for (const Type* type : a_set)
            if (!b_set.contains(type)) {
                result.equal = false;
                break;
            }
    }
    a_set.clear();
    b_set.clear();
    return result;
}

const Relationship* first_relationship_of(const GenericRelatedElements& list, Types kind) noexcept {
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.relationship_types()[i] == kind)
            if (const auto* relationship = as<Relationship>(list.relationships()[i])) return relationship;
    return nullptr;
}

bool is_variable_feature(const Feature& feature) {
    if (feature.is_variable()) return true;
    if (!is<Usage>(feature) || feature.is_portion()) return false;
    static const RuleKinds occurrences = kinds_of<OccurrenceDefinition>() | kinds_of<OccurrenceUsage>();
    const Type* owner = feature.owning_type();
    return owner != nullptr && occurrences.test(static_cast<std::size_t>(owner->type_id()));
}

std::vector<const Type*> most_specific_types(const std::vector<const Type*>& types) {
    std::vector<const Type*> out;
    for (const Type* type : types) {
        // A type given twice counts once: it is as specific as itself.
        if (std::find(out.begin(), out.end(), type) != out.end()) continue;
        const bool general = std::any_of(types.begin(), types.end(), [&](const Type* other) {
            return other != type && specializes(*other, *type);
        });
        if (!general) out.push_back(type);
    }
    return out;
}

void report_duplicate_heritage(const Type& type, RuleContext& context, Types kind, std::string_view noun,
                               const std::optional<StringID>& code) {
    const auto& heritage = type.heritage();
    const Element* first = nullptr;
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != kind) continue;
        const Element* relationship = heritage.relationships()[i];
        if (relationship == nullptr) continue;
        if (first == nullptr) {
            first = relationship;
            continue;
        }
        DiagnosticArgs args = at_node(*relationship);
        if (code) args.code = *code;
        args.related_information.push_back(note_at(*first, fmt::format("Previous {} here", noun)));
        context.report(std::move(args), "At most one {} is allowed", noun);
    }
}

}  // namespace radude::sysml::rules
