#include "radude/core/fs/stdio.hpp"

#include "radude/core/async/cancel.hpp"
#include "radude/core/platform/threads.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace radude::fs {
namespace {

// Regular files never wait, and a terminal is shared with other processes,
// so it must not be switched to non-blocking mode: both are read on the
// background thread.
bool needs_blocking_reads(int fd) {
  struct ::stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return true;
  return is_terminal(fd);
}

struct BlockingReadAwaiter {
  detail::ReadRequest* request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) { detail::submit_blocking_read(request, waiter); }
  void await_resume() const noexcept {}
};

}  // namespace

StdinAsyncReader::StdinAsyncReader(const asio::any_io_executor& executor) : AsioMixin(Stream(executor)) {
  if (needs_blocking_reads(handle)) return;
  try {
    stream = Stream(executor, handle);
    registered = true;
  } catch (...) {
    // Not registrable: reads go through the background thread.
  }
}

async::result<ReadResult> StdinAsyncReader::read(std::unique_ptr<IOBuffer> buffer, std::stop_token stop) {
  if (registered) co_return co_await AsioMixin::read(std::move(buffer), std::move(stop));
  detail::ReadRequest request{handle, std::move(buffer), std::move(stop), 0, {}};
  co_await BlockingReadAwaiter{&request};
  async::throw_if_stopped(request.stop);
  if (request.end) throw EndOfInput(request.end);
  co_return ReadResult{std::move(request.buffer), request.count};
}

StdoutAsyncWriter::StdoutAsyncWriter(const asio::any_io_executor& executor) : AsioMixin(Stream(executor)) {}

async::result<void> StdoutAsyncWriter::write(std::span<const char> bytes, std::stop_token) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  do {
    const ssize_t written = ::write(handle, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a non-blocking pipe that is full
        pollfd ready{handle, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      throw std::system_error(errno, std::system_category(), "write to standard output");
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  } while (left > 0);
  co_return;
}

std::unique_ptr<AsyncReader> make_stdin_reader(const asio::any_io_executor& executor) {
  return std::make_unique<StdinAsyncReader>(executor);
}

std::unique_ptr<AsyncWriter> make_stdout_writer(const asio::any_io_executor& executor) {
  return std::make_unique<StdoutAsyncWriter>(executor);
}

std::pair<std::unique_ptr<AsyncReader>, std::unique_ptr<AsyncWriter>> make_stdio(const asio::any_io_executor& executor) {
  auto writer = make_stdout_writer(executor);
  auto reader = make_stdin_reader(executor);
  return {std::move(reader), std::move(writer)};
}

}  // namespace radude::fs
