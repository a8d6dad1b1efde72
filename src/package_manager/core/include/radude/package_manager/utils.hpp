#pragma once
// Small shared operations: the identity the package manager's HTTP clients
// present, and file metadata with an error that names the path.
#include <sys/stat.h>

#include <map>
#include <string>
#include <string_view>

namespace pelmar_core::utils {

inline constexpr const char* user_agent = "pelmar/0.2.1";

// The default headers of an HTTP client before it is built.
struct HttpClientBuilder {
    std::map<std::string, std::string> default_headers;  // by lower-case name
};

// Sets the User-Agent default header, replacing any earlier value.
HttpClientBuilder& set_client_identity(HttpClientBuilder& builder);

// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Throws `FsIoError::Metadata`.
struct stat file_metadata(const std::string& path);

}  // namespace pelmar_core::utils
