#include "temp_tree.hpp"

#include <radude/core/executor.hpp>
#include <radude/sysml.conf/loading.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace conf = radude::sysml::conf;
namespace rt = radude::toml;
using radude::sysml::conf::testing::TempTree;

namespace {

std::vector<std::string> entries(const conf::OptionalTextList& list) {
  return list ? std::vector<std::string>(list->begin(), list->end()) : std::vector<std::string>{};
}

// A scratch tree whose "home/radude/radude.toml" is the user-wide file and
// whose root holds ".git", so no search leaves it.
class Discovery : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    ::setenv("XDG_CONFIG_HOME", (tree.root() / "home").c_str(), 1);
    tree.mkdir(".git");
  }
  void TearDown() override {
    if (saved_) ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }
  conf::ConfigSearchPaths paths() const { return conf::ConfigSearchPaths("radude", "radude.toml", "radude.user.toml"); }
  std::filesystem::path user_wide(std::string_view text) const { return tree.write("home/radude/radude.toml", text); }

  TempTree tree;

private:
  std::optional<std::string> saved_;
};

TEST_F(Discovery, UserWideLocationFollowsXdg) {
  const auto search = paths();
  ASSERT_EQ(search.user_files.size(), 1u);
  EXPECT_EQ(search.user_files[0], tree.root() / "home" / "radude" / "radude.toml");
  EXPECT_TRUE(search.base_files.empty());
}

TEST_F(Discovery, ProjectFileInTheStartDirectory) {
  const auto file = tree.write("p/radude.toml", "std = \"lib\"\n");
  auto result = conf::discover_config(tree.root() / "p", paths());
  ASSERT_TRUE(result) << fmt::format("{}", result.error());
  EXPECT_EQ(result->path, file);
  EXPECT_FALSE(result->relative_to_cwd);
  EXPECT_EQ(result->base_directory(), tree.root() / "p");
  EXPECT_EQ(*result->config.std, "lib");
}

TEST_F(Discovery, EmptyStartMeansTheCurrentDirectory) {
  const auto file = tree.write("p/radude.toml", "");
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(tree.root() / "p");
  auto result = conf::discover_config({}, paths());
  const auto base = result ? result->base_directory() : std::filesystem::path();
  std::filesystem::current_path(saved);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->path, file);
  EXPECT_FALSE(result->relative_to_cwd);
  EXPECT_EQ(base, tree.root() / "p");
}

TEST_F(Discovery, WalksUpUntilARootMarker) {
  const auto file = tree.write("a/radude.toml", "std = \"two levels up\"\n");
  tree.mkdir("a/b/c");
  auto found = conf::discover_config(tree.root() / "a/b/c", paths());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, file);

  // A ".git" one level up ends the search there, after searching that level.
  tree.mkdir("a/b/.git");
  auto stopped = conf::discover_config(tree.root() / "a/b/c", paths());
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(rt::is_not_found(stopped.error().error));

  // The marker directory itself is searched.
  const auto beside_marker = tree.write("a/b/radude.toml", "std = \"marker level\"\n");
  auto at_marker = conf::discover_config(tree.root() / "a/b/c", paths());
  ASSERT_TRUE(at_marker);
  EXPECT_EQ(at_marker->path, beside_marker);

  // "pelmar-lock.toml" marks a project top as well.
  tree.write("x/pelmar-lock.toml", "");
  tree.write("radude.toml", "");
  tree.mkdir("x/y");
  EXPECT_FALSE(conf::discover_config(tree.root() / "x/y", paths()));
}

TEST_F(Discovery, UserFileBesideTheProjectFileOverridesKeyByKey) {
  tree.write("p/radude.toml", "std = \"project\"\npelmar-dir = \"env\"\n[format]\nline-width = 80\n");
  const auto user = tree.write("p/radude.user.toml", "std = \"mine\"\n[format]\ntabs = true\n");
  auto result = conf::discover_config(tree.root() / "p", paths());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->path, user);
  EXPECT_EQ(*result->config.std, "mine");
  EXPECT_EQ(*result->config.pelmar_dir, "env");
  EXPECT_EQ(result->config.format.line_width, 80u);
  EXPECT_EQ(result->config.format.tabs, true);
  EXPECT_EQ(result->base_directory(), tree.root() / "p");
}

TEST_F(Discovery, OnlyAUserFileIsReadOnce) {
  const auto user = tree.write("p/radude.user.toml", "exclude = [\"once\"]\n");
  auto result = conf::discover_config(tree.root() / "p", paths());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->path, user);
  EXPECT_EQ(entries(result->config.exclude), std::vector<std::string>{"once"});
}

TEST_F(Discovery, UserWideFileIsMergedUnderTheProject) {
  user_wide("include = [\"u\"]\nexclude = [\"u\"]\npelmar-dir = \"u\"\n");
  tree.write("p/radude.toml", "include = [\"p\"]\nexclude = [\"p\"]\n");
  auto result = conf::discover_config(tree.root() / "p", paths());
  ASSERT_TRUE(result);
  EXPECT_EQ(entries(result->config.include), std::vector<std::string>{"p"});
  EXPECT_EQ(entries(result->config.exclude), (std::vector<std::string>{"u", "p"}));
  EXPECT_EQ(*result->config.pelmar_dir, "u");
}

