#include "cli_runner.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace radude::sysml::cli {
namespace {

using testing::run_cli;

// A project folder of its own, with an empty standard library beside it so
// that runs stay small.
struct Project : ::testing::Test {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("radude-check-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path previous = std::filesystem::current_path();

    void SetUp() override {
        std::filesystem::create_directories(root / "std");
        std::filesystem::create_directories(root / ".git");
        std::filesystem::current_path(root);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    }
    testing::CliRun check(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments{"radude", "check", "--std", (root / "std").string(), "-j", "2"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run_cli(arguments);
    }
};

TEST_F(Project, CleanModelsPass) {
    // Packages need nothing of the (here empty) standard library.
    write("a.sysml", "package A { package Inner; }");
    write("sub/b.kerml", "package B { private import A::*; }");
    auto run = check();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "All checks passed!\n");
}

TEST_F(Project, ASyntaxErrorIsPrintedAndFails) {
    write("bad.sysml", "package P {\n  package A\n}\n");
    auto run = check();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("bad.sysml:2:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("error (syntax-error)"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("Found 1 error.\n")) << run.out;

    auto quiet = check({"--quiet"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "");
}

TEST_F(Project, WarningsFailOnlyWithWarningsAsErrors) {
    write("w.sysml", "package 'a\\qb';");
    auto run = check();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(run.out.ends_with("All checks passed!\n")) << run.out;
    auto strict = check({"-Werror"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_TRUE(strict.out.ends_with("Found 1 warning.\n")) << strict.out;
}

TEST_F(Project, NoFilesIsAWarningNotAFailure) {
    auto run = check();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "warning: No files found under the given path(s)\nAll checks passed!\n");
}

TEST_F(Project, AnOutputThatFailsDoesNotLeaveWorkersWaiting) {
    // Writing diagnostics can throw (a closed pipe, a Python stream that
    // raises); the writer's lock must be released on the way out, or every
    // other worker with something to print waits for it forever.
    for (int i = 0; i < 40; ++i) write("bad" + std::to_string(i) + ".sysml", "package P" + std::to_string(i) + " {");
    int writes = 0;
    CliContext context;
    fmt::memory_buffer err;
    context.err = OutputTarget(err);
    context.out = OutputTarget(OutputCallback{&writes, [](void* count, const char*, std::size_t, fmt::format_args, bool) {
                                                  ++*static_cast<int*>(count);
                                                  throw std::runtime_error("output closed");
                                              }});
    std::vector<std::string> arguments{"radude", "check", "--std", (root / "std").string(), "-j", "4"};
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    auto parse_and_run = [&](const clap::ArgumentParser& parser) {
        clap::ArgumentParser::Subcommand root_command{[&](clap::CommandContext& c) { register_commands(c, &context); },
                                                      {}};
        return parser.parse([](const clap::ArgumentParser&, clap::CommandBuilder b) { b.name("radude"); },
                            std::span<const std::string_view>(views), &root_command);
    };
    // The run ends, and the failure of the output reaches the caller.
    EXPECT_THROW(run_command_line(context, parse_and_run, false), std::runtime_error);
    EXPECT_GE(writes, 1);
}

TEST_F(Project, SeededRunsReportTheirSeed) {
    write("a.sysml", "package A;");
    auto run = check({"--x-random", "42"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.ends_with("`check` succeeded with seed 42\n")) << run.out;
}

TEST_F(Project, ConfigurationAndSourceFailuresStopTheRun) {
    write("radude.toml", "exclude = [\n");
    auto broken = check();
    EXPECT_EQ(broken.status, 3);
    EXPECT_NE(broken.err.find("Failed to load config at"), std::string::npos) << broken.err;

    std::filesystem::remove(root / "radude.toml");
    auto missing = check({(root / "missing.sysml").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Loading sources failed, aborting."), std::string::npos) << missing.err;
}

TEST_F(Project, ConfigurationExcludesAndStatisticsGoToTheOutputFile) {
    write("radude.toml", "exclude = [\"skip\"]\n");
    write("a.sysml", "package A;");
    write("skip/bad.sysml", "package {");
    auto run = check({"--stats", "--x-json", "--output", (root / "report.json").string()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "All checks passed!\n") << "the report goes to the file";
    std::ifstream in(root / "report.json");
    const std::string report((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(report.find("\"path\": \"" + (root / "a.sysml").string() + "\""), std::string::npos) << report;
    EXPECT_EQ(report.find("bad.sysml"), std::string::npos);
}

TEST(CommandLine, UsageErrorsHelpAndVersion) {
    auto bogus = run_cli({"radude", "--bogus"});
    EXPECT_EQ(bogus.status, 2);
    EXPECT_TRUE(bogus.err.starts_with("error: unexpected argument '--bogus' found\n")) << bogus.err;
    EXPECT_TRUE(bogus.err.ends_with("For more information, try '--help'.\n")) << bogus.err;
    EXPECT_EQ(bogus.out, "");

    auto unknown = run_cli({"radude", "frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.starts_with("error: unrecognized subcommand 'frobnicate'")) << unknown.err;

    for (const char* flag : {"-h", "--help"}) {
        auto help = run_cli({"radude", flag});
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("  check    Check SysML and KerML files for syntax and semantic errors\n"),
                  std::string::npos)
            << help.out;
    }
    auto version = run_cli({"radude", "-v"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("radude 0.11.0 (")) << version.out;

    auto check_help = run_cli({"radude", "help", "check"});
    EXPECT_EQ(check_help.status, 0);
    for (const char* text : {"-d, --diagnose <VALUE>", "[choices: no, yes, auto]", "Common options", "--x-random",
                             "Telemetry options", "--crash-reports <ACTION>"})
        EXPECT_NE(check_help.out.find(text), std::string::npos) << text << "\n" << check_help.out;
    EXPECT_EQ(check_help.out.find("--x-json"), std::string::npos) << "hidden";
}

TEST(CommandLine, SourceOptionsShareTheCommonSectionAndThreadsShowTheirDefault) {
    auto help = run_cli({"radude", "check", "--help"});
    ASSERT_EQ(help.status, 0);
    const auto& out = help.out;
    const auto options = out.find("Options:"), common = out.find("Common options:"),
               telemetry = out.find("Telemetry options:");
    ASSERT_TRUE(options != std::string::npos && common != std::string::npos && telemetry != std::string::npos) << out;
    for (const char* name : {"--include", "--pelmar-dir", "--std"}) {
        const auto at = out.find(name);
        EXPECT_TRUE(at > common && at < telemetry) << name << " belongs under Common options\n" << out;
    }
    const auto threads = out.find(fmt::format("Concurrency level [1..{}] [default: {}]", processor_count(),
                                              default_thread_count()));
    EXPECT_NE(threads, std::string::npos) << out;
}

TEST(CommandLine, OptionValuesAreChecked) {
    auto diagnose = run_cli({"radude", "check", "--diagnose", "Project"});
    EXPECT_EQ(diagnose.status, 2);
    EXPECT_NE(diagnose.err.find("invalid value `Project`, expected one of `all`, `external`, `project`, `none`"),
              std::string::npos)
        << diagnose.err;
    auto jobs = run_cli({"radude", "check", "-j", "4294967296"});
    EXPECT_NE(jobs.err.find("value larger than maximum of 4294967295"), std::string::npos) << jobs.err;
}

TEST(CommandLine, RulesThatDoNotExistAreRefused) {
    auto run = run_cli({"radude", "rule", "no-such-rule"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "error: unrecognized rule 'no-such-rule', try `radude rule list` for available rules\n");
    EXPECT_EQ(run.out, "");
    auto mixed = run_cli({"radude", "rule", "--all", "x"});
    EXPECT_EQ(mixed.status, 2);
    EXPECT_NE(mixed.err.find("cannot be used with '--all'"), std::string::npos) << mixed.err;
    auto bare = run_cli({"radude", "rule"});
    EXPECT_EQ(bare.status, 0);
    EXPECT_NE(bare.out.find("Usage: radude rule"), std::string::npos) << bare.out;
}

}  // namespace
}  // namespace radude::sysml::cli
