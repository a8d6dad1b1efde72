// The process's standard input and output as asynchronous streams.
#pragma once

#include "radude/core/fs/asio_stream.hpp"

#include <utility>

namespace radude::fs {

// Reads standard input through the I/O context when descriptor 0 can be
// registered there (pipes, sockets), otherwise (regular files, terminals)
// through blocking reads on one background thread.
struct StdinAsyncReader : AsioMixin {
  explicit StdinAsyncReader(const asio::any_io_executor& executor);
  async::result<ReadResult> read(std::unique_ptr<IOBuffer> buffer, std::stop_token stop) override;

  int handle = 0;
  bool registered = false;  // the stream owns (and closes) descriptor 0
};

// Writes standard output with blocking calls on the writing thread. A failed
// write (the reader gone) fails the result with the system error.
struct StdoutAsyncWriter : AsioMixin {
  explicit StdoutAsyncWriter(const asio::any_io_executor& executor);
  async::result<void> write(std::span<const char> bytes, std::stop_token stop) override;

  int handle = 1;  // not owned, never closed
};

std::unique_ptr<AsyncReader> make_stdin_reader(const asio::any_io_executor& executor);
std::unique_ptr<AsyncWriter> make_stdout_writer(const asio::any_io_executor& executor);
std::pair<std::unique_ptr<AsyncReader>, std::unique_ptr<AsyncWriter>> make_stdio(const asio::any_io_executor& executor);

// Named pipes in the user's runtime directory ($XDG_RUNTIME_DIR, else the
// temporary directory).
struct AsioPipe : AsioMixin {
  // Registers the open pipe descriptor; unlinks `created` when destroyed.
  AsioPipe(const asio::any_io_executor& executor, int pipe, std::string created = {});
  ~AsioPipe() override;
  std::string created;
};

// The reading end creates the pipe when it does not exist; the writing end
// fails when no reader has it open. Errors are thrown as std::system_error.
std::unique_ptr<AsyncReader> open_pipe_reader(const asio::any_io_executor& executor, std::string_view name);
std::unique_ptr<AsyncWriter> open_pipe_writer(const asio::any_io_executor& executor, std::string_view name);
std::pair<std::unique_ptr<AsyncReader>, std::unique_ptr<AsyncWriter>> open_pipe(const asio::any_io_executor& executor,
                                                                                 std::string_view name);

namespace detail {

// One blocking read of standard input, served by the background thread.
struct ReadRequest {
  int handle = 0;
  std::unique_ptr<IOBuffer> buffer;
  std::stop_token stop;
  std::uint64_t count = 0;
  std::error_code end;  // set when the input has ended
};

// Queues the request; the background thread resumes `waiter` when done.
void submit_blocking_read(ReadRequest* request, std::coroutine_handle<> waiter);

}  // namespace detail
}  // namespace radude::fs
