// The public operations, the request head, step deadlines and finishing.
#include "http/client.hpp"

#include <openssl/ssl.h>


#include <radude/core/crash_reports/crash_reports.hpp>
#include <radude/core/text.hpp>

namespace radude::http {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

template <typename BodyType>
FileRequestResult run_request(Request request, BodyType body, std::function<void(Progress)> on_progress) {
  asio::io_context io;
  FileRequestResult result;
  auto client = std::make_shared<Client>(
      io, std::move(on_progress), [&result](const FileRequestResult& outcome) { result = outcome; });
  result.error = client->start(std::move(request), Body(std::move(body)));
  client.reset();
  if (!result.error) io.run();
  return result;
}

}  // namespace

FileRequestResult upload(Request request, std::span<const std::byte> body, std::function<void(Progress)> on_progress) {
  return run_request(std::move(request), UploadBody(body), std::move(on_progress));
}

FileRequestResult download(Request request, DownloadCallbacks callbacks) {
  return run_request(std::move(request), DownloadBody(std::move(callbacks.get_buffer)),
                     std::move(callbacks.on_progress));
}

Client::Client(asio::io_context& io, std::function<void(Progress)> on_progress, Completion on_complete)
    : io_(io),
      tls_context_(asio::ssl::context::tls_client),
      resolver_(io),
      on_progress_(std::move(on_progress)),
      on_complete_(std::move(on_complete)) {
  SSL_CTX_set_min_proto_version(tls_context_.native_handle(), TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(tls_context_.native_handle(), TLS1_3_VERSION);
  tls_context_.set_default_verify_paths();
}

std::error_code Client::start(Request request, Body body) {
  body_ = std::move(body);
  const auto* upload_body = std::get_if<UploadBody>(&body_);
  has_body_ = upload_body != nullptr && !upload_body->empty();

  // The URL-independent part of the head: "<method> " starts it, the request
  // target and the Host value are added per URL.
  const std::string_view method = request.method ? *request.method : (has_body_ ? "PUT" : "GET");
  auto it = fmt::appender(head_template_);
  head_template_.append(method.data(), method.data() + method.size());
  fmt::format_to(it, "Accept: */*\r\nUser-Agent: radude/{}\r\n", crash_reports::version());
  if (has_body_) {
    fmt::format_to(it, "Content-Length: {}\r\n", upload_body->size());
    bool typed = false;
    for (const Header& header : request.headers) typed = typed || equal_ignoring_case(header.name, "Content-Type");
    if (!typed) fmt::format_to(it, "Content-Type: application/octet-stream\r\n");
  }
  for (const Header& header : request.headers) {
    head_template_.append(header.name.data(), header.name.data() + header.name.size());
    fmt::format_to(it, ": ");
    head_template_.append(header.value.data(), header.value.data() + header.value.size());
    fmt::format_to(it, "\r\n");
  }
  fmt::format_to(it, "\r\n");

  timeout_ = request.timeout;
  logger_ = std::move(request.logger);
  max_redirects_ = request.max_redirects;
  return resolve(request.url);
}

void Client::build_request_head(boost::urls::url_view url) {
  const std::string_view head(head_template_.data(), head_template_.size());
  const std::size_t method_end = head.find("Accept: ");
  request_head_.clear();
  auto it = fmt::appender(request_head_);
  request_head_.append(head.data(), head.data() + method_end);
  const std::string_view path = url.encoded_path();
  fmt::format_to(it, " {}", path.empty() ? std::string_view("/") : path);
  if (!url.encoded_query().empty()) fmt::format_to(it, "?{}", std::string_view(url.encoded_query()));
  fmt::format_to(it, " HTTP/1.1\r\nHost: {}", std::string_view(url.encoded_host()));
  if (url.has_port()) fmt::format_to(it, ":{}", std::string_view(url.port()));
  fmt::format_to(it, "\r\n");
  request_head_.append(head.data() + method_end, head.data() + head.size());
}

void Client::fail(std::string_view step, std::error_code error) {
  log(spdlog::level::err, "{} failed: {}", step, error.message());
  finish(error);
}

void Client::finish(std::error_code error) {
  if (!closed_) {
    closed_ = true;
    std::error_code ignored;
    if (stream_) stream_->lowest_layer().close(ignored);
    resolver_.cancel();
  }
  if (!completed_) {
    completed_ = true;
    on_complete_(FileRequestResult{transferred_, total_, error});
  }
}

std::string http_category::message(int code) const { return fmt::format("status code {}", code); }

char const* http_category::message(int code, char* buffer, std::size_t length) const noexcept {
  return boost::system::error_category::message(code, buffer, length);
}

const http_category& http_category::instance() noexcept {
  static const http_category category;
  return category;
}

std::error_code make_error_code(HttpStatus status) {
  return std::error_code(static_cast<int>(status), http_category::instance());
}

}  // namespace radude::http

