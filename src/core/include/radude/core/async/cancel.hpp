// The one error value that means "operation cancelled", project-wide.
#pragma once

#include <boost/system/errc.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

#include <cerrno>
#include <exception>
#include <stop_token>
#include <system_error>

namespace radude::async {

// ECANCELED in the system category.
inline boost::system::error_code cancelled_error() {
  return {ECANCELED, boost::system::system_category()};
}

[[noreturn]] inline void throw_cancelled() { throw boost::system::system_error(cancelled_error()); }

// Throws the cancellation error when stop has been requested.
inline void throw_if_stopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw_cancelled();
}

// Whether the code means "operation cancelled", in the system or the
// generic category.
inline bool is_cancelled(const std::error_code& code) { return code == std::errc::operation_canceled; }

inline bool is_cancelled(const boost::system::error_code& code) {
  return code == boost::system::errc::operation_canceled;
}

inline bool is_cancelled(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const boost::system::system_error& e) {
    return is_cancelled(e.code());
  } catch (const std::system_error& e) {
    return is_cancelled(e.code());
  } catch (...) {
  }
  return false;
}

}  // namespace radude::async
