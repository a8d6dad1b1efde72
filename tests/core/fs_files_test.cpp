#include "radude/core/fs/files.hpp"
#include "radude/core/fs/walk.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>

namespace radude::fs {
namespace {

namespace stdfs = std::filesystem;

// A fresh temporary directory, removed with everything below it.
class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (stdfs::temp_directory_path() / "radude-fs-XXXXXX").native();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    for (const auto& entry : stdfs::recursive_directory_iterator(root_)) {
      if (entry.is_directory() && !entry.is_symlink()) stdfs::permissions(entry.path(), stdfs::perms::owner_all);
    }
    stdfs::remove_all(root_);
  }
  void write(const stdfs::path& relative, std::string_view text = "x") {
    stdfs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  stdfs::path root_;
};

// Runs prepare, then check where permissions apply: as root, in a child
// process that has dropped to the unprivileged "nobody" user. Returns
// check's answer.
bool as_unprivileged(const stdfs::path& tree, const std::function<void()>& prepare,
                     const std::function<bool()>& check) {
  if (::geteuid() != 0) {
    prepare();
    return check();
  }
  for (const auto& entry : stdfs::recursive_directory_iterator(tree)) {
    if (entry.is_directory() && !entry.is_symlink()) {
      stdfs::permissions(entry.path(), stdfs::perms::others_read | stdfs::perms::others_exec, stdfs::perm_options::add);
    }
  }
  stdfs::permissions(tree, stdfs::perms::all);
  prepare();
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
      ::_exit(dropped && check() ? 0 : 1);
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const stdfs::path& path) : saved_(stdfs::current_path()) { stdfs::current_path(path); }
  ~CurrentDirectory() { stdfs::current_path(saved_); }

 private:
  stdfs::path saved_;
};

using ReadFiles = TempTree;

TEST_F(ReadFiles, WholeFile) {
  write("a.txt", "hello\nworld");
  write("empty.txt", "");
  EXPECT_EQ(read_file_to_string(Handle(), root_ / "a.txt").value(), "hello\nworld");

  bool resized = false;
  auto count = read_file(Handle(), root_ / "empty.txt", [&](std::size_t) {
    resized = true;
    return std::span<char>();
  });
  EXPECT_EQ(count.value(), 0u);
  EXPECT_FALSE(resized);

  // Relative to a directory handle.
  const Handle base(::open(root_.c_str(), O_RDONLY | O_DIRECTORY));
  EXPECT_EQ(read_file_to_string_or_throw(base, "a.txt", std::pmr::get_default_resource()), "hello\nworld");

  auto missing = read_file_to_string(base, "missing.txt");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing.error().path, "missing.txt");
  EXPECT_THROW(read_file_or_throw(base, "missing.txt", {}), stdfs::filesystem_error);
}

TEST_F(ReadFiles, OpenModes) {
  const Handle base(::open(root_.c_str(), O_RDONLY | O_DIRECTORY));
  EXPECT_FALSE(open_file(base, "new.txt", Mode::read));
  {
    auto file = open_file(base, "new.txt", Mode::write);
    ASSERT_TRUE(file);
    ASSERT_EQ(::write(file->native(), "abc", 3), 3);
  }
  {
    auto file = open_file(base, "new.txt", Mode::append);
    ASSERT_TRUE(file);
    ASSERT_EQ(::write(file->native(), "de", 2), 2);
  }
  EXPECT_EQ(read_file_to_string(base, "new.txt").value(), "abcde");
}

using FindUpwards = TempTree;

