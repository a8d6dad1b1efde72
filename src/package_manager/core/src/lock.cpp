#include "radude/package_manager/lock.hpp"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "radude/package_manager/iri.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/relative_path.hpp"
#include "radude/package_manager/semver.hpp"

namespace pelmar_core::lock {

namespace {
constexpr std::string_view target = "pelmar_core::lock";

const char* const location_keys[] = {"editable", "src_path", "kpar_path", "remote_kpar", "index_kpar", "remote_src", "remote_git"};
}  // namespace

std::string toml_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) out += fmt::format("\\u{:04X}", static_cast<unsigned>(c));
            else out += c;
        }
    }
    return out + "\"";
}

std::string multiline_string_array(const std::vector<std::string>& items) {
    std::string out = "[";
    for (auto& item : items) out += "\n    " + toml_string(item) + ",";
    return out + "\n]";
}

std::string_view Source::location_key() const { return location_keys[static_cast<int>(kind)]; }

std::string Source::to_toml_inline() const {
    std::string out = fmt::format("{{ {} = {}", location_key(), toml_string(location));
    if (is_kpar()) out += fmt::format(", kpar_size = {}, kpar_digest = {}", kpar_size, toml_string(digest));
    else if (has_checksum()) out += fmt::format(", checksum = {}", toml_string(digest));
    return out + " }";
}

std::optional<LockSourceChecksum> source_checksum(const Source& source) {
    if (source.is_kpar()) return LockSourceChecksum{LockSourceChecksum::Kind::Kpar, source.digest};
    if (source.has_checksum()) return LockSourceChecksum{LockSourceChecksum::Kind::Src, source.digest};
    return std::nullopt;
}

OverrideSource to_override_source(const Source& source) {
    using K = Source::Kind;
    using O = OverrideSource::Kind;
    switch (source.kind) {
    case K::Editable: return {O::Editable, source.location};
    case K::LocalSrc: return {O::LocalSrc, source.location};
    case K::LocalKpar: return {O::LocalKpar, source.location};
    case K::RemoteKpar:
    case K::IndexKpar: return {O::RemoteKpar, source.location};
    case K::RemoteSrc: return {O::RemoteSrc, source.location};
    case K::RemoteGit: return {O::RemoteGit, source.location};
    }
    return {O::Editable, source.location};
}

std::string Project::to_toml_table() const {
    std::string out;
    if (publisher) out += "publisher = " + toml_string(*publisher) + "\n";
    out += "name = " + toml_string(name) + "\n";
    out += "version = " + toml_string(version) + "\n";
    if (!exports.empty()) out += "exports = " + multiline_string_array(exports) + "\n";
    if (!identifiers.empty()) out += "identifiers = " + multiline_string_array(identifiers) + "\n";
    if (!usages.empty()) out += "usages = " + multiline_string_array(usages) + "\n";
    if (!sources.empty()) {
        out += "sources = [";
        for (auto& s : sources) out += "\n    " + s.to_toml_inline() + ",";
        out += "\n]\n";
    }
    return out;
}

std::string Lock::to_toml() const {
    std::string out(generated_header);
    out += "lock_version = " + toml_string(lock_version) + "\n";
    for (auto& project : projects) out += "\n[[project]]\n" + project.to_toml_table();
    return out;
}

// ---- parsing ----

namespace {

PmError toml_error(const std::string& message) {
    return PmError("LockParseError::Toml", "failed to parse lockfile: " + message);
}

std::string describe_node(const toml::node& node) {
    if (auto s = node.as_string()) return fmt::format("string \"{}\"", s->get());
    if (auto i = node.as_integer()) return fmt::format("integer `{}`", i->get());
    if (auto f = node.as_floating_point()) return fmt::format("floating point `{}`", f->get());
    if (auto b = node.as_boolean()) return fmt::format("boolean `{}`", b->get());
    if (node.is_array()) return "sequence";
    if (node.is_table()) return "map";
    return "date-time";
}

[[noreturn]] void invalid_type(const toml::node& node, std::string_view expected) {
    throw toml_error(fmt::format("invalid type: {}, expected {}", describe_node(node), expected));
}

// Entries of a table in document order (toml++ keeps tables sorted by key).
std::vector<std::pair<std::string, const toml::node*>> in_document_order(const toml::table& table) {
    std::vector<std::tuple<toml::source_position, std::string, const toml::node*>> entries;
    for (auto&& [key, value] : table) entries.emplace_back(key.source().begin, std::string(key.str()), &value);
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) {
        auto& pa = std::get<0>(a);
        auto& pb = std::get<0>(b);
        return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
    });
    std::vector<std::pair<std::string, const toml::node*>> out;
    for (auto& [pos, key, node] : entries) out.emplace_back(key, node);
    return out;
}

