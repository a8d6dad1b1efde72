// Locking a workspace against local projects and syncing its environment.
#include <gtest/gtest.h>

#include <map>

#include "temp_dir.hpp"

#include <filesystem>
#include <fstream>

#include "radude/package_manager/commands.hpp"
#include "radude/package_manager/project.hpp"

using namespace pelmar_core;
namespace fs = std::filesystem;

namespace {

const char* const lib_meta = R"({"index": {"Lib": "lib.sysml"}, "created": "2025-01-01T00:00:00Z"})";

void make_workspace(const TempDir& dir) {
    dir.write(".workspace.json", R"({"projects": [{"path": "app", "iris": ["urn:app"]}]})");
    dir.write("app/.project.json", R"({"name": "App", "version": "0.1.0", "usage": [
        {"dir": "../vendor/lib", "publisher": "Acme", "name": "Lib"},
        {"resource": "https://www.omg.org/spec/KerML/20250201/Data-Type-Library.kpar", "versionConstraint": "1.0.0"}]})");
    dir.write("app/.meta.json", R"({"index": {"App": "app.sysml"}, "created": "2025-01-01T00:00:00Z"})");
    dir.write("vendor/lib/.project.json", R"({"name": "Lib", "publisher": "Acme", "version": "1.0.0"})");
    dir.write("vendor/lib/.meta.json", lib_meta);
    dir.write("vendor/lib/lib.sysml", "package Lib;");
}
}  // namespace

TEST(LockCommand, LocksWorkspaceAgainstLocalProjects) {
    TempDir dir("pelmar_lock_cmd");
    make_workspace(dir);
    auto context = commands::project_context((dir.path / "app").string());
    EXPECT_EQ(commands::context_root(context), dir.path.string());
    auto lock = commands::command_lock(context, stdlib::std_projects());
    std::vector<std::string> names;
    for (auto& p : lock.projects) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"App", "Kernel Data Type Library", "Kernel Function Library", "Kernel Semantic Library", "Lib"}));
    auto& lib = lock.projects.back();
    EXPECT_EQ(lib.identifiers, (std::vector<std::string>{"pkg:pelmar/acme/lib"}));
    ASSERT_EQ(lib.sources.size(), 1u);
    EXPECT_EQ(lib.sources[0].location, "vendor/lib");
    EXPECT_EQ(lock::Lock::from_toml(lock.to_toml()).to_toml(), lock.to_toml());

    // A constraint nothing satisfies is a solve failure naming the usage.
    dir.write("app/.project.json", R"({"name": "App", "version": "0.1.0", "usage": [
        {"resource": "https://www.omg.org/spec/KerML/20250201/Data-Type-Library.kpar", "versionConstraint": ">=2"}]})");
    try {
        commands::command_lock(commands::project_context((dir.path / "app").string()), stdlib::std_projects());
        FAIL();
    } catch (const commands::SolveFailure& e) {
        ASSERT_EQ(e.conflicts.size(), 1u);
        EXPECT_EQ(e.conflicts[0].constraint, ">=2");
        EXPECT_EQ(e.conflicts[0].found, (std::vector<std::string>{"1.0.0"}));
    }
    // A directory usage may not leave the workspace root.
    dir.write("app/.project.json", R"({"name": "App", "version": "0.1.0", "usage": [{"dir": "../../x", "publisher": "Acme", "name": "Lib"}]})");
    try {
        commands::command_lock(commands::project_context((dir.path / "app").string()), {});
        FAIL();
    } catch (const commands::SolveFailure& e) {
        // Looking up the root's usages failed: a retrieval failure naming the usage.
        EXPECT_EQ(e.kind, "retrieval");
        EXPECT_EQ(std::string(e.what()).rfind("failed to retrieve project(s): directory usage `", 0), 0u) << e.what();
        ASSERT_EQ(e.conflicts.size(), 1u);
        EXPECT_EQ(e.conflicts[0].kind, commands::SolveConflict::Kind::NotFound);
        EXPECT_EQ(e.conflicts[0].iri, "pkg:pelmar/acme/lib");
        EXPECT_NE(e.conflicts[0].reason.find("leads outside the workspace root"), std::string::npos);
    }
}

