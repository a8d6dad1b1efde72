// Sending the request head and the upload body, and receiving a download
// body, each write or read under its own step deadline.
#include "http/client.hpp"

#include <algorithm>
#include <cstring>

#include <asio/write.hpp>

namespace radude::http {

void Client::send_request() {
  log(spdlog::level::debug, "Sending request:\n{}", std::string_view(request_head_.data(), request_head_.size()));
  run_step(
      [&](auto handler) {
        with_stream([&](auto& stream) {
          asio::async_write(stream, asio::buffer(request_head_.data(), request_head_.size()), std::move(handler));
        });
      },
      bind(&Client::send_body, "HTTP request dispatch"));
}

void Client::send_body(std::size_t) {
  const auto* body = std::get_if<UploadBody>(&body_);
  if (body == nullptr || body->empty()) {
    read_response();
    return;
  }
  log(spdlog::level::debug, "Sending {} bytes of data", body->size());
  total_ = body->size();
  transferred_ = 0;
  write_body_chunk();
}

void Client::write_body_chunk() {
  const auto& body = std::get<UploadBody>(body_);
  auto self = shared_from_this();
  run_step(
      [&](auto handler) {
        with_stream([&](auto& stream) {
          stream.async_write_some(asio::buffer(body.data() + transferred_, total_ - transferred_), std::move(handler));
        });
      },
      [self](std::error_code error, std::size_t written) { self->on_body_written(error, written); });
}

void Client::on_body_written(std::error_code error, std::size_t written) {
  transferred_ += written;
  if (error) {
    fail("HTTP data upload", error);
    return;
  }
  if (closed_) return;
  if (transferred_ >= total_) {
    on_body_sent(transferred_);
    return;
  }
  if (on_progress_) on_progress_(Progress{transferred_, total_});
  write_body_chunk();
}

void Client::on_body_sent(std::size_t sent) {
  log(spdlog::level::debug, "Sent {} bytes", sent);
  read_response();
}

void Client::start_download(std::size_t length, std::string_view leftover) {
  const std::span<std::byte> buffer = std::get<DownloadBody>(body_)(length);
  total_ = std::min<std::uint64_t>(buffer.size(), length);
  log(spdlog::level::debug, "Receiving {} bytes of data", total_);
  const std::size_t copied = std::min<std::size_t>(leftover.size(), total_);
  if (copied > 0) std::memcpy(buffer.data(), leftover.data(), copied);
  download_data_ = buffer.data();
  on_body_read({}, copied);
}

void Client::read_body_chunk() {
  auto self = shared_from_this();
  run_step(
      [&](auto handler) {
        with_stream([&](auto& stream) {
          stream.async_read_some(asio::buffer(download_data_ + transferred_, total_ - transferred_), std::move(handler));
        });
      },
      [self](std::error_code error, std::size_t read) { self->on_body_read(error, read); });
}

void Client::on_body_read(std::error_code error, std::size_t read) {
  transferred_ += read;
  if (error) {
    fail("HTTP download", error);
    return;
  }
  if (closed_) return;
  if (transferred_ >= total_) {
    on_body_received(transferred_);
    return;
  }
  if (on_progress_) on_progress_(Progress{transferred_, total_});
  read_body_chunk();
}

void Client::on_body_received(std::size_t received) {
  log(spdlog::level::debug, "Received {} bytes", received);
  finish({});
}

}  // namespace radude::http
