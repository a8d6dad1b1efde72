#include "convert.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <fmt/format.h>

#include <cmath>

#include "radude/package_manager/iri.hpp"
#include "radude/package_manager/stored_logins.hpp"

#include "errors.hpp"

#include <unistd.h>

namespace py = pybind11;
using namespace pelmar_core;

namespace pelmar_py {

namespace {
// The UTF-8 text of a `str`; a string that cannot be encoded (a lone
// surrogate) raises the interpreter's own UnicodeEncodeError.
std::string utf8_text(py::handle text) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (!data) throw py::error_already_set();
    return std::string(data, static_cast<std::size_t>(size));
}
}  // namespace

std::string str_arg(py::handle value, const char* name) {
    if (!PyUnicode_Check(value.ptr()))
        throw py::type_error(fmt::format("argument '{}': '{}' object is not an instance of 'str'", name, Py_TYPE(value.ptr())->tp_name));
    return utf8_text(value);
}

std::optional<std::string> opt_str_arg(py::handle value, const char* name) {
    if (value.is_none()) return std::nullopt;
    return str_arg(value, name);
}

bool bool_arg(py::handle value, const char* name) {
    if (!PyBool_Check(value.ptr()))
        throw py::type_error(fmt::format("argument '{}': '{}' object is not an instance of 'bool'", name, Py_TYPE(value.ptr())->tp_name));
    return value.ptr() == Py_True;
}

namespace {
// The attribute `field` of a record given from Python; a missing attribute is
// a conversion failure of that field, like a value of the wrong type.
py::object field_of(py::handle object, const char* record, const char* field) {
    try {
        return object.attr(field);
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_AttributeError)) throw;
        throw py::type_error(fmt::format("failed to extract field {}.{}: {}", record, field, py::str(e.value()).cast<std::string>()));
    }
}
std::vector<std::string> str_list_field(py::handle object, const char* record, const char* field) {
    std::vector<std::string> out;
    py::object value = field_of(object, record, field);
    if (!PyList_Check(value.ptr())) throw py::type_error(fmt::format("failed to extract field {}.{}: expected a list of str", record, field));
    for (auto item : value) {
        if (!PyUnicode_Check(item.ptr())) throw py::type_error(fmt::format("failed to extract field {}.{}: expected a list of str", record, field));
        out.push_back(utf8_text(item));
    }
    return out;
}
bool bool_field(py::handle object, const char* record, const char* field) {
    py::object value = field_of(object, record, field);
    if (!PyBool_Check(value.ptr())) throw py::type_error(fmt::format("failed to extract field {}.{}: expected bool", record, field));
    return value.ptr() == Py_True;
}
std::optional<std::string> opt_str_field(py::handle object, const char* record, const char* field) {
    py::object value = field_of(object, record, field);
    if (value.is_none()) return std::nullopt;
    if (!PyUnicode_Check(value.ptr())) throw py::type_error(fmt::format("failed to extract field {}.{}: expected str or None", record, field));
    return utf8_text(value);
}

// Runs the conversion of one argument; its type errors name the argument.
template <class F>
auto named_argument(const char* name, F&& convert) {
    try {
        return convert();
    } catch (const py::type_error& e) {
        throw py::type_error(fmt::format("argument '{}': {}", name, e.what()));
    }
}
}  // namespace

ResolutionSpec resolution_from_py(py::handle value) {
    return named_argument("resolution", [&] {
        ResolutionSpec spec;
        spec.index = str_list_field(value, "ResolutionSpec", "index");
        spec.default_index = str_list_field(value, "ResolutionSpec", "default_index");
        spec.no_index = bool_field(value, "ResolutionSpec", "no_index");
        spec.include_std = bool_field(value, "ResolutionSpec", "include_std");
        spec.use_config = bool_field(value, "ResolutionSpec", "use_config");
        return spec;
    });
}

AuthSpec auth_from_py(py::handle value) {
    return named_argument("auth", [&] {
        AuthSpec spec;
        if (value.is_none()) return spec;
        auto kind = opt_str_field(value, "AuthSpec", "kind");
        if (!kind) throw py::type_error("failed to extract field AuthSpec.kind: expected str");
        spec.kind = *kind;
        spec.url_glob = opt_str_field(value, "AuthSpec", "url_glob");
        spec.secret = opt_str_field(value, "AuthSpec", "secret");
        spec.username = opt_str_field(value, "AuthSpec", "username");
        spec.label = opt_str_field(value, "AuthSpec", "label");
        spec.keyring = bool_field(value, "AuthSpec", "keyring");
        return spec;
    });
}

