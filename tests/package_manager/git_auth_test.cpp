// Git usages, the credential-store entry and the expired-credential warning.
#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include <git2.h>

#include <filesystem>
#include <fstream>

#include "radude/package_manager/auth.hpp"
#include "radude/package_manager/commands.hpp"
#include "radude/package_manager/credential_store.hpp"
#include "radude/package_manager/git.hpp"
#include "radude/package_manager/log.hpp"

using namespace pelmar_core;
namespace fs = std::filesystem;

namespace {
// A local repository with one commit holding a project.
void make_repository(const fs::path& dir, const std::string& project_json = R"({"name": "Remote", "version": "0.2.0"})") {
    fs::create_directories(dir);
    std::ofstream(dir / ".project.json") << project_json;
    std::ofstream(dir / ".meta.json") << R"({"index": {}, "created": "2025-01-01T00:00:00Z"})";
    git_libgit2_init();
    git_repository* repo = nullptr;
    ASSERT_EQ(git_repository_init(&repo, dir.c_str(), false), 0);
    git_index* index = nullptr;
    git_repository_index(&index, repo);
    git_index_add_bypath(index, ".project.json");
    git_index_add_bypath(index, ".meta.json");
    git_index_write(index);
    git_oid tree_id, commit_id;
    git_index_write_tree(&tree_id, index);
    git_tree* tree = nullptr;
    git_tree_lookup(&tree, repo, &tree_id);
    git_signature* sig = nullptr;
    git_signature_new(&sig, "t", "t@example.org", 0, 0);
    ASSERT_EQ(git_commit_create_v(&commit_id, repo, "HEAD", sig, sig, nullptr, "init", tree, 0), 0);
    git_signature_free(sig);
    git_tree_free(tree);
    git_index_free(index);
    git_repository_free(repo);
    git_libgit2_shutdown();
}

std::string refusal(const model::InterchangeProjectUsageRaw& usage, bool fetched = false) {
    auto result = git::GitProject::from_usage(usage, fetched);
    if (auto message = std::get_if<std::string>(&result)) return *message;
    return "project " + std::get<git::GitProject>(result).url();
}
}  // namespace

TEST(GitUsages, SchemesAndRefusals) {
    EXPECT_EQ(refusal(model::UsageResource{"https://h/r.git", {}}), "project https://h/r.git");
    EXPECT_EQ(refusal(model::UsageResource{"git+ssh://git@h/r.git", {}}), "project ssh://git@h/r.git");
    EXPECT_EQ(refusal(model::UsageResource{"SSH://h/r.git", {}}), "project SSH://h/r.git");
    EXPECT_EQ(refusal(model::UsageResource{"ftp://h/r", {}}), "url scheme `ftp` of IRI `ftp://h/r` is not known to be git-compatible");
    EXPECT_EQ(refusal(model::UsageResource{"pkg:pelmar/a/b", {}}), "url scheme `pkg` of IRI `pkg:pelmar/a/b` is not known to be git-compatible");
    EXPECT_EQ(refusal(model::UsageDirectory{"d", "p", "n"}), "not a git usage");
    boost::json::object keys;
    keys["foo"] = 1;
    keys["bar"] = 2;
    EXPECT_EQ(refusal(model::UsageUnknown{keys}), "unrecognized usage with `foo`, `bar`");
    for (const char* iri : {"file:///tmp/r", "git+file:///tmp/r", "ssh://h/r", "git+ssh://h/r"})
        EXPECT_NE(refusal(model::UsageResource{iri, {}}, true).find("is refused in a fetched project"), std::string::npos) << iri;
    EXPECT_EQ(refusal(model::UsageResource{"https://h/r.git", {}}, true), "project https://h/r.git");
}

TEST(GitUsages, ClonesLocalRepositoryAndCleansUp) {
    TempDir temp("pelmar_git_repo");
    auto repo = temp.path / "repo";
    make_repository(repo);
    std::string checkout;
    {
        auto result = git::GitProject::from_usage(model::UsageResource{"git+file://" + repo.string(), {}}, false);
        auto& project = std::get<git::GitProject>(result);
        checkout = project.checkout();
        EXPECT_TRUE(fs::is_directory(checkout));
        auto& files = project.get_project();
        ASSERT_TRUE(files.info);
        EXPECT_EQ(files.info->name, "Remote");
    }
    EXPECT_FALSE(fs::exists(checkout));
    auto broken = git::GitProject::from_usage(model::UsageResource{"https://", {}}, false);
    EXPECT_THROW(std::get<git::GitProject>(broken).get_project(), PmError);
}

TEST(CredentialStore, EntryOperationsAndErrors) {
    credential_store::InMemoryKeyring keyring;
    EXPECT_FALSE(credential_store::read_blob(keyring));
    credential_store::write_blob(keyring, "{\"v\":1}");
    EXPECT_EQ(credential_store::read_blob(keyring), "{\"v\":1}");
    credential_store::delete_blob(keyring);
    credential_store::delete_blob(keyring);
    EXPECT_FALSE(credential_store::read_blob(keyring));
    using K = credential_store::KeyringFailure::Kind;
    struct Case { K kind; const char* variant; };
    const Case cases[] = {{K::PlatformFailure, "NoBackend"}, {K::NoStorageAccess, "AccessDenied"}, {K::BadEncoding, "Unreadable"},
                          {K::Ambiguous, "Unreadable"}, {K::TooLong, "Full"}, {K::Other, "AccessDenied"}};
    for (const auto& c : cases) {
        keyring.fail_with = credential_store::KeyringFailure{c.kind, "platform says no"};
        try {
            credential_store::write_blob(keyring, "x");
            FAIL();
        } catch (const PmError& e) {
            EXPECT_EQ(e.kind(), std::string("CredentialStoreError::") + c.variant);
        }
    }
    keyring.fail_with = credential_store::KeyringFailure{K::TooLong, ""};
    try {
        credential_store::write_blob(keyring, "x");
    } catch (const PmError& e) {
        EXPECT_EQ(std::string(e.what()), "credential store full on this platform (Windows ~2.5 KB limit);\nremove an unused credential or use a smaller token");
    }
}

