// Reading the response head, following redirects and turning status codes
// into outcomes.
#include "http/client.hpp"

#include <charconv>

#include <asio/read_until.hpp>
#include <boost/url/parse.hpp>

#include <radude/core/text.hpp>

namespace radude::http {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of the header `name` (lower case): the text after "\r\n<name>:"
// up to the next CR LF; nothing when the head has no such line.
std::optional<std::string_view> find_header(std::string_view head, std::string_view name) {
  const std::size_t pattern = name.size() + 3;
  for (std::size_t at = 0; at + pattern <= head.size(); ++at) {
    if (head[at] != '\r' || head[at + 1] != '\n' || head[at + 2 + name.size()] != ':') continue;
    bool match = true;
    for (std::size_t i = 0; i < name.size() && match; ++i) match = lower(head[at + 2 + i]) == name[i];
    if (!match) continue;
    std::string_view value = head.substr(at + pattern);
    return value.substr(0, value.find("\r\n"));
  }
  return std::nullopt;
}

// A decimal integer at the start of `text` (an optional "-" and digits).
std::optional<std::int64_t> leading_integer(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

std::string_view host_name_of(boost::urls::url_view url) { return url.encoded_host(); }

bool same_host_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

void Client::read_response() {
  log(spdlog::level::debug, "Waiting for response");
  response_buffer_.clear();
  auto self = shared_from_this();
  auto next = bind(&Client::parse_response, "HTTP response");
  run_step(
      [&](auto handler) {
        with_stream([&](auto& stream) {
          asio::async_read_until(stream, asio::dynamic_buffer(response_buffer_, max_response_head_size), "\r\n\r\n",
                                 std::move(handler));
        });
      },
      [next = std::move(next)](std::error_code error, std::size_t length) mutable {
        // A head that fills the bound without ending is refused.
        if (error == asio::error::not_found) error = std::make_error_code(std::errc::message_size);
        next(error, length);
      });
}

void Client::parse_response(std::size_t head_length) {
  std::string_view head(response_buffer_.data(), std::min(head_length, response_buffer_.size()));
  std::size_t skip = 0;
  if (const auto found = head.find("HTTP/"); found != std::string_view::npos) {
    skip = found;
    head.remove_prefix(found);
  }
  log(spdlog::level::debug, "Received response:\n{}", head);
  const auto protocol_error = std::make_error_code(std::errc::protocol_error);
  if (head.size() < 5 || !head.starts_with("HTTP/")) {
    log(spdlog::level::err, "Invalid header - missing HTTP version");
    finish(protocol_error);
    return;
  }
  const std::string_view status_line = head.substr(0, head.find("\r\n"));
  const auto space = status_line.find(' ');
  if (space == std::string_view::npos) {
    log(spdlog::level::err, "Invalid header - malformed start line");
    finish(protocol_error);
    return;
  }
  const auto status = leading_integer(status_line.substr(space + 1));
  if (!status || *status < INT32_MIN || *status > INT32_MAX) {
    log(spdlog::level::err, "Invalid header - missing status code");
    finish(protocol_error);
    return;
  }
  const auto code = static_cast<std::int32_t>(*status);
  if (code == 301 || code == 302) {
    if (++redirects_ > max_redirects_) {
      finish(make_error_code(HttpStatus(code)));
      return;
    }
    follow_redirect(head);
    return;
  }
  if (code < 200 || code > 299) {
    finish(make_error_code(HttpStatus(code)));
    return;
  }

  std::optional<std::int64_t> length;
  if (const auto value = find_header(head, "content-length")) length = leading_integer(trim_left(*value));
  const auto* provider = std::get_if<DownloadBody>(&body_);
  if (provider != nullptr && *provider && length && *length >= 0) {
    const std::size_t body_start = skip + head.size();
    start_download(static_cast<std::size_t>(*length),
                   std::string_view(response_buffer_).substr(std::min(body_start, response_buffer_.size())));
    return;
  }
  finish({});
}

void Client::follow_redirect(std::string_view head) {
  const auto location = find_header(head, "location");
  if (!location) {
    log(spdlog::level::err, "Could not redirect - missing {} header", "Location");
    finish(std::make_error_code(std::errc::protocol_error));
    return;
  }
  const std::string_view value = trim(*location);
  log(spdlog::level::debug, "Redirecting to {}", value);
  // A relative reference resolves against the URL of the request.
  const boost::urls::url_view reference(value);
  boost::urls::url target;
  const auto resolved = boost::urls::resolve(url_, reference, target);
  if (!resolved) boost::throw_exception(boost::system::system_error(resolved.error()));

  // A body is never sent to another host, nor from https over plain http.
  if (has_body_ && (!same_host_name(host_name_of(target), host_name_of(url_)) ||
                    (scheme_ == boost::urls::scheme::https && target.scheme_id() != boost::urls::scheme::https))) {
    log(spdlog::level::err, "Refusing to redirect a request with a body to {}", std::string_view(target.buffer()));
    finish(std::make_error_code(std::errc::operation_not_permitted));
    return;
  }

  if (connected_ && target.scheme_id() == scheme_ && target.encoded_host_and_port() == host_) {
    url_ = target;
    build_request_head(url_);
    send_request();
    return;
  }
  if (const auto error = resolve(target)) finish(error);
}

}  // namespace radude::http