void check_auth(const AuthSpec& spec) {
    if (spec.kind == "none" || spec.kind == "env") return;
    if (spec.kind != "basic" && spec.kind != "bearer") throw py::value_error(fmt::format("unknown AuthPolicy kind `{}`", spec.kind));
    if (!spec.url_glob || !spec.secret || (spec.kind == "basic" && !spec.username))
        throw py::value_error("incomplete AuthPolicy description");
}

auth::AuthPolicy build_auth_policy(const AuthSpec& spec) {
    check_auth(spec);
    auth::AuthPolicy policy;
    if (spec.kind == "env") {
        // The environment is read while the GIL keeps Python threads from
        // changing it; the credential store may be slow to answer, so other
        // Python threads run meanwhile.
        auto variables = auth::environment_variables();
        std::optional<PmError> failure;
        {
            py::gil_scoped_release release;
            try {
                if (spec.keyring) {
                    auto backend = credential_store::secret_service_keyring();
                    policy = auth::env_auth_policy(variables, backend.get(), credential_store::credentials_lock_path());
                } else {
                    policy = auth::env_auth_policy(variables, nullptr, {});
                }
            } catch (const PmError& e) {
                failure = e;
            }
        }
        if (failure) raise_kind(Kind::Auth, alternate_error_text(*failure));
        return policy;
    }
    if (spec.kind == "basic")
        policy.entries.push_back({*spec.url_glob, {{auth::Secret::Kind::Basic, *spec.username, *spec.secret}, {std::nullopt, *spec.username}}});
    else if (spec.kind == "bearer")
        policy.entries.push_back({*spec.url_glob, {{auth::Secret::Kind::Bearer, {}, *spec.secret}, {std::nullopt, spec.label.value_or("python")}}});
    return policy;
}

// ---- JSON values ----

py::object json_value_to_py(const boost::json::value& value) {
    switch (value.kind()) {
    case boost::json::kind::null: return py::none();
    case boost::json::kind::bool_: return py::bool_(value.get_bool());
    case boost::json::kind::int64: return py::int_(value.get_int64());
    case boost::json::kind::uint64: return py::reinterpret_steal<py::object>(PyLong_FromUnsignedLongLong(value.get_uint64()));
    case boost::json::kind::double_: return py::float_(value.get_double());
    case boost::json::kind::string: return py::str(std::string(value.get_string()));
    case boost::json::kind::array: {
        py::list list;
        for (auto& item : value.get_array()) list.append(json_value_to_py(item));
        return list;
    }
    case boost::json::kind::object: {
        py::dict dict;
        for (auto& entry : value.get_object()) dict[py::str(std::string(entry.key()))] = json_value_to_py(entry.value());
        return dict;
    }
    }
    return py::none();
}

boost::json::value py_to_json_value(py::handle value) {
    if (value.is_none()) return nullptr;
    if (Py_TYPE(value.ptr()) == &PyBool_Type) return value.ptr() == Py_True;
    if (PyUnicode_Check(value.ptr())) return boost::json::value(utf8_text(value));
    if (PyLong_Check(value.ptr())) {
        long long v = PyLong_AsLongLong(value.ptr());
        if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
        if (v >= 0) return static_cast<std::uint64_t>(v);
        return static_cast<std::int64_t>(v);
    }
    if (PyFloat_Check(value.ptr())) {
        double d = PyFloat_AsDouble(value.ptr());
        if (!std::isfinite(d)) throw py::value_error(fmt::format("`{}` is not valid JSON", std::isnan(d) ? "NaN" : d > 0 ? "inf" : "-inf"));
        return d;
    }
    if (PyDict_Check(value.ptr())) return py_dict_to_json_object(value);
    if (PyList_Check(value.ptr())) {
        boost::json::array array;
        for (auto item : value) array.push_back(py_to_json_value(item));
        return array;
    }
    throw py::type_error(fmt::format("`{}` cannot appear in a usage: expected a value JSON can hold", py::str(py::type::of(value)).cast<std::string>()));
}

boost::json::object py_dict_to_json_object(py::handle value) {
    boost::json::object object;
    for (auto item : py::reinterpret_borrow<py::dict>(value)) {
        if (!PyUnicode_Check(item.first.ptr())) throw py::type_error("a usage's keys must be strings, as JSON requires");
        object[utf8_text(item.first)] = py_to_json_value(item.second);
    }
    return object;
}

// ---- records from Python ----

