// Reads and writes on a descriptor registered with an Asio I/O context.
#pragma once

#include "radude/core/fs/io.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/posix/stream_descriptor.hpp>

#include <atomic>
#include <memory>

namespace radude::fs {

using Stream = asio::posix::basic_stream_descriptor<asio::any_io_executor>;

// Every descriptor operation runs on the stream's I/O context; a stop request
// cancels the descriptor's pending operations in both directions. Completions
// (and so the awaiting caller) continue on the I/O context's thread.
template <class S>
struct AsioRw : AsyncRW {
  explicit AsioRw(S&& stream) : stream(std::move(stream)) {}
  AsioRw(const AsioRw&) = delete;
  AsioRw& operator=(const AsioRw&) = delete;
  ~AsioRw() override { *alive_ = false; }

  // A buffer of size 0 or an unopened stream completes at once with 0 bytes.
  async::result<ReadResult> read(std::unique_ptr<IOBuffer> buffer, std::stop_token stop) override;
  // A write that fails (the peer gone) fails with the system error.
  async::result<void> write(std::span<const char> bytes, std::stop_token stop) override;

  S stream;

 private:
  // Cleared on destruction; a cancellation posted by a late stop request
  // then leaves the stream alone.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

extern template struct AsioRw<Stream>;

// Adds ownership of a descriptor (-1 for none), closed on destruction.
struct AsioMixin : AsioRw<Stream> {
  explicit AsioMixin(Stream&& stream, int fd = -1);
  ~AsioMixin() override;
  int fd = -1;
};

}  // namespace radude::fs
