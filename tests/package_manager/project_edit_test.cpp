// Including source files in a project's metadata and building its KPAR
// archive: the metadata written, the archive's entries and the failures.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/index_location.hpp"
#include "radude/package_manager/project.hpp"
#include "radude/package_manager/project_edit.hpp"
#include "temp_dir.hpp"

using namespace pelmar_core;
namespace fs = std::filesystem;

namespace {

const char* project_json = R"({"name": "lib", "publisher": "Acme", "version": "1.0.0", "usage": []})";

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

model::InterchangeProjectMetadataRaw meta_of(const TempDir& dir) { return model::read_meta(slurp(dir.path / ".meta.json")); }

std::string kind_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const PmError& e) {
        return e.kind() + ": " + format_error_chain(e);
    }
    return "no failure";
}

// The entry names and texts of an archive, in archive order.
std::vector<std::pair<std::string, std::string>> entries_of(const fs::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr);
    std::vector<std::pair<std::string, std::string>> out;
    if (!archive) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string data(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        out.emplace_back(stat.name, data);
    }
    zip_close(archive);
    return out;
}

}  // namespace

TEST(IncludeFile, ChecksumAndIndexAreRecordedInPlace) {
    TempDir dir("include");
    dir.write(".meta.json", R"({"index": {"Old": "a.sysml", "Other": "b.sysml", "Gone": "./a.sysml"}, "created": "2024-01-01T00:00:00Z",
                            "checksum": {"b.sysml": {"value": "", "algorithm": "NONE"}, "a.sysml": {"value": "", "algorithm": "NONE"}}})");
    dir.write("a.sysml", "package A; part def <S> Shared;");
    commands::include_file(dir.path.string(), "a.sysml", true, true, std::nullopt);
    auto meta = meta_of(dir);
    // The old entries of the file are gone (`./a.sysml` is another path), the new ones appended.
    using Index = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(meta.index.entries, (Index{{"Other", "b.sysml"}, {"Gone", "./a.sysml"}, {"A", "a.sysml"}, {"S", "a.sysml"}, {"Shared", "a.sysml"}}));
    ASSERT_TRUE(meta.checksum);
    EXPECT_EQ(meta.checksum->entries[1].first, "a.sysml");
    EXPECT_EQ(meta.checksum->entries[1].second.value, index_location::sha256_hex("package A; part def <S> Shared;"));
    EXPECT_EQ(meta.checksum->entries[1].second.algorithm, "SHA256");
    EXPECT_EQ(meta.created, "2024-01-01T00:00:00Z");

    // Without either flag only a "NONE" record; another file takes over a shared symbol.
    dir.write("sub/c.KerML", "package Shared;");
    commands::include_file(dir.path.string(), "sub//c.KerML", false, true, std::nullopt);
    meta = meta_of(dir);
    EXPECT_EQ(*meta.index.find("Shared"), "sub//c.KerML");
    EXPECT_EQ(meta.checksum->entries.back().second, (model::InterchangeProjectChecksumRaw{"", "NONE"}));
}

TEST(IncludeFile, FailuresLeaveTheMetadataUnchanged) {
    TempDir dir("include-fail");
    dir.write(".meta.json", R"({"index": {"A": "a.sysml"}, "created": "2024-01-01T00:00:00Z"})");
    auto before = slurp(dir.path / ".meta.json");
    dir.write("a.sysml", "part a b;");
    dir.write("notes.txt", "x");
    dir.write("bad.sysml", "\xff");
    auto include = [&](const char* path, bool index) { return kind_of([&] { commands::include_file(dir.path.string(), path, true, index, std::nullopt); }); };
    EXPECT_EQ(include("a.sysml", true),
              "SymbolIndexError::Extract: failed to extract symbol names from `a.sysml`: error at line 1, byte 8:\n`part a b`: unknown name `b`");
    EXPECT_EQ(include("notes.txt", true),
              "SymbolIndexError::UnknownFormat: unknown file format of `notes.txt`, only SysML v2 (.sysml) and KerML (.kerml) files are supported");
    EXPECT_EQ(include("../x.sysml", true), "SymbolIndexError::Project: path `../x.sysml` is unsafe: the path climbs above the project directory");
    EXPECT_EQ(include("bad.sysml", false).rfind("SymbolIndexError::Io: failed to read file\n  `bad.sysml`:\n  ", 0), 0u);
    // The project's open failure is shown alone, without a cause line repeating it.
    auto missing = include("missing.sysml", false);
    EXPECT_EQ(missing.rfind("SymbolIndexError::Project: failed to open file\n  `", 0), 0u);
    EXPECT_EQ(missing.find("caused by"), std::string::npos);
    // A link leading out of the project is refused, not read.
    TempDir outside("include-outside");
    outside.write("secret.sysml", "package Secret;");
    fs::create_symlink(outside.path / "secret.sysml", dir.path / "link.sysml");
    EXPECT_EQ(include("link.sysml", true).rfind("SymbolIndexError::Project: path `link.sysml` is unsafe", 0), 0u);
    EXPECT_EQ(slurp(dir.path / ".meta.json"), before);
    // Without `.meta.json` the call creates it; with no index flag the extension does not matter.
    fs::remove(dir.path / ".meta.json");
    commands::include_file(dir.path.string(), "notes.txt", false, false, std::nullopt);
    EXPECT_EQ(meta_of(dir).checksum->entries.size(), 1u);
}

