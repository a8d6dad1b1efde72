#pragma once
// The operating system's credential store behind a small interface, the
// entry ("pelmar", "credentials") that holds the stored logins as opaque
// text, and the lock file that processes take turns on.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "radude/package_manager/error.hpp"

namespace pelmar_core::credential_store {

// A failure of the operating system's credential store.
struct KeyringFailure {
    enum class Kind { NoEntry, PlatformFailure, NoStorageAccess, BadEncoding, Ambiguous, TooLong, Other } kind;
    std::string message;
};

// Entries by service and account, with a secret text each.
class KeyringBackend {
public:
    virtual ~KeyringBackend() = default;
    // The secret, or a failure (NoEntry when there is none).
    virtual std::pair<std::optional<std::string>, std::optional<KeyringFailure>> get(const std::string& service, const std::string& account) = 0;
    virtual std::optional<KeyringFailure> set(const std::string& service, const std::string& account, const std::string& secret) = 0;
    virtual std::optional<KeyringFailure> remove(const std::string& service, const std::string& account) = 0;
};

// Keeps entries in memory (tests, and hosts without a store).
class InMemoryKeyring : public KeyringBackend {
public:
    std::pair<std::optional<std::string>, std::optional<KeyringFailure>> get(const std::string& service, const std::string& account) override;
    std::optional<KeyringFailure> set(const std::string& service, const std::string& account, const std::string& secret) override;
    std::optional<KeyringFailure> remove(const std::string& service, const std::string& account) override;
    // A failure every call gives from now on (tests).
    std::optional<KeyringFailure> fail_with;

private:
    std::map<std::pair<std::string, std::string>, std::string> entries_;
};

// The desktop Secret Service, reached through libsecret.
std::unique_ptr<KeyringBackend> secret_service_keyring();

inline constexpr const char* service_name = "pelmar";
inline constexpr const char* account_name = "credentials";

// `CredentialStoreError` from a failure of the operating system's store.
PmError keyring_error_to_store_error(const KeyringFailure& failure);

std::optional<std::string> read_blob(KeyringBackend& backend);
void write_blob(KeyringBackend& backend, const std::string& text);
void delete_blob(KeyringBackend& backend);

// `<data dir>/pelmar/credentials.lock`, else `<home>/.pelmar/credentials.lock`.
// The data dir is $XDG_DATA_HOME or $HOME/.local/share.
std::string credentials_lock_path();
std::string credentials_lock_path(const std::optional<std::string>& data_dir, const std::optional<std::string>& home);
void create_lock_dir(const std::string& path);

}  // namespace pelmar_core::credential_store
