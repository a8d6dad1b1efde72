#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <radude/core/crash_reports/report_files.hpp>
#include <radude/core/http/http.hpp>

#include "http_test_server.hpp"

namespace {

using radude::testing::ReceivedRequest;
using radude::testing::TestCertificates;
using radude::testing::TestServer;
using testing::HasSubstr;
using testing::Not;

struct Logged {
  std::ostringstream text;
  std::shared_ptr<spdlog::logger> logger;
  Logged() {
    logger = std::make_shared<spdlog::logger>("http", std::make_shared<spdlog::sinks::ostream_sink_st>(text));
    logger->set_pattern("%l|%v");
    logger->set_level(spdlog::level::trace);
  }
};

std::string answer(std::string_view status, std::string_view headers = "") {
  return fmt::format("HTTP/1.1 {}\r\n{}Content-Length: 0\r\n\r\n", status, headers);
}

std::vector<std::byte> bytes_of(std::string_view text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}

// Trusts the test certificate authority for the requests of one test.
struct TrustTestCa {
  TrustTestCa() { ::setenv("SSL_CERT_FILE", TestCertificates::get().ca().c_str(), 1); }
  ~TrustTestCa() { ::unsetenv("SSL_CERT_FILE"); }
};

radude::http::FileRequestResult put(const std::string& url, std::string_view body, Logged* logged = nullptr,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  radude::http::Request request;
  request.url = boost::urls::url_view(url);
  request.timeout = timeout;
  if (logged) request.logger = logged->logger;
  const auto data = bytes_of(body);
  return radude::http::upload(std::move(request), data, {});
}

TEST(HttpClient, CrashReportUploadIsAPutNamedByFingerprint) {
  for (const bool tls : {false, true}) {
    TrustTestCa trust;
    TestServer server(tls, [](const ReceivedRequest&, std::size_t) { return answer("204 No Content"); });
    const std::string base = fmt::format("{}://localhost:{}/reports", tls ? "https" : "http", server.port());
    radude::crash_reports::ReportOptions options;
    options.upload_url = base;
    options.version = "1.2.3";
    options.time = 0;
    options.fingerprint = 12345;
    const auto body = bytes_of("compressed report");
    const radude::crash_reports::FilenameParts parts{"radude-crash", "1.2.3", 0, 12345, ".txt.zst"};
    EXPECT_FALSE(radude::crash_reports::upload_report(body, options, parts)) << tls;

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& head = requests[0].head;
    EXPECT_THAT(head, testing::StartsWith("PUT /reports/radude-crash-1.2.3-linux-"));
    EXPECT_THAT(head, HasSubstr("-19700101-000000-0000000000000012345.txt.zst HTTP/1.1\r\n"));
    EXPECT_THAT(head, HasSubstr(fmt::format("\r\nHost: localhost:{}\r\n", server.port())));
    EXPECT_THAT(head, HasSubstr("\r\nUser-Agent: radude/"));
    EXPECT_THAT(head, HasSubstr("\r\nContent-Length: 17\r\n"));
    EXPECT_THAT(head, HasSubstr("\r\nContent-Type: application/zstd\r\n"));
    EXPECT_THAT(head, Not(HasSubstr("octet-stream")));
    EXPECT_EQ(requests[0].body, "compressed report");
  }
}

TEST(HttpClient, RequestHeadForPathsQueriesAndEmptyBodies) {
  TestServer server(false, [](const ReceivedRequest&, std::size_t) { return answer("200 OK"); });
  const auto port = server.port();
  EXPECT_FALSE(put(fmt::format("http://user:pw@127.0.0.1:{}", port), "").error);
  EXPECT_FALSE(put(fmt::format("http://127.0.0.1:{}/a/b?x=1#frag", port), "").error);
  EXPECT_FALSE(put(fmt::format("http://127.0.0.1:{}/p?", port), "x").error);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].head, fmt::format("GET / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nAccept: */*\r\nUser-Agent: radude/{}\r\n\r\n",
                                          port, radude::crash_reports::version()));
  EXPECT_THAT(requests[1].head, testing::StartsWith("GET /a/b?x=1 HTTP/1.1\r\n"));
  EXPECT_THAT(requests[2].head, testing::StartsWith("PUT /p HTTP/1.1\r\n"));
  EXPECT_THAT(requests[2].head, HasSubstr("Content-Type: application/octet-stream\r\n"));
}

