// Workspace file, environment directory, standard library, discovery and
// project source files.
#include <gtest/gtest.h>

#include "temp_dir.hpp"

#include <filesystem>
#include <fstream>

#include "radude/package_manager/discover.hpp"
#include "radude/package_manager/env.hpp"
#include "radude/package_manager/index_location.hpp"
#include "radude/package_manager/error.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/project.hpp"
#include "radude/package_manager/stdlib.hpp"
#include "radude/package_manager/workspace.hpp"

using namespace pelmar_core;
namespace fs = std::filesystem;

namespace {

std::string workspace_error(const std::string& text) {
    try {
        workspace::parse_workspace_json(text);
    } catch (const PmError& e) {
        std::string m = e.what();
        return m.substr(0, m.find(" at line "));
    }
    return "no error";
}

const char* const project_json = R"({"name": "Lib", "publisher": "acme", "version": "1.0.0", "usage": [{"resource": "urn:x"}, {"dir": "d", "publisher": "Acme", "name": "Other"}]})";
const char* const meta_json = R"({"index": {"A": "a.sysml"}, "created": "2025-01-01T00:00:00Z"})";
}  // namespace

TEST(WorkspaceFile, ReadsRecordsAndRefuses) {
    EXPECT_TRUE(workspace::parse_workspace_json(R"({"projects": []})").projects.empty());
    EXPECT_FALSE(workspace::parse_workspace_json(R"({"meta": null, "projects": []})").meta);
    auto meta = workspace::parse_workspace_json(R"({"meta": {"x": 1}, "projects": [], "version": 1})").meta;
    ASSERT_TRUE(meta);
    EXPECT_FALSE(meta->metamodel);
    EXPECT_EQ(workspace::parse_workspace_json(R"({"meta": ["m"], "projects": [["p", ["urn:a"]]]})").projects[0].iris[0], "urn:a");
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"{}", "missing field `projects`"},
        {R"({"projects": [{"path": "a"}]})", "missing field `iris`"},
        {R"({"projects": [{}]})", "missing field `path`"},
        {R"({"projects": [{"path": "a", "iris": [1]}]})", "invalid type: integer `1`, expected a string"},
        {R"({"meta": [], "projects": []})", "invalid length 0, expected struct WorkspaceMetaG with 1 element"},
        {R"({"meta": 1, "projects": []})", "invalid type: integer `1`, expected struct WorkspaceMetaG"},
        {R"({"meta": {"metamodel": "a", "metamodel": "b"}, "projects": []})", "duplicate field `metamodel`"},
        {R"({"projects": {}})", "invalid type: map, expected a sequence"},
        {R"({"projects": [["p"]]})", "invalid length 1, expected struct WorkspaceProjectInfoG with 2 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(workspace_error(c.text), c.message) << c.text;
}

TEST(WorkspaceFile, ValidatesIrisAndMetamodel) {
    TempDir dir("pelmar_ws_test");
    EXPECT_THROW(workspace::read(dir.path.string()), PmError);
    dir.write(".workspace.json", R"({"projects": [{"path": "a", "iris": ["not an iri"]}]})");
    try {
        workspace::read(dir.path.string());
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(e.kind(), "WorkspaceReadError::Validation");
        EXPECT_EQ(std::string(e.what()).rfind("invalid workspace configuration in `not an iri`: ", 0), 0u);
    }
    std::vector<std::string> warnings;
    log::replace([&](log::Level, std::string_view, std::string_view m) { warnings.emplace_back(m); });
    dir.write(".workspace.json", R"({"meta": {"metamodel": "urn:other"}, "projects": [{"path": "a", "iris": ["urn:a"]}]})");
    auto loaded = workspace::read(dir.path.string());
    log::replace({});
    EXPECT_EQ(loaded.info.projects[0].path, "a");
    EXPECT_EQ(warnings, (std::vector<std::string>{"workspace uses an unknown metamodel `urn:other`"}));
    dir.write(".workspace.json", "{}");
    try {
        workspace::read(dir.path.string());
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(e.kind(), "WorkspaceReadError::Deserialize");
        EXPECT_EQ(std::string(e.what()).rfind("failed to deserialize `.workspace.json`: workspace deserialization error: "
                                              "failed to deserialize `.workspace.json`: missing field `projects` at line 1", 0), 0u);
    }
}

TEST(Environment, InstallNamesAvoidTakenOnes) {
    std::vector<env::EnvProject> entries;
    EXPECT_EQ(env::choose_install_path(entries, "https://h.example/models/Base%20Lib.kpar", "1.0.0"), "lib/h.example-models.base_lib_1.0.0");
    EXPECT_EQ(env::choose_install_path(entries, "pkg:pelmar/acme/lib", "2.0.0"), "lib/acme-lib_2.0.0");
    env::EnvProject taken;
    taken.path = "lib/acme-lib_1.0.0";
    entries.push_back(taken);
    EXPECT_EQ(env::choose_install_path(entries, "pkg:pelmar/acme/lib", "1.0.0"), "lib/acme-lib_1_1.0.0");
    taken.path = "lib/acme-lib_1_1.0.0";
    entries.push_back(taken);
    EXPECT_EQ(env::choose_install_path(entries, "pkg:pelmar/acme/lib", "1.0.0"), "lib/acme-lib_2_1.0.0");
    entries[0].path = "elsewhere/acme-lib_1.0.0";  // an editable entry does not take a name
    entries.pop_back();
    EXPECT_EQ(env::choose_install_path(entries, "pkg:pelmar/acme/lib", "1.0.0"), "lib/acme-lib_1.0.0");
}

