#pragma once
// Reflection of metamodel properties. Model expressions may read a property
// such as `declaredName` or `ownedMember` of an element reached through
// metadata access or `meta`; the property is a feature of a standard-library
// metaclass. The registry holds, per element kind, a map from the interned
// property name to the getter that reads it. A map holds only the properties
// its metaclass declares itself: lookups are keyed by the declaring
// metaclass, so no walk over supertypes is needed.
//
// The maps are built once, on first use, under thread-safe one-time
// initialisation and are read without locks afterwards; they live until the
// process ends.

#include "radude/core/expected.hpp"
#include "radude/core/string_id.hpp"
#include "radude/sysml.interpreter/context.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace radude::sysml {
class Element;
class Feature;
}  // namespace radude::sysml

namespace radude::sysml::vm::detail {

/// Reads one property of an element. An element whose kind is neither the
/// getter's metaclass nor one of its specialisations gives "Cannot use {}
/// reflection on an incompatible {} type" (code "type-error") through the
/// context and the null value.
using ReflectionGetter = Value (*)(Context& context, const Element& element);

struct PropertyNameHash {
    std::size_t operator()(const StringID& name) const noexcept { return name.hash(); }
};

/// Identity of the interned handle.
struct PropertyNameEqual {
    bool operator()(const StringID& a, const StringID& b) const noexcept { return a == b; }
};

/// The memory every property map allocates from: a monotonic resource that
/// serves a static inline buffer before it takes chunks from the default
/// resource, and hands nothing back before the process ends. It is not
/// synchronised: only the one-time build of the maps uses it.
std::pmr::memory_resource& unsafe_refl_resource();

/// The properties one metaclass declares itself, by interned name.
using PropertyMap =
    boost::unordered_flat_map<StringID, ReflectionGetter, PropertyNameHash, PropertyNameEqual,
                              std::pmr::polymorphic_allocator<std::pair<const StringID, ReflectionGetter>>>;

/// The kind of the metaclass that declares a property and the property name.
struct ReflectionKey {
    unsigned kind = 0;
    StringID name;
};

/// One entry of the tables: the metaclass kind, the property name and its
/// getter; `readable` is false for a getter whose property the model cannot
/// read yet (it gives null).
struct ReflectionBinding {
    unsigned kind = 0;
    std::string_view name;
    ReflectionGetter getter = nullptr;
    bool readable = true;
    /// False when the elements of a kind that specialises the metaclass only
    /// in the metamodel (its model class derives from another) cannot be read.
    bool readable_by_every_kind = true;
};

/// The key of a feature owned by a standard-library metaclass: the kind
/// named by the owning metaclass and the feature's name. None for a feature
/// of no metaclass, of a metaclass whose name is no element kind, or of a
/// document outside the standard library.
std::optional<ReflectionKey> make_reflection_key(const Feature& feature);

/// The getter bound under the key, or none.
ReflectionGetter find_reflection_getter(const ReflectionKey& key) noexcept;
ReflectionGetter find_reflection_getter(unsigned kind, std::string_view name);

/// The maps of the 175 kinds, by kind; the same addresses on every call.
std::span<const PropertyMap* const> reflection_tables() noexcept;

/// Every binding of every map, in the order of construction.
std::span<const ReflectionBinding> reflection_bindings() noexcept;

/// The number of distinct property names.
std::size_t reflection_name_count() noexcept;

/// Whether a value is one element bound to its metaclass or a non-empty
/// sequence of them: the scopes whose metaclass features are read by
/// reflection rather than evaluated.
bool is_reflection_scope(const Value& scope);

/// The getter of a feature that a standard-library metaclass declares, or none.
ReflectionGetter reflection_getter_of(const Feature& feature);

/// Whether reading `feature` of `scope` is a reflection: the scope binds
/// elements to their metaclasses, or it holds anything at all while the
/// feature is a metamodel property with a getter.
bool reads_by_reflection(const Feature& feature, const Value& scope);

/// A read that could not start or whose values could not be joined.
struct ReflectionError {
    std::string_view code;
    std::string message;
};

/// Reads `feature` of every element `scope` binds, in order, joining the
/// values; a null scope reads nothing and gives null. A feature without a
/// getter gives "No reflection associated with {}" and an item that is no
/// bound element "Cannot evaluate reflection to {} on {}" (code
/// "type-error"). A getter's own failure is reported through the context,
/// which is then failed, and gives null.
expected<Value, ReflectionError> read_reflected_property(Context& context, const Feature& feature,
                                                         const Value& scope);

}  // namespace radude::sysml::vm::detail
