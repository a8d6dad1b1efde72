#pragma once
// Credentials as the HTTP requests of the package manager use them, and the
// warning about an expired one. Log target "pelmar_core::auth".
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pelmar_core::auth {

struct Credential {
    struct Instant {
        std::int64_t seconds = 0;
        std::uint32_t nanoseconds = 0;
    };
    std::optional<Instant> expires_at;
    std::string name;  // names the credential in messages
    // Shared by every holder of the credential.
    std::shared_ptr<std::atomic<bool>> warned = std::make_shared<std::atomic<bool>>(false);
};

// Logs once per credential when its expiry time has passed.
void warn_if_credential_expired(const Credential& credential);
void warn_if_credential_expired(const Credential& credential, Credential::Instant now);

// Credentials are only ever sent over https.
bool may_send_credentials(const std::string& url);

}  // namespace pelmar_core::auth
