#pragma once
// Credentials as the HTTP requests of the package manager use them, and the
// warning about an expired one. Log target "pelmar_core::auth".
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmar_core::auth {

struct Credential {
    struct Instant {
        std::int64_t seconds = 0;
        std::uint32_t nanoseconds = 0;
    };
    std::optional<Instant> expires_at;
    std::string name;  // names the credential in messages
    // Where it came from: the call itself, a `PELMAR_CRED_<name>` variable
    // group, or a stored login.
    enum class Origin { Call, Env, Stored } origin = Origin::Call;
    // Shared by every holder of the credential.
    std::shared_ptr<std::atomic<bool>> warned = std::make_shared<std::atomic<bool>>(false);
};

// Logs once per credential when its expiry time has passed.
void warn_if_credential_expired(const Credential& credential);
void warn_if_credential_expired(const Credential& credential, Credential::Instant now);

// Credentials are only ever sent over https.
bool may_send_credentials(const std::string& url);

}  // namespace pelmar_core::auth

namespace pelmar_core::auth {

// What a request may carry: a basic login or a bearer token.
struct Secret {
    enum class Kind { Basic, Bearer } kind;
    std::string username;  // Basic
    std::string secret;    // password or token; never shown in messages
};

// Credentials by URL glob (`*` any text, `?` one character), first match wins.
struct AuthPolicy {
    std::vector<std::pair<std::string, std::pair<Secret, Credential>>> entries;

    // The Authorization header value for a URL, or nothing. A URL that a
    // credential matches but that is not https is refused
    // ("AuthError::InsecureUrl"): credentials never travel over plain http.
    std::optional<std::string> authorization_for(const std::string& url) const;
    // The credential used for a URL, if any.
    const Credential* credential_for(const std::string& url) const;
};

bool glob_matches(std::string_view glob, std::string_view text);

// The policy of the calling thread for the duration of one operation.
class ScopedPolicy {
public:
    explicit ScopedPolicy(const AuthPolicy* policy);
    ~ScopedPolicy();
    ScopedPolicy(const ScopedPolicy&) = delete;
    ScopedPolicy& operator=(const ScopedPolicy&) = delete;

private:
    const AuthPolicy* previous_;
};
const AuthPolicy* current_policy();

}  // namespace pelmar_core::auth
