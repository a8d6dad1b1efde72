#pragma once
// The heritage of a type walked lazily, depth first and pre-order: its
// conjugation and specialisation-kind relationships followed transitively.
// The walk keeps an explicit stack (no recursion) in a state object borrowed
// from a per-thread cache, and with `unique` visits each type once even when
// the model has cycles.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <radude/core/tl_cache.hpp>

#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace radude::sysml {

struct HeritageOptions {
    /// Look through feature chains (an owned chain target and a feature's own chaining).
    bool unwrap_chaining = true;
    /// Follow implied relationships.
    bool include_implicit = true;
    /// Neither yield nor walk a type reached before.
    bool unique = true;

    /// Byte 0 unwrap_chaining, byte 1 include_implicit, byte 2 unique.
    [[nodiscard]] std::uint32_t pack() const noexcept {
        return std::uint32_t{unwrap_chaining} | (std::uint32_t{include_implicit} << 8) | (std::uint32_t{unique} << 16);
    }
    static HeritageOptions unpack(std::uint32_t word) noexcept {
        return {(word & 0xFF) != 0, ((word >> 8) & 0xFF) != 0, ((word >> 16) & 0xFF) != 0};
    }
};

/// One supertype: the relationship that reached it, the type, its depth (the
/// direct supertypes are at depth 1) and whether an odd number of
/// conjugations lies on the way.
struct Supertype {
    Types relationship_kind;
    Types target_kind;
    Relationship* relationship;
    Type* target;
    std::uint32_t depth;
    bool is_conjugated;
};

namespace detail {
struct HeritageStreamImpl {
    struct Entry {
        Type* type;
        std::uint32_t next_index;
        bool expand;
        bool conjugated;
        Types kind;
    };
    std::vector<Entry> stack;
    boost::unordered_flat_set<const Element*> visited;
    HeritageOptions options{false, true, true};

    void reset() {
        stack.clear();
        visited.clear();
    }
};
}  // namespace detail

class HeritageStream {
public:
    HeritageStream(const Type& type, HeritageOptions options);

    /// The next supertype, none when the walk is over.
    std::optional<Supertype> next();
    /// Drops the branch of the supertype just yielded.
    void prune();

private:
    std::optional<Supertype> push(Relationship& relationship, Element& target, bool conjugation);
    Borrowed<detail::HeritageStreamImpl> impl_;
};

HeritageStream heritage_stream(const Type& type, HeritageOptions options = {});

/// The type is `other` or reaches it; `conforms` looks through feature
/// chains, `specializes` does not.
bool conforms(const Type& type, const Type& other);
bool specializes(const Type& type, const Type& other);
/// The same against a qualified name given root first, the first segment
/// naming an element directly in a root namespace.
bool conforms(const Type& type, std::span<const std::string_view> qualified_name);
bool specializes(const Type& type, std::span<const std::string_view> qualified_name);
/// Whether the type specializes any of the named types, in one walk.
bool specializes_any(const Type& type, std::span<const std::span<const std::string_view>> qualified_names);
bool conforms(const Type& type, std::span<const StringID> qualified_name);
bool specializes(const Type& type, std::span<const StringID> qualified_name);
bool conforms(const Type& type, std::span<const std::string> qualified_name);
bool specializes(const Type& type, std::span<const std::string> qualified_name);

/// The direction a feature has in the type: its own direction, reversed when
/// the type reaches the feature's owning type through an odd number of
/// conjugations; none when it has none or the owning type is not reached.
std::optional<FeatureDirectionKind> direction_of(const Type& type, const Feature& feature);

/// The last chained feature of a feature chain, else the feature itself.
const Feature& feature_target(const Feature& feature) noexcept;

}  // namespace radude::sysml