TEST(HttpClient, StatusLinesDecideTheOutcome) {
  struct Case {
    std::string response;
    int error;  // 0 success, -1 protocol error, else the status code
    std::string_view logged;
  };
  const Case cases[] = {
      {"HTTP/1.1 204 No Content\r\n\r\n", 0, ""},
      {"junk before HTTP/2 200\r\n\r\n", 0, ""},
      {"HTTP/1.1 404 Not Found\r\n\r\n", 404, ""},
      {"HTTP/1.1 307 Temporary Redirect\r\nLocation: /x\r\n\r\n", 307, ""},
      {"ICY 200 OK\r\n\r\n", -1, "error|Invalid header - missing HTTP version"},
      {"HTTP/1.1\r\nX: y z\r\n\r\n", -1, "error|Invalid header - malformed start line"},
      {"HTTP/1.1  200 OK\r\n\r\n", -1, "error|Invalid header - missing status code"},
      {"HTTP/1.1 302 Found\r\n Location: /x\r\n\r\n", -1, "error|Could not redirect - missing Location header"},
  };
  for (const Case& c : cases) {
    TestServer server(false, [&](const ReceivedRequest&, std::size_t) { return c.response; });
    Logged logged;
    const auto result = put(fmt::format("http://127.0.0.1:{}/", server.port()), "body", &logged);
    if (c.error == 0) {
      EXPECT_FALSE(result.error) << c.response << result.error.message();
      EXPECT_EQ(result.transferred, 4u);
    } else if (c.error < 0) {
      EXPECT_EQ(result.error, std::make_error_code(std::errc::protocol_error)) << c.response;
    } else {
      EXPECT_EQ(result.error.value(), c.error) << c.response;
      EXPECT_STREQ(result.error.category().name(), "http");
      EXPECT_EQ(result.error.message(), fmt::format("status code {}", c.error));
    }
    if (!c.logged.empty()) {
      EXPECT_THAT(logged.text.str(), HasSubstr(c.logged)) << c.response;
    }
    if (c.error >= 0) {
      EXPECT_THAT(logged.text.str(), Not(HasSubstr("error|"))) << c.response;
    }
  }
}

TEST(HttpClient, SameHostRedirectReusesTheConnectionAndSendsTheBodyAgain) {
  TestServer server(false, [](const ReceivedRequest&, std::size_t index) {
    return index == 0 ? answer("302 Found", "location: /second\r\n") : answer("204 No Content");
  });
  const auto result = put(fmt::format("http://127.0.0.1:{}/first", server.port()), "payload");
  EXPECT_FALSE(result.error) << result.error.message();
  EXPECT_EQ(result.transferred, 7u);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].connection, requests[1].connection);
  EXPECT_THAT(requests[1].head, testing::StartsWith("PUT /second HTTP/1.1\r\n"));
  EXPECT_EQ(requests[1].body, "payload");
}

TEST(HttpClient, UnparsableLocationThrows) {
  TestServer server(false, [](const ReceivedRequest&, std::size_t) { return answer("302 Found", "Location: /a b\r\n"); });
  EXPECT_THROW(put(fmt::format("http://127.0.0.1:{}/", server.port()), "body"), boost::system::system_error);
}

TEST(HttpClient, SixteenthRedirectFails) {
  TestServer server(false, [](const ReceivedRequest&, std::size_t index) {
    return answer("301 Moved Permanently", fmt::format("Location: /hop{}\r\n", index + 1));
  });
  const auto result = put(fmt::format("http://127.0.0.1:{}/hop0", server.port()), "");
  EXPECT_EQ(result.error.value(), 301);
  EXPECT_STREQ(result.error.category().name(), "http");
  EXPECT_EQ(server.requests().size(), 16u);
}

