#pragma once
// The effective list of package indexes of an operation, and the versions a
// package index lists for a project (its `versions.json`).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "radude/package_manager/index_location.hpp"

namespace pelmar_core::index_list {

// The public index used when nothing else names a default index.
inline constexpr const char* default_public_index = "https://index.radude.invalid/";

struct ConfiguredIndex {
    std::string url;
    std::optional<std::string> name;
    std::optional<bool> is_default;
};

// `index` first, then the configured indexes (only those not marked default
// when `default_index` is given; otherwise all, default-marked ones last),
// then the default indexes (`default_index`, else the public index unless a
// configured index is marked default).
std::vector<std::string> effective_index_list(const std::vector<std::string>& index, const std::vector<ConfiguredIndex>& configured,
                                              const std::vector<std::string>& default_index);

// The `[[index]]` entries (`url`, `name`, `default`) of `<directory>/pelmar.toml`;
// none when the file does not exist. Errors: "ConfigError::Io", "ConfigError::Toml".
std::vector<ConfiguredIndex> load_config_indexes(const std::string& directory);

// The per-user configuration directory: `$XDG_CONFIG_HOME/pelmar`, else
// `$HOME/.config/pelmar`; none when neither variable is set.
std::optional<std::string> user_config_directory(const std::optional<std::string>& config_home, const std::optional<std::string>& home);
std::optional<std::string> user_config_directory();

// The entries of `<directory>/pelmar.toml`, then those of the per-user
// `pelmar.toml` (read once when both are the same file).
std::vector<ConfiguredIndex> load_config(const std::string& directory);

struct ListedVersion {
    std::string version;
    std::string status = "available";  // "available", "yanked" or "removed"
    std::uint64_t kpar_size = 0;
    std::string kpar_digest;  // "sha256:<64 hex digits>"
};

// The versions an index lists for a project; nullopt when the index answers
// 404 for it. Other failures are thrown (HTTP source and index errors).
std::optional<std::vector<ListedVersion>> index_versions(const index_location::IndexLocation& location, const std::string& iri);

}  // namespace pelmar_core::index_list
