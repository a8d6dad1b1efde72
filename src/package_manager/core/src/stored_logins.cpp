#include "radude/package_manager/stored_logins.hpp"

#include <boost/json.hpp>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "radude/package_manager/env_credentials.hpp"
#include "radude/package_manager/error.hpp"
#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/log.hpp"

namespace fs = std::filesystem;

namespace pelmar_core::credential_store {

namespace {

PmError unreadable() { return PmError("CredentialStoreError::Unreadable", "credential store unreadable; remove the `pelmar` keyring entry to reset"); }

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool digits(const std::string& s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

const boost::json::value* member(const boost::json::object& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->value();
}

const std::string* required_string(const boost::json::object& object, std::string_view key, std::string& holder) {
    auto* value = member(object, key);
    if (!value || !value->is_string()) throw unreadable();
    holder = std::string(value->get_string());
    return &holder;
}

}  // namespace

std::optional<auth::Credential::Instant> parse_timestamp(const std::string& s) {
    int year, month, day, hour, minute, second;
    if (!digits(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' || !digits(s, 8, 2, day) ||
        (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digits(s, 11, 2, hour) || s[13] != ':' || !digits(s, 14, 2, minute) ||
        s[16] != ':' || !digits(s, 17, 2, second))
        return std::nullopt;
    static constexpr int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1 || day > month_days[month - 1] || (month == 2 && day == 29 && !leap) || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    std::size_t at = 19;
    std::uint32_t nanos = 0;
    if (at < s.size() && s[at] == '.') {
        ++at;
        std::size_t start = at;
        std::uint64_t scale = 100000000;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            nanos += static_cast<std::uint32_t>((s[at] - '0') * scale);
            scale /= 10;
            ++at;
        }
        if (at == start) return std::nullopt;
    }
    std::int64_t offset = 0;
    if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
        ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        int oh, om;
        if (!digits(s, at + 1, 2, oh) || at + 3 >= s.size() || s[at + 3] != ':' || !digits(s, at + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offset = (oh * 3600 + om * 60) * (s[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != s.size()) return std::nullopt;
    std::int64_t seconds = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
                           minute * 60 + std::min(second, 59) - offset;
    return auth::Credential::Instant{seconds, nanos};
}

std::vector<StoredLogin> parse_stored_logins(const std::string& text) {
    boost::json::value document;
    try {
        boost::json::parse_options options;
        options.max_depth = 128;
        document = boost::json::parse(text, {}, options);
    } catch (const std::exception&) {
        throw unreadable();
    }
    if (!document.is_object()) throw unreadable();
    auto& top = document.get_object();
    auto* version = member(top, "version");
    std::uint64_t found = 0;
    if (!version) throw unreadable();
    if (version->is_uint64()) found = version->get_uint64();
    else if (version->is_int64() && version->get_int64() >= 0) found = static_cast<std::uint64_t>(version->get_int64());
    else throw unreadable();
    if (found > 0xffffffffu) throw unreadable();
    std::vector<StoredLogin> out;
    if (auto* list = member(top, "credentials")) {
        if (!list->is_array()) throw unreadable();
        for (auto& item : list->get_array()) {
            if (!item.is_object()) throw unreadable();
            auto& record = item.get_object();
            StoredLogin login;
            std::string scheme;
            required_string(record, "key", login.key);
            required_string(record, "scheme", scheme);
            required_string(record, "secret", login.token);
            if (scheme != "bearer") throw unreadable();
            auto* globs = member(record, "globs");
            if (!globs || !globs->is_array()) throw unreadable();
            for (auto& glob : globs->get_array()) {
                if (!glob.is_string()) throw unreadable();
                login.globs.emplace_back(glob.get_string());
            }
            if (auto* expires = member(record, "expires_at"); expires && !expires->is_null()) {
                if (!expires->is_string()) throw unreadable();
                login.expires_at = parse_timestamp(std::string(expires->get_string()));
                if (!login.expires_at) throw unreadable();
            }
            if (auto* validated = member(record, "validated"); validated && !validated->is_array()) throw unreadable();
            out.push_back(std::move(login));
        }
    }
    if (found != stored_logins_version)
        throw PmError("CredentialStoreError::UnsupportedBlobVersion",
                      fmt::format("unsupported credential store blob version {} (this build supports version {})", found, stored_logins_version));
    return out;
}

std::vector<StoredLogin> read_stored_logins(KeyringBackend& backend, const std::string& lock_path) {
    create_lock_dir(fs::path(lock_path).parent_path().string());
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        auto cause = std::make_shared<PmError>(fs_io_error(FsOp::OpenFile, lock_path, std::error_code(errno, std::generic_category())));
        throw PmError("CredentialStoreError::Lock", "credential store lock error", cause);
    }
    // Other processes hold the lock only for one read or write of the entry.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            auto cause = std::make_shared<PmError>(fs_io_error(FsOp::OpenFile, lock_path, std::error_code(errno, std::generic_category())));
            ::close(fd);
            throw PmError("CredentialStoreError::Lock", "credential store lock error", cause);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            throw PmError("CredentialStoreError::LockTimeout",
                          fmt::format("timed out waiting for the credential store lock at `{}`; retry once other pelmar processes finish", lock_path));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::optional<std::string> text;
    try {
        text = read_blob(backend);
    } catch (...) {
        ::close(fd);  // closing releases the lock
        throw;
    }
    ::close(fd);
    if (!text) return {};
    return parse_stored_logins(*text);
}

}  // namespace pelmar_core::credential_store

namespace pelmar_core::auth {

AuthPolicy env_auth_policy(const std::vector<std::pair<std::string, std::string>>& variables, credential_store::KeyringBackend* keyring,
                           const std::string& lock_path) {
    auto credentials = cred_env::validate(cred_env::scan_env(variables));
    AuthPolicy policy;
    for (const auto& [label, glob] : credentials.url_globs) {
        Credential named{std::nullopt, label};
        named.origin = Credential::Origin::Env;
        if (auto user = credentials.basic_users.find(label); user != credentials.basic_users.end())
            policy.entries.push_back({glob, {{Secret::Kind::Basic, user->second, credentials.basic_passwords.at(label)}, named}});
        else
            policy.entries.push_back({glob, {{Secret::Kind::Bearer, {}, credentials.bearer_tokens.at(label)}, named}});
    }
    if (keyring) {
        for (auto& login : credential_store::read_stored_logins(*keyring, lock_path)) {
            // One credential shared by the login's globs, so that it warns once.
            Credential named{login.expires_at, login.key};
            named.origin = Credential::Origin::Stored;
            for (auto& glob : login.globs) policy.entries.push_back({glob, {{Secret::Kind::Bearer, {}, login.token}, named}});
        }
    }
    return policy;
}

std::vector<std::pair<std::string, std::string>> environment_variables() {
    std::vector<std::pair<std::string, std::string>> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals != std::string_view::npos) variables.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return variables;
}

}  // namespace pelmar_core::auth
