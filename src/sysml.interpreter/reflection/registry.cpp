// The per-kind property maps, built once from the generated bindings.

#include "radude/sysml.interpreter/reflection.hpp"

#include "reflection/table.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <boost/unordered/unordered_flat_map.hpp>

#include <array>
#include <string>

namespace radude::sysml::vm::detail {
namespace {

struct Registry {
    std::array<PropertyMap, kind_count> maps;
    std::array<const PropertyMap*, kind_count> tables{};
    boost::unordered_flat_map<std::string, unsigned> kinds_by_name;

    Registry() {
        for (std::size_t k = 0; k < kind_count; ++k) tables[k] = &maps[k];
        for (const ReflectionBinding& binding : generated_reflection_bindings()) {
            // Interning makes a name shared by several maps one handle.
            maps[binding.kind].emplace(StringID(binding.name), binding.getter);
        }
        for (unsigned k = 0; k < kind_count; ++k)
            kinds_by_name.emplace(std::string(kind_name(static_cast<Types>(k))), k);
    }
};

const Registry& registry() {
    static const Registry instance;
    return instance;
}

}  // namespace

std::optional<ReflectionKey> make_reflection_key(const Feature& feature) {
    const Element* owner = feature.owner();
    if (owner == nullptr || (owner->type_id() != Types::Metaclass && owner->type_id() != Types::MetadataDefinition))
        return std::nullopt;
    // Only the metaclasses of the standard library describe the metamodel.
    if (owner->document_ref().document_tier() != DocumentTier::StandardLibrary) return std::nullopt;
    auto owner_name = owner->name();
    auto feature_name = feature.name();
    if (!owner_name || !feature_name) return std::nullopt;
    const auto& kinds = registry().kinds_by_name;
    auto found = kinds.find(owner_name->str());
    if (found == kinds.end()) return std::nullopt;
    return ReflectionKey{found->second, *feature_name};
}

ReflectionGetter find_reflection_getter(const ReflectionKey& key) noexcept {
    if (key.kind >= kind_count) return nullptr;
    const PropertyMap& map = registry().maps[key.kind];
    auto found = map.find(key.name);
    return found != map.end() ? found->second : nullptr;
}

ReflectionGetter find_reflection_getter(unsigned kind, std::string_view name) {
    return find_reflection_getter(ReflectionKey{kind, StringID(name)});
}

std::span<const PropertyMap* const> reflection_tables() noexcept { return registry().tables; }

std::span<const ReflectionBinding> reflection_bindings() noexcept { return generated_reflection_bindings(); }

std::size_t reflection_name_count() noexcept { return generated_reflection_name_count(); }

}  // namespace radude::sysml::vm::detail
