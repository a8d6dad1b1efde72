// Damaged models never end the process: corpus files cut short and with
// pieces removed are built and validated by every rule.

#include "validation_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace radude::sysml {
namespace {

std::vector<std::filesystem::path> corpus_files(std::size_t limit) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = std::filesystem::path(RADUDE_SHARED_DIR) / "corpus";
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".sysml" || entry.path().extension() == ".kerml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.size() > limit) files.resize(limit);
    return files;
}

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TEST(DamagedInput, ValidatingDamagedCorpusFilesNeverEndsTheProcess) {
    const auto files = corpus_files(40);
    if (files.empty()) GTEST_SKIP() << "no corpus";
    std::mt19937 random(20261218);
    std::size_t runs = 0;
    for (const auto& file : files) {
        const std::string text = read(file);
        if (text.empty()) continue;
        const auto language = file.extension() == ".kerml" ? ModelLanguage::KerML : ModelLanguage::SysML;
        for (int round = 0; round < 6; ++round) {
            std::string damaged = text;
            std::uniform_int_distribution<std::size_t> at(0, damaged.size() - 1);
            if (round == 0) {
                damaged.resize(at(random));  // cut short
            } else {
                // Remove a few short pieces: brackets, names and keywords go missing.
                for (int cut = 0; cut < 4 && !damaged.empty(); ++cut) {
                    const std::size_t from = std::uniform_int_distribution<std::size_t>(0, damaged.size() - 1)(random);
                    damaged.erase(from, std::uniform_int_distribution<std::size_t>(1, 12)(random));
                }
            }
            auto result = testing::validate(damaged, language);
            for (const auto& d : result.diagnostics) EXPECT_FALSE(d.message.empty());
            ++runs;
        }
    }
    EXPECT_GT(runs, 0u);
}

}  // namespace
}  // namespace radude::sysml
