#pragma once
// A thin layer over the TOML parser: reading a file (or one found upwards)
// into a caller's reader, key lookup with an expected type, typed reads, and
// one small located error record with its rendering.
//
// Failure convention: everything a file can cause is an `Error` value (or a
// `FileError` naming the file); nothing here throws for bad input. Malformed
// TOML becomes a located error too, never a silent fallback.

#include <radude/core/expected.hpp>
#include <radude/core/fs/files.hpp>

#include <toml++/toml.h>

#include <fmt/format.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace radude::toml {

/// The actual and expected node types of a value of the wrong type.
struct TypeMismatch {
  ::toml::node_type expected;
  ::toml::node_type actual;
};

/// A text that is none of the accepted spellings (a static table).
struct UnexpectedValue {
  std::span<const std::string_view> expected;
};

/// What went wrong: a static message, a type mismatch, a value outside a
/// table, a system error, or an exception (always with a location).
using ErrorKind = std::variant<std::string_view, TypeMismatch, UnexpectedValue, std::error_code, std::exception_ptr>;

/// One configuration failure and where in which file it is.
struct Error {
  ErrorKind kind;
  ::toml::source_region source;
};

/// An error together with the file it concerns (filled even without location).
struct FileError {
  Error error;
  std::filesystem::path path;
};

/// Where an error is: a region, a node (null gives an empty region) or a node.
class ErrorLocation {
public:
  ErrorLocation() = default;
  ErrorLocation(::toml::source_region region) : region_(std::move(region)) {}
  ErrorLocation(const ::toml::node* node) {
    if (node != nullptr) region_ = node->source();
  }
  ErrorLocation(const ::toml::node& node) : region_(node.source()) {}
  const ::toml::source_region& region() const noexcept { return region_; }

private:
  ::toml::source_region region_{};
};

template <class T>
using Expected = radude::expected<T, Error>;
using Status = radude::expected<void, Error>;
using FileResult = radude::expected<std::filesystem::path, FileError>;

Error type_error(::toml::node_type expected, ::toml::node_type actual, ErrorLocation location);
/// `text` must be a static text of the program.
Error message_error(std::string_view text, ErrorLocation location);
Error value_error(std::span<const std::string_view> expected, ErrorLocation location);
Error code_error(std::error_code code, ErrorLocation location);
/// An error holding the exception. An exception never travels without a
/// location: with an empty region (no path, end 0:0) it is rethrown instead.
Error exception_error(std::exception_ptr exception, ErrorLocation location);

/// The name of a node type in messages ("table", "floating-point", ...).
std::string_view type_name(::toml::node_type type) noexcept;

/// Appends "[error] " and the message, then "\n --> path:line:column" when
/// the error has a location.
void format_error(fmt::detail::buffer<char>& out, const Error& error);
std::string to_string(const Error& error);

/// True for a missing-file error (no such file or directory).
bool is_not_found(const Error& error) noexcept;

/// The node of `key` in `table`: null when absent, a type error located at
/// the value when it has another type than `expected`.
Expected<const ::toml::node*> lookup(const ::toml::table& table, std::string_view key, ::toml::node_type expected);

// Typed reads: the target is written only on success; every failure is
// located at the node. Unsigned targets reject negative values and saturate
// large ones; signed targets saturate both ways.
Status read(const ::toml::node& node, std::uint8_t& out);
Status read(const ::toml::node& node, std::uint16_t& out);
Status read(const ::toml::node& node, std::uint32_t& out);
Status read(const ::toml::node& node, std::uint64_t& out);
Status read(const ::toml::node& node, std::int8_t& out);
Status read(const ::toml::node& node, std::int16_t& out);
Status read(const ::toml::node& node, std::int32_t& out);
Status read(const ::toml::node& node, std::int64_t& out);
Status read(const ::toml::node& node, float& out);
Status read(const ::toml::node& node, double& out);
Status read(const ::toml::node& node, bool& out);
Status read(const ::toml::node& node, std::string& out);
Status read(const ::toml::node& node, std::pmr::string& out);

/// The index of the text of a string node in `names` (exact, case-sensitive);
/// a value error listing every name when none matches.
Expected<std::size_t> read_enum_index(const ::toml::node& node, std::span<const std::string_view> names);

/// The reader a file's root table is handed to.
using Reader = std::function<Status(const ::toml::table& root)>;

/// Reads the file, parses it and hands the root table to `reader`. Open and
/// read failures carry the system error without location; malformed TOML is
/// an error located where the parser stopped.
FileResult parse_file(const std::filesystem::path& path, const Reader& reader);

/// A search upwards from `start` (empty or relative: against the current
/// directory) that ends after the directory for which `stop_at` holds.
struct UpwardSearch {
  std::filesystem::path start;
  fs::StopPredicate stop_at;
};

/// Finds the first of `names` upwards and reads it like `parse_file`. Nothing
/// found gives a not-found error code without location.
FileResult find_and_parse(std::span<const std::filesystem::path> names, const UpwardSearch& search,
                          const Reader& reader);

template <class Context, class Read>
FileResult parse_file(const std::filesystem::path& path, Context& context, Read&& read) {
  return parse_file(path, Reader([&](const ::toml::table& root) { return read(context, root); }));
}

template <class Context, class Read>
FileResult find_and_parse(std::span<const std::filesystem::path> names, const UpwardSearch& search,
                          Context& context, Read&& read) {
  return find_and_parse(names, search, Reader([&](const ::toml::table& root) { return read(context, root); }));
}

}  // namespace radude::toml

template <>
struct fmt::formatter<radude::toml::Error> : fmt::formatter<fmt::string_view> {
  template <class FormatContext>
  auto format(const radude::toml::Error& error, FormatContext& ctx) const {
    fmt::memory_buffer text;
    radude::toml::format_error(text, error);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};

/// "{path}: {error}".
template <>
struct fmt::formatter<radude::toml::FileError> : fmt::formatter<fmt::string_view> {
  template <class FormatContext>
  auto format(const radude::toml::FileError& error, FormatContext& ctx) const {
    return fmt::format_to(ctx.out(), "{}: {}", error.path.native(), error.error);
  }
};