TEST(BuildKpar, ArchiveHoldsSourcesFreshMetadataAndProjectTexts) {
    TempDir dir("build");
    dir.write(".project.json", R"({"name": "lib", "publisher": "Acme", "version": "1.0.0", "license": "MIT OR Apache-2.0", "usage": []})");
    dir.write(".meta.json", R"({"index": {"Stale": "a.sysml"}, "created": "2024-01-01T00:00:00Z",
                            "checksum": {"a.sysml": {"value": "", "algorithm": "NONE"}, "b.kerml": {"value": "", "algorithm": "NONE"}}})");
    dir.write("a.sysml", "package A;");
    dir.write("b.kerml", "package B;");
    dir.write("README.md", "read me");
    dir.write("LICENSES/MIT.txt", "mit");
    auto out = dir.path / "out.kpar";
    commands::build_kpar(dir.path.string(), out.string(), {});
    auto entries = entries_of(out);
    ASSERT_EQ(entries.size(), 6u);
    std::vector<std::string> names;
    for (auto& [name, data] : entries) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.sysml", "b.kerml", "README.md", "LICENSES/MIT.txt", ".project.json", ".meta.json"}));
    auto meta = model::read_meta(entries[5].second);
    using Index = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(meta.index.entries, (Index{{"A", "a.sysml"}, {"B", "b.kerml"}}));
    EXPECT_EQ(meta.checksum->find("b.kerml")->value, index_location::sha256_hex("package B;"));
    // The project's own `.meta.json` is not changed.
    EXPECT_EQ(model::read_meta(slurp(dir.path / ".meta.json")).index.find("Stale") != nullptr, true);

    // Kept index: a symbol no longer exported fails the build.
    commands::BuildOptions keep;
    keep.update_index = false;
    keep.compression = commands::Compression::Stored;
    EXPECT_EQ(kind_of([&] { commands::build_kpar(dir.path.string(), out.string(), keep); }),
              "KparBuildError::MissingIndexSymbol: file `a.sysml` is missing symbol `Stale` found in index");
    EXPECT_FALSE(fs::exists(out));
}

TEST(BuildKpar, FailuresRemoveTheArchive) {
    TempDir dir("build-fail");
    auto out = (dir.path / "out.kpar").string();
    auto build = [&](commands::BuildOptions options = {}) {
        dir.write("out.kpar", "earlier");
        auto result = kind_of([&] { commands::build_kpar(dir.path.string(), out, options); });
        EXPECT_FALSE(fs::exists(out));
        return result;
    };
    EXPECT_EQ(build(), "KparBuildError::MissingInfoMeta: missing project info file `.project.json` and metadata file `.meta.json`");
    dir.write(".project.json", project_json);
    EXPECT_EQ(build(), "KparBuildError::MissingMeta: missing project metadata file `.meta.json`");
    dir.write(".meta.json", R"({"index": {}, "created": "yesterday"})");
    EXPECT_EQ(build().rfind("KparBuildError::Validation: project's `.meta.json` is invalid\n  caused by: failed to parse `yesterday`", 0), 0u);
    dir.write(".meta.json", R"({"index": {"X": "x.txt"}, "created": "2024-01-01T00:00:00Z"})");
    dir.write("x.txt", "x");
    EXPECT_EQ(build(), "KparBuildError::UnknownFormat: unknown file format of `x.txt`, only SysML v2 (.sysml) and KerML (.kerml) files are supported");
    dir.write(".project.json", R"({"name": "lib", "version": "1.0.0", "usage": [{"resource": "FILE:///x"}, {"odd": 1}]})");
    EXPECT_EQ(build(), "KparBuildError::Validation: project's `.project.json` is invalid\n  caused by: unrecognized usage with `odd`\n");
    dir.write(".project.json", R"({"name": "lib", "version": "1.0.0", "usage": [{"resource": "FILE:///x"}]})");
    commands::BuildOptions strict;
    strict.allow_path_usage = false;
    EXPECT_EQ(build(strict), "KparBuildError::PathUsage: project includes a path usage `FILE:///x`,\nwhich is unlikely to be available on other "
                             "computers at the same path");
    strict.allow_path_usage = true;
    strict.workspace_metamodel = "https://www.omg.org/spec/SysML/20250201";
    dir.write(".meta.json", R"({"index": {}, "created": "2024-01-01T00:00:00Z", "metamodel": "https://www.omg.org/spec/KerML/20250201"})");
    EXPECT_EQ(build(strict).rfind("KparBuildError::WorkspaceMetamodelConflict: workspace sets metamodel `https://www.omg.org/spec/SysML/20250201`, "
                                  "but project `" + out + "` sets a different metamodel `https://www.omg.org/spec/KerML/20250201`", 0),
              0u);
}

TEST(BuildKpar, CompressionNames) {
    EXPECT_EQ(commands::parse_compression("STORED"), commands::Compression::Stored);
    EXPECT_EQ(commands::parse_compression("DEFLATED"), commands::Compression::Deflated);
    EXPECT_EQ(kind_of([] { commands::parse_compression("XZ"); }), "CompressionError: Compile pelmar with feature kpar-xz to use XZ compression");
    EXPECT_EQ(kind_of([] { commands::parse_compression("stored"); }), "CompressionError: Compression method `stored` is invalid");
}
