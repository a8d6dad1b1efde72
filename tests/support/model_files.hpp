#pragma once
// The real models the tests walk: every .sysml and .kerml file of the
// standard library and of the corpus, sorted, and a whole file's text.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace radude::test_support {

/// Every .sysml and .kerml file below `root`, sorted; none when it is absent.
inline std::vector<std::filesystem::path> model_files_under(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".sysml" || ext == ".kerml")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<std::filesystem::path> model_files() {
    std::vector<std::filesystem::path> files;
    for (const char* root : {"stdlib/sysml.library", "corpus"}) {
        auto found = model_files_under(std::filesystem::path(RADUDE_SHARED_DIR) / root);
        files.insert(files.end(), found.begin(), found.end());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace radude::test_support
