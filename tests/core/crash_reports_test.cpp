#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zstd.h>

#include <radude/core/crash_reports/crash_reports.hpp>
#include <radude/core/crash_reports/handlers.hpp>
#include <radude/core/crash_reports/report_files.hpp>
#include <radude/core/crash_reports/ring_sink.hpp>
#include <radude/core/crash_reports/system_info.hpp>

#include "http_test_server.hpp"

namespace {

namespace cr = radude::crash_reports;
using testing::HasSubstr;

struct Fixed final : cr::CrashContext {
  explicit Fixed(int n = 0) : n(n) {}
  void describe(radude::CharBuffer& out) const override { fmt::format_to(fmt::appender(out), "fixed {}", n); }
  void trace(cr::Trace&) override {}
  int n;
};

TEST(ContextQueue, HoldsSixtyFourInOrder) {
  cr::ContextQueue queue;
  const auto contexts = std::make_unique<Fixed[]>(65);
  for (std::size_t i = 0; i < 64; ++i) ASSERT_TRUE(queue.push(&contexts[i])) << i;
  EXPECT_FALSE(queue.push(&contexts[64]));
  EXPECT_EQ(queue.pop(), &contexts[0]);
  EXPECT_TRUE(queue.push(&contexts[64]));
  for (std::size_t i = 1; i < 65; ++i) EXPECT_EQ(queue.pop(), &contexts[i]) << i;
  EXPECT_EQ(queue.pop(), nullptr);
}

TEST(ContextQueue, ConcurrentProducersAndConsumersLoseNothing) {
  cr::ContextQueue queue;
  constexpr int producers = 4, per_producer = 2000;
  std::vector<std::unique_ptr<Fixed[]>> contexts;
  for (int p = 0; p < producers; ++p) contexts.push_back(std::make_unique<Fixed[]>(per_producer));
  std::vector<cr::CrashContext*> popped;
  std::atomic<int> done{0};
  std::thread consumer([&] {
    while (done.load() < producers || popped.size() < producers * per_producer) {
      if (auto* context = queue.pop()) popped.push_back(context);
    }
  });
  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p)
    threads.emplace_back([&, p] {
      for (int i = 0; i < per_producer; ++i)
        while (!queue.push(&contexts[p][i])) std::this_thread::yield();
      ++done;
    });
  for (auto& thread : threads) thread.join();
  consumer.join();
  ASSERT_EQ(popped.size(), std::size_t{producers * per_producer});
  // Each producer's contexts come out in the order it pushed them.
  for (int p = 0; p < producers; ++p) {
    const Fixed* last = nullptr;
    for (auto* context : popped) {
      const auto* fixed = static_cast<const Fixed*>(context);
      if (fixed < contexts[p].get() || fixed >= contexts[p].get() + per_producer) continue;
      if (last) {
        EXPECT_GT(fixed, last);
      }
      last = fixed;
    }
  }
}

TEST(CrashContexts, Descriptions) {
  struct Case {
    int signal;
    std::string_view expected;
  };
  for (const Case c : {Case{SIGABRT, "Signal SIGABRT (0x6) was raised"}, Case{SIGSEGV, "Signal SIGSEGV (0xb) was raised"},
                       Case{2, "Signal <unknown> (0x2) was raised"}}) {
    cr::SignalContext context(c.signal);
    fmt::memory_buffer out;
    context.describe(out);
    EXPECT_EQ(fmt::to_string(out), c.expected);
  }

  auto describe = [](radude::MaybeExceptionContext& context) {
    fmt::memory_buffer out;
    context.describe(out);
    return fmt::to_string(out);
  };
  radude::MaybeExceptionContext plain("no exception", "with exception");
  EXPECT_EQ(describe(plain), "no exception");
  try {
    throw std::runtime_error("boom");
  } catch (...) {
    radude::MaybeExceptionContext context("no exception", "with exception");
    EXPECT_EQ(describe(context), "with exception std::runtime_error: boom");
  }
  try {
    throw 42;
  } catch (...) {
    radude::MaybeExceptionContext context("no", "Pure virtual function was called");
    EXPECT_EQ(describe(context), "Pure virtual function was called <unknown>");
  }
}

TEST(CrashContexts, TraceIsGivenOnce) {
  radude::MaybeExceptionContext context("a", "b");
  cr::Trace trace;
  context.trace(trace);
  EXPECT_FALSE(trace.empty());
  context.trace(trace);
  EXPECT_TRUE(trace.empty());
}

