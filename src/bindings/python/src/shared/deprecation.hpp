#pragma once
// Properties and functions being retired: their docstrings say so, and every
// call warns with a `DeprecationWarning` before it runs.

#include <pybind11/pybind11.h>

#include <string_view>
#include <utility>

namespace radude::py {

struct Deprecation {
    std::string_view name;
    std::string_view version;
    /// What to use instead; may be empty.
    std::string_view message;
};

/// The docstring `doc` marked deprecated: "**Deprecated** " before its first
/// paragraph, then a ".. deprecated::" directive with the version (and the
/// message indented under it), then the rest. Valid until the next call on
/// the same thread.
const char* deprecated_doc(const Deprecation& record, std::string_view doc);

/// Issues "`{name}` is deprecated in version {version}, and will be removed
/// in a future release[, {message}]" as a `DeprecationWarning`; raises when
/// the warning filters turn it into an error.
void warn_deprecated(const Deprecation& record);

namespace detail {
template <class F, class Signature>
struct DeprecatedCall;
template <class F, class R, class... Args>
struct DeprecatedCall<F, R(Args...)> {
    static auto make(const Deprecation& record, F f) {
        return [record, f = std::move(f)](Args... args) -> R {
            warn_deprecated(record);
            return f(std::forward<Args>(args)...);
        };
    }
};
}  // namespace detail

/// A callable of the same signature as `f` that warns, then calls `f`; the
/// call does not happen when the warning raised.
template <class F>
auto deprecated(const Deprecation& record, F f) {
    return detail::DeprecatedCall<F, pybind11::detail::function_signature_t<F>>::make(record, std::move(f));
}

}  // namespace radude::py