TEST(CredentialStore, LockFileLocation) {
    EXPECT_EQ(credential_store::credentials_lock_path(std::string("/d"), std::string("/h")), "/d/pelmar/credentials.lock");
    EXPECT_EQ(credential_store::credentials_lock_path(std::nullopt, std::string("/h")), "/h/.pelmar/credentials.lock");
    EXPECT_THROW(credential_store::credentials_lock_path(std::nullopt, std::nullopt), PmError);
    TempDir temp("pelmar_lock_dir");
    auto dir = temp.path / "a/b";
    credential_store::create_lock_dir(dir.string());
    credential_store::create_lock_dir(dir.string());
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST(Credentials, ExpiredWarningOnceAndHttpsOnly) {
    std::vector<std::string> warnings;
    log::replace([&](log::Level, std::string_view, std::string_view m) { warnings.emplace_back(m); });
    auth::Credential never{std::nullopt, "a"};
    auth::Credential expired{auth::Credential::Instant{100, 0}, "b"};
    auth::Credential now{auth::Credential::Instant{200, 5}, "c"};
    auth::warn_if_credential_expired(never, {300, 0});
    auth::warn_if_credential_expired(expired, {300, 0});
    auth::Credential shared = expired;
    auth::warn_if_credential_expired(shared, {300, 0});
    auth::warn_if_credential_expired(now, {200, 5});
    log::replace({});
    EXPECT_EQ(warnings, (std::vector<std::string>{"credential for `b` may be expired or revoked;\nre-authenticate to store a fresh credential"}));
    EXPECT_TRUE(auth::may_send_credentials("https://h/x"));
    EXPECT_TRUE(auth::may_send_credentials("HTTPS://h/x"));
    EXPECT_FALSE(auth::may_send_credentials("http://h/x"));
    EXPECT_FALSE(auth::may_send_credentials("http://127.0.0.1/x"));
}

TEST(GitUsages, LockAndSyncFromARepository) {
    TempDir temp("pelmar_git_sync");
    auto dir = temp.path;
    make_repository(dir / "repo");
    make_repository(dir / "other");
    make_repository(dir / "sneaky", R"({"name": "Sneaky", "version": "1.0.0", "usage": [{"resource": "git+file://)" + (dir / "other").string() + R"("}]})");
    fs::create_directories(dir / "app");
    auto write_app = [&](const std::string& iri) {
        std::ofstream(dir / "app/.project.json") << R"({"name": "App", "version": "0.1.0", "usage": [{"resource": ")" + iri + R"("}]})";
    };
    std::ofstream(dir / "app/.meta.json") << R"({"index": {}, "created": "2025-01-01T00:00:00Z"})";
    write_app("git+file://" + (dir / "repo").string());
    auto context = commands::project_context((dir / "app").string());
    auto lock = commands::command_lock(context, {});
    ASSERT_EQ(lock.projects.size(), 2u);
    EXPECT_EQ(lock.projects[1].sources[0].kind, lock::Source::Kind::RemoteGit);
    auto environment = commands::create_local_env(context.env_dir);
    commands::SyncOutcome outcome;
    commands::do_sync(lock, environment, commands::context_root(context), {}, false, outcome);
    EXPECT_EQ(outcome.installed.size(), 1u);
    EXPECT_TRUE(fs::exists(dir / "app/.pelmar" / environment.metadata.projects[0].path / ".project.json"));
    EXPECT_EQ(environment.metadata.projects[0].path.substr(0, 8), "lib/tmp.");

    // The user's own project may use a file repository; one fetched from elsewhere may not.
    write_app("git+file://" + (dir / "sneaky").string());
    try {
        commands::command_lock(commands::project_context((dir / "app").string()), {});
        FAIL();
    } catch (const PmError& e) {
        EXPECT_NE(std::string(e.what()).find("is refused in a fetched project"), std::string::npos) << e.what();
    }
}

// libgit2's regular-expression engine keeps per-thread match data that it
// never frees; the leak checker is told to ignore it in this binary.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpcre2-8.so\n"; }

TEST(Credentials, PolicyMatchesGlobsAndRefusesHttp) {
    EXPECT_TRUE(auth::glob_matches("https://h/*", "https://h/a/b"));
    EXPECT_TRUE(auth::glob_matches("https://?/x*", "https://h/x"));
    EXPECT_FALSE(auth::glob_matches("https://h/*", "https://g/a"));
    auth::AuthPolicy policy;
    policy.entries.push_back({"*://h/*", {{auth::Secret::Kind::Basic, "user", "pass"}, {std::nullopt, "user"}}});
    EXPECT_EQ(policy.authorization_for("https://h/x"), "Basic dXNlcjpwYXNz");
    EXPECT_FALSE(policy.authorization_for("https://other/x"));
    try {
        policy.authorization_for("http://h/x");
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(e.kind(), "AuthError::InsecureUrl");
        EXPECT_EQ(std::string(e.what()).find("pass"), std::string::npos);
    }
}