std::string render_value(const toml::node& node) {
    if (auto s = node.as_string()) return toml_string(s->get());
    std::ostringstream os;
    node.visit([&](auto& n) { os << n; });
    return os.str();
}

void warn_unknown_keys(const toml::table& document) {
    if (!log::enabled(log::Level::Warn, target)) return;
    static const std::set<std::string_view> project_keys{"name", "version", "publisher", "exports", "identifiers", "usages", "sources"};
    static const std::set<std::string_view> source_keys{"editable", "src_path", "checksum", "kpar_path", "kpar_size",
                                                        "kpar_digest", "remote_kpar", "index_kpar", "remote_src", "remote_git"};
    for (auto& [key, node] : in_document_order(document))
        if (key != "lock_version" && key != "project") log::warn(target, fmt::format("unknown field `{}` in lockfile", key));
    auto projects = document.get_as<toml::array>("project");
    if (!projects || !projects->is_array_of_tables()) return;
    for (auto& element : *projects) {
        auto& table = *element.as_table();
        std::string description = "project without name";
        if (auto name = table.get("name")) description = fmt::format("project with name `{}`", render_value(*name));
        for (auto& [key, node] : in_document_order(table)) {
            if (!project_keys.count(key)) log::warn(target, fmt::format("unknown field `{}` in {} in lockfile", key, description));
            if (key == "sources" && node->is_array()) {
                for (auto& source : *node->as_array()) {
                    auto source_table = source.as_table();
                    if (!source_table) continue;
                    for (auto& [source_key, value] : in_document_order(*source_table))
                        if (!source_keys.count(source_key))
                            log::warn(target, fmt::format("unknown field `{}` in source for {} in lockfile", source_key, description));
                }
            }
        }
    }
}

std::string get_string(const toml::table& table, std::string_view key, bool& found) {
    auto node = table.get(key);
    found = node != nullptr;
    if (!node) return {};
    if (!node->is_string()) invalid_type(*node, "a string");
    return node->as_string()->get();
}

std::vector<std::string> get_string_list(const toml::table& table, std::string_view key) {
    std::vector<std::string> out;
    auto node = table.get(key);
    if (!node) return out;
    if (!node->is_array()) invalid_type(*node, "a sequence");
    for (auto& element : *node->as_array()) {
        if (!element.is_string()) invalid_type(element, "a string");
        out.push_back(element.as_string()->get());
    }
    return out;
}

// Tries the kinds in declaration order; the first whose keys are all present
// with the right types wins.
std::optional<Source> try_source(const toml::table& table, Source::Kind kind) {
    Source source;
    source.kind = kind;
    auto text = [&](std::string_view key, std::string& out) {
        auto node = table.get(key);
        if (!node || !node->is_string()) return false;
        out = node->as_string()->get();
        return true;
    };
    if (!text(location_keys[static_cast<int>(kind)], source.location)) return std::nullopt;
    if (source.is_kpar()) {
        auto size = table.get("kpar_size");
        if (!size || !size->is_integer() || size->as_integer()->get() < 1) return std::nullopt;
        source.kpar_size = static_cast<std::uint64_t>(size->as_integer()->get());
        if (!text("kpar_digest", source.digest)) return std::nullopt;
    } else if (source.has_checksum()) {
        if (!text("checksum", source.digest)) return std::nullopt;
    }
    return source;
}

Source read_source(const toml::node& node) {
    if (auto table = node.as_table()) {
        for (int k = 0; k < 7; ++k)
            if (auto source = try_source(*table, static_cast<Source::Kind>(k))) return *source;
    }
    throw toml_error("data did not match any variant of untagged enum Source");
}

