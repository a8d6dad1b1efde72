#include "oracle_inputs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace gg_test {

namespace {

void collect(const fs::path &root, const std::vector<std::string> &extensions, std::vector<std::string> &out,
             uintmax_t max_size) {
  std::error_code ec;
  if (!fs::exists(root, ec)) return;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    auto ext = it->path().extension().string();
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
    auto size = it->file_size(ec);
    if (ec || size == 0 || size > max_size) continue;
    out.push_back(it->path().string());
  }
}

std::vector<std::string> spread(std::vector<std::string> files, size_t limit) {
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  if (files.size() <= limit) return files;
  std::vector<std::string> out;
  for (size_t i = 0; i < limit; ++i) out.push_back(files[i * files.size() / limit]);
  return out;
}

// The JDK ships its sources as a zip: unpack a stable subset once.
std::string java_sources() {
  fs::path dir = fs::path(GG_BUILD_DIR) / "java-inputs";
  if (fs::exists(dir / ".complete")) return dir.string();
  for (const char *zip : {"/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip", "/usr/lib/jvm/openjdk-17/lib/src.zip"}) {
    if (!fs::exists(zip)) continue;
    fs::create_directories(dir);
    std::string cmd = std::string("python3 -c \"import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\n"
                                  "names=sorted(n for n in z.namelist() if n.startswith('java.base/java/') and n.endswith('.java'))\n"
                                  "[z.extract(n, sys.argv[2]) for n in names[::4]]\" ") +
                      zip + " " + dir.string();
    if (std::system(cmd.c_str()) == 0) std::ofstream(dir / ".complete") << "ok\n";
    break;
  }
  return dir.string();
}

}  // namespace

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> oracle_inputs(const std::string &language, size_t limit) {
  std::vector<std::string> files;
  const uintmax_t max_size = 150 * 1024;
  const std::string deps = RADUDE_DEPS_DIR;
  if (language == "json") {
    collect("/usr/share", {".json"}, files, max_size);
    collect("/usr/lib", {".json"}, files, max_size);
    collect(deps, {".json"}, files, max_size);
  } else if (language == "c") {
    collect("/usr/include", {".h"}, files, max_size);
    std::vector<std::string> c_files;
    collect(deps, {".c"}, c_files, max_size);
    collect("/usr/share", {".c"}, c_files, max_size);
    auto picked = spread(files, limit * 3 / 4);
    auto picked_c = spread(c_files, limit - picked.size());
    picked.insert(picked.end(), picked_c.begin(), picked_c.end());
    return picked;
  } else if (language == "go") {
    collect("/usr/share/go-1.19/src", {".go"}, files, max_size);
    collect("/usr/lib/go/src", {".go"}, files, max_size);
  } else if (language == "java") {
    collect(java_sources(), {".java"}, files, max_size);
  }
  return spread(files, limit);
}

}  // namespace gg_test
