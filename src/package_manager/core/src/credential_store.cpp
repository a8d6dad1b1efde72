#include "radude/package_manager/credential_store.hpp"

#include <fmt/format.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

#include "radude/package_manager/fs_error.hpp"

namespace pelmar_core::credential_store {

namespace fs = std::filesystem;

std::pair<std::optional<std::string>, std::optional<KeyringFailure>> InMemoryKeyring::get(const std::string& service, const std::string& account) {
    if (fail_with) return {std::nullopt, fail_with};
    auto it = entries_.find({service, account});
    if (it == entries_.end()) return {std::nullopt, KeyringFailure{KeyringFailure::Kind::NoEntry, "no matching entry found in secure storage"}};
    return {it->second, std::nullopt};
}

std::optional<KeyringFailure> InMemoryKeyring::set(const std::string& service, const std::string& account, const std::string& secret) {
    if (fail_with) return fail_with;
    entries_[{service, account}] = secret;
    return std::nullopt;
}

std::optional<KeyringFailure> InMemoryKeyring::remove(const std::string& service, const std::string& account) {
    if (fail_with) return fail_with;
    if (!entries_.erase({service, account})) return KeyringFailure{KeyringFailure::Kind::NoEntry, "no matching entry found in secure storage"};
    return std::nullopt;
}

namespace {

const SecretSchema* schema() {
    static const SecretSchema value = {
        "org.radude.pelmar.Credentials", SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &value;
}

KeyringFailure from_gerror(GError* error) {
    KeyringFailure failure{KeyringFailure::Kind::PlatformFailure, error ? error->message : "unknown failure"};
    if (error && error->domain == SECRET_ERROR) failure.kind = KeyringFailure::Kind::Other;
    if (error) g_error_free(error);
    return failure;
}

class SecretServiceKeyring : public KeyringBackend {
public:
    std::pair<std::optional<std::string>, std::optional<KeyringFailure>> get(const std::string& service, const std::string& account) override {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
        if (error) return {std::nullopt, from_gerror(error)};
        if (!secret) return {std::nullopt, KeyringFailure{KeyringFailure::Kind::NoEntry, "no matching entry found in secure storage"}};
        std::string text(secret);
        secret_password_free(secret);
        return {text, std::nullopt};
    }
    std::optional<KeyringFailure> set(const std::string& service, const std::string& account, const std::string& secret) override {
        GError* error = nullptr;
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "pelmar credentials", secret.c_str(), nullptr, &error, "service",
                                   service.c_str(), "account", account.c_str(), nullptr);
        if (error) return from_gerror(error);
        return std::nullopt;
    }
    std::optional<KeyringFailure> remove(const std::string& service, const std::string& account) override {
        GError* error = nullptr;
        gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
        if (error) return from_gerror(error);
        if (!removed) return KeyringFailure{KeyringFailure::Kind::NoEntry, "no matching entry found in secure storage"};
        return std::nullopt;
    }
};

}  // namespace

std::unique_ptr<KeyringBackend> secret_service_keyring() { return std::make_unique<SecretServiceKeyring>(); }

PmError keyring_error_to_store_error(const KeyringFailure& failure) {
    using K = KeyringFailure::Kind;
    auto cause = std::make_shared<PmError>("KeyringError", failure.message);
    switch (failure.kind) {
    case K::PlatformFailure:
        return PmError("CredentialStoreError::NoBackend", fmt::format("no OS keyring backend is available: {}", failure.message), cause);
    case K::BadEncoding:
    case K::Ambiguous:
        return PmError("CredentialStoreError::Unreadable", "credential store unreadable; remove the `pelmar` keyring entry to reset");
    case K::TooLong:
        return PmError("CredentialStoreError::Full",
                       "credential store full on this platform (Windows ~2.5 KB limit);\nremove an unused credential or use a smaller token");
    default:
        return PmError("CredentialStoreError::AccessDenied", "the OS keyring denied access (it may be locked)", cause);
    }
}

std::optional<std::string> read_blob(KeyringBackend& backend) {
    auto [secret, failure] = backend.get(service_name, account_name);
    if (failure) {
        if (failure->kind == KeyringFailure::Kind::NoEntry) return std::nullopt;
        throw keyring_error_to_store_error(*failure);
    }
    return secret;
}

void write_blob(KeyringBackend& backend, const std::string& text) {
    if (auto failure = backend.set(service_name, account_name, text)) throw keyring_error_to_store_error(*failure);
}

void delete_blob(KeyringBackend& backend) {
    auto failure = backend.remove(service_name, account_name);
    if (failure && failure->kind != KeyringFailure::Kind::NoEntry) throw keyring_error_to_store_error(*failure);
}

std::string credentials_lock_path(const std::optional<std::string>& data_dir, const std::optional<std::string>& home) {
    if (data_dir && !data_dir->empty()) return (fs::path(*data_dir) / "pelmar" / "credentials.lock").string();
    if (home && !home->empty()) return (fs::path(*home) / ".pelmar" / "credentials.lock").string();
    throw PmError("CredentialStoreError::NoLockDir", "could not determine a per-user directory for the credential store lock file");
}

std::string credentials_lock_path() {
    auto env = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value || !*value) return std::nullopt;
        return std::string(value);
    };
    auto data = env("XDG_DATA_HOME");
    auto home = env("HOME");
    if (!data && home) data = (fs::path(*home) / ".local" / "share").string();
    return credentials_lock_path(data, home);
}

void create_lock_dir(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw fs_io_error(FsOp::MkDir, path, ec);
}

}  // namespace pelmar_core::credential_store
