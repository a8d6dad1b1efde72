#include "radude/package_manager/env_credentials.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/log.hpp"

namespace pelmar_core::cred_env {

namespace {
constexpr std::string_view prefix = "PELMAR_CRED";
constexpr std::string_view target = "pelmar::cred_env";

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}
}  // namespace

NameClass classify_name(std::string_view name) {
    NameClass out;
    if (name.substr(0, prefix.size()) != prefix) return out;
    if (name == prefix) {
        out.kind = NameClass::Kind::Unlabelled;
        return out;
    }
    if (name[prefix.size()] != '_') return out;  // e.g. PELMAR_CREDENTIALS
    std::string_view rest = name.substr(prefix.size() + 1);
    static constexpr std::string_view bare[] = {"", "BASIC_USER", "BASIC_PASS", "BEARER_TOKEN", "_BASIC_USER", "_BASIC_PASS", "_BEARER_TOKEN"};
    if (std::find(std::begin(bare), std::end(bare), rest) != std::end(bare)) {
        out.kind = NameClass::Kind::Unlabelled;
        return out;
    }
    out.kind = NameClass::Kind::Labelled;
    struct Ending { std::string_view text; NameClass::Field field; };
    static constexpr Ending endings[] = {{"_BASIC_USER", NameClass::Field::BasicUser},
                                         {"_BASIC_PASS", NameClass::Field::BasicPass},
                                         {"_BEARER_TOKEN", NameClass::Field::BearerToken}};
    for (const auto& ending : endings) {
        if (rest.size() > ending.text.size() && ends_with(rest, ending.text)) {
            out.label = std::string(rest.substr(0, rest.size() - ending.text.size()));
            out.field = ending.field;
            return out;
        }
    }
    out.label = std::string(rest);
    out.field = NameClass::Field::UrlGlob;
    return out;
}

EnvCredentials scan_env(const std::vector<std::pair<std::string, std::string>>& variables) {
    EnvCredentials out;
    for (const auto& [name, value] : variables) {
        auto kind = classify_name(name);
        switch (kind.kind) {
        case NameClass::Kind::NotCredential: break;
        case NameClass::Kind::Unlabelled: out.unlabelled.push_back(name); break;
        case NameClass::Kind::Labelled:
            switch (kind.field) {
            case NameClass::Field::UrlGlob: out.url_globs[kind.label] = value; break;
            case NameClass::Field::BasicUser: out.basic_users[kind.label] = value; break;
            case NameClass::Field::BasicPass: out.basic_passwords[kind.label] = value; break;
            case NameClass::Field::BearerToken: out.bearer_tokens[kind.label] = value; break;
            }
        }
    }
    std::sort(out.unlabelled.begin(), out.unlabelled.end());
    return out;
}

EnvCredentials scan_env() {
    std::vector<std::pair<std::string, std::string>> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        variables.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return scan_env(variables);
}

EnvCredentials validate(EnvCredentials credentials) {
    if (!credentials.unlabelled.empty())
        throw PmError("EnvCredentials", fmt::format("{} has no label; env credentials need one, as in PELMAR_CRED_MYINDEX\n"
                                                    "with PELMAR_CRED_MYINDEX_BASIC_USER/PELMAR_CRED_MYINDEX_BASIC_PASS or\n"
                                                    "PELMAR_CRED_MYINDEX_BEARER_TOKEN",
                                                    credentials.unlabelled.front()));
    std::set<std::string> labels;
    for (auto* table : {&credentials.url_globs, &credentials.basic_users, &credentials.basic_passwords, &credentials.bearer_tokens})
        for (const auto& [label, value] : *table) labels.insert(label);
    for (const auto& label : labels) {
        if (!credentials.url_globs.count(label))
            throw PmError("EnvCredentials", fmt::format("please specify URL pattern PELMAR_CRED_{} for credential", label));
        bool user = credentials.basic_users.count(label) != 0, pass = credentials.basic_passwords.count(label) != 0;
        bool token = credentials.bearer_tokens.count(label) != 0;
        if (user != pass)
            throw PmError("EnvCredentials",
                          fmt::format("please specify both (or neither) of PELMAR_CRED_{0}_BASIC_USER and PELMAR_CRED_{0}_BASIC_PASS", label));
        if (user && token) {
            if (log::enabled(log::Level::Warn, target))
                log::warn(target, fmt::format("PELMAR_CRED_{} has multiple authentication schemes!", label));
        } else if (!user && !token) {
            throw PmError("EnvCredentials", fmt::format("PELMAR_CRED_{0} has no matching authentication scheme, please specify\n"
                                                        "PELMAR_CRED_{0}_BASIC_USER/PELMAR_CRED_{0}_BASIC_PASS or\n"
                                                        "PELMAR_CRED_{0}_BEARER_TOKEN",
                                                        label));
        }
    }
    return credentials;
}

EnvCredentials read_env_credentials() { return validate(scan_env()); }

}  // namespace pelmar_core::cred_env
