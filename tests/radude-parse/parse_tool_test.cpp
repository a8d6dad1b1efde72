#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
  int status;
  std::string output;
};

ToolRun run_tool(const std::vector<fs::path> &args) {
  std::string command = RADUDE_PARSE_BIN;
  for (const auto &arg : args) command += " '" + arg.string() + "'";
  command += " 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  return {WEXITSTATUS(pclose(pipe)), out};
}

fs::path write_file(const std::string &name, const std::string &text) {
  const fs::path dir = fs::path(RADUDE_PARSE_WORK_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(dir);
  const fs::path path = dir / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ParseTool, ValidFilesGiveOneSummaryLineEachAndSucceed) {
  const auto sysml = write_file("a.sysml", "package P {\n  part def A;\n  part a : A;\n}\n");
  const auto kerml = write_file("b.kerml", "package Q { classifier C; }");
  const ToolRun run = run_tool({sysml.parent_path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, sysml.string() + ": SysML, 4 lines, 1 top-level elements, 13 syntax nodes, no syntax errors\n" +
                            kerml.string() + ": KerML, 1 lines, 1 top-level elements, 7 syntax nodes, no syntax errors\n")
      << run.output;
}

// Syntax errors come as the document layer's diagnostics: position, code,
// message and the source line with the offending text underlined, in the
// order of the text.
TEST(ParseTool, SyntaxErrorsAreReportedAsDiagnosticsInTextOrder) {
  const auto path = write_file("bad.sysml", "package P {\n  part def A {\n    attribute x : ;\n  }\n  part b : A\n}\n");
  const ToolRun run = run_tool({path});
  EXPECT_EQ(run.status, 1);
  const std::string file = path.string();
  EXPECT_EQ(run.output.rfind(file + ": SysML, 6 lines, 1 top-level elements, ", 0), 0u) << run.output;
  EXPECT_NE(run.output.find(", 2 syntax errors\n"), std::string::npos) << run.output;
  const auto first = run.output.find(file + ":3:17: error (syntax-error): Unexpected reserved keyword ':'");
  const auto second = run.output.find(file + ":6:1: error (syntax-error): ");
  ASSERT_NE(first, std::string::npos) << run.output;
  ASSERT_NE(second, std::string::npos) << run.output;
  EXPECT_LT(first, second);
  EXPECT_NE(run.output.find("    3 |     attribute x : ;\n      |                 ^\n"), std::string::npos) << run.output;
}

TEST(ParseTool, BadArgumentsAndUnreadableFilesFail) {
  EXPECT_EQ(run_tool({}).status, 2);
  const auto other = write_file("notes.txt", "text");
  const ToolRun wrong = run_tool({other});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.output, other.string() + ": not a .sysml or .kerml file\n");
  const fs::path missing = other.parent_path() / "missing.kerml";
  const ToolRun unread = run_tool({missing});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.output, missing.string() + ": cannot be read\n");
}

}  // namespace