TEST(HttpClient, RedirectOfABodyToAnotherHostOrToPlainHttpIsRefused) {
  TestServer plain(false, [](const ReceivedRequest&, std::size_t) { return answer("204 No Content"); });
  const std::string elsewhere = fmt::format("http://localhost:{}/other", plain.port());
  TestServer redirecting(false, [&](const ReceivedRequest&, std::size_t) {
    return answer("302 Found", "Location: " + elsewhere + "\r\n");
  });
  TrustTestCa trust;
  TestServer secure(true, [&](const ReceivedRequest&, std::size_t) {
    return answer("302 Found", fmt::format("Location: http://localhost:{}/x\r\n", plain.port()));
  });

  const std::string redirect_url = fmt::format("http://127.0.0.1:{}/up", redirecting.port());
  const std::string secure_url = fmt::format("https://localhost:{}/up", secure.port());
  for (const std::string& url : {redirect_url, secure_url}) {
    Logged logged;
    const auto result = put(url, "secret", &logged);
    EXPECT_EQ(result.error, std::make_error_code(std::errc::operation_not_permitted)) << url;
    EXPECT_THAT(logged.text.str(), HasSubstr("error|Refusing to redirect a request with a body to ")) << url;
  }
  EXPECT_TRUE(plain.requests().empty());

  // Without a body the redirect is followed, on a new connection.
  EXPECT_FALSE(put(redirect_url, "").error);
  ASSERT_EQ(plain.requests().size(), 1u);
  EXPECT_THAT(plain.requests()[0].head, testing::StartsWith("GET /other HTTP/1.1\r\n"));
}

TEST(HttpClient, ServerThatNeverAnswersFailsAfterTheDeadline) {
  TestServer server(false, [](const ReceivedRequest&, std::size_t) { return std::string(); });
  Logged logged;
  const auto result =
      put(fmt::format("http://127.0.0.1:{}/", server.port()), "body", &logged, std::chrono::milliseconds(300));
  EXPECT_EQ(result.error, asio::error::operation_aborted);
  EXPECT_THAT(logged.text.str(), HasSubstr("error|HTTP response failed: "));
}

TEST(HttpClient, OversizedResponseHeadFailsCleanly) {
  TestServer server(false, [](const ReceivedRequest&, std::size_t) {
    return "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(radude::http::max_response_head_size * 2, 'a');
  });
  Logged logged;
  const auto result = put(fmt::format("http://127.0.0.1:{}/", server.port()), "", &logged);
  EXPECT_EQ(result.error, std::make_error_code(std::errc::message_size));
  EXPECT_THAT(logged.text.str(), HasSubstr("error|HTTP response failed: "));
}

TEST(HttpClient, UntrustedCertificateFailsTheHandshake) {
  TestServer server(true, [](const ReceivedRequest&, std::size_t) { return answer("204 No Content"); });
  ::setenv("SSL_CERT_FILE", "/nonexistent", 1);
  Logged logged;
  const auto result = put(fmt::format("https://localhost:{}/", server.port()), "body", &logged);
  ::unsetenv("SSL_CERT_FILE");
  EXPECT_TRUE(result.error);
  EXPECT_THAT(logged.text.str(), HasSubstr("error|TLS `handshake` failed: "));
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, DownloadReceivesAnnouncedBodyIntoCallerMemory) {
  const std::string body(100000, 'z');
  TestServer server(true, [&](const ReceivedRequest&, std::size_t) {
    return fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n{}", body.size(), body);
  });
  TrustTestCa trust;
  struct Case {
    std::size_t span;
    std::size_t expected;
  };
  for (const Case c : {Case{200000, 100000}, Case{3, 3}, Case{0, 0}}) {
    std::vector<std::byte> memory(c.span);
    std::vector<radude::http::Progress> progress;
    std::size_t announced = 0;
    radude::http::Request request;
    const std::string url = fmt::format("https://localhost:{}/file", server.port());
    request.url = boost::urls::url_view(url);
    const auto result = radude::http::download(
        std::move(request), {[&](radude::http::Progress p) { progress.push_back(p); },
                             [&](std::size_t length) {
                               announced = length;
                               return std::span<std::byte>(memory);
                             }});
    EXPECT_FALSE(result.error) << result.error.message();
    EXPECT_EQ(announced, body.size());
    EXPECT_EQ(result.transferred, c.expected);
    EXPECT_EQ(result.total, c.expected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.data()), c.expected), body.substr(0, c.expected));
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].transferred, progress[i - 1].transferred);
    for (const auto& p : progress) EXPECT_LT(p.transferred, p.total);
  }
}

}  // namespace
