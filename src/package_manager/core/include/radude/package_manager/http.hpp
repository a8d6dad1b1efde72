#pragma once
// Plain HTTP(S) downloads of the package manager (libcurl), with the
// client identity as User-Agent. No credentials are sent.
#include <string>

#include "radude/package_manager/error.hpp"

namespace pelmar_core::http {

// The body of a successful answer. Errors: "HttpSourceError::Request" and
// "HttpSourceError::Status" (field `status`).
std::string get(const std::string& url);

}  // namespace pelmar_core::http
