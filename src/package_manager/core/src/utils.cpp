#include "radude/package_manager/utils.hpp"

#include <cerrno>

#include "radude/package_manager/fs_error.hpp"

namespace pelmar_core::utils {

HttpClientBuilder& set_client_identity(HttpClientBuilder& builder) {
    builder.default_headers["user-agent"] = user_agent;
    return builder;
}

struct stat file_metadata(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw fs_io_error(FsOp::Metadata, path, std::error_code(errno, std::generic_category()));
    return info;
}

}  // namespace pelmar_core::utils
