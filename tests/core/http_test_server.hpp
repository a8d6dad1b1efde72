#pragma once
// A loopback HTTP server for client tests, plain or TLS. Each request (head
// and Content-Length body) is recorded with the number of the connection it
// came on; a responder decides the answer. An empty answer means "never
// answer" (the connection is held open).

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>
#include <asio/ssl.hpp>

namespace radude::testing {

struct ReceivedRequest {
  int connection = 0;
  std::string head;
  std::string body;
};

// A test certificate authority and a server certificate for localhost and
// 127.0.0.1, made with the openssl command.
struct TestCertificates {
  std::filesystem::path dir;
  std::filesystem::path ca() const { return dir / "ca.pem"; }
  std::filesystem::path cert() const { return dir / "server.pem"; }
  std::filesystem::path key() const { return dir / "server.key"; }

  static const TestCertificates& get() {
    static const TestCertificates certificates = [] {
      TestCertificates c;
      c.dir = std::filesystem::temp_directory_path() / ("radude-http-test-" + std::to_string(::getpid()));
      std::filesystem::create_directories(c.dir);
      const std::string d = c.dir.string();
      const std::string commands =
          "cd '" + d + "' && printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > ext.cnf && "
          "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem "
          "-days 2 -subj '/CN=radude test CA' && "
          "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr "
          "-subj '/CN=localhost' && "
          "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
          "-extfile ext.cnf";
      if (std::system((commands + " >/dev/null 2>&1").c_str()) != 0) std::abort();
      return c;
    }();
    return certificates;
  }
};

class TestServer {
public:
  using Responder = std::function<std::string(const ReceivedRequest&, std::size_t index)>;

  TestServer(bool tls, Responder responder)
      : tls_(tls), responder_(std::move(responder)), tls_context_(asio::ssl::context::tls_server),
        acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    if (tls_) {
      tls_context_.use_certificate_chain_file(TestCertificates::get().cert().string());
      tls_context_.use_private_key_file(TestCertificates::get().key().string(), asio::ssl::context::pem);
    }
    asio::co_spawn(io_, accept_loop(), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }
  ~TestServer() {
    io_.stop();
    thread_.join();
  }

  unsigned short port() const { return acceptor_.local_endpoint().port(); }

  std::vector<ReceivedRequest> requests() {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

private:
  asio::awaitable<void> accept_loop() {
    for (int connection = 1;; ++connection) {
      auto socket = co_await acceptor_.async_accept(asio::use_awaitable);
      if (tls_) {
        auto stream = std::make_shared<asio::ssl::stream<asio::ip::tcp::socket>>(std::move(socket), tls_context_);
        asio::co_spawn(io_, serve_tls(stream, connection), asio::detached);
      } else {
        auto plain = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
        asio::co_spawn(io_, serve(plain, connection), asio::detached);
      }
    }
  }

  asio::awaitable<void> serve_tls(std::shared_ptr<asio::ssl::stream<asio::ip::tcp::socket>> stream, int connection) {
    co_await stream->async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
    co_await serve(stream, connection);
  }

  template <typename StreamPtr>
  asio::awaitable<void> serve(StreamPtr stream, int connection) {
    std::string buffer;
    for (;;) {
      const std::size_t head_length =
          co_await asio::async_read_until(*stream, asio::dynamic_buffer(buffer), "\r\n\r\n", asio::use_awaitable);
      ReceivedRequest request{connection, buffer.substr(0, head_length), {}};
      buffer.erase(0, head_length);
      std::size_t length = 0;
      if (const auto at = request.head.find("Content-Length: "); at != std::string::npos)
        length = std::stoul(request.head.substr(at + 16));
      if (buffer.size() < length)
        co_await asio::async_read(*stream, asio::dynamic_buffer(buffer), asio::transfer_exactly(length - buffer.size()),
                                  asio::use_awaitable);
      request.body = buffer.substr(0, length);
      buffer.erase(0, length);
      std::size_t index;
      {
        const std::lock_guard lock(mutex_);
        index = requests_.size();
        requests_.push_back(request);
      }
      const std::string response = responder_(request, index);
      if (response.empty()) {
        asio::steady_timer hold(io_, std::chrono::hours(1));
        co_await hold.async_wait(asio::use_awaitable);
      }
      co_await asio::async_write(*stream, asio::buffer(response), asio::use_awaitable);
    }
  }

  bool tls_;
  Responder responder_;
  asio::io_context io_;
  asio::ssl::context tls_context_;
  asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace radude::testing
