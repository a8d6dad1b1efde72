#include <fstream>
#include <iterator>
#include <string>

#include "runtime_headers.h"

namespace fs = std::filesystem;

namespace grammargen {

namespace {

bool has_text(const fs::path &path, std::string_view text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return old == text;
}

}  // namespace

void write_runtime_headers(const fs::path &dir) {
  fs::path include_dir = dir / "tree_sitter";
  fs::create_directories(include_dir);
  for (const RuntimeHeader &header : runtime_headers()) {
    fs::path path = include_dir / header.name;
    if (has_text(path, header.text)) continue;
    fs::path tmp = path;
    tmp += ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary);
      out.write(header.text.data(), static_cast<std::streamsize>(header.text.size()));
      if (!out) throw fs::filesystem_error("cannot write", tmp, std::make_error_code(std::errc::io_error));
    }
    fs::rename(tmp, path);
  }
}

}  // namespace grammargen
