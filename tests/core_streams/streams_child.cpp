// Child program driven by the standard-stream tests. Modes:
//   echo    report whether stdin was registered, then echo stdin to stdout
//           until the input ends; exit 0 at end of input, 3 when a write to
//           stdout fails.
//   cancel  start a read that gets no input, stop it after 100 ms and report
//           "cancelled" when it failed with the cancellation error.
#include "radude/core/async/cancel.hpp"
#include "radude/core/fs/stdio.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using namespace radude;

namespace {

void say(fs::AsyncWriter& out, const std::string& text) { out.write(text, {}).get(); }

int echo(fs::AsyncReader& in, fs::AsyncWriter& out) {
  auto buffer = fs::make_fixed_buffer(4096);
  for (;;) {
    try {
      fs::ReadResult got = in.read(std::move(buffer), {}).get();
      say(out, std::string(got.buffer->data, got.count));
      buffer = std::move(got.buffer);
    } catch (const fs::EndOfInput&) {
      say(out, "<end>\n");
      return 0;
    } catch (const std::system_error& error) {
      std::fprintf(stderr, "write failed: %s\n", error.what());
      return 3;
    }
  }
}

int cancel(fs::AsyncReader& in, fs::AsyncWriter& out) {
  std::stop_source source;
  auto read = in.read(fs::make_fixed_buffer(64), source.get_token());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  source.request_stop();
  try {
    read.get();
    say(out, "read completed\n");
  } catch (...) {
    say(out, async::is_cancelled(std::current_exception()) ? "cancelled\n" : "other error\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  asio::io_context io;
  auto guard = asio::make_work_guard(io);
  std::thread io_thread([&] { io.run(); });
  int status = 2;
  {
    auto [in, out] = fs::make_stdio(io.get_executor());
    const bool registered = dynamic_cast<fs::StdinAsyncReader&>(*in).registered;
    say(*out, registered ? "registered\n" : "blocking\n");
    if (std::strcmp(argv[1], "echo") == 0) status = echo(*in, *out);
    if (std::strcmp(argv[1], "cancel") == 0) status = cancel(*in, *out);
  }
  guard.reset();
  io.stop();
  io_thread.join();
  return status;
}