TEST(SyncCommand, InstallsKeepsAndPrunes) {
    TempDir dir("pelmar_sync_cmd");
    make_workspace(dir);
    auto context = commands::project_context((dir.path / "app").string());
    auto lock = commands::command_lock(context, stdlib::std_projects());
    auto environment = commands::create_local_env(context.env_dir);
    commands::SyncOutcome outcome;
    commands::do_sync(lock, environment, commands::context_root(context), stdlib::std_projects(), false, outcome);
    ASSERT_EQ(outcome.installed.size(), 1u);
    EXPECT_EQ(outcome.installed[0].first, "pkg:pelmar/acme/lib");
    EXPECT_TRUE(fs::exists(dir.path / ".pelmar/lib/acme-lib_1.0.0/lib.sysml"));
    EXPECT_TRUE(fs::exists(dir.path / ".pelmar/env.toml"));

    commands::SyncOutcome again;
    commands::do_sync(lock, environment, commands::context_root(context), stdlib::std_projects(), false, again);
    EXPECT_TRUE(again.installed.empty());
    EXPECT_EQ(again.kept.size(), 1u);

    // Changed content under the same version replaces the installation.
    dir.write("vendor/lib/.project.json", R"({"name": "Lib", "publisher": "Acme", "version": "1.0.0", "description": "new"})");
    auto relocked = commands::command_lock(commands::project_context((dir.path / "app").string()), stdlib::std_projects());
    commands::SyncOutcome replaced;
    commands::do_sync(relocked, environment, commands::context_root(context), stdlib::std_projects(), false, replaced);
    EXPECT_EQ(replaced.installed.size(), 1u);
    ASSERT_EQ(environment.metadata.projects.size(), 1u);
    EXPECT_EQ(environment.metadata.projects[0].path, "lib/acme-lib_1.0.0");

    commands::SyncOutcome pruning;
    commands::do_sync(lock::Lock{}, environment, commands::context_root(context), {}, false, pruning);
    EXPECT_EQ(pruning.pruned.size(), 1u);
    EXPECT_FALSE(fs::exists(dir.path / ".pelmar/lib/acme-lib_1.0.0"));

    EXPECT_THROW(commands::create_local_env(context.env_dir), PmError);
}

