// Credentials from `PELMAR_CRED_*` variables and from stored logins, and the
// per-user configuration file.
#include <gtest/gtest.h>

#include "radude/package_manager/env_credentials.hpp"
#include "radude/package_manager/error.hpp"
#include "radude/package_manager/index_list.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/stored_logins.hpp"
#include "temp_dir.hpp"

using namespace pelmar_core;
using Vars = std::vector<std::pair<std::string, std::string>>;

namespace {
std::string validation_error(const Vars& vars) {
    try {
        cred_env::validate(cred_env::scan_env(vars));
        return "";
    } catch (const PmError& e) {
        return e.what();
    }
}
}  // namespace

TEST(EnvCredentials, NamesAreSortedIntoLabelsAndKinds) {
    auto c = cred_env::scan_env({{"PELMAR_CRED_MY_INDEX_BASIC_USER", "u"}, {"PELMAR_CRED_XBASIC_USER", "glob"}, {"PELMAR_CREDENTIALS", "x"},
                                 {"pelmar_cred_a", "x"}, {"PELMAR_CRED__BASIC_PASS", "x"}, {"PELMAR_CRED", "x"}, {"PELMAR_CRED_a", "g"},
                                 {"PELMAR_CRED_a", "g2"}, {"PELMAR_CRED_A_BEARER_TOKEN", ""}});
    EXPECT_EQ(c.unlabelled, (std::vector<std::string>{"PELMAR_CRED", "PELMAR_CRED__BASIC_PASS"}));
    EXPECT_EQ(c.basic_users.at("MY_INDEX"), "u");
    EXPECT_EQ(c.url_globs.at("XBASIC_USER"), "glob");
    EXPECT_EQ(c.url_globs.at("a"), "g2");
    EXPECT_EQ(c.bearer_tokens.at("A"), "");
    EXPECT_EQ(c.url_globs.size(), 2u);
}

TEST(EnvCredentials, ValidationMessages) {
    struct Case { Vars vars; std::string message; };
    const Case cases[] = {
        {{}, ""},
        {{{"PELMAR_CRED_A", "g"}, {"PELMAR_CRED_A_BEARER_TOKEN", "t"}}, ""},
        {{{"PELMAR_CRED_A", "g"}, {"PELMAR_CRED_A_BASIC_USER", "u"}, {"PELMAR_CRED_A_BASIC_PASS", ""}}, ""},
        {{{"PELMAR_CRED_A", "g"}, {"PELMAR_CRED_A_BEARER_TOKEN", "t"}, {"PELMAR_CRED_A_BASIC_USER", "u"}},
         "please specify both (or neither) of PELMAR_CRED_A_BASIC_USER and PELMAR_CRED_A_BASIC_PASS"},
        {{{"PELMAR_CRED_A_BASIC_USER", "u"}, {"PELMAR_CRED_A_BASIC_PASS", "p"}}, "please specify URL pattern PELMAR_CRED_A for credential"},
        {{{"PELMAR_CRED_A", "g"}},
         "PELMAR_CRED_A has no matching authentication scheme, please specify\nPELMAR_CRED_A_BASIC_USER/PELMAR_CRED_A_BASIC_PASS or\n"
         "PELMAR_CRED_A_BEARER_TOKEN"},
        {{{"PELMAR_CRED_B", "g"}, {"PELMAR_CRED_A", "g"}}, "PELMAR_CRED_A has no matching authentication scheme"},
        {{{"PELMAR_CRED_a", "g"}, {"PELMAR_CRED_A_BEARER_TOKEN", "t"}}, "please specify URL pattern PELMAR_CRED_A for credential"},
        {{{"PELMAR_CRED_A", "g"}, {"PELMAR_CRED_A_BEARER_TOKEN", "t"}, {"PELMAR_CRED_BEARER_TOKEN", "t"}},
         "PELMAR_CRED_BEARER_TOKEN has no label; env credentials need one, as in PELMAR_CRED_MYINDEX\nwith "
         "PELMAR_CRED_MYINDEX_BASIC_USER/PELMAR_CRED_MYINDEX_BASIC_PASS or\nPELMAR_CRED_MYINDEX_BEARER_TOKEN"},
    };
    for (const auto& c : cases) {
        auto message = validation_error(c.vars);
        EXPECT_EQ(message.substr(0, c.message.size()), c.message);
        EXPECT_EQ(message.empty(), c.message.empty()) << message;
    }
}

TEST(EnvCredentials, BothSchemesWarnAndTheBasicLoginIsUsed) {
    std::vector<std::string> warnings;
    log::replace([&](log::Level, std::string_view, std::string_view m) { warnings.emplace_back(m); });
    auto policy = auth::env_auth_policy({{"PELMAR_CRED_A", "https://a/*"}, {"PELMAR_CRED_A_BASIC_USER", "u"},
                                         {"PELMAR_CRED_A_BASIC_PASS", "p"}, {"PELMAR_CRED_A_BEARER_TOKEN", "t"}},
                                        nullptr, {});
    log::replace({});
    EXPECT_EQ(warnings, (std::vector<std::string>{"PELMAR_CRED_A has multiple authentication schemes!"}));
    EXPECT_EQ(policy.authorization_for("https://a/x"), "Basic dTpw");
}

