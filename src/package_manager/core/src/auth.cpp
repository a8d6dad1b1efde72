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

#include <openssl/evp.h>

#include "radude/package_manager/error.hpp"

namespace pelmar_core::auth {

bool glob_matches(std::string_view glob, std::string_view text) {
    // Iterative matching with one backtrack point for the last `*`.
    std::size_t g = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (g < glob.size() && (glob[g] == '?' || glob[g] == text[t])) {
            ++g;
            ++t;
        } else if (g < glob.size() && glob[g] == '*') {
            star = g++;
            mark = t;
        } else if (star != std::string_view::npos) {
            g = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*') ++g;
    return g == glob.size();
}

const Credential* AuthPolicy::credential_for(const std::string& url) const {
    for (auto& [glob, entry] : entries)
        if (glob_matches(glob, url)) return &entry.second;
    return nullptr;
}

std::optional<std::string> AuthPolicy::authorization_for(const std::string& url) const {
    for (auto& [glob, entry] : entries) {
        if (!glob_matches(glob, url)) continue;
        if (!may_send_credentials(url))
            throw PmError("AuthError::InsecureUrl",
                          fmt::format("refusing to send the credential `{}` to `{}` over plain http; use https", entry.second.name, url));
        auto& secret = entry.first;
        if (secret.kind == Secret::Kind::Bearer) return "Bearer " + secret.secret;
        std::string plain = secret.username + ":" + secret.secret;
        std::string encoded(4 * ((plain.size() + 2) / 3) + 1, '\0');
        int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size()));
        encoded.resize(static_cast<std::size_t>(n));
        return "Basic " + encoded;
    }
    return std::nullopt;
}

namespace {
thread_local const AuthPolicy* thread_policy = nullptr;
}

ScopedPolicy::ScopedPolicy(const AuthPolicy* policy) : previous_(thread_policy) { thread_policy = policy; }
ScopedPolicy::~ScopedPolicy() { thread_policy = previous_; }
const AuthPolicy* current_policy() { return thread_policy; }

}  // namespace pelmar_core::auth
