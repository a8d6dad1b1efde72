// The heritage stream and the queries built on it.

#include "radude/sysml.model/heritage_stream.hpp"

#include "radude/sysml.model/document.hpp"

#include <string>
#include <type_traits>

namespace radude::sysml {

namespace {

bool is_conjugation_kind(Types kind) noexcept { return kind == Types::Conjugation || kind == Types::PortConjugation; }

/// The target of a feature's last `FeatureChaining`, searching from the end.
Feature* last_chaining(const Type& type) noexcept {
    const auto& list = type.type_relationships();
    auto kinds = list.relationship_types();
    for (std::size_t i = kinds.size(); i-- > 0;) {
        if (kinds[i] != Types::FeatureChaining) continue;
        auto* chaining = static_cast<FeatureChaining*>(list.relationships()[i]);
        return as<Feature>(chaining->target_element());
    }
    return nullptr;
}

std::optional<FeatureDirectionKind> own_direction(const Feature& feature) noexcept {
    unsigned declared = feature.get_header(header::declared_direction);
    if (declared != 3) return static_cast<FeatureDirectionKind>(declared);
    unsigned imposed = feature.get_header(header::effective_direction);
    if (imposed != 3) return static_cast<FeatureDirectionKind>(imposed);
    return std::nullopt;
}

/// The type is a namespace whose names, walking owners upwards, are the
/// segments from last to first, ending directly in a root namespace.
template <class Segment>
bool has_qualified_name(const Element& type, std::span<const Segment> segments) {
    const Element* e = &type;
    if (!is<Namespace>(*e)) return false;
    for (std::size_t i = segments.size(); i-- > 0;) {
        auto name = e->declared_name();
        auto short_name = e->declared_short_name();
        bool match;
        if constexpr (std::is_same_v<Segment, StringID>)
            match = (name && *name == segments[i]) || (short_name && *short_name == segments[i]);
        else
            match = (name && name->view() == std::string_view(segments[i])) ||
                    (short_name && short_name->view() == std::string_view(segments[i]));
        if (!match) return false;
        e = e->owner_link();
        if (e == nullptr || !is<Namespace>(*e)) return false;
    }
    return e->owner_link() == nullptr && e->parent() == nullptr;
}

template <class Pred>
bool search(const Type& type, HeritageOptions options, Pred pred) {
    if (pred(type)) return true;
    auto stream = heritage_stream(type, options);
    while (auto s = stream.next())
        if (pred(*s->target)) return true;
    return false;
}

}  // namespace

const Feature& feature_target(const Feature& feature) noexcept {
    const Feature* last = last_chaining(feature);
    return last != nullptr ? *last : feature;
}

HeritageStream::HeritageStream(const Type& type, HeritageOptions options)
    : impl_(TLCache<detail::HeritageStreamImpl>::borrow()) {
    impl_->options = options;
    auto& root = const_cast<Type&>(type);
    impl_->stack.push_back({&root, 0, true, false, root.type_id()});
}

HeritageStream heritage_stream(const Type& type, HeritageOptions options) { return HeritageStream(type, options); }

std::optional<Supertype> HeritageStream::push(Relationship& relationship, Element& target, bool conjugation) {
    auto& impl = *impl_;
    RADUDE_PRECONDITION(is<Type>(target), "Heritage target {} is not a type", kind_name(target.type_id()));
    if (impl.options.unique && !impl.visited.insert(&target).second) return std::nullopt;
    bool parity = impl.stack.back().conjugated != conjugation;
    auto& type = static_cast<Type&>(target);
    impl.stack.push_back({&type, 0, true, parity, type.type_id()});
    return Supertype{relationship.type_id(), type.type_id(), &relationship, &type,
                     static_cast<std::uint32_t>(impl.stack.size() - 1), parity};
}

std::optional<Supertype> HeritageStream::next() {
    auto& impl = *impl_;
    auto unwrap = [&](Relationship& relationship, Element* target) -> Element* {
        if (!impl.options.unwrap_chaining || relationship.type_id() == Types::FeatureChaining) return target;
        auto* feature = as<Feature>(target);
        if (feature == nullptr || feature->parent() != &relationship) return target;
        return const_cast<Feature*>(&feature_target(*feature));
    };
    while (!impl.stack.empty()) {
        auto& entry = impl.stack.back();
        if (!entry.expand) {
            impl.stack.pop_back();
            continue;
        }
        const auto& list = entry.type->heritage();
        auto kinds = list.relationship_types();
        if (entry.next_index == 0) {
            bool conjugated = false;
            std::optional<Supertype> yielded;
            for (std::size_t i = 0; i < kinds.size(); ++i) {
                if (!is_conjugation_kind(kinds[i])) continue;
                entry.expand = false;
                conjugated = true;
                auto* relationship = list.relationship_at(static_cast<std::uint32_t>(i));
                Element* target = unwrap(*relationship, list.element_at(static_cast<std::uint32_t>(i)));
                RADUDE_PRECONDITION(target != nullptr, "Conjugation without a target");
                yielded = push(*relationship, *target, true);
                break;
            }
            // A conjugated type reached before yields nothing; the walk goes
            // on with the rest of the stack.
            if (yielded) return yielded;
            if (conjugated) continue;
        }
        while (entry.next_index < kinds.size()) {
            std::uint32_t i = entry.next_index;
            auto* relationship = list.relationship_at(i);
            if (!impl.options.include_implicit && relationship->is_implied()) {
                entry.next_index = static_cast<std::uint32_t>(kinds.size());
                break;
            }
            ++entry.next_index;
            Element* target = unwrap(*relationship, list.element_at(i));
            RADUDE_PRECONDITION(target != nullptr, "Heritage relationship without a target");
            // `push` may grow the stack: `entry` is not used after it.
            if (auto s = push(*relationship, *target, false)) return s;
        }
        auto& top = impl.stack.back();
        top.expand = false;
        if (impl.options.unwrap_chaining && is<Feature>(*top.type)) {
            const auto& chains = top.type->type_relationships();
            auto chain_kinds = chains.relationship_types();
            for (std::size_t i = chain_kinds.size(); i-- > 0;) {
                if (chain_kinds[i] != Types::FeatureChaining) continue;
                auto* relationship = chains.relationship_at(static_cast<std::uint32_t>(i));
                Element* target = chains.element_at(static_cast<std::uint32_t>(i));
                if (target == nullptr) break;
                if (auto s = push(*relationship, *target, false)) return s;
                break;
            }
        }
    }
    return std::nullopt;
}

void HeritageStream::prune() {
    if (!impl_->stack.empty()) impl_->stack.pop_back();
}

bool conforms(const Type& type, const Type& other) {
    return search(type, {true, true, true}, [&](const Type& t) { return &t == &other; });
}

bool specializes(const Type& type, const Type& other) {
    return search(type, {false, true, true}, [&](const Type& t) { return &t == &other; });
}

bool conforms(const Type& type, std::span<const std::string_view> name) {
    return search(type, {true, true, true}, [&](const Type& t) { return has_qualified_name(t, name); });
}

bool specializes(const Type& type, std::span<const std::string_view> name) {
    return search(type, {false, true, true}, [&](const Type& t) { return has_qualified_name(t, name); });
}

bool specializes_any(const Type& type, std::span<const std::span<const std::string_view>> names) {
    return search(type, {false, true, true}, [&](const Type& t) {
        for (const auto& name : names)
            if (has_qualified_name(t, name)) return true;
        return false;
    });
}

bool conforms(const Type& type, std::span<const StringID> name) {
    return search(type, {true, true, true}, [&](const Type& t) { return has_qualified_name(t, name); });
}

bool specializes(const Type& type, std::span<const StringID> name) {
    return search(type, {false, true, true}, [&](const Type& t) { return has_qualified_name(t, name); });
}

bool conforms(const Type& type, std::span<const std::string> name) {
    return search(type, {true, true, true}, [&](const Type& t) { return has_qualified_name(t, name); });
}

bool specializes(const Type& type, std::span<const std::string> name) {
    return search(type, {false, true, true}, [&](const Type& t) { return has_qualified_name(t, name); });
}

std::optional<FeatureDirectionKind> direction_of(const Type& type, const Feature& feature) {
    auto d = own_direction(feature);
    if (!d) return std::nullopt;
    const auto* owner = as<Type>(feature.owner_link());
    if (owner == nullptr || owner == &type) return d;
    auto stream = heritage_stream(type, {true, true, true});
    while (auto s = stream.next()) {
        if (s->target != owner) continue;
        if (!s->is_conjugated) return d;
        return static_cast<FeatureDirectionKind>(2 - static_cast<int>(*d));
    }
    return std::nullopt;
}

}  // namespace radude::sysml