namespace {
std::optional<std::string> dict_opt_str(const py::dict& d, const char* key) {
    if (!d.contains(key) || d[key].is_none()) return std::nullopt;
    if (!PyUnicode_Check(d[key].ptr())) throw py::type_error(fmt::format("`{}` must be a str or None", key));
    return utf8_text(d[key]);
}
std::string dict_str(const py::dict& d, const char* key) {
    auto v = dict_opt_str(d, key);
    if (!v) throw py::type_error(fmt::format("missing field `{}`", key));
    return *v;
}
std::vector<std::string> dict_strs(const py::dict& d, const char* key) {
    std::vector<std::string> out;
    if (!d.contains(key) || d[key].is_none()) return out;
    for (auto item : d[key]) out.push_back(item.cast<std::string>());
    return out;
}
}  // namespace

model::InterchangeProjectUsageRaw usage_from_py(py::handle value) {
    if (!PyDict_Check(value.ptr())) throw py::type_error("argument 'usage': expected a usage dict");
    auto object = py_dict_to_json_object(value);
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = object.find(key);
        if (it == object.end() || !it->value().is_string()) return std::nullopt;
        return std::string(it->value().get_string());
    };
    if (auto resource = text("resource")) {
        auto it = object.find("version_constraint");
        if (it == object.end() || it->value().is_null() || it->value().is_string())
            return model::UsageResource{*resource, text("version_constraint")};
    }
    if (text("dir") && text("publisher") && text("name")) return model::UsageDirectory{*text("dir"), *text("publisher"), *text("name")};
    if (text("kpar_path") && text("publisher") && text("name"))
        return model::UsageKparPath{*text("kpar_path"), *text("publisher"), *text("name")};
    return model::UsageUnknown{std::move(object)};
}

model::InterchangeProjectInfoRaw info_from_py(py::handle value) {
    auto d = py::reinterpret_borrow<py::dict>(value);
    model::InterchangeProjectInfoRaw info;
    info.name = dict_str(d, "name");
    info.publisher = dict_opt_str(d, "publisher");
    info.description = dict_opt_str(d, "description");
    info.version = dict_str(d, "version");
    info.license = dict_opt_str(d, "license");
    info.maintainer = dict_strs(d, "maintainer");
    info.website = dict_opt_str(d, "website");
    info.topic = dict_strs(d, "topic");
    if (d.contains("usage") && !d["usage"].is_none())
        for (auto item : d["usage"]) info.usage.push_back(usage_from_py(item));
    return info;
}

model::InterchangeProjectMetadataRaw meta_from_py(py::handle value) {
    auto d = py::reinterpret_borrow<py::dict>(value);
    model::InterchangeProjectMetadataRaw meta;
    if (d.contains("index"))
        for (auto item : py::reinterpret_borrow<py::dict>(d["index"])) meta.index.set(item.first.cast<std::string>(), item.second.cast<std::string>());
    meta.created = dict_str(d, "created");
    meta.metamodel = dict_opt_str(d, "metamodel");
    auto flag = [&](const char* key) -> std::optional<bool> {
        if (!d.contains(key) || d[key].is_none()) return std::nullopt;
        return d[key].cast<bool>();
    };
    meta.includes_derived = flag("includes_derived");
    meta.includes_implied = flag("includes_implied");
    if (d.contains("checksum") && !d["checksum"].is_none()) {
        meta.checksum.emplace();
        for (auto item : py::reinterpret_borrow<py::dict>(d["checksum"])) {
            auto c = py::reinterpret_borrow<py::dict>(item.second);
            meta.checksum->set(item.first.cast<std::string>(), {dict_str(c, "value"), dict_str(c, "algorithm")});
        }
    }
    return meta;
}

stdlib::ProjectMap provided_from_py(py::handle value) {
    stdlib::ProjectMap map;
    if (!PyList_Check(value.ptr())) throw py::type_error("argument 'provided': expected a list");
    for (auto item : value) {
        auto tuple = py::reinterpret_borrow<py::sequence>(item);
        if (py::len(tuple) != 3) throw py::type_error("argument 'provided': each item is (iri, info, meta)");
        std::string iri = str_arg(tuple[0], "provided");
        if (auto error = iri::parse_error(iri)) throw py::value_error(fmt::format("invalid IRI `{}`: {}", iri, *error));
        map[iri].push_back(stdlib::InMemoryProject::make(info_from_py(tuple[1]), meta_from_py(tuple[2])));
    }
    return map;
}

// ---- records to Python ----

namespace {
py::object opt(const std::optional<std::string>& value) { return value ? py::object(py::str(*value)) : py::object(py::none()); }
py::object opt(const std::optional<bool>& value) { return value ? py::object(py::bool_(*value)) : py::object(py::none()); }
}  // namespace

py::list strings_to_py(const std::vector<std::string>& items) {
    py::list list(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) list[i] = py::str(items[i]);
    return list;
}

