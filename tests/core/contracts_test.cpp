#include <radude/core/contracts.hpp>
#include <radude/core/crash_reports/crash_reports.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <boost/assert.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

namespace {

int volatile one = 1;

void failing_precondition() { RADUDE_PRECONDITION(one == 2); }
void failing_postcondition_with_arguments() {
  RADUDE_POSTCONDITION(one == 2, "Invalid cast attempted from {} to {}", "A", 42);
}
void failing_check_with_plain_message() { RADUDE_PRECONDITION(one == 2, "Double release"); }
void failing_check_with_braces_in_plain_message() { RADUDE_PRECONDITION(one == 2, "odd {} message"); }
void failing_boost_assert() { BOOST_ASSERT(one == 2); }
void failing_boost_assert_msg() { BOOST_ASSERT_MSG(one == 2, "bad {} braces"); }
void failing_variant_cast() {
  radude::detail::check_variant_cast(typeid(int), typeid(double), std::source_location::current());
}

TEST(ContractDeathTest, ReportTextNamesTheCheckAndItsMessage) {
  struct Case {
    void (*fail)();
    std::string header;
  };
  const Case cases[] = {
      {failing_precondition, "\n  Precondition failed: one == 2\n\n"},
      {failing_postcondition_with_arguments,
       "\n  Postcondition failed: one == 2: Invalid cast attempted from A to 42\n\n"},
      {failing_check_with_plain_message, "\n  Precondition failed: one == 2: Double release\n\n"},
      {failing_check_with_braces_in_plain_message, "\n  Precondition failed: one == 2: odd {} message\n\n"},
      {failing_boost_assert, ":0: void {anonymous}::failing_boost_assert():\n  one == 2\n\n"},
      {failing_boost_assert_msg, ":0: void {anonymous}::failing_boost_assert_msg():\n  one == 2: bad {} braces\n\n"},
      {failing_variant_cast,
       "\n  Precondition failed: holds<T>(): Invalid cast attempted from int to double\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EXIT(c.fail(), testing::ExitedWithCode(1), HasSubstr(c.header));
  }
}

TEST(ContractDeathTest, ReportIsACrashReportForTheFailingThread) {
  EXPECT_EXIT(failing_precondition(), testing::ExitedWithCode(1),
              AllOf(HasSubstr(" has crashed. Please report this crash by either:\n\n"),
                    testing::ContainsRegex("\n---\n\nThread [0-9]+: tests/core/contracts_test.cpp:[0-9]+:[0-9]+: "
                                           "void [{]anonymous[}]::failing_precondition[(][)]:\n"),
                    HasSubstr("Socket 0:\n"), Not(HasSubstr("\x1b["))));
}

TEST(ContractDeathTest, ExitHandlersDoNotRun) {
  EXPECT_EXIT(
      {
        // Split so the source line that a trace snippet shows does not match.
        std::atexit([] { std::fputs("exit handler " "ran\n", stderr); });
        failing_precondition();
      },
      testing::ExitedWithCode(1), Not(HasSubstr(std::string("exit handler ") + "ran")));
}

TEST(ContractDeathTest, HandlerThatReturnsLeadsToTerminate) {
  EXPECT_EXIT(
      {
        radude::set_contract_handler([](std::string_view, const radude::ContractLocation&, std::string_view,
                                        fmt::format_args) { std::fputs("replaced handler\n", stderr); });
        failing_precondition();
      },
      testing::KilledBySignal(SIGABRT), HasSubstr("replaced handler"));
  EXPECT_EQ(radude::get_contract_handler(), &radude::detail::default_contract_handler);
}

TEST(ContractDeathTest, ReportAlsoGoesToTheCrashLoggerWithoutColour) {
  EXPECT_EXIT(
      {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        auto logger = std::make_shared<spdlog::logger>("crash", sink);
        logger->set_pattern("logged %l: %v");
        radude::crash_reports::set_crash_logger(logger);
        failing_precondition();
      },
      testing::ExitedWithCode(1),
      AllOf(HasSubstr("logged critical: Radude "), Not(HasSubstr("\x1b["))));
}

TEST(ContractFileName, BuildRootPrefixIsCutOff) {
  struct Case {
    std::string_view file, expected;
  };
  const Case cases[] = {
      {"/src/radude/core/a.cpp", "core/a.cpp"},
      {"/src/radude", ""},
      {"/src/radude/", ""},
      {"/src/radu", "/src/radu"},
      {"/src/radudex/a.cpp", "x/a.cpp"},
      {"/other/radude/a.cpp", "/other/radude/a.cpp"},
      {"core/a.cpp", "core/a.cpp"},
      {"../../core/a.cpp", "core/a.cpp"},
      {"./core/a.cpp", "core/a.cpp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(radude::detail::shorten_file_name(c.file, "/src/radude"), c.expected) << c.file;
  EXPECT_EQ(radude::detail::shorten_file_name(__FILE__, radude::detail::build_root()),
            "tests/core/contracts_test.cpp");
}

class ThrowingSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
  void sink_it_(const spdlog::details::log_msg&) override { throw std::runtime_error("sink is broken"); }
  void flush_() override {}
};

TEST(CrashMessage, WrittenToTargetAndLogger) {
  std::ostringstream logged;
  auto logger = std::make_shared<spdlog::logger>("crash", std::make_shared<spdlog::sinks::ostream_sink_mt>(logged));
  logger->set_pattern("%l|%v");
  radude::crash_reports::set_crash_logger(logger);
  fmt::memory_buffer out;
  radude::crash_reports::write_crash_message(out, "report {} text");
  EXPECT_EQ(fmt::to_string(out), "report {} text");
  EXPECT_EQ(logged.str(), "critical|report {} text\n");

  // A logger that fails is reported on the same target.
  logger = std::make_shared<spdlog::logger>("crash", std::make_shared<ThrowingSink>());
  logger->set_error_handler([](const std::string& message) { throw std::runtime_error(message); });
  radude::crash_reports::set_crash_logger(logger);
  out.clear();
  radude::crash_reports::write_crash_message(out, "report");
  EXPECT_THAT(fmt::to_string(out), testing::StartsWith("reportFailed to write crash message to logger: "));
  EXPECT_THAT(fmt::to_string(out), HasSubstr("sink is broken"));

  // A logger that filters critical messages out is not used.
  logger->set_level(spdlog::level::off);
  out.clear();
  radude::crash_reports::write_crash_message(out, "report");
  EXPECT_EQ(fmt::to_string(out), "report");
  radude::crash_reports::set_crash_logger(nullptr);
}

TEST(CrashReport, SectionHeadingsAre80Columns) {
  for (std::string_view title : {"CPU", "OS", "RAM", ""}) {
    fmt::memory_buffer out;
    radude::crash_reports::write_section_heading(title, out);
    EXPECT_EQ(out.size(), 80u) << title;
  }
  fmt::memory_buffer out;
  radude::crash_reports::write_section_heading("CPU", out);
  EXPECT_EQ(fmt::to_string(out), std::string(37, '-') + " CPU " + std::string(38, '-'));
}

TEST(CrashReport, TelemetryContextLineAndThreadSections) {
  struct Fixed final : radude::crash_reports::CrashContext {
    void describe(radude::CharBuffer& out) const override { fmt::format_to(fmt::appender(out), "fixed"); }
    void trace(radude::crash_reports::Trace&) override {}
  };
  Fixed first, second;
  radude::crash_reports::CrashContext* contexts[] = {&first, &second, nullptr};
  auto next = [](void* state) {
    auto& cursor = *static_cast<radude::crash_reports::CrashContext***>(state);
    return *cursor++;
  };
  auto* cursor = &contexts[0];
  ::setenv("RADUDE_TELEMETRY_CONTEXT", "run-42", 1);
  fmt::memory_buffer out;
  radude::crash_reports::write_report(out, next, &cursor, {.system_info = false});
  ::unsetenv("RADUDE_TELEMETRY_CONTEXT");
  const std::string text = fmt::to_string(out);
  EXPECT_THAT(text, HasSubstr("\n\nCrash report context: run-42\n"));
  EXPECT_THAT(text, Not(HasSubstr("Socket")));
  const std::string section = fmt::format("\n---\n\nThread {}: fixed\n\n", first.thread_id());
  const auto at = text.find(section);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(text.find(section, at + 1), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
