#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// The child's standard input comes from a pipe, a pseudo-terminal or a
// regular file; its standard output always goes to a pipe read here.
enum class Input { pipe, terminal, file };

struct Exit {
  int status = -1;  // exit status, or -1 when killed
  double cpu_seconds = 0;
};

class Child {
 public:
  Child(const char* mode, Input input, const std::string& file_text = {}) {
    int out[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    int child_in = -1;
    if (input == Input::pipe) {
      int in[2];
      EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
      child_in = in[0];
      input_ = in[1];
    } else if (input == Input::terminal) {
      int terminal = -1;
      EXPECT_EQ(::openpty(&input_, &terminal, nullptr, nullptr, nullptr), 0);
      ::fcntl(input_, F_SETFD, FD_CLOEXEC);  // the child must not hold the master open
      termios mode{};
      ::tcgetattr(terminal, &mode);
      mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // line mode, no echo back to us
      mode.c_lflag |= ICANON;
      ::tcsetattr(terminal, TCSANOW, &mode);
      child_in = terminal;
    } else {
      char path[] = "/tmp/radude-stdin-XXXXXX";
      child_in = ::mkstemp(path);
      ::unlink(path);
      EXPECT_EQ(::write(child_in, file_text.data(), file_text.size()), static_cast<ssize_t>(file_text.size()));
      ::lseek(child_in, 0, SEEK_SET);
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(child_in, 0);
      ::dup2(out[1], 1);
      ::execl(STREAMS_CHILD, STREAMS_CHILD, mode, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(child_in);
    ::close(out[1]);
    output_ = out[0];
  }

  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    close_input();
    close_output();
  }

  void send(std::string_view text) {
    ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void close_output() {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
  }

  // Reads output until it holds `wanted` (or ends, or 10 s pass).
  std::string read_until(std::string_view wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received_.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char chunk[256];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got <= 0) break;
      received_.append(chunk, static_cast<std::size_t>(got));
    }
    return received_;
  }

  // Waits for the child to exit (killing it after 10 s).
  Exit wait() {
    Exit result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    rusage usage{};
    while (::wait4(pid_, &status, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() > deadline) ::kill(pid_, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return result;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string received_;
};

TEST(StandardStreams, PipeIsRegisteredAndEchoedUntilItsEnd) {
  Child child("echo", Input::pipe);
  EXPECT_EQ(child.read_until("registered\n"), "registered\n");
  child.send("first message");
  EXPECT_EQ(child.read_until("first message"), "registered\nfirst message");
  child.send(" and more");
  child.read_until("and more");
  child.close_input();
  EXPECT_EQ(child.read_until("<end>"), "registered\nfirst message and more<end>\n");
  EXPECT_EQ(child.wait().status, 0);
}

TEST(StandardStreams, TerminalIsReadOnTheBackgroundThread) {
  Child child("echo", Input::terminal);
  EXPECT_EQ(child.read_until("\n"), "blocking\n");
  child.send("line one\n");
  EXPECT_EQ(child.read_until("one\n"), "blocking\nline one\n");
  child.send("\x04");  // Ctrl+D at the start of a line ends terminal input
  EXPECT_EQ(child.read_until("<end>"), "blocking\nline one\n<end>\n");
  EXPECT_EQ(child.wait().status, 0);
}

TEST(StandardStreams, RegularFileIsReadToItsEnd) {
  Child child("echo", Input::file, "file contents");
  EXPECT_EQ(child.read_until("<end>"), "blocking\nfile contents<end>\n");
  EXPECT_EQ(child.wait().status, 0);

  Child empty("echo", Input::file, "");
  EXPECT_EQ(empty.read_until("<end>"), "blocking\n<end>\n");
  EXPECT_EQ(empty.wait().status, 0);
}

TEST(StandardStreams, StopTokenCancelsAWaitingRead) {
  for (Input input : {Input::pipe, Input::terminal}) {
    Child child("cancel", input);
    EXPECT_EQ(child.read_until("cancelled\n").substr(child.read_until("\n").find('\n') + 1), "cancelled\n");
    EXPECT_EQ(child.wait().status, 0);
  }
}

TEST(StandardStreams, NoBusyLoopWhileWaitingOrAfterThePeerLeaves) {
  for (Input input : {Input::pipe, Input::terminal}) {
    Child child("echo", input);
    child.read_until("\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // nothing to read
    child.close_input();
    const Exit exit = child.wait();
    EXPECT_EQ(exit.status, 0) << (input == Input::pipe ? "pipe" : "terminal");
    // A spinning reader would have burnt most of the 400 ms.
    EXPECT_LT(exit.cpu_seconds, 0.2);
  }
}

TEST(StandardStreams, FailedWriteToStdoutIsReported) {
  Child child("echo", Input::pipe);
  child.read_until("\n");
  child.close_output();
  child.send("nobody reads this");
  EXPECT_EQ(child.wait().status, 3);
}

}  // namespace
