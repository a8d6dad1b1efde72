// Reading a TOML file (given, or found upwards) and handing its root table to
// a reader.
#include <radude/sysml.conf/toml.hpp>

#include <radude/core/fs/path.hpp>

#include <string>

namespace radude::toml {
namespace {

FileError file_error(std::error_code code, const std::filesystem::path& path) {
  return FileError{code_error(code, {}), path};
}

// Reads the open file in one piece (4096 bytes inline, then on the heap),
// parses it and runs the reader. Malformed TOML becomes an error located
// where the parser stopped, carrying the parser's exception.
FileResult parse_open_file(fs::Handle file, const std::filesystem::path& path, const Reader& reader) {
  fmt::basic_memory_buffer<char, 4096> buffer;
  auto length = fs::read_all(std::move(file), [&](std::size_t size) {
    buffer.resize(size);
    return std::span<char>(buffer.data(), buffer.size());
  });
  if (!length) return unexpected(file_error(length.error().code, path));
  buffer.resize(*length);

  const std::string source_path(fs::path_to_utf8(path));
  ::toml::table root;
  try {
    root = ::toml::parse(std::string_view(buffer.data(), buffer.size()), source_path);
  } catch (const ::toml::parse_error& error) {
    return unexpected(FileError{exception_error(std::current_exception(), error.source()), path});
  }
  if (auto status = reader(root); !status) return unexpected(FileError{std::move(status).error(), path});
  return path;
}

}  // namespace

FileResult parse_file(const std::filesystem::path& path, const Reader& reader) {
  auto file = fs::open_file(fs::Handle{}, path, fs::Mode::read);
  if (!file) return unexpected(file_error(file.error().code, path));
  return parse_open_file(std::move(*file), path, reader);
}

FileResult find_and_parse(std::span<const std::filesystem::path> names, const UpwardSearch& search,
                          const Reader& reader) {
  auto found = fs::find_file_upwards(names, search.start, search.stop_at);
  if (!found.file) return unexpected(file_error(found.file.error().code, found.path));
  return parse_open_file(std::move(*found.file), found.path, reader);
}

}  // namespace radude::toml
