#pragma once
// The project records: project information (`.project.json`), project
// metadata (`.meta.json`), usages and checksums, in their raw form where
// every value is text as written. Readers follow one set of JSON rules
// (exact keys, unknown keys skipped, duplicate and missing fields reported,
// positional array form accepted); writers produce the pretty JSON of the
// project files byte for byte.
#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pelmar_core::model {

// An ordered map that keeps first-insertion positions; a repeated key
// replaces the value in place.
template <class V>
struct OrderedMap {
    std::vector<std::pair<std::string, V>> entries;

    void set(std::string key, V value) {
        for (auto& [k, v] : entries)
            if (k == key) { v = std::move(value); return; }
        entries.emplace_back(std::move(key), std::move(value));
    }
    const V* find(std::string_view key) const {
        for (auto& [k, v] : entries)
            if (k == key) return &v;
        return nullptr;
    }
    std::size_t size() const { return entries.size(); }
    bool operator==(const OrderedMap&) const = default;
};

struct UsageResource {
    std::string resource;
    std::optional<std::string> version_constraint;
    bool operator==(const UsageResource&) const = default;
};
struct UsageDirectory {
    std::string dir, publisher, name;
    bool operator==(const UsageDirectory&) const = default;
};
struct UsageKparPath {
    std::string kpar_path, publisher, name;
    bool operator==(const UsageKparPath&) const = default;
};
struct UsageUnknown {
    boost::json::object object;
    bool operator==(const UsageUnknown&) const = default;
};
using InterchangeProjectUsageRaw = std::variant<UsageResource, UsageDirectory, UsageKparPath, UsageUnknown>;

struct InterchangeProjectInfoRaw {
    std::string name;
    std::optional<std::string> publisher;
    std::optional<std::string> description;
    std::string version;
    std::optional<std::string> license;
    std::vector<std::string> maintainer;
    std::optional<std::string> website;
    std::vector<std::string> topic;
    std::vector<InterchangeProjectUsageRaw> usage;
    bool operator==(const InterchangeProjectInfoRaw&) const = default;
};

struct InterchangeProjectChecksumRaw {
    std::string value;
    std::string algorithm;
    bool operator==(const InterchangeProjectChecksumRaw&) const = default;
};

struct InterchangeProjectMetadataRaw {
    OrderedMap<std::string> index;
    std::string created;
    std::optional<std::string> metamodel;
    std::optional<bool> includes_derived;
    std::optional<bool> includes_implied;
    std::optional<OrderedMap<InterchangeProjectChecksumRaw>> checksum;
    bool operator==(const InterchangeProjectMetadataRaw&) const = default;
};

// Reading whole documents; errors are `PmError`s of kind "JsonError".
InterchangeProjectInfoRaw read_info(std::string_view json);
InterchangeProjectMetadataRaw read_meta(std::string_view json);

// Pretty JSON text of the project files (two spaces per level, one final line feed).
std::string to_pretty_json_text(const InterchangeProjectInfoRaw& info);
std::string to_pretty_json_text(const InterchangeProjectMetadataRaw& meta);
// Compact JSON text (no spaces or line breaks, no final line feed).
std::string to_compact_json_text(const InterchangeProjectInfoRaw& info);
std::string to_compact_json_text(const InterchangeProjectMetadataRaw& meta);

// "unrecognized usage with `x`, `y`" / "unrecognized usage with no keys".
std::string unknown_usage_message(const UsageUnknown& usage);
std::string describe_usage_keys(const boost::json::object& object);
std::vector<std::string> backquote_each(const std::vector<std::string>& texts);

// True when `.project.json` (or else `.meta.json`) in the directory is an
// existing file; any lookup failure but "not found" is an `FsIoError::IsFile`.
bool project_files_exist(const std::string& directory);
bool is_existing_file(const std::string& path);

}  // namespace pelmar_core::model
