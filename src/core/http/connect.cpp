// Connection set-up: resolve the host, connect, and for https configure and
// perform the TLS handshake with certificate and host-name verification.
#include "http/client.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <asio/connect.hpp>
#include <asio/ssl/host_name_verification.hpp>

namespace radude::http {

namespace {

std::string_view scheme_name(boost::urls::scheme id) {
  using boost::urls::scheme;
  switch (id) {
    case scheme::none: return "";
    case scheme::ftp: return "ftp";
    case scheme::file: return "file";
    case scheme::http: return "http";
    case scheme::https: return "https";
    case scheme::ws: return "ws";
    case scheme::wss: return "wss";
    default: return "<unknown>";
  }
}

}  // namespace

std::error_code Client::resolve(boost::urls::url_view url) {
  url_ = url;
  host_ = std::string(url.encoded_host_and_port());
  scheme_ = url.scheme_id();
  const std::string host_name(url.encoded_host());
  const std::string service(url.has_port() ? std::string(url.port()) : std::string(scheme_name(scheme_)));
  log(spdlog::level::debug, "Resolving {} with {}", host_, scheme_name(scheme_));

  // Each connection gets a fresh stream: a TLS session cannot be reused for
  // another peer.
  std::error_code ignored;
  if (stream_) stream_->lowest_layer().close(ignored);
  stream_ = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket>>(io_, tls_context_);
  connected_ = false;
  if (scheme_ == boost::urls::scheme::https) {
    if (SSL_set_tlsext_host_name(stream_->native_handle(), host_name.c_str()) != 1)
      return std::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category());
  }
  build_request_head(url);

  run_step(
      [&](auto handler) {
        resolver_.async_resolve(host_name, service, asio::ip::resolver_base::flags(), std::move(handler));
      },
      bind(&Client::connect, "HTTP resolve"));
  return {};
}

void Client::connect(asio::ip::tcp::resolver::results_type results) {
  run_step([&](auto handler) { asio::async_connect(stream_->next_layer(), results, std::move(handler)); },
           bind(&Client::handshake, "HTTP connect"));
}

void Client::handshake(asio::ip::tcp::endpoint endpoint) {
  connected_ = true;
  log(spdlog::level::debug, "Connected to {} at {}:{}", host_, endpoint.address().to_string(), endpoint.port());
  if (scheme_ != boost::urls::scheme::https) {
    send_request();
    return;
  }
  stream_->next_layer().set_option(asio::ip::tcp::no_delay(true));
  std::error_code error;
  stream_->set_verify_mode(asio::ssl::verify_peer, error);
  if (!error) stream_->set_verify_callback(asio::ssl::host_name_verification(std::string(url_.encoded_host())), error);
  if (error) {
    log(spdlog::level::err, "TLS `set_verify_callback` failed: {}", error.message());
    finish(error);
    return;
  }
  auto self = shared_from_this();
  run_step([&](auto handler) { stream_->async_handshake(asio::ssl::stream_base::client, std::move(handler)); },
           [self](std::error_code handshake_error) {
             if (handshake_error) {
               self->log(spdlog::level::err, "TLS `handshake` failed: {}", handshake_error.message());
               self->finish(handshake_error);
               return;
             }
             if (!self->closed_) self->send_request();
           });
}

}  // namespace radude::http
