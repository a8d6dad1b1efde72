#pragma once
// The stored logins: the JSON document kept as the secret of the credential
// store entry, read under the store's lock file. Only what requests need is
// kept: each login's key, URL globs, bearer token and expiry.
#include <optional>
#include <string>
#include <vector>

#include "radude/package_manager/auth.hpp"
#include "radude/package_manager/credential_store.hpp"

namespace pelmar_core::credential_store {

struct StoredLogin {
    std::string key;
    std::vector<std::string> globs;
    std::string token;  // never shown
    std::optional<auth::Credential::Instant> expires_at;
};

inline constexpr unsigned stored_logins_version = 1;

// Parses the document; an invalid one is "CredentialStoreError::Unreadable",
// another version "CredentialStoreError::UnsupportedBlobVersion".
std::vector<StoredLogin> parse_stored_logins(const std::string& text);

// An RFC 3339 date-time with "Z" or a numeric offset, as an instant.
std::optional<auth::Credential::Instant> parse_timestamp(const std::string& text);

// Reads the logins from the store while holding the lock file at
// `lock_path` (its directory is created); no entry gives no logins.
std::vector<StoredLogin> read_stored_logins(KeyringBackend& backend, const std::string& lock_path);

}  // namespace pelmar_core::credential_store

namespace pelmar_core::auth {

// The credentials of the `PELMAR_CRED_*` variables (labels in byte order; a
// label with a basic login uses it, otherwise its bearer token), then, when
// `keyring` is given, one bearer credential per glob of each stored login.
AuthPolicy env_auth_policy(const std::vector<std::pair<std::string, std::string>>& variables,
                           credential_store::KeyringBackend* keyring, const std::string& lock_path);
// The process environment as (name, value) pairs.
std::vector<std::pair<std::string, std::string>> environment_variables();

}  // namespace pelmar_core::auth