TEST_F(Discovery, UserWideFileAloneResolvesAgainstTheCurrentDirectory) {
  const auto wide = user_wide("std = \"u\"\n");
  tree.mkdir("p");
  auto result = conf::discover_config(tree.root() / "p", paths());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->path, wide);
  EXPECT_TRUE(result->relative_to_cwd);
  EXPECT_EQ(result->base_directory(), std::filesystem::current_path());
}

TEST_F(Discovery, ABadFileEndsDiscovery) {
  const auto wide = user_wide("[lsp]\ncompletion-limit = -1\n");
  tree.write("p/radude.toml", "std = \"never read\"\n");
  auto bad_wide = conf::discover_config(tree.root() / "p", paths());
  ASSERT_FALSE(bad_wide);
  EXPECT_EQ(bad_wide.error().path, wide);

  user_wide("");
  const auto user = tree.write("p/radude.user.toml", "std = [\n");
  tree.write("p/radude.toml", "");
  auto malformed = conf::discover_config(tree.root() / "p", paths());
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error().path, user);
}

TEST_F(Discovery, UploadIsHonouredOnlyFromTheUserWideFile) {
  const auto project = tree.write("p/radude.toml", "[telemetry]\ncrash-reports = \"upload\"\n");
  auto from_project = conf::discover_config(tree.root() / "p", paths());
  ASSERT_TRUE(from_project);
  EXPECT_FALSE(from_project->config.telemetry.crash_reports);
  ASSERT_EQ(from_project->warnings.size(), 1u);
  EXPECT_NE(from_project->warnings[0].find(project.native()), std::string::npos);
  EXPECT_NE(from_project->warnings[0].find("crash-reports"), std::string::npos);

  // The user file beside a project file is part of the project tree too.
  tree.write("p/radude.toml", "");
  tree.write("p/radude.user.toml", "[telemetry]\ncrash-reports = \"upload\"\n");
  auto from_user_file = conf::discover_config(tree.root() / "p", paths());
  ASSERT_TRUE(from_user_file);
  EXPECT_FALSE(from_user_file->config.telemetry.crash_reports);
  EXPECT_EQ(from_user_file->warnings.size(), 1u);

  user_wide("[telemetry]\ncrash-reports = \"upload\"\n");
  tree.write("p/radude.user.toml", "");
  auto from_wide = conf::discover_config(tree.root() / "p", paths());
  ASSERT_TRUE(from_wide);
  EXPECT_EQ(from_wide->config.telemetry.crash_reports, conf::CrashTelemAction::upload);
  EXPECT_TRUE(from_wide->warnings.empty());

  // Switching it off is always honoured.
  tree.write("p/radude.toml", "[telemetry]\ncrash-reports = \"ignore\"\n");
  auto switched_off = conf::discover_config(tree.root() / "p", paths());
  ASSERT_TRUE(switched_off);
  EXPECT_EQ(switched_off->config.telemetry.crash_reports, conf::CrashTelemAction::ignore);
}

// What wait_or_report returned and wrote.
struct Report {
  radude::expected<std::optional<conf::Result>, int> outcome;
  std::string output;
};

Report report(conf::AsyncConfigLoader& loader) {
  fmt::memory_buffer text;
  auto outcome = loader.wait_or_report(3, radude::OutputTarget(text));
  return {std::move(outcome), fmt::to_string(text)};
}