Project read_project(const toml::table& table) {
    Project project;
    bool found = false;
    project.name = get_string(table, "name", found);
    if (!found) throw toml_error("missing field `name`");
    project.version = get_string(table, "version", found);
    if (!found) throw toml_error("missing field `version`");
    auto publisher = get_string(table, "publisher", found);
    if (found) project.publisher = publisher;
    project.exports = get_string_list(table, "exports");
    project.identifiers = get_string_list(table, "identifiers");
    project.usages = get_string_list(table, "usages");
    if (auto sources = table.get("sources")) {
        if (!sources->is_array()) invalid_type(*sources, "a sequence");
        for (auto& s : *sources->as_array()) project.sources.push_back(read_source(s));
    }
    return project;
}

}  // namespace

Lock Lock::from_toml(std::string_view text) {
    toml::table document;
    try {
        document = toml::parse(text);
    } catch (const toml::parse_error& e) {
        auto& at = e.source().begin;
        throw PmError("LockParseError::TomlEdit",
                      fmt::format("failed to parse lockfile: TOML parse error at line {}, column {}: {}", at.line, at.column, e.description()));
    }
    auto version = document.get("lock_version");
    if (!version || !version->is_string()) throw PmError("LockParseError::Version", "lockfile version is missing");
    if (version->as_string()->get() != current_version)
        throw PmError("LockParseError::Version",
                      fmt::format("lockfile version `{}` is not supported; regenerate it with a lock operation", version->as_string()->get()));
    warn_unknown_keys(document);

    Lock lock;
    lock.lock_version = version->as_string()->get();
    if (auto projects = document.get("project")) {
        if (!projects->is_array()) invalid_type(*projects, "a sequence");
        for (auto& element : *projects->as_array()) {
            if (!element.is_table()) invalid_type(element, "struct Project");
            lock.projects.push_back(read_project(*element.as_table()));
        }
    }
    lock.validate();
    return lock;
}

// ---- validation ----

