#include "radude/package_manager/auth.hpp"

#include <fmt/format.h>

#include <chrono>

#include "radude/package_manager/log.hpp"

namespace pelmar_core::auth {

void warn_if_credential_expired(const Credential& credential, Credential::Instant now) {
    if (!credential.expires_at) return;
    auto& at = *credential.expires_at;
    bool earlier = at.seconds < now.seconds || (at.seconds == now.seconds && at.nanoseconds < now.nanoseconds);
    if (!earlier) return;
    if (credential.warned->exchange(true)) return;
    log::warn("pelmar_core::auth",
              fmt::format("credential for `{}` may be expired or revoked;\nre-authenticate to store a fresh credential", credential.name));
}

void warn_if_credential_expired(const Credential& credential) {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    warn_if_credential_expired(credential, {seconds.count(), static_cast<std::uint32_t>(nanos.count())});
}

bool may_send_credentials(const std::string& url) {
    auto scheme_end = url.find("://");
    if (scheme_end == std::string::npos) return false;
    std::string scheme = url.substr(0, scheme_end);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https";
}

}  // namespace pelmar_core::auth
