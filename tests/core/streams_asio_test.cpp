#include "radude/core/async/cancel.hpp"
#include "radude/core/fs/stdio.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace radude::fs {
namespace {

// An I/O context run by its own thread, as the server's "radude-io" thread.
class IoThread : public ::testing::Test {
 protected:
  IoThread() : guard_(io_.get_executor()), thread_([this] { io_.run(); }) {}
  ~IoThread() override {
    guard_.reset();
    io_.stop();
    thread_.join();
  }
  asio::any_io_executor executor() { return io_.get_executor(); }

  // A connected socket pair: ours (raw) and theirs (as an AsioRw stream).
  std::unique_ptr<AsioMixin> socket_stream(int& peer) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    peer = fds[0];
    return std::make_unique<AsioMixin>(Stream(executor(), fds[1]));
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::thread thread_;
};

bool failed_as_cancelled(async::result<ReadResult>& read) {
  try {
    read.get();
  } catch (...) {
    return async::is_cancelled(std::current_exception());
  }
  return false;
}

using AsioStreams = IoThread;

TEST_F(AsioStreams, ReadsIntoTheSameBuffer) {
  int peer = -1;
  auto stream = socket_stream(peer);
  auto buffer = make_fixed_buffer(4096);
  EXPECT_EQ(buffer->span().size(), 4096u);
  IOBuffer* const sent = buffer.get();
  char* const data = buffer->data;
  ASSERT_EQ(::write(peer, "hello", 5), 5);
  ReadResult got = stream->read(std::move(buffer), {}).get();
  EXPECT_EQ(got.buffer.get(), sent);
  EXPECT_EQ(got.buffer->data, data);
  EXPECT_EQ(got.buffer->size, 4096u);
  EXPECT_EQ(std::string_view(got.buffer->data, got.count), "hello");

  // A zero-size buffer completes at once.
  auto empty = std::make_unique<IOBuffer>(data, 0);
  EXPECT_EQ(stream->read(std::move(empty), {}).get().count, 0u);
  ::close(peer);
}

TEST_F(AsioStreams, Cancellation) {
  int peer = -1;
  auto stream = socket_stream(peer);
  std::stop_source stopped;
  stopped.request_stop();
  auto at_once = stream->read(make_fixed_buffer(16), stopped.get_token());
  EXPECT_TRUE(failed_as_cancelled(at_once));

  // Stop while the read waits; data sent afterwards is still there for the
  // next read.
  std::stop_source source;
  auto waiting = stream->read(make_fixed_buffer(16), source.get_token());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(waiting.status(), async::result_status::idle);
  source.request_stop();
  EXPECT_TRUE(failed_as_cancelled(waiting));
  ASSERT_EQ(::write(peer, "late", 4), 4);
  auto next = stream->read(make_fixed_buffer(16), {}).get();
  EXPECT_EQ(std::string_view(next.buffer->data, next.count), "late");

  EXPECT_THROW(stream->write(std::string_view("x"), stopped.get_token()).get(), boost::system::system_error);
  ::close(peer);
}

TEST_F(AsioStreams, EndOfInputEndsReads) {
  int peer = -1;
  auto stream = socket_stream(peer);
  ::close(peer);
  auto read = stream->read(make_fixed_buffer(16), {});
  EXPECT_THROW(read.get(), EndOfInput);
}

TEST_F(AsioStreams, LargeWritesCompleteAndBrokenPipesFail) {
  int peer = -1;
  auto stream = socket_stream(peer);
  const std::string big(1 << 20, 'x');
  auto written = stream->write(big, {});
  std::size_t received = 0;
  char chunk[65536];
  while (received < big.size()) {
    const ssize_t got = ::read(peer, chunk, sizeof chunk);
    ASSERT_GT(got, 0);
    received += static_cast<std::size_t>(got);
  }
  written.get();
  EXPECT_NO_THROW(stream->write({}, {}).get());

  ::close(peer);
  auto broken = stream->write(big, {});
  EXPECT_THROW(broken.get(), std::system_error);
}

TEST_F(AsioStreams, UnopenedStream) {
  AsioMixin unopened{Stream(executor())};
  EXPECT_EQ(unopened.read(make_fixed_buffer(8), {}).get().count, 0u);
  EXPECT_THROW(unopened.write(std::string_view("x"), {}).get(), std::system_error);
}

TEST_F(AsioStreams, DeletingThroughTheWriterBaseDestroysTheWhole) {
  static int destroyed;
  destroyed = 0;
  struct Counted : AsioMixin {
    using AsioMixin::AsioMixin;
    ~Counted() override { ++destroyed; }
  };
  std::unique_ptr<AsyncWriter> writer = std::make_unique<Counted>(Stream(executor()));
  writer.reset();
  EXPECT_EQ(destroyed, 1);
}

// One read through the background thread, as standard input's blocking path
// does it.
struct BlockingRead {
  detail::ReadRequest* request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiter) { detail::submit_blocking_read(request, waiter); }
  void await_resume() const noexcept {}
};