TEST(CrashContexts, SymbolsWithOffsetsAreDropped) {
  struct Case {
    std::string_view symbol, shown;
  };
  for (const Case c : {Case{"func + 12", ""}, Case{"func +12", "func +12"}, Case{"a b", "a b"}, Case{"func", "func"},
                       Case{" x", " x"}, Case{"", ""}})
    EXPECT_EQ(cr::shown_symbol(c.symbol), c.shown) << c.symbol;
}

TEST(CrashReportText, SectionsInQueueOrderAndStableFingerprints) {
  Fixed first(1), second(2);
  cr::CrashContext* contexts[] = {&first, &second, nullptr};
  auto* cursor = &contexts[0];
  auto next = [](void* state) { return *(*static_cast<cr::CrashContext***>(state))++; };
  fmt::memory_buffer out;
  cr::write_report(out, next, &cursor, {.system_info = false});
  const std::string text = fmt::to_string(out);
  const auto one = text.find("Thread " + std::to_string(first.thread_id()) + ": fixed 1\n\n");
  const auto two = text.find("Thread " + std::to_string(second.thread_id()) + ": fixed 2\n\n");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, two);

  cr::RawFrames frames;
  frames.capture(0);
  cr::Trace trace, same;
  frames.resolve(trace);
  frames.resolve(same);
  EXPECT_EQ(cr::trace_fingerprint(trace), cr::trace_fingerprint(same));
  same.erase(same.begin());
  EXPECT_NE(cr::trace_fingerprint(trace), cr::trace_fingerprint(same));
}

TEST(CrashReportText, SystemInformationBlock) {
  fmt::memory_buffer out;
  cr::write_system_info({.gpu = true, .core_details = true}, out);
  const std::string text = fmt::to_string(out);
  for (std::string_view part : {"CPU", "OS", "GPU", "RAM"})
    EXPECT_THAT(text, HasSubstr(fmt::format(" {} -", part)));
  EXPECT_THAT(text, HasSubstr("\n   Operating System: "));
  EXPECT_THAT(text, HasSubstr("\n               size: "));
  EXPECT_THAT(text, testing::Not(HasSubstr("serial")));
}

TEST(SystemInfo, ProcTextsAreParsed) {
  const auto cpus = cr::parse_cpuinfo(
      "processor\t: 0\nvendor_id\t: V\nmodel name\t: M one\nphysical id\t: 0\ncore id\t: 0\ncpu cores\t: 2\n\n"
      "processor\t: 1\nvendor_id\t: V\nmodel name\t: M one\nphysical id\t: 0\ncore id\t: 1\ncpu cores\t: 2\n\n"
      "processor\t: 2\nvendor_id\t: V\nmodel name\t: M two\nphysical id\t: 1\ncore id\t: 0\ncpu cores\t: 1\n");
  ASSERT_EQ(cpus.size(), 2u);
  EXPECT_EQ(cpus[0].model, "M one");
  EXPECT_EQ(cpus[0].logical_cores, 2);
  EXPECT_EQ(cpus[0].physical_cores, 2);
  EXPECT_EQ(cpus[1].id, 1);
  EXPECT_EQ(cpus[1].logical_cores, 1);
  // ARM systems list no model name or socket.
  const auto arm = cr::parse_cpuinfo("processor\t: 0\nBogoMIPS\t: 50\n\nprocessor\t: 1\nBogoMIPS\t: 50\n");
  ASSERT_EQ(arm.size(), 1u);
  EXPECT_EQ(arm[0].logical_cores, 2);
  EXPECT_EQ(arm[0].physical_cores, -1);

  EXPECT_EQ(cr::parse_meminfo_bytes("MemTotal:  1048576 kB\nMemFree:  2 kB\n", "MemFree"), 2048);
  EXPECT_EQ(cr::parse_meminfo_bytes("MemTotal:  1048576 kB\n", "MemAvailable"), -1);
  const auto loads = cr::parse_stat_utilisations("cpu 1 1 1 1\ncpu0 30 0 20 50 0 0 0 0 0 0\ncpu1 0 0 0 0\nintr 5\n");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_DOUBLE_EQ(loads[0], 0.5);
  EXPECT_EQ(loads[1], -1.0);
  EXPECT_EQ(cr::parse_os_release_name("NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12\"\n"), "Debian GNU/Linux 12");
}

