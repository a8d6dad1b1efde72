// Asynchronous byte streams: a reader fills a caller's buffer, a writer sends
// a run of bytes; both are coroutines cancelled through a stop token, failing
// then with the cancellation error of radude/core/async/cancel.hpp.
#pragma once

#include "radude/core/async/result.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <system_error>

namespace radude::fs {

// Memory a read may fill; not owned by IOBuffer itself.
struct IOBuffer {
  char* data = nullptr;
  std::uint64_t size = 0;

  IOBuffer() = default;
  IOBuffer(char* data, std::uint64_t size) : data(data), size(size) {}
  virtual ~IOBuffer() = default;

  std::span<char> span() const { return {data, static_cast<std::size_t>(size)}; }
};

// An IOBuffer that owns its (not zeroed) storage.
struct FixedBuffer final : IOBuffer {
  explicit FixedBuffer(std::uint64_t size);
  std::unique_ptr<char[]> storage;
};

// Throws std::bad_alloc, leaking nothing, when the size cannot be allocated.
std::unique_ptr<IOBuffer> make_fixed_buffer(std::uint64_t size);

struct ReadResult {
  std::unique_ptr<IOBuffer> buffer;  // the very buffer passed to read
  std::uint64_t count = 0;           // bytes stored at buffer->data
};

// A read that finds the end of its input (end of file, the peer gone, an
// unusable handle) fails with this error instead of reporting 0 bytes, so
// that no reader spins on a stream that will never deliver again. code() is
// the failure (asio's end-of-file error for a clean end).
class EndOfInput : public std::system_error {
 public:
  explicit EndOfInput(std::error_code code) : std::system_error(code, "end of input") {}
};

struct AsyncReader {
  virtual ~AsyncReader() = default;
  // Reads at most buffer->size bytes into buffer->data.
  virtual async::result<ReadResult> read(std::unique_ptr<IOBuffer> buffer, std::stop_token stop) = 0;
};

struct AsyncWriter {
  virtual ~AsyncWriter() = default;
  // Sends all of bytes; the caller keeps them alive until the result is ready.
  virtual async::result<void> write(std::span<const char> bytes, std::stop_token stop) = 0;
};

struct AsyncRW : AsyncReader, AsyncWriter {};

}  // namespace radude::fs