TEST(StoredLogins, DocumentReading) {
    auto logins = credential_store::parse_stored_logins(
        R"({"version":1,"credentials":[{"key":"https://a/","globs":["https://a/*","https://b/*"],"scheme":"bearer","secret":"t",)"
        R"("expires_at":"2026-03-01T14:00:00+02:00","validated":["read","future"],"extra":[1]}],"more":{}})");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].globs.size(), 2u);
    ASSERT_TRUE(logins[0].expires_at);
    EXPECT_EQ(logins[0].expires_at->seconds, 1772366400);  // 2026-03-01T12:00:00Z
    EXPECT_TRUE(credential_store::parse_stored_logins(R"({"version":1})").empty());
    const char* unreadable[] = {
        "", "[]", R"({"version":1.0})", R"({"version":"1"})", R"({"version":-1})", R"({"version":1} x)",
        R"({"version":1,"credentials":[{"key":"k","globs":[],"scheme":"Bearer","secret":"s"}]})",
        R"({"version":1,"credentials":[{"key":"k","globs":[],"scheme":"bearer"}]})",
        R"({"version":1,"credentials":[{"key":"k","globs":[],"scheme":"bearer","secret":"s","validated":null}]})",
        R"({"version":1,"credentials":[{"key":"k","globs":[],"scheme":"bearer","secret":"s","expires_at":"yesterday"}]})",
    };
    for (const char* text : unreadable) {
        try {
            credential_store::parse_stored_logins(text);
            ADD_FAILURE() << text;
        } catch (const PmError& e) {
            EXPECT_EQ(e.kind(), "CredentialStoreError::Unreadable") << text;
            EXPECT_STREQ(e.what(), "credential store unreadable; remove the `pelmar` keyring entry to reset");
        }
    }
    for (auto [text, found] : {std::pair{R"({"version":2})", 2}, std::pair{R"({"version":0})", 0}}) {
        try {
            credential_store::parse_stored_logins(text);
            ADD_FAILURE() << text;
        } catch (const PmError& e) {
            EXPECT_EQ(std::string(e.what()), "unsupported credential store blob version " + std::to_string(found) + " (this build supports version 1)");
        }
    }
}

TEST(StoredLogins, FollowEnvironmentCredentialsInThePolicy) {
    TempDir dir("pelmar-logins");
    auto lock_path = (dir.path / "state/pelmar/credentials.lock").string();
    credential_store::InMemoryKeyring keyring;
    Vars vars{{"PELMAR_CRED_E", "https://a/*"}, {"PELMAR_CRED_E_BEARER_TOKEN", "env-token"}};
    // No stored entry: only the environment's credential.
    EXPECT_EQ(auth::env_auth_policy(vars, &keyring, lock_path).entries.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(lock_path));
    credential_store::write_blob(keyring, R"({"version":1,"credentials":[{"key":"k","globs":["https://a/*","https://b/*"],)"
                                          R"("scheme":"bearer","secret":"stored","expires_at":"2000-01-01T00:00:00Z"}]})");
    auto policy = auth::env_auth_policy(vars, &keyring, lock_path);
    ASSERT_EQ(policy.entries.size(), 3u);
    EXPECT_EQ(policy.authorization_for("https://a/x"), "Bearer env-token");
    EXPECT_EQ(policy.authorization_for("https://b/x"), "Bearer stored");
    EXPECT_EQ(policy.credential_for("https://b/x")->name, "k");
    // The globs of one login share its expired-warning flag.
    EXPECT_EQ(policy.entries[1].second.second.warned, policy.entries[2].second.second.warned);
    EXPECT_FALSE(policy.authorization_for("https://c/x"));
    // Without the keyring flag the store is not read at all.
    keyring.fail_with = credential_store::KeyringFailure{credential_store::KeyringFailure::Kind::PlatformFailure, "no bus"};
    EXPECT_EQ(auth::env_auth_policy(vars, nullptr, lock_path).entries.size(), 1u);
    try {
        auth::env_auth_policy(vars, &keyring, lock_path);
        FAIL();
    } catch (const PmError& e) {
        EXPECT_STREQ(e.what(), "no OS keyring backend is available: no bus");
    }
}

TEST(UserConfiguration, LocationAndMerging) {
    EXPECT_EQ(index_list::user_config_directory(std::string("/c"), std::string("/h")), "/c/pelmar");
    EXPECT_EQ(index_list::user_config_directory(std::string(""), std::string("/h")), "/h/.config/pelmar");
    EXPECT_EQ(index_list::user_config_directory(std::nullopt, std::nullopt), std::nullopt);
    TempDir dir("pelmar-config");
    dir.write("project/pelmar.toml", "[[index]]\nurl = \"https://p/\"\n");
    dir.write("user/pelmar/pelmar.toml", "[[index]]\nurl = \"https://u/\"\ndefault = true\n");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (dir.path / "user").c_str(), 1);
    auto entries = index_list::load_config((dir.path / "project").string());
    // The user's own file is read once when it is also the directory's file.
    auto same = index_list::load_config((dir.path / "user/pelmar").string());
    if (saved) setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].url, "https://p/");
    EXPECT_EQ(entries[1].url, "https://u/");
    EXPECT_EQ(entries[1].is_default, true);
    EXPECT_EQ(same.size(), 1u);
}