spdlog::details::log_msg record(std::string_view logger, std::string_view text, int line = 0, const char* file = nullptr) {
  return spdlog::details::log_msg(spdlog::source_loc{file, line, nullptr}, logger, spdlog::level::info, text);
}

std::vector<std::string> lines_of(cr::CrashReportSink& sink) {
  std::vector<std::string> lines;
  fmt::memory_buffer out;
  sink.for_each(out, [](radude::CharBuffer& buffer, const cr::CrashReportSink::Entry& entry) {
    buffer.append(entry.message.data(), entry.message.data() + entry.message.size());
    buffer.push_back('\0');
  });
  std::string_view all(out.data(), out.size());
  while (!all.empty()) {
    lines.emplace_back(all.substr(0, all.find('\0')));
    all.remove_prefix(lines.back().size() + 1);
  }
  return lines;
}

TEST(RingSink, KeepsTheNewest128NewestFirst) {
  cr::CrashReportSink sink;
  EXPECT_TRUE(lines_of(sink).empty());
  for (int i = 1; i <= 129; ++i) sink.log(record("L", std::to_string(i)));
  const auto lines = lines_of(sink);
  ASSERT_EQ(lines.size(), 128u);
  EXPECT_EQ(lines.front(), "129");
  EXPECT_EQ(lines.back(), "2");
}

TEST(RingSink, TraceArrowsAreCutAtTheFirstLineBreak) {
  struct Case {
    std::string message, kept;
  };
  const Case cases[] = {
      {"--> request\r\n{\"big\": 1}", "--> request"}, {"<-- reply\n{}", "<-- reply"}, {"<--", "<--"},
      {" --> x\ny", " --> x\ny"}, {"-> x\ny", "-> x\ny"}, {"plain\nlines", "plain\nlines"},
      {std::string(1000, 'm'), std::string()},
  };
  for (const Case& c : cases) {
    cr::CrashReportSink sink;
    sink.log(record("L", c.message));
    EXPECT_EQ(lines_of(sink).at(0), c.kept.empty() ? c.message : c.kept);
  }
}

TEST(RingSink, LineFormat) {
  cr::CrashReportSink sink;
  auto message = record("a-logger-name-of-thirty-bytes!", "Server is listening", -5, "src/file.cpp");
  message.time = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(1741083072345678900)));
  sink.log(message);
  auto plain = record("L", "no location");
  plain.time = message.time;
  sink.log(plain);
  fmt::memory_buffer out;
  sink.for_each(out, &cr::format_backtrace_entry);
  EXPECT_EQ(fmt::to_string(out),
            "[2025-03-04 10:11:12.3456789] [L] [info] no location\n"
            "[2025-03-04 10:11:12.3456789] [a-logger-name-of-thirty-] [info] src/file.cpp:0 Server is listening\n");
}

TEST(RingSink, NothingIsKeptOnceACrashWasHandedOver) {
  cr::CrashReportSink sink;
  sink.log(record("L", "before"));
  cr::crash_state().crash_flag.store(cr::CrashFlag::crashed);
  EXPECT_TRUE(cr::crashed());
  sink.log(record("L", "after"));
  cr::crash_state().crash_flag.store(cr::CrashFlag::none);
  EXPECT_EQ(lines_of(sink), std::vector<std::string>{"before"});
}

TEST(ReportFiles, Names) {
  // 2024-01-31 23:59:59 UTC.
  const cr::FilenameParts parts{"radude-crash", "0.11.0", 1706745599, 12345, "txt.zst"};
  EXPECT_EQ(cr::local_report_filename(parts), "radude-crash-0.11.0-20240131-235959.txt.zst");
  EXPECT_EQ(cr::upload_report_filename(parts),
            fmt::format("radude-crash-0.11.0-{}-{}-20240131-235959-0000000000000012345.txt.zst", cr::os_name(),
                        cr::arch_name()));
}

// A state folder of the test's own; a death test's child process (which runs
// the test body again) finds its parent's folder through the environment.
struct StateDirectory {
  std::filesystem::path root;
  std::string variable;
  StateDirectory() {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    variable = "RADUDE_CRASH_TEST_ROOT_" + name;
    if (const char* inherited = std::getenv(variable.c_str())) {
      root = inherited;
    } else {
      root = std::filesystem::temp_directory_path() / ("radude-crash-test-" + std::to_string(::getpid()) + "-" + name);
      std::filesystem::remove_all(root);
      ::setenv(variable.c_str(), root.c_str(), 1);
    }
    ::setenv("XDG_STATE_HOME", root.c_str(), 1);
  }
  ~StateDirectory() {
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv(variable.c_str());
    std::filesystem::remove_all(root);
  }
  std::filesystem::path reports() const { return root / "radude"; }
};

