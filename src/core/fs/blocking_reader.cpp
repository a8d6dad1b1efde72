// The background thread that serves reads of a standard input that cannot be
// registered with the I/O context.
#include "radude/core/fs/stdio.hpp"

#include <asio/error.hpp>
#include <boost/lockfree/queue.hpp>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <thread>

namespace radude::fs::detail {
namespace {

struct QueueEntry {
  ReadRequest* request;
  void* waiter;
  int handle;
  int reserved;
};

// How long one wait for input lasts before the request's stop token and the
// thread's stop flag are looked at again.
constexpr int poll_slice_ms = 10;

class BlockingReadThread {
 public:
  BlockingReadThread() : thread_([this] { run(); }) {}

  ~BlockingReadThread() {
    stop_.exchange(1);
    pending_.store(4);
    pending_.notify_one();
    thread_.join();
  }

  void submit(const QueueEntry& entry) {
    if (!queue_.push(entry)) throw std::bad_alloc();
    pending_.fetch_add(1);
    pending_.notify_one();
  }

 private:
  void run() {
    while (stop_.load() == 0) {
      QueueEntry entry{};
      if (!queue_.pop(entry)) {
        if (pending_.load() == 0) pending_.wait(0);
        continue;
      }
      pending_.fetch_sub(1);
      if (!serve(entry)) return;  // stopping: the request is abandoned
      std::coroutine_handle<>::from_address(entry.waiter).resume();
    }
  }

  // Reads once for the request; false when the thread is stopping.
  bool serve(const QueueEntry& entry) {
    ReadRequest& request = *entry.request;
    for (;;) {
      if (request.stop.stop_requested()) return true;
      pollfd ready{entry.handle, POLLIN, 0};
      const int polled = ::poll(&ready, 1, poll_slice_ms);
      if (stop_.load() != 0) return false;
      if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
      if (polled < 0) {
        request.end = {errno, std::system_category()};
        return true;
      }
      if ((ready.revents & POLLNVAL) != 0) {
        request.end = std::make_error_code(std::errc::bad_file_descriptor);
        return true;
      }
      const ssize_t got = ::read(entry.handle, request.buffer->data, request.buffer->size);
      if (got > 0) {
        request.count = static_cast<std::uint64_t>(got);
        return true;
      }
      if (got == 0) {
        request.end = asio::error::eof;
        return true;
      }
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      request.end = {errno, std::system_category()};
      return true;
    }
  }

  std::atomic<int> stop_ = 0;
  boost::lockfree::queue<QueueEntry, boost::lockfree::fixed_sized<false>> queue_{32};
  std::atomic<int> pending_ = 0;
  std::thread thread_;
};

}  // namespace

void submit_blocking_read(ReadRequest* request, std::coroutine_handle<> waiter) {
  static BlockingReadThread instance;
  instance.submit({request, waiter.address(), request->handle, 0});
}

}  // namespace radude::fs::detail