async::result<std::thread::id> blocking_read(detail::ReadRequest& request) {
  co_await BlockingRead{&request};
  co_return std::this_thread::get_id();
}

TEST(BackgroundReader, ServesRequestsInOrderAndHonoursStop) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  detail::ReadRequest first{fds[0], make_fixed_buffer(16), {}, 0, {}};
  detail::ReadRequest second{fds[0], make_fixed_buffer(16), {}, 0, {}};
  auto first_done = blocking_read(first);
  auto second_done = blocking_read(second);
  ASSERT_EQ(::write(fds[1], "a", 1), 1);
  const auto reader_thread = first_done.get();
  EXPECT_NE(reader_thread, std::this_thread::get_id());  // resumed on the background thread
  EXPECT_EQ(first.count, 1u);
  EXPECT_EQ(first.buffer->data[0], 'a');
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(second_done.status(), async::result_status::idle);
  ASSERT_EQ(::write(fds[1], "b", 1), 1);
  EXPECT_EQ(second_done.get(), reader_thread);
  EXPECT_EQ(second.buffer->data[0], 'b');

  // A stopped request is resumed without reading; a waiting one is resumed
  // soon after stop is requested.
  std::stop_source stopped;
  stopped.request_stop();
  ASSERT_EQ(::write(fds[1], "c", 1), 1);
  detail::ReadRequest skipped{fds[0], make_fixed_buffer(16), stopped.get_token(), 0, {}};
  blocking_read(skipped).get();
  EXPECT_EQ(skipped.count, 0u);
  char left = 0;
  ASSERT_EQ(::read(fds[0], &left, 1), 1);
  EXPECT_EQ(left, 'c');

  std::stop_source source;
  detail::ReadRequest waiting{fds[0], make_fixed_buffer(16), source.get_token(), 0, {}};
  auto waiting_done = blocking_read(waiting);
  source.request_stop();
  waiting_done.get();
  EXPECT_EQ(waiting.count, 0u);

  // The end of the input ends the request.
  ::close(fds[1]);
  detail::ReadRequest ended{fds[0], make_fixed_buffer(16), {}, 0, {}};
  blocking_read(ended).get();
  EXPECT_TRUE(ended.end);
  ::close(fds[0]);
}

using NamedPipes = IoThread;

TEST_F(NamedPipes, WriterToReader) {
  const std::string name = "radude-test-pipe-" + std::to_string(::getpid());
  auto [reader, writer] = open_pipe(executor(), name);
  writer->write(std::string_view("through the pipe"), {}).get();
  auto got = reader->read(make_fixed_buffer(64), {}).get();
  EXPECT_EQ(std::string_view(got.buffer->data, got.count), "through the pipe");

  writer.reset();  // the last writer gone ends the reader's input
  auto ended = reader->read(make_fixed_buffer(64), {});
  EXPECT_THROW(ended.get(), EndOfInput);
  reader.reset();
  // The reading end created the pipe and removes it.
  EXPECT_THROW(open_pipe_writer(executor(), name), std::system_error);
}

TEST_F(NamedPipes, WriterWithoutReaderFails) {
  EXPECT_THROW(open_pipe_writer(executor(), "radude-test-no-such-pipe"), std::system_error);
}

}  // namespace
}  // namespace radude::fs