namespace {
bool is_lower_hex64(std::string_view digest) {
    return digest.size() == 64 &&
           std::all_of(digest.begin(), digest.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
}  // namespace

void Lock::validate() const {
    if (lock_version != current_version)
        throw PmError("LockValidationError::UnsupportedVersion",
                      fmt::format("lockfile version `{}` is not supported; regenerate it with a lock operation", lock_version));
    std::set<std::optional<std::string>> identities;
    std::set<std::string> symbols;
    for (auto& project : projects) {
        std::optional<std::string> identity;
        if (!project.identifiers.empty()) identity = project.identifiers.front();
        if (!identities.insert(identity).second) {
            if (identity)
                throw PmError("LockValidationError::ProjectIdCollision",
                              fmt::format("project identifier `{}` is\nspecified by more than one project in lockfile", *identity));
            throw PmError("LockValidationError::ProjectWithoutId", fmt::format("project `{}` does not have an identifier", project.name));
        }
        for (auto& symbol : project.exports)
            if (!symbols.insert(symbol).second)
                throw PmError("LockValidationError::NameCollision",
                              fmt::format("symbol name `{}` is exported by more than one project in lockfile", symbol));
    }
    std::set<std::string> provided;
    for (auto& project : projects) {
        if (auto error = semver_error(project.version))
            log::warn(target, fmt::format("invalid semantic version `{}` for project `{}`\n         {}", project.version, project.name, *error));
        if (!project.identifiers.empty()) provided.insert(project.identifiers.front());
    }
    for (auto& project : projects)
        for (auto& usage : project.usages)
            if (!provided.count(usage))
                throw PmError("LockValidationError::UnsatisfiedUsage",
                              fmt::format("unsatisfied usage `{}` for project `{}` in lockfile", usage, project.name));
    for (auto& project : projects) {
        for (auto& source : project.sources) {
            using K = Source::Kind;
            if (source.kind == K::Editable || source.kind == K::LocalSrc || source.kind == K::LocalKpar) {
                // Paths from the lock file stay inside the workspace root.
                int mode = source.kind == K::LocalKpar ? 1 : 3;
                if (auto error = check_confined_path(source.location, mode))
                    throw PmError("LockValidationError::InvalidSourcePath",
                                  fmt::format("invalid source path provided for project `{}` in lockfile", project.name),
                                  std::make_shared<PmError>(relative_path_error(*error, source.location)));
            } else if (auto error = iri::parse_error(source.location)) {
                throw PmError("LockValidationError::InvalidSourceUrl",
                              fmt::format("invalid source URL provided for project `{}` in lockfile", project.name),
                              std::make_shared<PmError>("IriParseError", *error));
            }
            if ((source.is_kpar() || source.has_checksum()) && !is_lower_hex64(source.digest))
                throw PmError("LockValidationError::InvalidDigestFormat",
                              fmt::format("invalid format of {} digest `{}` for project `{}` in lockfile",
                                          source.is_kpar() ? "kpar" : "project canonical", source.digest, project.name));
        }
    }
}

// ---- canonical order ----

namespace {
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

bool source_less(const Source& a, const Source& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    using K = Source::Kind;
    bool is_path = a.kind == K::Editable || a.kind == K::LocalSrc || a.kind == K::LocalKpar;
    if (a.location != b.location) {
        if (is_path) {
            auto ca = components(a.location), cb = components(b.location);
            if (ca != cb) return ca < cb;
        } else {
            return a.location < b.location;
        }
    }
    if (a.is_kpar() && a.kpar_size != b.kpar_size) return a.kpar_size < b.kpar_size;
    return a.digest < b.digest;
}

void lower_ascii(std::string& text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}
}  // namespace

Lock Lock::canonicalize() && {
    for (auto& project : projects) {
        std::stable_sort(project.exports.begin(), project.exports.end());
        std::stable_sort(project.usages.begin(), project.usages.end());
        std::stable_sort(project.sources.begin(), project.sources.end(), source_less);
    }
    std::stable_sort(projects.begin(), projects.end(), [](const Project& a, const Project& b) {
        if (a.name != b.name) return a.name < b.name;
        if (a.exports != b.exports) return a.exports < b.exports;
        if (a.identifiers != b.identifiers) return a.identifiers < b.identifiers;
        return a.version < b.version;
    });
    for (auto& project : projects)
        for (auto& source : project.sources)
            if (source.is_kpar() || source.has_checksum()) lower_ascii(source.digest);
    return std::move(*this);
}

// ---- pruning ----

std::optional<std::vector<Project>> Lock::remove_usage(const std::optional<std::string>& publisher, std::string_view name,
                                                       std::string_view usage) {
    std::unordered_map<std::string, std::size_t> identity;
    std::vector<bool> kept(projects.size(), false);
    std::deque<std::size_t> queue;
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        auto& p = projects[i];
        if (!p.identifiers.empty()) identity[p.identifiers.front()] = i;
        bool editable = p.sources.size() == 1 && p.sources[0].kind == Source::Kind::Editable &&
                        !check_relative_path(p.sources[0].location, 2);
        if (!editable) continue;
        kept[i] = true;
        if (p.publisher == publisher && p.name == name) {
            current = i;  // the last match wins; an earlier one stays kept without being followed
        } else {
            queue.push_back(i);
        }
    }
    if (!current) return std::nullopt;

    auto& usages = projects[*current].usages;
    std::optional<std::size_t> noted;
    for (std::size_t u = 0; u < usages.size(); ++u) {
        if (usages[u] == usage) {
            noted = u;
            continue;
        }
        auto found = identity.find(usages[u]);
        if (found != identity.end() && !kept[found->second]) {
            kept[found->second] = true;
            queue.push_back(found->second);
        }
    }
    if (!noted) return std::vector<Project>{};
    usages.erase(usages.begin() + static_cast<std::ptrdiff_t>(*noted));
    while (!queue.empty()) {
        std::size_t i = queue.front();
        queue.pop_front();
        for (auto& u : projects[i].usages) {
            auto found = identity.find(u);
            if (found != identity.end() && !kept[found->second]) {
                kept[found->second] = true;
                queue.push_back(found->second);
            }
        }
    }
    std::vector<Project> removed, rest;
    for (std::size_t i = 0; i < projects.size(); ++i) (kept[i] ? rest : removed).push_back(std::move(projects[i]));
    projects = std::move(rest);
    return removed;
}

}  // namespace pelmar_core::lock
