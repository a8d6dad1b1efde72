#pragma once
// A small blocking HTTP/1.1 client over TCP and TLS: uploads a body with PUT
// or downloads a resource into caller memory, following redirects, with a
// deadline on every network step.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include <boost/system/error_category.hpp>
#include <boost/url/url_view.hpp>
#include <spdlog/logger.h>

namespace radude::http {

struct Header {
  std::string_view name;
  std::string_view value;
};

struct Request {
  // The caller keeps the URL text alive until the operation returns.
  boost::urls::url_view url;
  // "PUT" for a request with a body, else "GET", when absent.
  std::optional<std::string_view> method;
  std::span<const Header> headers;
  // Deadline of each network step.
  std::chrono::milliseconds timeout{15000};
  std::uint64_t max_redirects = 15;
  std::shared_ptr<spdlog::logger> logger;
};

struct Progress {
  std::uint64_t transferred = 0;
  std::uint64_t total = 0;
};

struct FileRequestResult {
  std::uint64_t transferred = 0;
  std::uint64_t total = 0;
  std::error_code error;
};

struct DownloadCallbacks {
  std::function<void(Progress)> on_progress;
  // Given the announced body length, returns the memory the body is received
  // into; its size bounds the transfer.
  std::function<std::span<std::byte>(std::size_t)> get_buffer;
};

FileRequestResult upload(Request request, std::span<const std::byte> body, std::function<void(Progress)> on_progress);
FileRequestResult download(Request request, DownloadCallbacks callbacks);

// Unwanted HTTP status codes as error codes: category "http", message
// "status code N".
enum class HttpStatus : int {};

class http_category final : public boost::system::error_category {
public:
  const char* name() const noexcept override { return "http"; }
  std::string message(int code) const override;
  char const* message(int code, char* buffer, std::size_t length) const noexcept override;
  static const http_category& instance() noexcept;
};

std::error_code make_error_code(HttpStatus status);

// The largest response head the client accepts.
inline constexpr std::size_t max_response_head_size = 64 * 1024;

}  // namespace radude::http