TEST_F(Discovery, WaitOrReportOutcomes) {
  radude::Executor executor(2);
  tree.mkdir("empty");
  {
    conf::AsyncConfigLoader loader(tree.root() / "empty", executor, paths(), true);
    auto nothing = report(loader);
    ASSERT_TRUE(nothing.outcome);
    EXPECT_FALSE(*nothing.outcome) << "no configuration anywhere: the defaults apply";
    EXPECT_EQ(nothing.output, "");
  }
  {
    const auto missing = tree.root() / "missing.toml";
    conf::AsyncConfigLoader loader(missing, executor, conf::ConfigSearchPaths("radude", "radude.toml", {}), false);
    auto failed = report(loader);
    ASSERT_FALSE(failed.outcome);
    EXPECT_EQ(failed.outcome.error(), 3);
    EXPECT_EQ(failed.output, "Failed to load config at " + missing.native() +
                                 ":\n  [error] unexpected error system:2: No such file or directory");
  }
  {
    const auto bad = tree.write("bad/radude.toml", "[format]\nline-width = \"wide\"\n");
    conf::AsyncConfigLoader loader(tree.root() / "bad", executor, paths(), true);
    auto failed = report(loader);
    ASSERT_FALSE(failed.outcome);
    EXPECT_EQ(failed.output, "Failed to load config at " + bad.native() +
                                 ":\n  [error] unexpected type: expected `integer` but got `string`\n --> " +
                                 bad.native() + ":2:14");
  }
  {
    // A file that is not well-formed TOML is a located failure, never the defaults.
    const auto malformed = tree.write("dup/radude.toml", "[lsp]\nedit = \"all\"\nedit = \"project\"\n");
    conf::AsyncConfigLoader loader(tree.root() / "dup", executor, paths(), true);
    auto failed = report(loader);
    ASSERT_FALSE(failed.outcome);
    EXPECT_EQ(failed.outcome.error(), 3);
    EXPECT_TRUE(failed.output.starts_with("Failed to load config at " + malformed.native() +
                                          ":\n  [error] unexpected toml::"))
        << failed.output;
    EXPECT_NE(failed.output.find("cannot redefine existing string 'edit'"), std::string::npos) << failed.output;
    EXPECT_TRUE(failed.output.ends_with("\n --> " + malformed.native() + ":3:8")) << failed.output;
  }
  {
    const auto explicit_file = tree.write("cfg/custom.toml", "std = \"x\"\n[telemetry]\ncrash-reports = \"upload\"\n");
    conf::AsyncConfigLoader loader(explicit_file, executor, conf::ConfigSearchPaths("radude", "radude.toml", {}), false);
    auto loaded = report(loader);
    ASSERT_TRUE(loaded.outcome);
    ASSERT_TRUE(*loaded.outcome);
    const auto& result = **loaded.outcome;
    EXPECT_EQ(result.path, explicit_file);
    EXPECT_TRUE(result.relative_to_cwd) << "an explicit file's directory plays no role";
    EXPECT_EQ(result.config.telemetry.crash_reports, conf::CrashTelemAction::upload)
        << "a file named on the command line is the user's own choice";
  }
  {
    tree.write("warn/radude.toml", "[telemetry]\ncrash-reports = \"upload\"\n");
    conf::AsyncConfigLoader loader(tree.root() / "warn", executor, paths(), true);
    auto warned = report(loader);
    ASSERT_TRUE(warned.outcome);
    EXPECT_TRUE(warned.output.starts_with("warning: ")) << warned.output;
    EXPECT_TRUE(warned.output.ends_with("\n"));
  }
}

// Many loaders on one pool at once, each waited on by one thread; run under
// ThreadSanitizer as well.
TEST_F(Discovery, ManyLoadersRunConcurrentlyOnThePool) {
  constexpr int count = 64;
  for (int i = 0; i < count; ++i) {
    tree.write(fmt::format("p{}/radude.toml", i), fmt::format("std = \"lib{}\"\nexclude = [\"{}\"]\n", i, i));
    if (i % 2 == 0) tree.write(fmt::format("p{}/radude.user.toml", i), "[format]\nline-width = 7\n");
  }
  user_wide("exclude = [\"wide\"]\n");
  radude::Executor executor(4);
  std::vector<std::unique_ptr<conf::AsyncConfigLoader>> loaders;
  for (int i = 0; i < count; ++i) {
    loaders.push_back(
        std::make_unique<conf::AsyncConfigLoader>(tree.root() / fmt::format("p{}", i), executor, paths(), true));
  }
  std::vector<std::thread> waiters;
  std::vector<std::optional<conf::Result>> results(count);
  for (int t = 0; t < 4; ++t) {
    waiters.emplace_back([&, t] {
      for (int i = t; i < count; i += 4) {
        auto outcome = loaders[i]->wait();
        if (outcome) results[i] = std::move(*outcome);
      }
    });
  }
  for (auto& waiter : waiters) waiter.join();
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(results[i]);
    EXPECT_EQ(std::string_view(*results[i]->config.std), fmt::format("lib{}", i));
    EXPECT_EQ(entries(results[i]->config.exclude), (std::vector<std::string>{"wide", std::to_string(i)}));
    EXPECT_EQ(results[i]->config.format.line_width, i % 2 == 0 ? 7u : 100u);
  }
}

TEST_F(Discovery, ALoaderThatIsNeverWaitedOnIsSafeToDestroy) {
  radude::Executor executor(1);
  tree.write("p/radude.toml", "");
  for (int i = 0; i < 8; ++i) conf::AsyncConfigLoader loader(tree.root() / "p", executor, paths(), true);
}

TEST(ConfigFiles, LoadConfigReadsOneFileAllOrNothing) {
  TempTree tree;
  const auto good = tree.write("radude.toml", "std = \"lib\"\n");
  auto loaded = conf::load_config(good);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->path, good);
  EXPECT_EQ(*loaded->config.std, "lib");

  const auto bad = tree.write("bad.toml", "std = \"lib\"\n[lsp]\nedit = \"none\"\n");
  auto failed = conf::load_config(bad);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().path, bad);

  tree.mkdir("a/b");
  tree.mkdir(".git");
  auto found = conf::find_config(std::filesystem::path("radude.toml"),
                                 {tree.root() / "a/b", [](const std::filesystem::path& dir) {
                                    return std::filesystem::exists(dir / ".git");
                                  }});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, good);
}

}  // namespace
