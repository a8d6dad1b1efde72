// The per-kind property maps, built once from the generated bindings.

#include "radude/sysml.interpreter/reflection.hpp"

#include "reflection/table.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <boost/unordered/unordered_flat_map.hpp>

#include <array>
#include <cstddef>
#include <memory_resource>
#include <string>
#include <vector>

namespace radude::sysml::vm::detail {
namespace {

// The inline buffer holds every map of the tables; a chunk taken later is
// half as large again.
constexpr std::size_t refl_buffer_size = 73216;

struct StaticResource {
    alignas(std::max_align_t) std::array<std::byte, refl_buffer_size> buffer;
    std::pmr::monotonic_buffer_resource resource{buffer.data(), buffer.size(), std::pmr::get_default_resource()};
};

struct Registry {
    std::vector<PropertyMap> maps;
    std::array<const PropertyMap*, kind_count> tables{};
    boost::unordered_flat_map<std::string, unsigned> kinds_by_name;

    Registry() {
        // The resource is created first, so it outlives the maps at exit.
        std::pmr::polymorphic_allocator<std::pair<const StringID, ReflectionGetter>> allocator(&unsafe_refl_resource());
        maps.reserve(kind_count);
        for (std::size_t k = 0; k < kind_count; ++k) tables[k] = &maps.emplace_back(allocator);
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

std::pmr::memory_resource& unsafe_refl_resource() {
    static StaticResource instance;
    return instance.resource;
}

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
