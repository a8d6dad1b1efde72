#include "radude/core/fs/asio_stream.hpp"

#include "radude/core/async/cancel.hpp"
#include "radude/core/platform/threads.hpp"

#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/post.hpp>

#include <csignal>
#include <coroutine>

namespace radude::fs {
namespace {

struct Completion {
  std::error_code error;
  std::size_t count = 0;
};

// Starts one operation on the stream's I/O context and resumes the awaiting
// coroutine from its completion. The stop token is looked at on the I/O
// context before starting, so a stop request either prevents the operation
// or comes after it and cancels it.
template <class Initiate>
struct OperationAwaiter {
  asio::any_io_executor executor;
  Initiate initiate;
  const std::stop_token& stop;
  Completion done;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) {
    asio::post(executor, [this, waiter] {
      if (stop.stop_requested()) {
        done.error = asio::error::operation_aborted;
        waiter.resume();
        return;
      }
      initiate([this, waiter](const std::error_code& error, std::size_t count) {
        done = {error, count};
        waiter.resume();
      });
    });
  }
  Completion await_resume() const noexcept { return done; }
};

template <class Initiate>
OperationAwaiter<Initiate> operation(asio::any_io_executor executor, Initiate initiate, const std::stop_token& stop) {
  return {std::move(executor), std::move(initiate), stop, {}};
}

// Cancels the stream's pending operations on its own I/O context, unless the
// stream is gone by then.
template <class S>
auto cancel_on_stop(S& stream, std::shared_ptr<std::atomic<bool>> alive) {
  return [&stream, alive = std::move(alive)] {
    asio::post(stream.get_executor(), [&stream, alive] {
      if (!*alive) return;
      std::error_code ignored;
      stream.cancel(ignored);
    });
  };
}

// A peer that goes away must not end the process: writes then fail with
// EPIPE instead of raising SIGPIPE.
void ignore_broken_pipe_signal() {
  struct sigaction current {};
  if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    std::signal(SIGPIPE, SIG_IGN);
  }
}

}  // namespace

template <class S>
async::result<ReadResult> AsioRw<S>::read(std::unique_ptr<IOBuffer> buffer, std::stop_token stop) {
  async::throw_if_stopped(stop);
  if (buffer->size == 0 || !stream.is_open()) co_return ReadResult{std::move(buffer), 0};
  const std::stop_callback on_stop(stop, cancel_on_stop(stream, alive_));
  for (;;) {
    const Completion done = co_await operation(
        stream.get_executor(),
        [this, &buffer](auto handler) {
          stream.async_read_some(asio::buffer(buffer->data, buffer->size), std::move(handler));
        },
        stop);
    async::throw_if_stopped(stop);  // bytes read meanwhile are dropped
    if (done.count > 0) co_return ReadResult{std::move(buffer), done.count};
    // Cancelled for the sake of the other direction: read again.
    if (done.error == asio::error::operation_aborted) continue;
    throw EndOfInput(done.error ? done.error : std::error_code(asio::error::eof));
  }
}

template <class S>
async::result<void> AsioRw<S>::write(std::span<const char> bytes, std::stop_token stop) {
  async::throw_if_stopped(stop);
  if (bytes.empty()) co_return;
  const std::stop_callback on_stop(stop, cancel_on_stop(stream, alive_));
  while (!bytes.empty()) {
    const Completion done = co_await operation(
        stream.get_executor(),
        [this, bytes](auto handler) {
          stream.async_write_some(asio::buffer(bytes.data(), bytes.size()), std::move(handler));
        },
        stop);
    async::throw_if_stopped(stop);
    bytes = bytes.subspan(done.count);
    if (done.error == asio::error::operation_aborted) continue;
    if (done.error) throw std::system_error(done.error, "write");
  }
}

template struct AsioRw<Stream>;

AsioMixin::AsioMixin(Stream&& stream, int fd) : AsioRw<Stream>(std::move(stream)), fd(fd) {
  ignore_broken_pipe_signal();
}

AsioMixin::~AsioMixin() {
  if (fd != -1) close_descriptor(fd);
}

}  // namespace radude::fs