py::dict usage_to_py(const model::InterchangeProjectUsageRaw& usage) {
    py::dict d;
    if (auto r = std::get_if<model::UsageResource>(&usage)) {
        d["resource"] = r->resource;
        d["version_constraint"] = opt(r->version_constraint);
    } else if (auto dir = std::get_if<model::UsageDirectory>(&usage)) {
        d["dir"] = dir->dir;
        d["publisher"] = dir->publisher;
        d["name"] = dir->name;
    } else if (auto k = std::get_if<model::UsageKparPath>(&usage)) {
        d["kpar_path"] = k->kpar_path;
        d["publisher"] = k->publisher;
        d["name"] = k->name;
    } else {
        d = py::reinterpret_borrow<py::dict>(json_value_to_py(std::get<model::UsageUnknown>(usage).object));
    }
    return d;
}

py::dict info_to_py(const model::InterchangeProjectInfoRaw& info) {
    py::dict d;
    d["name"] = info.name;
    d["publisher"] = opt(info.publisher);
    d["description"] = opt(info.description);
    d["version"] = info.version;
    d["license"] = opt(info.license);
    d["maintainer"] = strings_to_py(info.maintainer);
    d["website"] = opt(info.website);
    d["topic"] = strings_to_py(info.topic);
    py::list usages(info.usage.size());
    for (std::size_t i = 0; i < info.usage.size(); ++i) usages[i] = usage_to_py(info.usage[i]);
    d["usage"] = usages;
    return d;
}

py::dict meta_to_py(const model::InterchangeProjectMetadataRaw& meta) {
    py::dict d;
    py::dict index;
    for (auto& [k, v] : meta.index.entries) index[py::str(k)] = v;
    d["index"] = index;
    d["created"] = meta.created;
    d["metamodel"] = opt(meta.metamodel);
    d["includes_derived"] = opt(meta.includes_derived);
    d["includes_implied"] = opt(meta.includes_implied);
    if (meta.checksum) {
        py::dict checksums;
        for (auto& [path, c] : meta.checksum->entries) {
            py::dict entry;
            entry["value"] = c.value;
            entry["algorithm"] = c.algorithm;
            checksums[py::str(path)] = entry;
        }
        d["checksum"] = checksums;
    } else {
        d["checksum"] = py::none();
    }
    return d;
}

py::dict lock_project_to_py(const lock::Project& project) {
    py::dict d;
    d["publisher"] = opt(project.publisher);
    d["name"] = project.name;
    d["version"] = project.version;
    d["exports"] = strings_to_py(project.exports);
    d["identifiers"] = strings_to_py(project.identifiers);
    d["usages"] = strings_to_py(project.usages);
    std::vector<std::string> sources;
    for (auto& s : project.sources) sources.push_back(s.to_toml_inline());
    d["sources"] = strings_to_py(sources);
    return d;
}

py::dict env_project_to_py(const env::EnvProject& entry) {
    py::dict d;
    d["publisher"] = opt(entry.publisher);
    d["name"] = entry.name;
    d["version"] = entry.version;
    d["path"] = entry.path;
    d["identifiers"] = strings_to_py(entry.identifiers);
    d["usages"] = strings_to_py(entry.usages);
    d["editable"] = entry.editable;
    d["workspace"] = entry.workspace;
    if (entry.checksum) {
        py::dict c;
        c[entry.checksum->kind == env::EnvProjectChecksum::Kind::Src ? "src_cksum" : "kpar_cksum"] = entry.checksum->value;
        d["checksum"] = c;
    } else {
        d["checksum"] = py::none();
    }
    return d;
}

py::dict sync_outcome_to_py(const commands::SyncOutcome& outcome) {
    auto items = [](const std::vector<std::pair<std::string, std::string>>& list) {
        py::list out(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            py::dict item;
            item["iri"] = list[i].first;
            item["version"] = list[i].second;
            out[i] = item;
        }
        return out;
    };
    py::dict d;
    d["installed"] = items(outcome.installed);
    d["pruned"] = items(outcome.pruned);
    d["kept"] = items(outcome.kept);
    return d;
}

py::dict conflict_to_py(const commands::SolveConflict& c) {
    py::dict d;
    using K = commands::SolveConflict::Kind;
    d["kind"] = c.kind == K::Constraint ? "Constraint" : c.kind == K::NoVersions ? "NoVersions" : "NotFound";
    d["iri"] = c.iri;
    if (c.kind == K::NotFound) {
        d["reason"] = c.reason;
        return d;
    }
    d["constraint"] = c.constraint;
    if (c.kind == K::NoVersions) {
        d["defaulted"] = c.defaulted;
        d["found"] = strings_to_py(c.found);
    }
    d["required_by"] = opt(c.required_by);
    return d;
}

}  // namespace pelmar_py
