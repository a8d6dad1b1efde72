#include "cli_runner.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace radude::sysml::cli {
namespace {

using testing::run_cli;

struct FormatProject : ::testing::Test {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("radude-format-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path previous = std::filesystem::current_path();

    void SetUp() override {
        std::filesystem::create_directories(root / ".git");
        std::filesystem::current_path(root);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }
    std::string read(const std::string& name) {
        std::ifstream in(root / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    testing::CliRun format(std::vector<std::string> extra) {
        std::vector<std::string> arguments{"radude", "format", "-j", "2"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run_cli(arguments);
    }
};

constexpr std::string_view kUgly = "package   P {\n  part def A;part def B;\n}\n";

TEST_F(FormatProject, CheckListsFilesThatWouldChangeAndTouchesNothing) {
    write("a.sysml", std::string(kUgly));
    auto run = format({"--check", "a.sysml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, (root / "a.sysml").string() + ": would be formatted\n"
                       "1 file would be reformatted, 0 files already formatted\n");
    EXPECT_EQ(read("a.sysml"), kUgly);

    auto quiet = format({"--check", "--quiet", "a.sysml"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, (root / "a.sysml").string() + ": would be formatted\n") << "no summary when quiet";
}

TEST_F(FormatProject, RewritesChangedFilesAndIsIdempotent) {
    write("a.sysml", std::string(kUgly));
    auto run = format({"a.sysml"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, (root / "a.sysml").string() + ": formatted\n1 file reformatted, 0 files left unchanged\n");
    const std::string once = read("a.sysml");
    EXPECT_NE(once, kUgly);
    EXPECT_NE(once.find("    part def A;\n    part def B;\n"), std::string::npos) << once;

    auto again = format({"a.sysml"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "1 file left unchanged\n");
    EXPECT_EQ(read("a.sysml"), once);
}

TEST_F(FormatProject, AFileWithASyntaxErrorIsReportedAndLeftAlone) {
    write("bad.sysml", "package R {\n  part def X\n}\n");
    write("a.sysml", std::string(kUgly));
    auto run = format({"."});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("error (syntax-error)"), std::string::npos) << run.out;
    EXPECT_EQ(read("bad.sysml"), "package R {\n  part def X\n}\n");
    EXPECT_NE(read("a.sysml"), kUgly) << "the other file is still formatted";
}

TEST_F(FormatProject, AFailedWriteKeepsTheOriginal) {
    write("a.sysml", std::string(kUgly));
    // The temporary file's place is taken, so the new text cannot be written.
    std::filesystem::create_directories(root / ("a.sysml.radude-format-" + std::to_string(::getpid()) + ".tmp"));
    auto run = format({"a.sysml"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("error: could not write " + (root / "a.sysml").string()), std::string::npos) << run.err;
    EXPECT_EQ(read("a.sysml"), kUgly);
}

TEST_F(FormatProject, NoFilesIsAWarning) {
    auto run = format({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "Warning: No files found under the given path(s)\n");
}

TEST_F(FormatProject, LayoutOptionsComeFromTheCommandLineThenTheConfiguration) {
    write("radude.toml", "[format]\ntab-width = 2\n");
    write("a.sysml", std::string(kUgly));
    ASSERT_EQ(format({"a.sysml"}).status, 0);
    EXPECT_NE(read("a.sysml").find("\n  part def A;\n"), std::string::npos) << read("a.sysml");
    write("a.sysml", std::string(kUgly));
    ASSERT_EQ(format({"--tabs", "--line-width", "0", "a.sysml"}).status, 0);
    EXPECT_NE(read("a.sysml").find("\n\tpart def A;\n"), std::string::npos) << read("a.sysml");
    write("a.sysml", std::string(kUgly));
    ASSERT_EQ(format({"--line-ending", "crlf", "a.sysml"}).status, 0);
    EXPECT_NE(read("a.sysml").find(";\r\n"), std::string::npos);
}

}  // namespace
}  // namespace radude::sysml::cli
