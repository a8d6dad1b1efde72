#include "radude/package_manager/index_list.hpp"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>

#include "radude/package_manager/error_texts.hpp"
#include "radude/package_manager/http.hpp"
#include "radude/package_manager/json_reader.hpp"

namespace pelmar_core::index_list {

std::vector<std::string> effective_index_list(const std::vector<std::string>& index, const std::vector<ConfiguredIndex>& configured,
                                              const std::vector<std::string>& default_index) {
    std::vector<std::string> out = index;
    bool any_default = false;
    if (!default_index.empty()) {
        for (auto& entry : configured)
            if (entry.is_default != true) out.push_back(entry.url);
        out.insert(out.end(), default_index.begin(), default_index.end());
        return out;
    }
    for (auto& entry : configured)
        if (entry.is_default != true) out.push_back(entry.url);
    for (auto& entry : configured)
        if (entry.is_default == true) {
            out.push_back(entry.url);
            any_default = true;
        }
    if (!any_default) out.push_back(default_public_index);
    return out;
}

std::vector<ConfiguredIndex> load_config_indexes(const std::string& directory) {
    auto path = (std::filesystem::path(directory) / "pelmar.toml").string();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    toml::table document;
    try {
        document = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        throw PmError("ConfigError::Toml", fmt::format("failed to parse `{}`: {}", path, e.description()));
    }
    std::vector<ConfiguredIndex> out;
    auto indexes = document.get("index");
    if (!indexes) return out;
    if (!indexes->is_array_of_tables()) throw PmError("ConfigError::Toml", fmt::format("failed to parse `{}`: `index` must be an array of tables", path));
    for (auto& element : *indexes->as_array()) {
        auto& table = *element.as_table();
        auto url = table.get_as<std::string>("url");
        if (!url) throw PmError("ConfigError::Toml", fmt::format("failed to parse `{}`: missing field `url`", path));
        ConfiguredIndex entry{url->get(), std::nullopt, std::nullopt};
        if (auto name = table.get_as<std::string>("name")) entry.name = name->get();
        if (auto is_default = table.get_as<bool>("default")) entry.is_default = is_default->get();
        out.push_back(std::move(entry));
    }
    return out;
}

std::optional<std::string> user_config_directory(const std::optional<std::string>& config_home, const std::optional<std::string>& home) {
    if (config_home && !config_home->empty()) return (std::filesystem::path(*config_home) / "pelmar").string();
    if (home && !home->empty()) return (std::filesystem::path(*home) / ".config" / "pelmar").string();
    return std::nullopt;
}

std::optional<std::string> user_config_directory() {
    auto env = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
    return user_config_directory(env("XDG_CONFIG_HOME"), env("HOME"));
}

std::vector<ConfiguredIndex> load_config(const std::string& directory) {
    auto out = load_config_indexes(directory);
    auto user = user_config_directory();
    if (!user) return out;
    std::error_code ec1, ec2;
    if (std::filesystem::equivalent(std::filesystem::path(directory) / "pelmar.toml", std::filesystem::path(*user) / "pelmar.toml", ec1) ||
        std::filesystem::equivalent(directory, *user, ec2))
        return out;
    auto more = load_config_indexes(*user);
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return out;
}

std::optional<std::vector<ListedVersion>> index_versions(const index_location::IndexLocation& location, const std::string& iri) {
    auto url = index_location::versions_json_url(location, iri);
    std::string body;
    try {
        body = http::get(url);
    } catch (const PmError& e) {
        if (e.fields.count("status") && e.fields.at("status") == "404") return std::nullopt;
        throw;
    }
    std::vector<ListedVersion> out;
    try {
        json::Reader r(body);
        r.begin_object();
        std::string key;
        while (r.next_key(key)) {
            if (key != "versions") {
                r.skip_value();
                continue;
            }
            r.begin_array();
            while (r.next_element()) {
                ListedVersion entry;
                bool has_version = false;
                r.begin_object();
                std::string field;
                while (r.next_key(field)) {
                    if (field == "version") {
                        entry.version = r.read_string();
                        has_version = true;
                    } else if (field == "status") {
                        entry.status = r.read_string();
                    } else if (field == "kpar_digest") {
                        entry.kpar_digest = r.read_string();
                    } else if (field == "kpar_size") {
                        auto value = r.read_value();
                        if (!value.is_uint64() && !(value.is_int64() && value.as_int64() >= 0)) r.fail("invalid type: expected u64");
                        entry.kpar_size = value.is_uint64() ? value.as_uint64() : static_cast<std::uint64_t>(value.as_int64());
                    } else {
                        r.skip_value();
                    }
                }
                if (!has_version) r.fail("missing field `version`");
                out.push_back(std::move(entry));
            }
        }
        r.expect_end();
    } catch (const PmError& e) {
        throw make_error("HttpSourceError::Json", {url, e.what()});
    }
    return out;
}

}  // namespace pelmar_core::index_list
