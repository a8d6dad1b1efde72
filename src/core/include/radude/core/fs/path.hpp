// Path texts and "file" URIs.
//
// A normalised path text is UTF-8 with "/" separators, an upper-case drive
// letter, no repeated separators, and "." and ".." components resolved: the
// one form in which paths are compared and matched.
#pragma once

#include <fmt/format.h>

#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include <cstdint>
#include <filesystem>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>

namespace radude::fs {

// The buffer in which path texts are assembled: 500 bytes inline.
using TextBuffer = fmt::basic_memory_buffer<char, 500>;

// Flags of uri_from_path.
inline constexpr std::uint32_t uri_space_as_plus = 1u << 0;
inline constexpr std::uint32_t uri_lower_case_hex = 1u << 8;

// Appends the path's characters to the buffer as UTF-8.
void append_utf8(fmt::detail::buffer<char>& out, const std::filesystem::path& path);
void append_utf8(fmt::detail::buffer<char>& out, std::string_view text);

// Normalises the text in place and returns the (never longer) result.
std::string_view normalize_path_text(std::span<char> text);
// Convenience: a normalised copy.
std::string normalized_path_text(std::string_view text);

// The path part of a "file" URI text, as a view into the same text; other
// texts come back unchanged. Nothing is decoded.
std::string_view path_from_uri(std::string_view uri);
std::string_view path_from_uri(boost::urls::url_view uri);

// The "file" URI of a UTF-8 path text. Throws boost::system::system_error
// when the URL library rejects the built text.
boost::urls::url uri_from_path(std::string_view path, std::uint32_t flags = 0);
boost::urls::url uri_from_path(const std::filesystem::path& path, std::uint32_t flags = 0);

// At least two characters, an ASCII letter followed by ":".
bool has_drive_letter(std::string_view text);

// Paths from UTF-8 text; a leading lower-case drive letter is upper-cased.
std::filesystem::path path_from_utf8(std::string_view text);
// The path's text as UTF-8, allocated from the given resource.
std::pmr::string path_to_utf8(const std::filesystem::path& path,
                              std::pmr::memory_resource* resource = std::pmr::get_default_resource());
// base / path, with the current directory as base when none is given.
std::filesystem::path join_to_current(const std::filesystem::path& path);

// Appends a separator when text is not empty and does not end with one, then
// the component.
void append_component(std::string& text, const std::filesystem::path& component);

// The name when it is absolute, otherwise base up to and including its last
// separator followed by the name.
std::string sibling_text(std::string_view base, std::string_view name);

}  // namespace radude::fs