TEST_F(FindUpwards, FindsNearestAndStops) {
  write("p/radude.toml", "top");
  write("p/sub/dir/other.txt");
  const auto start = root_ / "p/sub/dir";

  FoundFile found = find_file_upwards("radude.toml", start);
  ASSERT_TRUE(found.file) << found.file.error().message();
  EXPECT_EQ(found.path, root_ / "p/radude.toml");

  // The first of several names, in the nearest directory, wins.
  write("p/sub/pelmar-lock.toml");
  const stdfs::path names[] = {"radude.toml", "pelmar-lock.toml"};
  found = find_file_upwards(names, start);
  ASSERT_TRUE(found.file);
  EXPECT_EQ(found.path, root_ / "p/sub/pelmar-lock.toml");

  const auto stop_at_sub = [&](const stdfs::path& dir) { return dir == root_ / "p/sub"; };
  found = find_file_upwards("radude.toml", start, stop_at_sub);
  ASSERT_FALSE(found.file);
  EXPECT_EQ(found.file.error().code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(found.path, root_ / "p/sub/radude.toml");

  found = find_file_upwards(std::span<const stdfs::path>(), start);
  EXPECT_EQ(found.file.error().code, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(found.path.empty());

  CurrentDirectory cd(root_ / "p");
  found = find_file_upwards("radude.toml", "sub/dir");
  ASSERT_TRUE(found.file);
  EXPECT_EQ(found.path, root_ / "p/radude.toml");
}

TEST_F(FindUpwards, UnreadableDirectoryEndsTheSearch) {
  write("p/radude.toml");
  stdfs::create_directories(root_ / "p/locked/dir");
  const auto lock = [&] {  // searchable, not readable
    stdfs::permissions(root_ / "p/locked/dir", stdfs::perms::owner_exec | stdfs::perms::others_exec);
  };
  EXPECT_TRUE(as_unprivileged(root_, lock, [&] {
    FoundFile found = find_file_upwards("radude.toml", root_ / "p/locked/dir");
    return !found.file && found.file.error().code == std::errc::permission_denied &&
           found.path == root_ / "p/locked/dir";
  }));
}

TEST_F(FindUpwards, ProbeFile) {
  write("a/b.txt");
  std::string path = (root_ / "a").native();
  EXPECT_TRUE(probe_file(path, "b.txt"));
  EXPECT_EQ(path, (root_ / "a/b.txt").native());
  path = (root_ / "a/x").native();
  EXPECT_FALSE(probe_file(path, "c.txt"));
  EXPECT_EQ(path, (root_ / "a/").native());
}

using FindProgram = TempTree;

TEST_F(FindProgram, SearchesTheList) {
  write("A/other");
  write("B/tool");
  write("B/bin/tool");
  const std::string list = (root_ / "A").native() + ":" + (root_ / "B").native();
  EXPECT_EQ(find_program("tool", list), root_ / "B/tool");
  EXPECT_EQ(find_program("bin/tool", list), root_ / "B/bin/tool");

  CurrentDirectory cd(root_ / "A");
  // Not found, explicitly empty list, and names that are never searched for
  // resolve against the current directory.
  EXPECT_EQ(find_program("tool", (root_ / "A").native()), root_ / "A/tool");
  EXPECT_EQ(find_program("tool", ""), root_ / "A/tool");
  EXPECT_EQ(find_program("./tool", list), root_ / "A/tool");
  EXPECT_EQ(find_program("../B/tool", list), root_ / "B/tool");
  EXPECT_EQ(find_program("a.b/../tool", list), root_ / "A/tool");
  // An empty entry means the current directory.
  EXPECT_EQ(find_program("other", ":" + (root_ / "B").native()), root_ / "A/other");
  // Absolute paths are only made lexically normal.
  EXPECT_EQ(find_program("/x/./y/../z"), "/x/z");
}

TEST_F(FindProgram, FollowsLinks) {
  write("B/real-tool");
  stdfs::create_symlink("real-tool", root_ / "B/tool");
  const std::string list = (root_ / "B").native();
  EXPECT_EQ(find_program("tool", list, true), "real-tool");  // the link's own text
  EXPECT_EQ(find_program("tool", list, false), root_ / "B/tool");
}

using WalkDirectory = TempTree;

struct Seen {
  std::vector<std::string> files;                 // directory_path + "/" + name, in report order
  std::map<std::string, std::string> file_types;  // name -> type
  std::vector<std::string> offered;               // directories offered to the predicate
};

Result<void> walk(const stdfs::path& root, Seen& seen, bool recursive,
                  std::function<bool(const WalkEntry&)> enter = nullptr) {
  WalkOptions options;
  options.recursive = recursive;
  auto predicate = [&](const WalkEntry& entry) {
    seen.offered.push_back(std::string(entry.directory_path) + "/" + std::string(entry.name));
    return enter ? enter(entry) : true;
  };
  options.enter_directory = predicate;
  return walk_directory(
      root,
      [&](const WalkEntry& entry) {
        seen.files.push_back(std::string(entry.directory_path) + "/" + std::string(entry.name));
        seen.file_types[std::string(entry.name)] =
            entry.type == stdfs::file_type::symlink ? "link" : entry.type == stdfs::file_type::regular ? "file" : "other";
        EXPECT_NE(entry.stat, nullptr);
        EXPECT_TRUE(entry.directory && entry.directory->is_valid());
      },
      options);
}

TEST_F(WalkDirectory, BreadthFirstWithoutFollowingLinks) {
  write("a.sysml");
  write(".hidden.sysml");
  write("d1/b.sysml");
  write("d1/d2/c.sysml");
  write("d3/.git/config");
  stdfs::create_directory_symlink(root_ / "d1", root_ / "link-to-d1");
  stdfs::create_symlink(root_ / "missing", root_ / "dangling");

  Seen seen;
  ASSERT_TRUE(walk(root_, seen, true));
  const std::string r = root_.native();
  EXPECT_THAT(seen.files, ::testing::UnorderedElementsAre(r + "/a.sysml", r + "/.hidden.sysml", r + "/link-to-d1",
                                                          r + "/dangling", r + "/d1/b.sysml", r + "/d1/d2/c.sysml",
                                                          r + "/d3/.git/config"));
  EXPECT_EQ(seen.file_types["link-to-d1"], "link");
  EXPECT_EQ(seen.file_types["dangling"], "link");
  EXPECT_EQ(seen.file_types["a.sysml"], "file");
  EXPECT_THAT(seen.offered, ::testing::UnorderedElementsAre(r + "/d1", r + "/d3", r + "/d1/d2", r + "/d3/.git"));

  // Breadth first: every file of a directory before any file below it.
  auto position = [&](const std::string& path) {
    return std::find(seen.files.begin(), seen.files.end(), path) - seen.files.begin();
  };
  EXPECT_LT(position(r + "/a.sysml"), position(r + "/d1/b.sysml"));
  EXPECT_LT(position(r + "/d1/b.sysml"), position(r + "/d1/d2/c.sysml"));
}

TEST_F(WalkDirectory, PredicatePrunesAndHiddenDirectoriesCanBeSkipped) {
  write("a.sysml");
  write("d1/b.sysml");
  write(".git/objects/x");
  Seen seen;
  ASSERT_TRUE(walk(root_, seen, true, [](const WalkEntry& entry) { return !entry.name.starts_with("."); }));
  const std::string r = root_.native();
  EXPECT_THAT(seen.files, ::testing::UnorderedElementsAre(r + "/a.sysml", r + "/d1/b.sysml"));

  Seen rejected;
  ASSERT_TRUE(walk(root_, rejected, true, [](const WalkEntry&) { return false; }));
  Seen flat;
  ASSERT_TRUE(walk(root_, flat, false));
  EXPECT_THAT(rejected.files, ::testing::ElementsAre(r + "/a.sysml"));
  EXPECT_EQ(flat.files, rejected.files);
  EXPECT_TRUE(flat.offered.empty());
}

TEST_F(WalkDirectory, Failures) {
  Seen seen;
  auto result = walk(root_ / "missing", seen, true);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(seen.files.empty());

  ASSERT_TRUE(walk(root_, seen, true));  // empty directory
  EXPECT_TRUE(seen.files.empty());

  write("ok/a.sysml");
  write("locked/secret.sysml");
  const auto lock = [&] { stdfs::permissions(root_ / "locked", stdfs::perms::none); };
  EXPECT_TRUE(as_unprivileged(root_, lock, [&] {
    Seen unprivileged;  // an unreadable subdirectory is skipped without failing the walk
    return walk(root_, unprivileged, true) &&
           unprivileged.files == std::vector<std::string>{root_.native() + "/ok/a.sysml"};
  }));
}

TEST_F(WalkDirectory, RemovedSubdirectoryIsSkipped) {
  write("a/x.sysml");
  write("b/y.sysml");
  Seen seen;
  ASSERT_TRUE(walk(root_, seen, true, [&](const WalkEntry& entry) {
    if (entry.name == "a") stdfs::remove_all(root_ / "a");  // gone before it is read
    return true;
  }));
  EXPECT_THAT(seen.files, ::testing::ElementsAre(root_.native() + "/b/y.sysml"));
}

TEST_F(WalkDirectory, RelativeRootAndManyEntries) {
  for (int i = 0; i < 100; ++i) write("m/s/f" + std::to_string(i));
  write("m/top");
  CurrentDirectory cd(root_);
  Seen seen;
  ASSERT_TRUE(walk("m", seen, true));
  EXPECT_EQ(seen.files.size(), 101u);
  EXPECT_EQ(std::set<std::string>(seen.files.begin(), seen.files.end()).size(), 101u);
  EXPECT_EQ(seen.files.front(), root_.native() + "/m/top");
  EXPECT_EQ(seen.files.back().substr(0, root_.native().size() + 5), root_.native() + "/m/s/");
}

TEST_F(WalkDirectory, PathOfHandle) {
  const Handle handle(::open(root_.c_str(), O_RDONLY | O_DIRECTORY));
  EXPECT_EQ(path_of(handle).value(), stdfs::canonical(root_));
  EXPECT_FALSE(path_of(Handle()));
}

}  // namespace
}  // namespace radude::fs
