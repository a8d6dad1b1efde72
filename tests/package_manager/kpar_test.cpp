// Projects in KPAR archives: reading their records, unpacking, and locking
// and syncing a KPAR path usage.
#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include <zip.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "radude/package_manager/commands.hpp"
#include "radude/package_manager/kpar.hpp"

using namespace pelmar_core;
namespace fs = std::filesystem;

namespace {
void make_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& files, bool store = false) {
    fs::create_directories(path.parent_path());
    fs::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    std::deque<std::string> copies;  // the buffers must outlive zip_close
    for (auto& [name, content] : files) {
        auto* copy = &copies.emplace_back(content);
        zip_source_t* source = zip_source_buffer(archive, copy->data(), copy->size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (store) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const PmError& e) {
        return e.what();
    }
    return "no error";
}

const char* const info = R"({"name": "Packed", "publisher": "Acme", "version": "2.0.0"})";
const char* const meta = R"({"index": {"Packed": "packed.sysml"}, "created": "2025-01-01T00:00:00Z"})";
}  // namespace

TEST(KparArchive, ReadsProjectEntries) {
    TempDir temp("pelmar_kpar_read");
    auto dir = temp.path;
    make_zip(dir / "top.kpar", {{".project.json", info}, {".meta.json", meta}});
    make_zip(dir / "nested.kpar", {{".project.json", "{}"}, {"proj/.project.json", info}});
    make_zip(dir / "empty.kpar", {{"other.txt", "x"}});

    kpar::LocalKparProject top{(dir / "top.kpar").string(), std::nullopt};
    auto archive = top.open_archive();
    EXPECT_EQ(top.read_info_entry(*archive)->name, "Packed");
    EXPECT_EQ(top.read_meta_entry(*archive)->index.size(), 1u);

    kpar::LocalKparProject nested{(dir / "nested.kpar").string(), std::string("proj")};
    auto nested_archive = nested.open_archive();
    EXPECT_EQ(nested.entry_name(".project.json"), "proj/.project.json");
    EXPECT_EQ(nested.read_info_entry(*nested_archive)->name, "Packed");
    EXPECT_FALSE(nested.read_meta_entry(*nested_archive));
    kpar::LocalKparProject nested_top{(dir / "nested.kpar").string(), std::nullopt};
    EXPECT_EQ(error_of([&] { nested_top.read_info_entry(*nested_archive); }),
              "project deserialization error: failed to deserialize `.project.json`: missing field `name` at line 1 column 2");

    kpar::LocalKparProject empty{(dir / "empty.kpar").string(), std::nullopt};
    auto empty_archive = empty.open_archive();
    EXPECT_FALSE(empty.read_info_entry(*empty_archive));
    EXPECT_NE(error_of([&] { kpar::LocalKparProject{(dir / "missing.kpar").string(), std::nullopt}.open_archive(); }).find("failed to parse zip archive"),
              std::string::npos);
}

TEST(KparArchive, IntegrityFailureFailsTheRead) {
    TempDir temp("pelmar_kpar_crc");
    auto dir = temp.path;
    make_zip(dir / "a.kpar", {{".project.json", info}}, true);
    std::ifstream in(dir / "a.kpar", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    in.close();
    std::string bytes = buffer.str();
    auto at = bytes.find("Packed");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'Q';
    std::ofstream(dir / "a.kpar", std::ios::binary | std::ios::trunc) << bytes;
    kpar::LocalKparProject project{(dir / "a.kpar").string(), std::nullopt};
    auto archive = project.open_archive();
    EXPECT_EQ(error_of([&] { project.read_info_entry(*archive); }).rfind("project deserialization error: failed to deserialize `.project.json`: ", 0), 0u);
}

TEST(KparArchive, UnpackRefusesEscapingEntries) {
    TempDir temp("pelmar_kpar_unpack");
    auto dir = temp.path;
    make_zip(dir / "evil.kpar", {{".project.json", info}, {"../evil.txt", "x"}});
    kpar::LocalKparProject project{(dir / "evil.kpar").string(), std::nullopt};
    auto archive = project.open_archive();
    EXPECT_EQ(error_of([&] { kpar::unpack(*archive, (dir / "out").string()); }), "path `../evil.txt` contains a forbidden relative component `..`");
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
}

TEST(KparArchive, LockAndSyncAKparPathUsage) {
    TempDir temp("pelmar_kpar_sync");
    auto dir = temp.path;
    fs::create_directories(dir / "app");
    std::ofstream(dir / "app/.project.json") << R"({"name": "App", "version": "0.1.0", "usage": [{"kparPath": "deps/packed.kpar", "publisher": "Acme", "name": "Packed"}]})";
    std::ofstream(dir / "app/.meta.json") << R"({"index": {}, "created": "2025-01-01T00:00:00Z"})";
    make_zip(dir / "app/deps/packed.kpar", {{".project.json", info}, {".meta.json", meta}, {"packed.sysml", "package Packed;"}});
    auto context = commands::project_context((dir / "app").string());
    auto lock = commands::command_lock(context, {});
    ASSERT_EQ(lock.projects.size(), 2u);
    auto& packed = lock.projects[1];
    EXPECT_EQ(packed.sources[0].to_toml_inline().substr(0, 41), "{ kpar_path = \"deps/packed.kpar\", kpar_si");
    auto environment = commands::create_local_env(context.env_dir);
    commands::SyncOutcome outcome;
    commands::do_sync(lock, environment, commands::context_root(context), {}, false, outcome);
    EXPECT_EQ(outcome.installed.size(), 1u);
    EXPECT_TRUE(fs::exists(dir / "app/.pelmar/lib/acme-packed_2.0.0/packed.sysml"));
    EXPECT_EQ(environment.metadata.projects[0].checksum->kind, env::EnvProjectChecksum::Kind::Kpar);

    auto changed = lock;
    changed.projects[1].sources[0].kpar_size += 1;
    commands::SyncOutcome again;
    auto fresh = commands::create_local_env((dir / "other/.pelmar").string());
    EXPECT_NE(error_of([&] { commands::do_sync(changed, fresh, commands::context_root(context), {}, false, again); }).find("failed to install"),
              std::string::npos);
}
