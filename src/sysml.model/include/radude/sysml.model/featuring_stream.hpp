#pragma once
// The featuring types of a feature, walked lazily: its own type featurings,
// then its owning type, then the featuring types it takes over from its
// first chaining feature or, for a variant, from its variation usage. The
// walk's working storage is borrowed from a per-thread cache, so opening a
// stream does not allocate in the common case.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <radude/core/tl_cache.hpp>

#include <boost/container/deque.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace radude::sysml {

struct FeaturingOptions {
    /// Queue featuring types that are features, so their own featuring types follow.
    bool expand = false;
    /// Yield implied type featurings too.
    bool include_implied = true;

    /// Low byte expand, high byte include implied.
    [[nodiscard]] std::uint16_t pack() const noexcept {
        return static_cast<std::uint16_t>(std::uint16_t{expand} | (std::uint16_t{include_implied} << 8));
    }
    static FeaturingOptions unpack(std::uint16_t word) noexcept { return {(word & 0xFF) != 0, (word >> 8) != 0}; }
};

/// One featuring type with its kind.
struct FeaturingType {
    Types kind;
    Type* type;
};

namespace detail {
struct FeaturingStreamImpl {
    static constexpr std::uint32_t scanned = 0xFFFFFFFFu;

    const Feature* current = nullptr;
    std::uint32_t position = 0;
    FeaturingOptions options{};
    boost::container::deque<const Feature*> pending;
    std::vector<const Element*> visited;

    void reset() {
        current = nullptr;
        position = 0;
        pending.clear();
        visited.clear();
    }
};
}  // namespace detail

class FeaturingTypesStream {
public:
    FeaturingTypesStream(const Feature& feature, FeaturingOptions options);

    /// The next featuring type, none when the walk is over (and on every later call).
    std::optional<FeaturingType> next();

private:
    std::optional<FeaturingType> offer(Element& element);
    std::optional<FeaturingType> finish_current();
    Borrowed<detail::FeaturingStreamImpl> impl_;
};

/// Opens the featuring-types stream of a feature.
FeaturingTypesStream featuring_types(const Feature& feature, FeaturingOptions options = {});

}  // namespace radude::sysml
