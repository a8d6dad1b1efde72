#pragma once
// The object that carries one HTTP request through its steps: resolve,
// connect, TLS handshake, send the head and body, read the response, follow
// redirects, receive the body. Every pending handler holds a shared reference
// to it.

#include <memory>
#include <string>
#include <variant>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl.hpp>
#include <asio/steady_timer.hpp>
#include <boost/url/url.hpp>
#include <fmt/format.h>

#include <radude/core/http/http.hpp>

namespace radude::http {

using UploadBody = std::span<const std::byte>;
using DownloadBody = std::function<std::span<std::byte>(std::size_t)>;
using Body = std::variant<std::monostate, UploadBody, DownloadBody>;

class Client : public std::enable_shared_from_this<Client> {
public:
  using Completion = std::function<void(const FileRequestResult&)>;

  Client(asio::io_context& io, std::function<void(Progress)> on_progress, Completion on_complete);

  std::error_code start(Request request, Body body);

  // Connection set-up.
  std::error_code resolve(boost::urls::url_view url);
  void connect(asio::ip::tcp::resolver::results_type results);
  void handshake(asio::ip::tcp::endpoint endpoint);
  // Sending.
  void send_request();
  void send_body(std::size_t head_bytes);
  void on_body_sent(std::size_t sent);
  // Response.
  void read_response();
  void parse_response(std::size_t head_length);
  // Body download.
  void start_download(std::size_t length, std::string_view leftover);
  void on_body_received(std::size_t received);

  // Ends the request: closes the connection once and delivers the outcome once.
  void finish(std::error_code error);

  // The completion handler of a step: on error logs "<step> failed: <message>"
  // and finishes; on success (while the request is open) continues.
  template <typename... Values>
  auto bind(void (Client::*continuation)(Values...), std::string_view step) {
    return [self = shared_from_this(), continuation, step](std::error_code error, std::decay_t<Values>... values) {
      if (error) {
        self->fail(step, error);
        return;
      }
      if (!self->closed_) ((*self).*continuation)(std::move(values)...);
    };
  }

  void fail(std::string_view step, std::error_code error);

  template <typename... Args>
  void log(spdlog::level::level_enum level, fmt::format_string<Args...> format, Args&&... args) {
    if (logger_) logger_->log(level, format, std::forward<Args>(args)...);
  }

private:
  struct Deadline;
  // Starts `operation(handler)` under the step deadline; `handler` runs once
  // with the operation's own result.
  template <typename Operation, typename Handler>
  void run_step(Operation&& operation, Handler&& handler);

  template <typename Function>
  void with_stream(Function&& function) {
    if (scheme_ == boost::urls::scheme::https)
      function(*stream_);
    else
      function(stream_->next_layer());
  }

  void build_request_head(boost::urls::url_view url);
  void write_body_chunk();
  void on_body_written(std::error_code error, std::size_t written);
  void read_body_chunk();
  void on_body_read(std::error_code error, std::size_t read);
  void follow_redirect(std::string_view head);

  asio::io_context& io_;
  bool closed_ = false;
  bool completed_ = false;
  asio::ssl::context tls_context_;
  std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket>> stream_;
  asio::ip::tcp::resolver resolver_;
  std::shared_ptr<spdlog::logger> logger_;
  std::chrono::milliseconds timeout_{15000};
  std::uint64_t max_redirects_ = 15;
  std::uint64_t redirects_ = 0;
  Body body_;
  std::function<void(Progress)> on_progress_;
  std::uint64_t transferred_ = 0;
  std::uint64_t total_ = 0;
  Completion on_complete_;
  std::string response_buffer_;
  fmt::basic_memory_buffer<char, 500> head_template_;
  fmt::basic_memory_buffer<char, 500> request_head_;
  std::string host_;
  boost::urls::scheme scheme_ = boost::urls::scheme::https;
  boost::urls::url url_;
  std::byte* download_data_ = nullptr;
  bool has_body_ = false;
  bool connected_ = false;
};

// Every step runs under a steady-clock deadline; when it passes, terminal
// cancellation is requested on the operation. The host lookup offers no
// cancellation and ends with its own result.
struct Client::Deadline {
  explicit Deadline(asio::io_context& io) : timer(io) {}
  asio::steady_timer timer;
  asio::cancellation_signal signal;
  bool done = false;
};

template <typename Operation, typename Handler>
void Client::run_step(Operation&& operation, Handler&& handler) {
  auto deadline = std::make_shared<Deadline>(io_);
  deadline->timer.expires_after(timeout_);
  deadline->timer.async_wait([deadline](std::error_code error) {
    if (!error && !deadline->done) deadline->signal.emit(asio::cancellation_type::terminal);
  });
  operation(asio::bind_cancellation_slot(
      deadline->signal.slot(),
      [deadline, handler = std::forward<Handler>(handler)](std::error_code error, auto&&... values) mutable {
        deadline->done = true;
        deadline->timer.cancel();
        handler(error, std::forward<decltype(values)>(values)...);
      }));
}

}  // namespace radude::http
