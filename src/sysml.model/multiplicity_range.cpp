// The bounds of a multiplicity range as semantic analysis evaluated them.

#include "radude/sysml.model/generated/classes.hpp"

namespace radude::sysml {

namespace {
constexpr std::int64_t unbounded = INT64_MAX;
}

std::int64_t MultiplicityRange::cached_lower_bound() const noexcept { return cached_lower_bound_; }

std::optional<std::int64_t> MultiplicityRange::cached_upper_bound() const noexcept {
    if (cached_upper_bound_ == unbounded) return std::nullopt;
    return cached_upper_bound_;
}

IntegerRange MultiplicityRange::cached_bounds() const noexcept {
    return {cached_lower_bound_, cached_upper_bound_, cached_upper_bound_ != unbounded};
}

void MultiplicityRange::set_cached_bounds(IntegerRange bounds) noexcept {
    cached_lower_bound_ = bounds.lower();
    cached_upper_bound_ = bounds.bounded() ? bounds.upper_field() : unbounded;
    set_header(header::has_cached_bounds, 1);
}

void MultiplicityRange::clear_cached_bounds() noexcept {
    cached_lower_bound_ = 0;
    cached_upper_bound_ = unbounded;
    set_header(header::has_cached_bounds, 0);
}

}  // namespace radude::sysml
