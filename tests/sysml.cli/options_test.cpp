#include <radude/sysml.cli/options.hpp>
#include <radude/sysml.cli/resources.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace radude::sysml::cli {
namespace {

TEST(OptionValues, DecimalIntegersWithTheirTexts) {
    struct Case {
        std::string_view text;
        std::uint64_t maximum;
        std::string expected;
    };
    const Case cases[] = {
        {"42", 65535, "42"},
        {"70000", 65535, "could not parse `70000` as base `10` integral: value larger than maximum of 65535"},
        {"12a", 65535, "could not parse `12a` as base `10` integral: did not consume all input"},
        {"-1", 65535, "could not parse `-1` as base `10` integral: expected non-negative value"},
        {"", 65535, "could not parse `` as base `10` integral: invalid value"},
        {"0x10", 65535, "could not parse `0x10` as base `10` integral: did not consume all input"},
        {"18446744073709551615", ~std::uint64_t{0}, "18446744073709551615"},
    };
    for (const auto& c : cases) {
        auto value = parse_decimal(c.text, c.maximum);
        EXPECT_EQ(value ? std::to_string(*value) : value.error(), c.expected) << c.text;
    }
}

TEST(OptionValues, PatternsAreExistingPathsOrGlobs) {
    const auto dir = std::filesystem::temp_directory_path() / ("radude-patterns-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "models");
    auto path = parse_pattern_argument((dir / "models" / ".." / "models").string());
    ASSERT_TRUE(path);
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(*path));
    EXPECT_EQ(std::get<std::filesystem::path>(*path), std::filesystem::canonical(dir / "models"));
    auto glob = parse_pattern_argument("src/**/*.sysml");
    ASSERT_TRUE(glob);
    EXPECT_TRUE(std::holds_alternative<fs::GlobPattern>(*glob));
    std::filesystem::remove_all(dir);
}

TEST(OptionValues, ThreadCountIsHalfTheProcessorsRoundedUp) {
    const auto n = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(default_thread_count(), std::max(1u, (n + 1) / 2));
}

TEST(Resources, ProjectFilesAreFoundBelowFoldersLessExclusions) {
    const auto dir = std::filesystem::temp_directory_path() / ("radude-resources-" + std::to_string(::getpid()));
    for (auto name : {"a.sysml", "b.kerml", "notes.txt", "skip/c.sysml", "deep/er/d.sysml"}) {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << "package X;";
    }
    struct Recorder final : IOScheduler {
        std::vector<std::string> files;
        void schedule_file(boost::urls::url&&, BaseHandle&&, std::filesystem::path&& path, Options) override {
            files.push_back(path.lexically_relative(root).generic_string());
        }
        void schedule_source(boost::urls::url&&, std::pmr::string&&, Options) override {}
        std::filesystem::path root;
    } io;
    io.root = dir;
    PatternList exclude{std::filesystem::path("skip")};
    FilesystemResource resource(dir, {std::filesystem::path(".")}, make_search_options(exclude), DocumentTier::Project);
    resource.scan(io);
    std::sort(io.files.begin(), io.files.end());
    EXPECT_EQ(io.files, (std::vector<std::string>{"a.sysml", "b.kerml", "deep/er/d.sysml"}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace radude::sysml::cli
