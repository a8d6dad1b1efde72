#include "radude/package_manager/model.hpp"

#include <boost/json/array.hpp>
#include <fmt/format.h>

#include <filesystem>

#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/json_reader.hpp"
#include "radude/package_manager/json_writer.hpp"

namespace pelmar_core::model {

using json::Next;
using json::Reader;

namespace {

std::vector<std::string> read_string_list(Reader& r) {
    std::vector<std::string> out;
    r.begin_array();
    while (r.next_element()) out.push_back(r.read_string());
    return out;
}

// A usage entry read whole, keeping repeated keys so that a usage with a
// repeated key of a known shape falls back to `Unknown`.
InterchangeProjectUsageRaw match_usage(Reader& r) {
    if (r.peek_value() != Next::Object) {
        r.skip_value();
        r.fail("data did not match any variant of untagged enum InterchangeProjectUsageG");
    }
    std::vector<std::pair<std::string, boost::json::value>> members;
    r.begin_object();
    std::string key;
    while (r.next_key(key)) members.emplace_back(key, r.read_value());

    auto take = [&](std::initializer_list<std::string_view> required, std::string_view optional,
                    std::vector<std::string>& values, std::optional<std::string>& opt) -> bool {
        values.assign(required.size(), {});
        std::vector<int> count(required.size(), 0);
        int opt_count = 0;
        for (auto& [k, v] : members) {
            std::size_t i = 0;
            for (auto name : required) {
                if (k == name) {
                    if (++count[i] > 1 || !v.is_string()) return false;
                    values[i] = std::string(v.get_string());
                }
                ++i;
            }
            if (!optional.empty() && k == optional) {
                if (++opt_count > 1) return false;
                if (v.is_null()) opt.reset();
                else if (v.is_string()) opt = std::string(v.get_string());
                else return false;
            }
        }
        for (int c : count)
            if (c == 0) return false;
        return true;
    };
    std::vector<std::string> values;
    std::optional<std::string> opt;
    if (take({"resource"}, "versionConstraint", values, opt)) return UsageResource{values[0], opt};
    if (take({"dir", "publisher", "name"}, {}, values, opt)) return UsageDirectory{values[0], values[1], values[2]};
    if (take({"kparPath", "publisher", "name"}, {}, values, opt)) return UsageKparPath{values[0], values[1], values[2]};
    UsageUnknown unknown;
    for (auto& [k, v] : members) unknown.object[k] = std::move(v);
    return unknown;
}

std::vector<InterchangeProjectUsageRaw> read_usage_list(Reader& r) {
    std::vector<InterchangeProjectUsageRaw> out;
    r.begin_array();
    while (r.next_element()) out.push_back(match_usage(r));
    return out;
}

InterchangeProjectChecksumRaw read_checksum_record(Reader& r) {
    constexpr std::string_view expected = "struct InterchangeProjectChecksumRaw";
    InterchangeProjectChecksumRaw record;
    Next next = r.peek_value();
    if (next == Next::Array) {
        r.begin_array();
        if (!r.next_element()) json::invalid_length(r, 0, "struct InterchangeProjectChecksumRaw with 2 elements");
        record.value = r.read_string();
        if (!r.next_element()) json::invalid_length(r, 1, "struct InterchangeProjectChecksumRaw with 2 elements");
        record.algorithm = r.read_string();
        r.end_positional();
        return record;
    }
    if (next != Next::Object) r.invalid_type(expected);
    json::Fields fields{"value", "algorithm"};
    r.begin_object();
    std::string key;
    while (r.next_key(key)) {
        switch (fields.match(r, key)) {
        case 0: record.value = r.read_string(); break;
        case 1: record.algorithm = r.read_string(); break;
        default: r.skip_value();
        }
    }
    fields.require(r, {0, 1});
    return record;
}

std::optional<OrderedMap<InterchangeProjectChecksumRaw>> read_checksum_map(Reader& r) {
    if (r.read_null()) return std::nullopt;
    OrderedMap<InterchangeProjectChecksumRaw> map;
    r.begin_object();
    std::string key;
    while (r.next_key(key)) map.set(key, read_checksum_record(r));
    return map;
}

OrderedMap<std::string> read_index(Reader& r) {
    OrderedMap<std::string> map;
    r.begin_object();
    std::string key;
    while (r.next_key(key)) map.set(key, r.read_string());
    return map;
}

void read_info_field(Reader& r, InterchangeProjectInfoRaw& info, int field) {
    switch (field) {
    case 0: info.name = r.read_string(); break;
    case 1: info.publisher = r.read_optional_string(); break;
    case 2: info.description = r.read_optional_string(); break;
    case 3: info.version = r.read_string(); break;
    case 4: info.license = r.read_optional_string(); break;
    case 5: info.maintainer = read_string_list(r); break;
    case 6: info.website = r.read_optional_string(); break;
    case 7: info.topic = read_string_list(r); break;
    case 8: info.usage = read_usage_list(r); break;
    default: r.skip_value();
    }
}

void read_meta_field(Reader& r, InterchangeProjectMetadataRaw& meta, int field) {
    switch (field) {
    case 0: meta.index = read_index(r); break;
    case 1: meta.created = r.read_string(); break;
    case 2: meta.metamodel = r.read_optional_string(); break;
    case 3: meta.includes_derived = r.read_optional_bool(); break;
    case 4: meta.includes_implied = r.read_optional_bool(); break;
    case 5: meta.checksum = read_checksum_map(r); break;
    default: r.skip_value();
    }
}

}  // namespace

InterchangeProjectInfoRaw read_info(std::string_view text) {
    Reader r(text);
    InterchangeProjectInfoRaw info;
    Next next = r.peek_value();
    if (next == Next::Array) {
        r.begin_array();
        int field = 0;
        for (; field < 9; ++field) {
            if (!r.next_element()) break;
            read_info_field(r, info, field);
        }
        if (field < 9) {
            // Missing trailing fields: only the lists have defaults.
            for (int f = field; f < 9; ++f)
                if (f != 5 && f != 7 && f != 8)
                    json::invalid_length(r, static_cast<std::size_t>(f), "struct InterchangeProjectInfoG with 9 elements");
        } else {
            r.end_positional();
        }
    } else if (next == Next::Object) {
        json::Fields fields{"name", "publisher", "description", "version", "license", "maintainer", "website", "topic", "usage"};
        r.begin_object();
        std::string key;
        while (r.next_key(key)) read_info_field(r, info, fields.match(r, key));
        fields.require(r, {0, 3});
    } else {
        r.invalid_type("struct InterchangeProjectInfoG");
    }
    r.expect_end();
    return info;
}

InterchangeProjectMetadataRaw read_meta(std::string_view text) {
    Reader r(text);
    InterchangeProjectMetadataRaw meta;
    Next next = r.peek_value();
    if (next == Next::Array) {
        r.begin_array();
        for (int field = 0; field < 6; ++field) {
            if (!r.next_element())
                json::invalid_length(r, static_cast<std::size_t>(field), "struct InterchangeProjectMetadataG with 6 elements");
            read_meta_field(r, meta, field);
        }
        r.end_positional();
    } else if (next == Next::Object) {
        json::Fields fields{"index", "created", "metamodel", "includesDerived", "includesImplied", "checksum"};
        r.begin_object();
        std::string key;
        while (r.next_key(key)) read_meta_field(r, meta, fields.match(r, key));
        fields.require(r, {0, 1});
    } else {
        r.invalid_type("struct InterchangeProjectMetadataG");
    }
    r.expect_end();
    return meta;
}

namespace {

boost::json::array string_array(const std::vector<std::string>& items) {
    boost::json::array out;
    for (auto& s : items) out.emplace_back(s);
    return out;
}

boost::json::object usage_json(const InterchangeProjectUsageRaw& usage) {
    boost::json::object o;
    std::visit([&](const auto& u) {
        using T = std::decay_t<decltype(u)>;
        if constexpr (std::is_same_v<T, UsageResource>) {
            o["resource"] = u.resource;
            if (u.version_constraint) o["versionConstraint"] = *u.version_constraint;
        } else if constexpr (std::is_same_v<T, UsageDirectory>) {
            o["dir"] = u.dir;
            o["publisher"] = u.publisher;
            o["name"] = u.name;
        } else if constexpr (std::is_same_v<T, UsageKparPath>) {
            o["kparPath"] = u.kpar_path;
            o["publisher"] = u.publisher;
            o["name"] = u.name;
        } else {
            o = u.object;
        }
    }, usage);
    return o;
}

boost::json::object info_json(const InterchangeProjectInfoRaw& info) {
    boost::json::object o;
    o["name"] = info.name;
    if (info.publisher) o["publisher"] = *info.publisher;
    if (info.description) o["description"] = *info.description;
    o["version"] = info.version;
    if (info.license) o["license"] = *info.license;
    if (!info.maintainer.empty()) o["maintainer"] = string_array(info.maintainer);
    if (info.website) o["website"] = *info.website;
    if (!info.topic.empty()) o["topic"] = string_array(info.topic);
    if (!info.usage.empty()) {
        boost::json::array usages;
        for (auto& u : info.usage) usages.emplace_back(usage_json(u));
        o["usage"] = std::move(usages);
    }
    return o;
}

boost::json::object meta_json(const InterchangeProjectMetadataRaw& meta) {
    boost::json::object o;
    boost::json::object index;
    for (auto& [k, v] : meta.index.entries) index[k] = v;
    o["index"] = std::move(index);
    o["created"] = meta.created;
    if (meta.metamodel) o["metamodel"] = *meta.metamodel;
    if (meta.includes_derived) o["includesDerived"] = *meta.includes_derived;
    if (meta.includes_implied) o["includesImplied"] = *meta.includes_implied;
    if (meta.checksum) {
        boost::json::object checksums;
        for (auto& [k, v] : meta.checksum->entries) {
            boost::json::object c;
            c["value"] = v.value;
            c["algorithm"] = v.algorithm;
            checksums[k] = std::move(c);
        }
        o["checksum"] = std::move(checksums);
    }
    return o;
}

std::string pretty(const boost::json::object& o) {
    std::string out;
    json::write_pretty(out, o);
    out += '\n';
    return out;
}

std::string compact(const boost::json::object& o) {
    std::string out;
    json::write_compact(out, o);
    return out;
}

}  // namespace

std::string to_pretty_json_text(const InterchangeProjectInfoRaw& info) { return pretty(info_json(info)); }
std::string to_pretty_json_text(const InterchangeProjectMetadataRaw& meta) { return pretty(meta_json(meta)); }
std::string to_compact_json_text(const InterchangeProjectInfoRaw& info) { return compact(info_json(info)); }
std::string to_compact_json_text(const InterchangeProjectMetadataRaw& meta) { return compact(meta_json(meta)); }

std::string describe_usage_keys(const boost::json::object& object) {
    if (object.empty()) return "no keys";
    std::string out;
    for (auto& entry : object) {
        if (!out.empty()) out += ", ";
        out += fmt::format("`{}`", std::string_view(entry.key()));
    }
    return out;
}

std::string unknown_usage_message(const UsageUnknown& usage) {
    return "unrecognized usage with " + describe_usage_keys(usage.object);
}

std::vector<std::string> backquote_each(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (auto& t : texts) out.push_back(fmt::format("`{}`", t));
    return out;
}

bool is_existing_file(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return false;
        throw fs_io_error(FsOp::IsFile, path, ec);
    }
    if (!std::filesystem::exists(status)) return false;
    return !std::filesystem::is_directory(status);
}

bool project_files_exist(const std::string& directory) {
    std::filesystem::path dir(directory);
    if (is_existing_file((dir / ".project.json").string())) return true;
    return is_existing_file((dir / ".meta.json").string());
}

}  // namespace pelmar_core::model