TEST(Environment, MetadataRoundTripsAndRefusesEscapingPaths) {
    env::EnvMetadata metadata;
    env::EnvProject p;
    p.name = "Lib";
    p.version = "1.0.0";
    p.path = "lib/acme-lib_1.0.0";
    p.identifiers = {"pkg:pelmar/acme/lib"};
    p.checksum = env::EnvProjectChecksum{env::EnvProjectChecksum::Kind::Src, "abc"};
    metadata.projects.push_back(p);
    auto text = metadata.to_toml();
    EXPECT_EQ(text, std::string(lock::generated_header) +
                        "version = \"0.1\"\n\n[[project]]\nname = \"Lib\"\nversion = \"1.0.0\"\npath = \"lib/acme-lib_1.0.0\"\n"
                        "identifiers = [\n    \"pkg:pelmar/acme/lib\",\n]\nsrc_cksum = \"abc\"\n");
    EXPECT_EQ(env::EnvMetadata::from_toml(text), metadata);
    EXPECT_EQ(p.checksum->text(), "src:abc");
    struct Case { const char* path; const char* message; };
    const Case cases[] = {
        {"lib/..", "non-editable project has path `lib/..` that contains references to parent or current directory"},
        {"/etc", "non-editable project has path `/etc` that is absolute"},
    };
    for (const auto& c : cases) {
        try {
            env::EnvMetadata::from_toml("version = \"0.1\"\n[[project]]\nname = \"x\"\nversion = \"1\"\npath = \"" + std::string(c.path) + "\"\n");
            FAIL() << c.path;
        } catch (const PmError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_THROW(env::EnvMetadata::from_toml("version = \"0.2\"\n"), PmError);
}

TEST(Environment, AddsMergesAndLocatesEntries) {
    TempDir dir("pelmar_env_test");
    dir.write("proj/.project.json", project_json);
    dir.write("proj/.meta.json", meta_json);
    dir.write(".pelmar/env.toml", env::EnvMetadata::new_empty().to_toml());
    dir.write("pelmar_env", "a file, not a directory");
    auto environment = env::LocalDirectoryEnvironment::open((dir.path / ".pelmar").string());
    project::LocalSrcProject source{(dir.path / "proj").string(), std::string("lib/acme-lib_1.0.0"), std::nullopt};
    environment.metadata.add_project({"urn:lib"}, source, false, false, std::nullopt);
    environment.metadata.add_project({"urn:lib", "urn:alias"}, source, false, false, std::nullopt);
    ASSERT_EQ(environment.metadata.projects.size(), 1u);
    auto& entry = environment.metadata.projects[0];
    EXPECT_EQ(entry.identifiers, (std::vector<std::string>{"urn:lib", "urn:alias"}));
    EXPECT_EQ(entry.usages, (std::vector<std::string>{"urn:x", "pkg:pelmar/acme/other"}));
    EXPECT_EQ(entry.publisher, "acme");
    environment.metadata.add_project({"urn:unrelated"}, source, false, false, std::nullopt);
    EXPECT_EQ(environment.metadata.projects.size(), 2u);

    auto installed = environment.entry_location(environment.metadata.projects[0]);
    EXPECT_EQ(installed.directory, (fs::canonical(dir.path) / ".pelmar/lib/acme-lib_1.0.0").string());
    EXPECT_EQ(installed.nominal_path, ".pelmar/lib/acme-lib_1.0.0");

    lock::Lock lock;
    lock::Project editable;
    editable.name = "Mine";
    editable.version = "0.1.0";
    editable.identifiers = {"urn:mine"};
    editable.sources = {lock::Source::editable("proj")};
    lock.projects.push_back(editable);
    workspace::LoadedWorkspace ws{dir.path.string(), {std::nullopt, {{"proj", {"urn:mine"}}}}};
    environment.sync_editable_entries(lock, &ws);
    environment.sync_editable_entries(lock, &ws);
    ASSERT_EQ(environment.metadata.projects.size(), 3u);
    EXPECT_TRUE(environment.metadata.projects[2].editable && environment.metadata.projects[2].workspace);
    auto located = environment.entry_location(environment.metadata.projects[2]);
    EXPECT_EQ(located.directory, (fs::canonical(dir.path) / "proj").string());

    environment.write_metadata();
    EXPECT_EQ(env::LocalDirectoryEnvironment::open((dir.path / ".pelmar").string()).metadata, environment.metadata);
}

TEST(StandardLibrary, TenProjectsWithTheirDigests) {
    auto table = stdlib::std_projects();
    ASSERT_EQ(table.size(), 10u);
    std::size_t checksums = 0;
    for (auto& [iri, projects] : table) {
        ASSERT_EQ(projects.size(), 1u) << iri;
        if (projects[0].meta.checksum) checksums += projects[0].meta.checksum->size();
    }
    EXPECT_EQ(checksums, 58u);
    auto& quantities = table.at("https://www.omg.org/spec/SysML/20250201/Quantities-and-Units-Domain-Library.kpar")[0];
    EXPECT_EQ(quantities.meta.index.size(), 24u);
    EXPECT_EQ(quantities.meta.checksum->size(), 23u);
    EXPECT_FALSE(table.at("https://www.omg.org/spec/KerML/20250201/Semantic-Library.kpar")[0].meta.checksum);
    EXPECT_EQ(table.count("http://www.omg.org/spec/KerML/20250201/Semantic-Library.kpar"), 0u);
    auto again = stdlib::std_projects();
    table.begin()->second.clear();
    EXPECT_EQ(again.size(), 10u);
    for (auto& [iri, projects] : again) EXPECT_EQ(projects.size(), 1u);
}

TEST(Discovery, WalksUpToMarkers) {
    TempDir dir("pelmar_discover_test");
    dir.write("ws/.workspace.json", R"({"projects": [{"path": "p", "iris": ["urn:p"]}]})");
    dir.write("ws/p/.meta.json", meta_json);
    fs::create_directories(dir.path / "ws/p/src/deep");
    fs::create_directories(dir.path / "ws/p/src/.project.json");
    std::vector<std::string> lines;
    log::replace([&](log::Level, std::string_view, std::string_view m) { lines.emplace_back(m); });
    auto project = discover::discover_project((dir.path / "ws/p/src/deep").string());
    auto ws = discover::discover_workspace((dir.path / "ws/p/src/deep").string());
    log::replace({});
    ASSERT_TRUE(project);
    EXPECT_EQ(project->directory, (dir.path / "ws/p").string());
    EXPECT_EQ(project->nominal_path, ".");
    ASSERT_TRUE(ws);
    EXPECT_EQ(ws->root, (dir.path / "ws").string());
    EXPECT_EQ(lines.front(), "trying to discover project in `" + (dir.path / "ws/p/src/deep").string() + "`");
    EXPECT_EQ(lines[1], "discover: checking in `" + (dir.path / "ws/p/src").string() + "`");
    EXPECT_FALSE(discover::discover_project("/"));
}

TEST(ProjectSources, StayInsideTheProject) {
    TempDir dir("pelmar_source_test");
    dir.write("proj/src/a.sysml", "package A;");
    dir.write("proj/a.sysml", "package Top;");
    dir.write("secret.txt", "outside");
    fs::create_symlink(dir.path / "secret.txt", dir.path / "proj/link.sysml");
    auto root = (dir.path / "proj").string();
    EXPECT_EQ(project::read_source(root, "src/a.sysml"), "package A;");
    EXPECT_EQ(project::read_source(root, "./src/./a.sysml"), "package A;");
    EXPECT_EQ(project::read_source(root, "src/../a.sysml"), "package Top;");
    struct Case { const char* path; const char* kind; };
    const Case cases[] = {
        {"../secret.txt", "LocalSrcError::Path"},
        {"src/../../secret.txt", "LocalSrcError::Path"},
        {"/etc/passwd", "LocalSrcError::Path"},
        {"link.sysml", "LocalSrcError::Path"},
        {"missing.sysml", "LocalSrcError::Io"},
    };
    for (const auto& c : cases) {
        try {
            project::read_source(root, c.path);
            FAIL() << c.path;
        } catch (const PmError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.path;
        }
    }
}

TEST(ProjectDigest, CoversRenderedRecordsOnly) {
    auto info = model::read_info(R"({"name": "p", "version": "1", "topic": []})");
    auto meta = model::read_meta(R"({"index": {}, "created": "t"})");
    auto digest = project::project_digest(info, meta);
    EXPECT_EQ(digest.size(), 64u);
    EXPECT_EQ(digest, project::project_digest(model::read_info("{\"version\":\"1\",\"name\":\"p\",\"x\":2}"), meta));
    info.description = "";
    EXPECT_NE(digest, project::project_digest(info, meta));
}

TEST(ProjectSources, DigestsInChunks) {
    TempDir dir("pelmar_digest_test");
    dir.write("empty", "");
    dir.write("exact", std::string(8192, 'x'));
    EXPECT_EQ(project::digest_file((dir.path / "empty").string()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(project::digest_file((dir.path / "exact").string()), index_location::sha256_hex(std::string(8192, 'x')));
    EXPECT_THROW(project::digest_file((dir.path / "missing").string()), PmError);
}
