#pragma once
// A value or an error: the subset of the C++23 expected interface that the
// code base uses, until the standard one is available to the compiler.

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace radude {

template <typename E>
class bad_expected_access : public std::exception {
public:
  explicit bad_expected_access(E error) : error_(std::move(error)) {}
  const char* what() const noexcept override {
    if constexpr (std::is_convertible_v<const E&, std::string>)
      return static_cast<const std::string&>(error_).c_str();
    else
      return "bad expected access";
  }
  const E& error() const noexcept { return error_; }

private:
  E error_;
};

template <typename E>
class unexpected {
public:
  explicit unexpected(E error) : error_(std::move(error)) {}
  E& error() & noexcept { return error_; }
  E&& error() && noexcept { return std::move(error_); }

private:
  E error_;
};

template <typename T, typename E>
class expected {
public:
  expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  expected(unexpected<E> error) : state_(std::in_place_index<1>, std::move(error).error()) {}

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & {
    check();
    return std::get<0>(state_);
  }
  const T& value() const& {
    check();
    return std::get<0>(state_);
  }
  T&& value() && {
    check();
    return std::get<0>(std::move(state_));
  }
  T& operator*() noexcept { return std::get<0>(state_); }
  const T& operator*() const noexcept { return std::get<0>(state_); }
  T* operator->() noexcept { return &std::get<0>(state_); }
  const T* operator->() const noexcept { return &std::get<0>(state_); }

  const E& error() const& noexcept { return std::get<1>(state_); }
  E&& error() && noexcept { return std::get<1>(std::move(state_)); }

private:
  void check() const {
    if (!has_value()) throw bad_expected_access<E>(std::get<1>(state_));
  }
  std::variant<T, E> state_;
};

template <typename E>
class expected<void, E> {
public:
  expected() noexcept = default;
  expected(unexpected<E> error) : error_(std::move(error).error()) {}

  bool has_value() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return has_value(); }
  void value() const {
    if (error_) throw bad_expected_access<E>(*error_);
  }
  const E& error() const& noexcept { return *error_; }
  E&& error() && noexcept { return std::move(*error_); }

private:
  std::optional<E> error_;
};

}  // namespace radude
