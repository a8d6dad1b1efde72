#include "radude/package_manager/utils.hpp"

#include <cerrno>
#include <cstdint>

#include "radude/package_manager/fs_error.hpp"

namespace pelmar_core::utils {

HttpClientBuilder& set_client_identity(HttpClientBuilder& builder) {
    builder.default_headers["user-agent"] = user_agent;
    return builder;
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        i += n;
    }
    return true;
}

struct stat file_metadata(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw fs_io_error(FsOp::Metadata, path, std::error_code(errno, std::generic_category()));
    return info;
}

}  // namespace pelmar_core::utils
