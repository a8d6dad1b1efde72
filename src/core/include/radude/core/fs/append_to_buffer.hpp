// The output token through which URL operations write their text into a
// growable {fmt} character buffer.
#pragma once

#include <fmt/format.h>

#include <boost/url/grammar/string_token.hpp>

#include <algorithm>
#include <cstddef>

namespace radude::detail {

struct append_to_buffer_t : boost::urls::string_token::arg {
  using result_type = fmt::detail::buffer<char>*;

  // mode 1 replaces the buffer's contents, mode 0 appends to them.
  explicit append_to_buffer_t(fmt::detail::buffer<char>& target, int mode = 0) noexcept
      : target_(&target), mode_(mode) {}

  char* prepare(std::size_t n) override {
    if (mode_ == 1) target_->clear();
    const std::size_t old = target_->size();
    const std::size_t wanted = old + n;
    if (target_->capacity() < wanted) target_->try_reserve(wanted);
    target_->try_resize(std::min(wanted, target_->capacity()));
    return target_->data() + old;
  }

  result_type result() noexcept { return target_; }

 private:
  fmt::detail::buffer<char>* target_;
  int mode_;
};

}  // namespace radude::detail
