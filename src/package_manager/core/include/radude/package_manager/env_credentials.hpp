#pragma once
// Index credentials from the `PELMAR_CRED_*` environment variables. Variables
// are grouped by label: `PELMAR_CRED_<X>` holds the URL glob, and
// `PELMAR_CRED_<X>_BASIC_USER` / `_BASIC_PASS` or `_BEARER_TOKEN` the secret.
// Values are secrets: messages name variables, never values.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmar_core::cred_env {

struct NameClass {
    enum class Kind { NotCredential, Unlabelled, Labelled } kind = Kind::NotCredential;
    std::string label;
    enum class Field { UrlGlob, BasicUser, BasicPass, BearerToken } field = Field::UrlGlob;
};

NameClass classify_name(std::string_view name);

// Tables keyed by label (byte order); the unlabelled names sorted.
struct EnvCredentials {
    std::vector<std::string> unlabelled;
    std::map<std::string, std::string> url_globs, basic_users, basic_passwords, bearer_tokens;
};

// Sorts the given variables (name, value) into tables, without validating.
EnvCredentials scan_env(const std::vector<std::pair<std::string, std::string>>& variables);
// The same over the process environment.
EnvCredentials scan_env();

// Validates the tables: every label has a glob and exactly one usable
// scheme. Throws `PmError` ("EnvCredentials") with the message of the first
// failing label.
EnvCredentials validate(EnvCredentials credentials);
EnvCredentials read_env_credentials();

}  // namespace pelmar_core::cred_env