std::string decompress(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string compressed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text(ZSTD_getFrameContentSize(compressed.data(), compressed.size()), '\0');
  const auto size = ZSTD_decompress(text.data(), text.size(), compressed.data(), compressed.size());
  EXPECT_FALSE(ZSTD_isError(size));
  return text;
}

TEST(ReportFiles, PruningRemovesOnlyOldReports) {
  StateDirectory state;
  std::filesystem::create_directories(state.reports());
  const auto now = std::filesystem::file_time_type::clock::now();
  for (int i = 0; i < 6; ++i) {
    const auto path = state.reports() / fmt::format("radude-crash-0.1.0-2024010{}-000000.txt.zst", i);
    std::ofstream(path) << i;
    std::filesystem::last_write_time(path, now - std::chrono::hours(10 - i));
  }
  std::ofstream(state.reports() / "notes.txt") << "mine";
  std::filesystem::last_write_time(state.reports() / "notes.txt", now - std::chrono::hours(100));
  EXPECT_EQ(cr::prune_reports(state.reports(), 4), 2u);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(state.reports()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"notes.txt", "radude-crash-0.1.0-20240102-000000.txt.zst",
                                         "radude-crash-0.1.0-20240103-000000.txt.zst",
                                         "radude-crash-0.1.0-20240104-000000.txt.zst",
                                         "radude-crash-0.1.0-20240105-000000.txt.zst"}));
}

TEST(ReportFiles, SavedReportIsCutCompressedAndEndsWithRecentLogLines) {
  StateDirectory state;
  auto logger = std::make_shared<spdlog::logger>("saved", cr::backtrace_sink());
  logger->info("last words");
  const std::string text(50, 'r');
  cr::ReportOptions options;
  options.text = text;
  options.version = "0.1.0";
  options.time = 0;
  EXPECT_FALSE(cr::save_and_upload_report(options));
  const auto file = state.reports() / "radude-crash-0.1.0-19700101-000000.txt.zst";
  const std::string saved = decompress(file);
  EXPECT_THAT(saved, testing::StartsWith(text + "\n---\n\nBacktrace:\n\n"));
  EXPECT_THAT(saved, testing::EndsWith("] [saved] [info] last words\n"));

  options.max_report_size = 20;
  EXPECT_FALSE(cr::save_and_upload_report(options));
  EXPECT_EQ(decompress(file), text.substr(0, 20));

  options.save_local = false;
  options.upload_url = "http://127.0.0.1:9";
  EXPECT_EQ(cr::save_and_upload_report(options), std::make_error_code(std::errc::invalid_argument));
}

TEST(ReportFiles, UploadFailureCarriesTheStatus) {
  StateDirectory state;
  radude::testing::TestServer server(false, [](const radude::testing::ReceivedRequest&, std::size_t) {
    return std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  });
  const std::string url = fmt::format("http://127.0.0.1:{}/up", server.port());
  cr::ReportOptions options;
  options.text = std::string_view("report");
  options.upload_url = url;
  EXPECT_EQ(cr::save_and_upload_report(options).message(), "status code 404");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CrashHandlerDeathTest, AbortIsReportedAndEndsWithStatusOne) {
  StateDirectory state;
  EXPECT_EXIT(
      {
        cr::ensure_handlers_installed();
        cr::ensure_handlers_installed();
        std::abort();
      },
      testing::ExitedWithCode(1),
      testing::AllOf(HasSubstr("has crashed. Please report this crash"), HasSubstr(": Signal SIGABRT (0x6) was raised\n"),
                     HasSubstr("Stack trace (most recent call first):\n#0 ")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(state.reports()), {}), 1);
}

TEST(CrashHandlerDeathTest, CrashesOnTwoThreadsGiveOneReport) {
  StateDirectory state;
  EXPECT_EXIT(
      {
        cr::ensure_handlers_installed();
        std::thread([] { std::terminate(); }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::thread([] { throw std::logic_error("escaped"); }).join();
      },
      testing::ExitedWithCode(1),
      testing::AllOf(HasSubstr("Terminate called without an active exception"),
                     testing::ContainsRegex("Terminate called after throwing an instance of std::logic_error: escaped"),
                     testing::Not(testing::ContainsRegex("has crashed[^$]*has crashed"))));
}

}  // namespace