TEST(SyncCommand, RefusesLinksOutOfTheSourceAndChangedSources) {
    TempDir dir("pelmar_sync_refuse");
    make_workspace(dir);
    auto context = commands::project_context((dir.path / "app").string());
    auto lock = commands::command_lock(context, stdlib::std_projects());
    dir.write("outside.txt", "secret");
    fs::remove(dir.path / "vendor/lib/lib.sysml");
    fs::create_symlink(dir.path / "outside.txt", dir.path / "vendor/lib/lib.sysml");
    auto environment = commands::create_local_env(context.env_dir);
    commands::SyncOutcome outcome;
    try {
        commands::do_sync(lock, environment, commands::context_root(context), stdlib::std_projects(), false, outcome);
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(e.kind(), "SyncError::Install");
        EXPECT_NE(format_error_chain(e).find("symbolic link"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(dir.path / ".pelmar/lib/acme-lib_1.0.0"));
    dir.write("vendor/lib/.project.json", R"({"name": "Lib", "publisher": "Acme", "version": "1.0.0", "description": "changed"})");
    EXPECT_THROW(commands::do_sync(lock, environment, commands::context_root(context), stdlib::std_projects(), false, outcome), PmError);
}

namespace {
stdlib::InMemoryProject in_memory(const std::string& info) {
    return stdlib::InMemoryProject::make(model::read_info(info), model::read_meta(R"({"index": {}, "created": "2025-01-01T00:00:00Z"})"));
}
std::string lib_version(const lock::Lock& lock) {
    for (auto& p : lock.projects)
        if (p.name == "Lib") return p.version;
    return "";
}
}  // namespace

TEST(LockCommand, VersionsSatisfyEveryUsageOrTheConflictIsReported) {
    TempDir dir("pelmar_lock_versions");
    auto app = [&](const std::string& lib_constraint) {
        dir.write("app/.project.json", R"({"name": "App", "version": "0.1.0", "usage": [{"resource": "urn:lib")" + lib_constraint +
                                           R"(}, {"resource": "urn:mid"}]})");
        dir.write("app/.meta.json", R"({"index": {}, "created": "2025-01-01T00:00:00Z"})");
        return commands::project_context((dir.path / "app").string());
    };
    stdlib::ProjectMap provided;
    // Listed highest first, as an index lists them: the lowest admitted index is the highest admitted version.
    for (auto version : {"2.0.0", "1.5.0", "1.0.0"})
        provided["urn:lib"].push_back(in_memory(std::string(R"({"name": "Lib", "version": ")") + version + R"("})"));
    provided["urn:mid"].push_back(in_memory(R"({"name": "Mid", "version": "1.0.0", "usage": [{"resource": "urn:lib", "versionConstraint": "^1"}]})"));
    // The highest version 2.0.0 is tried first; Mid needs ^1, so the solver backtracks to 1.5.0.
    EXPECT_EQ(lib_version(commands::command_lock(app(""), provided)), "1.5.0");
    EXPECT_EQ(lib_version(commands::command_lock(app(R"(, "versionConstraint": "<1.5")"), provided)), "1.0.0");
    try {
        commands::command_lock(app(R"(, "versionConstraint": "^2")"), provided);
        FAIL();
    } catch (const commands::SolveFailure& e) {
        EXPECT_EQ(e.kind, "no_solution");
        ASSERT_EQ(e.conflicts.size(), 2u);
        EXPECT_EQ(e.conflicts[0].kind, commands::SolveConflict::Kind::Constraint);
        EXPECT_EQ(e.conflicts[0].constraint, "^1");
        EXPECT_EQ(e.conflicts[0].required_by, "Mid");
        EXPECT_EQ(e.conflicts[1].kind, commands::SolveConflict::Kind::Constraint);
        EXPECT_EQ(e.conflicts[1].constraint, "^2");
        EXPECT_EQ(e.conflicts[1].required_by, "App");
        EXPECT_EQ(e.report,
                  "Because IRI `urn:mid` depends on IRI `urn:lib` (^2) one of alternatives 1, and 2 and requested project(s) alternative nr 0 "
                  "depends on IRI `urn:lib` (^2) alternative nr 0, IRI `urn:mid` any alternative, requested project(s) alternative nr 0 are "
                  "incompatible.\nAnd because requested project(s) alternative nr 0 depends on IRI `urn:mid`, requested project(s) "
                  "alternative nr 0 is forbidden.");
        EXPECT_EQ(std::string(e.what()), "failed to satisfy usage constraints:\n" + e.report + "\n");
    }
    // The newest tool needs a base that does not exist: the lock falls back to the older tool.
    stdlib::ProjectMap tools;
    tools["urn:tool"].push_back(in_memory(R"({"name": "Tool", "version": "2.0.0", "usage": [{"resource": "urn:base", "versionConstraint": "^2"}]})"));
    tools["urn:tool"].push_back(in_memory(R"({"name": "Tool", "version": "1.0.0", "usage": [{"resource": "urn:base", "versionConstraint": "^1"}]})"));
    tools["urn:base"].push_back(in_memory(R"({"name": "Base", "version": "1.0.0"})"));
    dir.write("app/.project.json", R"({"name": "App", "version": "0.1.0", "usage": [{"resource": "urn:tool"}]})");
    auto locked = commands::command_lock(commands::project_context((dir.path / "app").string()), tools);
    std::map<std::string, std::string> versions;
    for (auto& p : locked.projects) versions[p.name] = p.version;
    EXPECT_EQ(versions, (std::map<std::string, std::string>{{"App", "0.1.0"}, {"Base", "1.0.0"}, {"Tool", "1.0.0"}}));

    // A project from a directory has one version: a usage that rejects it fails.
    dir.write(".workspace.json", R"({"projects": [{"path": "app", "iris": ["urn:app"]}]})");
    dir.write("vendor/lib/.project.json", R"({"name": "Lib", "publisher": "Acme", "version": "1.0.0"})");
    dir.write("vendor/lib/.meta.json", lib_meta);
    dir.write("app/.project.json", R"({"name": "App", "version": "0.1.0", "usage": [
        {"dir": "../vendor/lib", "publisher": "Acme", "name": "Lib"}, {"resource": "urn:needs"}]})");
    provided["urn:needs"].push_back(
        in_memory(R"({"name": "Needs", "version": "1.0.0", "usage": [{"resource": "pkg:pelmar/acme/lib", "versionConstraint": ">=2"}]})"));
    try {
        commands::command_lock(commands::project_context((dir.path / "app").string()), provided);
        FAIL();
    } catch (const commands::SolveFailure& e) {
        ASSERT_EQ(e.conflicts.size(), 1u);
        EXPECT_EQ(e.conflicts[0].kind, commands::SolveConflict::Kind::NoVersions);
        EXPECT_EQ(e.conflicts[0].required_by, "Needs");
        EXPECT_EQ(std::string(e.what()),
                  "requested version unavailable: project `pkg:pelmar/acme/lib`\nwas found, but the requested version constraint `>=2`\n"
                  "was not satisfied by any of the found versions:\n1.0.0");
    }
}
