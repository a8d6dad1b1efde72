#include "radude/package_manager/commands.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdio>
#include <set>

#include <unistd.h>

#include "radude/package_manager/discover.hpp"
#include "radude/package_manager/error_texts.hpp"
#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/git.hpp"
#include "radude/package_manager/http.hpp"
#include "radude/package_manager/index_list.hpp"
#include "radude/package_manager/index_location.hpp"
#include "radude/package_manager/iri_normalize.hpp"
#include "radude/package_manager/kpar.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/project.hpp"
#include "radude/package_manager/relative_path.hpp"
#include "radude/package_manager/semver.hpp"
#include "radude/package_manager/version_solver.hpp"

namespace pelmar_core::commands {

namespace fs = std::filesystem;

// ---- context ----

ProjectContext project_context(const std::string& path) {
    std::optional<project::LocalSrcProject> found;
    try {
        found = discover::discover_project(path);
    } catch (const PmError& e) {
        throw PmError("ProjectContext::Discover", format_error_chain(e));
    }
    if (!found)
        throw PmError("ProjectContext::NotFound",
                      fmt::format("`{}` is not inside a project - neither it nor any of its parent directories contain a SysML v2 or KerML project", path));
    ProjectContext context;
    std::error_code ec;
    context.project_root = fs::canonical(found->directory, ec).string();
    if (ec) throw PmError("ProjectContext::Canonicalize", fs_io_error(FsOp::Canonicalize, found->directory, ec).what());
    try {
        context.workspace = discover::discover_workspace(context.project_root);
    } catch (const PmError& e) {
        throw PmError("ProjectContext::Workspace", format_error_chain(e));
    }
    auto base = context.workspace ? fs::path(context.workspace->root) : fs::path(context.project_root);
    context.env_dir = (base / env::default_env_name).string();
    if (model::is_existing_file((fs::path(context.env_dir) / "env.toml").string())) {
        try {
            context.environment = env::LocalDirectoryEnvironment::open(context.env_dir);
        } catch (const PmError& e) {
            throw PmError("ProjectContext::Env", format_error_chain(e));
        }
    }
    return context;
}

std::string context_root(const ProjectContext& context) {
    return context.workspace ? context.workspace->root : context.project_root;
}

// ---- lock ----

namespace {

std::vector<std::string> usage_iris(const model::InterchangeProjectInfoRaw& info) {
    std::vector<std::string> out;
    for (auto& usage : info.usage) {
        if (auto r = std::get_if<model::UsageResource>(&usage)) out.push_back(r->resource);
        else if (auto d = std::get_if<model::UsageDirectory>(&usage)) out.push_back(iri_normalize::publisher_name_iri(d->publisher, d->name));
        else if (auto k = std::get_if<model::UsageKparPath>(&usage)) out.push_back(iri_normalize::publisher_name_iri(k->publisher, k->name));
    }
    return out;
}

std::vector<std::string> exports_of(const std::optional<model::InterchangeProjectMetadataRaw>& meta) {
    std::vector<std::string> out;
    if (meta)
        for (auto& [symbol, file] : meta->index.entries) out.push_back(symbol);
    return out;
}

// Lexical relative path of `target` below `root`, or nothing when it leaves it.
std::optional<std::string> relative_inside(const fs::path& root, const fs::path& target) {
    auto rel = target.lexically_normal().lexically_relative(root.lexically_normal());
    if (rel.empty()) return std::nullopt;
    if (rel == ".") return std::string(".");
    for (auto& part : rel)
        if (part == "..") return std::nullopt;
    return rel.generic_string();
}

struct Candidate {
    lock::Project project;
    std::string directory;  // where the project's files lie, when on disk
    model::InterchangeProjectInfoRaw info;
    const index_location::IndexLocation* index = nullptr;  // records still to be fetched from this index
    Version version;
    bool multiple_versions = false;  // from a source that may offer several versions (an index)
    bool member = false;             // a workspace member, locked as editable already
};

// One package of the solve: a usage key with the first usage met for it.
struct PackageInfo {
    std::string key;
    model::InterchangeProjectUsageRaw usage;
    fs::path base;           // where the declaring project lies
    std::string declared_by;  // the declaring project's name
    bool fetched = false;     // declared by a project fetched from elsewhere
    std::optional<std::vector<Candidate>> candidates;
};

// A usage the root requests, with the project that declares it.
struct RootUsage {
    solve::Package package;
    model::InterchangeProjectUsageRaw usage;
    std::string declared_by;
};

std::string constraint_text(const model::InterchangeProjectUsageRaw& usage) {
    auto resource = std::get_if<model::UsageResource>(&usage);
    return resource && resource->version_constraint ? *resource->version_constraint : "*";
}

// Answers the version solver: candidates from the provided projects, the
// workspace, the environment, local paths, package indexes, archive URLs and
// repositories; versions are candidate indices.
class LockProvider final : public solve::SolverProvider {
public:
    LockProvider(const ProjectContext& context, const stdlib::ProjectMap& provided, const std::vector<index_location::IndexLocation>& indexes)
        : context_(context), provided_(provided), indexes_(indexes), root_(context_root(context)) {
        packages_.push_back({});  // the root
    }

    // The editable projects of the workspace (or the project alone) and the usages they request.
    void add_editables() {
        if (context_.workspace) {
            for (auto& member : context_.workspace->info.projects) add_editable(fs::path(root_) / member.path, member.path, member.iris);
        } else {
            add_editable(context_.project_root, ".", {});
        }
        for (auto& [info, name, base] : editable_infos_)
            for (auto& usage : info.usage) root_usages_.push_back({package_of(usage, base, name, false), usage, name});
    }

    std::optional<solve::VersionIndex> choose_version(solve::Package package, const solve::DiscreteHashSet& allowed) override {
        try {
            return choose(package, allowed);
        } catch (const SolveFailure&) {
            throw;
        } catch (const PmError& e) {
            if (is_request_failure(e)) throw;
            throw SolveFailure(fmt::format("unable to select version of `{}`: {}", package_text(package), e.what()), chain_text(e), {},
                               "choosing_version", e.cause());
        }
    }

    std::vector<std::pair<solve::Package, solve::DiscreteHashSet>> dependencies(solve::Package package, solve::VersionIndex version) override {
        try {
            return dependencies_of(package, version);
        } catch (const SolveFailure&) {
            throw;
        } catch (const PmError& e) {
            // Request failures keep their own kind so that the caller can
            // tell refused credentials and broken indexes apart.
            if (is_request_failure(e)) throw;
            auto reason = chain_text(e);
            auto iri = e.fields.count("iri") ? e.fields.at("iri") : packages_[package].key;
            auto message = package == 0 ? fmt::format("failed to retrieve project(s): {}", e.what())
                                        : fmt::format("failed to retrieve usages of `{}`: {}", package_text(package), e.what());
            throw SolveFailure(message, reason, {{SolveConflict::Kind::NotFound, iri, {}, false, {}, std::nullopt, reason}}, "retrieval",
                               e.cause());
        }
    }

private:
    static bool is_request_failure(const PmError& e) {
        for (const PmError* cause = &e; cause; cause = cause->cause().get())
            if (cause->kind().rfind("HttpSourceError::", 0) == 0 || cause->kind().rfind("AuthError::", 0) == 0) return true;
        return false;
    }

    static std::string chain_text(const PmError& e) {
        auto text = format_error_chain(e);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    std::optional<solve::VersionIndex> choose(solve::Package package, const solve::DiscreteHashSet& allowed) {
        if (!allowed.cofinite) {
            std::optional<solve::VersionIndex> choice;
            if (!allowed.held.empty()) choice = *allowed.held.begin();
            log::debug("pelmar_core::solve::pubgrub",
                       fmt::format("choosing version for request ({})", choice ? "Some(" + std::to_string(*choice) + ")" : "None"));
            return choice;
        }
        if (package == 0) {
            log::debug("pelmar_core::solve::pubgrub", "unknown version for request");
            return std::nullopt;
        }
        auto& candidates = candidates_of(package);
        std::vector<std::size_t> order(candidates.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return candidates[b].version < candidates[a].version; });
        for (auto index : order)
            if (allowed.contains(index)) {
                log::debug("pelmar_core::solve::pubgrub", fmt::format("chose version for {}: {}", package_text(package), index));
                return index;
            }
        log::debug("pelmar_core::solve::pubgrub", fmt::format("no allowed versions for {}", package_text(package)));
        return std::nullopt;
    }

    std::vector<std::pair<solve::Package, solve::DiscreteHashSet>> dependencies_of(solve::Package package, solve::VersionIndex version) {
        std::vector<std::pair<solve::Package, model::InterchangeProjectUsageRaw>> usages;
        if (package == 0) {
            for (auto& root : root_usages_) usages.emplace_back(root.package, root.usage);
        } else {
            auto& candidate = candidates_of(package).at(version);
            if (candidate.index) complete_from_index(candidate, packages_[package].key);
            auto base = candidate.directory.empty() ? packages_[package].base : fs::path(candidate.directory);
            // Usages of a project fetched from elsewhere may not reach local files or ssh.
            bool fetched = packages_[package].fetched;
            for (auto& source : candidate.project.sources)
                fetched |= source.kind == lock::Source::Kind::RemoteGit || source.kind == lock::Source::Kind::IndexKpar ||
                           source.kind == lock::Source::Kind::RemoteKpar || source.kind == lock::Source::Kind::RemoteSrc;
            for (auto& usage : candidate.info.usage) {
                if (auto unknown = std::get_if<model::UsageUnknown>(&usage))
                    throw PmError("ResolutionError::UnsupportedUsageType",
                                  fmt::format("usage of `{}` is not supported: {}", candidate.project.name, model::unknown_usage_message(*unknown)));
                usages.emplace_back(package_of(usage, base, candidate.project.name, fetched), usage);
            }
        }
        std::vector<std::pair<solve::Package, solve::DiscreteHashSet>> out;
        for (auto& [dependency, usage] : usages) out.emplace_back(dependency, allowed_set(dependency, usage));
        return out;
    }

public:
    std::string package_text(solve::Package package) const override {
        if (package == 0) return "requested project(s)";
        auto base = packages_[package].base.string();
        return usage_display(packages_[package].usage, &base);
    }

    // The lock of a solution: the editable projects, then the chosen candidates.
    lock::Lock lock_of(const std::vector<std::pair<solve::Package, solve::VersionIndex>>& decisions) {
        lock::Lock result;
        result.projects = editables_;
        for (auto& [package, version] : decisions) {
            if (package == 0) continue;
            auto& candidate = candidates_of(package).at(version);
            if (candidate.member) continue;
            if (candidate.index) complete_from_index(candidate, packages_[package].key);
            // One project reached under two of its identifiers is locked once.
            auto same = std::find_if(result.projects.begin(), result.projects.end(), [&](const lock::Project& p) {
                return p.name == candidate.project.name && p.version == candidate.project.version && p.sources == candidate.project.sources;
            });
            if (same != result.projects.end()) {
                for (auto& id : candidate.project.identifiers)
                    if (std::find(same->identifiers.begin(), same->identifiers.end(), id) == same->identifiers.end()) same->identifiers.push_back(id);
                continue;
            }
            result.projects.push_back(candidate.project);
        }
        result = std::move(result).canonicalize();
        result.validate();
        return result;
    }

    // The conflict entries of a failure, in the order of its derivation.
    std::vector<SolveConflict> conflicts(const solve::DerivationNode& node) {
        std::vector<SolveConflict> out;
        collect(node, out);
        return out;
    }

    // The failure's text: a dedicated message for one unusable version
    // constraint, else the explanation of the derivation.
    std::string failure_message(const solve::DerivationNode& root, const std::vector<SolveConflict>& found, std::string& report) {
        report = solve::explain(root, *this);
        if (found.size() == 1 && found[0].kind == SolveConflict::Kind::NoVersions) {
            auto& c = found[0];
            return fmt::format("{}: project `{}`\nwas found, but the {}\nwas not satisfied by any of the found versions:\n{}",
                               c.defaulted ? "no usable version" : "requested version unavailable", c.iri,
                               fmt::format("{} version constraint `{}`", c.defaulted ? "default" : "requested", c.constraint),
                               fmt::join(c.found, ", "));
        }
        return fmt::format("failed to satisfy usage constraints:\n{}\n", report);
    }

private:
    solve::Package package_of(const model::InterchangeProjectUsageRaw& usage, const fs::path& base, const std::string& declared_by, bool fetched) {
        std::string key = usage_iris_of(usage);
        if (auto it = by_key_.find(key); it != by_key_.end()) return it->second;
        auto package = packages_.size();
        packages_.push_back({key, usage, base, declared_by, fetched, std::nullopt});
        by_key_[key] = package;
        return package;
    }

    static std::string usage_iris_of(const model::InterchangeProjectUsageRaw& usage) {
        if (auto r = std::get_if<model::UsageResource>(&usage)) return r->resource;
        if (auto d = std::get_if<model::UsageDirectory>(&usage)) return iri_normalize::publisher_name_iri(d->publisher, d->name);
        if (auto k = std::get_if<model::UsageKparPath>(&usage)) return iri_normalize::publisher_name_iri(k->publisher, k->name);
        throw PmError("ResolutionError::UnsupportedUsageType",
                      fmt::format("usage is not supported: {}", model::unknown_usage_message(std::get<model::UsageUnknown>(usage))));
    }

    // The versions a usage admits among its package's candidates.
    solve::DiscreteHashSet allowed_set(solve::Package package, const model::InterchangeProjectUsageRaw& usage) {
        auto& candidates = candidates_of(package);
        auto resource = std::get_if<model::UsageResource>(&usage);
        if (!resource) return solve::DiscreteHashSet::full();
        std::optional<VersionReq> req;
        if (resource->version_constraint) {
            try {
                req = VersionReq::parse(*resource->version_constraint);
            } catch (const PmError& e) {
                throw PmError("ResolutionError::InvalidUsage", fmt::format("invalid version constraint `{}` for `{}`: {}",
                                                                           *resource->version_constraint, resource->resource, e.what()));
            }
        } else if (default_in_force(candidates)) {
            req = VersionReq::parse("*");
        }
        if (!req) return solve::DiscreteHashSet::full();
        solve::DiscreteHashSet set;
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (req->matches(candidates[i].version)) set.held.insert(i);
        return set;
    }

    static bool default_in_force(const std::vector<Candidate>& candidates) {
        return std::any_of(candidates.begin(), candidates.end(), [](auto& c) { return c.multiple_versions; });
    }

    void add_editable(const fs::path& dir, std::string path, std::vector<std::string> identifiers) {
        project::LocalSrcProject source{dir.string(), path, std::nullopt};
        auto files = project::get_project(source);
        if (!files.info) throw PmError("LockError::MissingInfo", fmt::format("project at `{}` is missing `.project.json`", dir.string()));
        lock::Project p;
        p.publisher = files.info->publisher;
        p.name = files.info->name;
        p.version = files.info->version;
        p.exports = exports_of(files.meta);
        p.identifiers = identifiers;
        p.usages = usage_iris(*files.info);
        p.sources = {lock::Source::editable(path)};
        for (auto& id : identifiers) members_[id] = editables_.size();
        editables_.push_back(p);
        editable_infos_.push_back({*files.info, p.name, dir});
    }

    // Candidates are looked up once per package, in the order the sources answer.
    std::vector<Candidate>& candidates_of(solve::Package package) {
        auto& info = packages_[package];
        if (!info.candidates) {
            try {
                info.candidates = find_candidates(info);
            } catch (const SolveFailure&) {
                throw;
            } catch (const PmError& e) {
                PmError named = e;  // which usage could not be looked up
                named.with("iri", info.key);
                throw named;
            }
        }
        return *info.candidates;
    }

    std::vector<Candidate> find_candidates(const PackageInfo& info) {
        std::vector<Candidate> raw;
        bool single_source = true;  // a directory or archive path: its one project must be valid
        if (auto member = members_.find(info.key); member != members_.end()) {
            auto& [member_info, name, dir] = editable_infos_[member->second];
            Candidate c;
            c.info = member_info;
            c.directory = dir.string();
            c.project = editables_[member->second];
            c.member = true;
            raw.push_back(std::move(c));
        } else if (auto d = std::get_if<model::UsageDirectory>(&info.usage)) {
            raw.push_back(directory_candidate(info.key, info.base / d->dir, info.declared_by));
        } else if (auto k = std::get_if<model::UsageKparPath>(&info.usage)) {
            raw.push_back(kpar_candidate(info.key, info.base / k->kpar_path, info.declared_by));
        } else {
            single_source = false;
            raw = candidates_for(info.key);
            if (raw.empty()) {
                // A repository named by its URL: cloned, then locked by its URL.
                auto made = git::GitProject::from_usage(info.usage, info.fetched);
                if (auto repository = std::get_if<git::GitProject>(&made)) {
                    auto& files = repository->get_project();
                    if (!files.info || !files.meta)
                        throw PmError("ResolutionError::MissingInfoMeta",
                                      fmt::format("repository `{}` is missing `.project.json` and/or `.meta.json` files", info.key));
                    Candidate c = candidate_from(*files.info, files.meta, info.key);
                    c.project.sources = {{lock::Source::Kind::RemoteGit, info.key, {}, 0}};
                    raw.push_back(std::move(c));
                } else if (std::get<std::string>(made).find("is refused in a fetched project") != std::string::npos) {
                    throw PmError("ResolutionError::Unresolvable",
                                  fmt::format("usage IRI `{}` is not resolvable: {}", info.key, std::get<std::string>(made)));
                }
            }
        }
        std::vector<Candidate> out;
        for (auto& c : raw) {
            try {
                c.version = Version::parse(c.project.version);
            } catch (const PmError& e) {
                if (single_source)
                    throw PmError("ResolutionError::InvalidResolvedVersion",
                                  fmt::format("usage `{}` resolved to a project that has an invalid version", info.key), std::make_shared<PmError>(e));
                log::debug("pelmar_core::solve::pubgrub",
                           fmt::format("candidate project for `{}` has invalid version `{}`: {}", info.key, c.project.version, e.what()));
                continue;
            }
            out.push_back(std::move(c));
        }
        return out;
    }

    Candidate candidate_from(const model::InterchangeProjectInfoRaw& info, const std::optional<model::InterchangeProjectMetadataRaw>& meta,
                             const std::string& iri) {
        Candidate c;
        c.info = info;
        c.project.publisher = info.publisher;
        c.project.name = info.name;
        c.project.version = info.version;
        c.project.exports = exports_of(meta);
        c.project.identifiers = {iri};
        c.project.usages = usage_iris(info);
        return c;
    }

    Candidate directory_candidate(const std::string& iri, const fs::path& dir, const std::string& required_by) {
        auto rel = relative_inside(root_, dir);
        if (!rel)
            throw PmError("ResolutionError::PathUsage",
                          fmt::format("directory usage `{}` of `{}` leads outside the workspace root", dir.string(), required_by));
        project::LocalSrcProject source{dir.string(), *rel, std::nullopt};
        auto files = project::get_project(source);
        if (!files.info || !files.meta)
            throw PmError("ResolutionError::MissingInfoMeta",
                          fmt::format("project at `{}` is missing `.project.json` and/or `.meta.json` files", dir.string()));
        Candidate c = candidate_from(*files.info, files.meta, iri);
        c.directory = dir.string();
        c.project.sources = {{lock::Source::Kind::LocalSrc, *rel, project::project_digest(*files.info, *files.meta), 0}};
        return c;
    }

    Candidate kpar_candidate(const std::string& iri, const fs::path& file, const std::string& required_by) {
        auto rel = relative_inside(root_, file);
        if (!rel)
            throw PmError("ResolutionError::PathUsage",
                          fmt::format("KPAR path usage `{}` of `{}` leads outside the workspace root", file.string(), required_by));
        std::string bytes;
        try {
            bytes = project::read_text_file(file.string());
        } catch (const PmError& e) {
            throw PmError("ResolutionError::Io", format_error_chain(e));
        }
        kpar::LocalKparProject archive_project{file.string(), std::nullopt};
        auto archive = archive_project.open_archive();
        auto info = archive_project.read_info_entry(*archive);
        auto meta = archive_project.read_meta_entry(*archive);
        if (!info || !meta)
            throw PmError("ResolutionError::MissingInfoMeta",
                          fmt::format("KPAR `{}` is missing `.project.json` and/or `.meta.json` files", file.string()));
        Candidate c = candidate_from(*info, meta, iri);
        c.project.sources = {{lock::Source::Kind::LocalKpar, *rel, index_location::sha256_hex(bytes), bytes.size()}};
        return c;
    }

    // Fills a candidate listed by an index with its records.
    void complete_from_index(Candidate& c, const std::string& iri) {
        auto version = c.project.version;
        model::InterchangeProjectInfoRaw info;
        std::optional<model::InterchangeProjectMetadataRaw> meta;
        try {
            info = model::read_info(http::get(index_location::project_json_url(*c.index, iri, version)));
            meta = model::read_meta(http::get(index_location::meta_json_url(*c.index, iri, version)));
        } catch (const PmError& e) {
            // Request failures are the index's answer and are classified by
            // the caller; records that cannot be read leave the project's
            // usages unknown.
            for (const PmError* cause = &e; cause; cause = cause->cause().get())
                if (cause->kind().rfind("HttpSourceError::", 0) == 0 || cause->kind().rfind("AuthError::", 0) == 0) throw;
            auto error = std::make_shared<PmError>(e);
            std::string reason = format_error_chain(e);
            while (!reason.empty() && reason.back() == '\n') reason.pop_back();
            throw SolveFailure(fmt::format("failed to retrieve the usages of `{}` version {}", iri, version), reason,
                               {{SolveConflict::Kind::NotFound, iri, {}, false, {}, std::nullopt, reason}}, "retrieval", error);
        }
        c.info = info;
        c.project.publisher = info.publisher;
        c.project.name = info.name;
        c.project.exports = exports_of(meta);
        c.project.usages = usage_iris(info);
        c.index = nullptr;
    }

    std::vector<Candidate> index_candidates(const std::string& iri) {
        std::vector<Candidate> out;
        for (auto& location : indexes_) {
            auto listed = index_list::index_versions(location, iri);
            if (!listed) continue;
            for (auto& entry : *listed) {
                if (entry.status != "available") continue;
                std::string digest = entry.kpar_digest.rfind("sha256:", 0) == 0 ? entry.kpar_digest.substr(7) : entry.kpar_digest;
                Candidate c;
                c.index = &location;
                c.multiple_versions = true;
                c.project.name = iri;
                c.project.version = entry.version;
                c.project.identifiers = {iri};
                c.project.sources = {{lock::Source::Kind::IndexKpar, index_location::kpar_url(location, iri, entry.version), digest, entry.kpar_size}};
                out.push_back(std::move(c));
            }
            if (!out.empty()) break;  // the first index that lists the project answers
        }
        return out;
    }

    std::vector<Candidate> candidates_for(const std::string& iri) {
        // Provided projects answer for their IRI, even with an empty list.
        if (provided_.count(iri)) return local_candidates(iri);
        auto local = local_candidates(iri);
        if (!local.empty()) return local;
        auto indexed = index_candidates(iri);
        if (!indexed.empty()) return indexed;
        return url_candidates(iri);
    }

    // A project addressed by the http(s) URL of its archive.
    std::vector<Candidate> url_candidates(const std::string& iri) {
        std::vector<Candidate> out;
        if (iri.rfind("http://", 0) != 0 && iri.rfind("https://", 0) != 0) return out;
        std::string bytes;
        try {
            bytes = http::get(iri);
        } catch (const PmError& e) {
            if (e.fields.count("status") && e.fields.at("status") == "404") return out;
            throw;
        }
        if (bytes.rfind("PK\x03\x04", 0) != 0) return out;
        std::string pattern = (fs::temp_directory_path() / "pelmar-url-XXXXXX").string();
        int fd = mkstemp(pattern.data());
        if (fd < 0) throw fs_io_error(FsOp::CreateFile, pattern, std::error_code(errno, std::generic_category()));
        ::close(fd);
        struct Remove {
            std::string path;
            ~Remove() { std::remove(path.c_str()); }
        } remove{pattern};
        std::ofstream(pattern, std::ios::binary | std::ios::trunc) << bytes;
        kpar::LocalKparProject archive_project{pattern, std::nullopt};
        auto archive = archive_project.open_archive();
        auto info = archive_project.read_info_entry(*archive);
        auto meta = archive_project.read_meta_entry(*archive);
        if (!info || !meta) return out;
        Candidate c = candidate_from(*info, meta, iri);
        c.project.sources = {{lock::Source::Kind::RemoteKpar, iri, index_location::sha256_hex(bytes), bytes.size()}};
        out.push_back(std::move(c));
        return out;
    }

    std::vector<Candidate> local_candidates(const std::string& iri) {
        std::vector<Candidate> out;
        if (auto it = provided_.find(iri); it != provided_.end()) {
            for (auto& p : it->second) out.push_back(candidate_from(p.info, p.meta, iri));
            return out;
        }
        if (context_.environment) {
            for (auto& entry : context_.environment->metadata.projects) {
                if (!env::is_installed_entry(entry)) continue;
                if (std::find(entry.identifiers.begin(), entry.identifiers.end(), iri) == entry.identifiers.end()) continue;
                auto location = context_.environment->entry_location(entry);
                auto files = project::get_project(location);
                if (!files.info || !files.meta) continue;
                auto rel = relative_inside(root_, location.directory);
                if (!rel) continue;
                Candidate c = candidate_from(*files.info, files.meta, iri);
                c.directory = location.directory;
                for (auto& id : entry.identifiers)
                    if (id != iri) c.project.identifiers.push_back(id);
                c.project.sources = {{lock::Source::Kind::LocalSrc, *rel, project::project_digest(*files.info, *files.meta), 0}};
                out.push_back(std::move(c));
            }
        }
        return out;
    }

    // ---- failure entries ----

    std::vector<std::string> distinct_versions(solve::Package package, const solve::DiscreteHashSet* within) {
        std::vector<Version> versions;
        auto& candidates = candidates_of(package);
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (!within || within->contains(i)) versions.push_back(candidates[i].version);
        std::sort(versions.begin(), versions.end());
        std::vector<std::string> out;
        for (std::size_t i = 0; i < versions.size(); ++i)
            if (i == 0 || !(versions[i] == versions[i - 1])) out.push_back(versions[i].text());
        return out;
    }

    std::string name_of(solve::Package package, const solve::DiscreteHashSet& set) {
        if (package == 0) return {};
        auto& candidates = candidates_of(package);
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (set.contains(i)) return candidates[i].project.name;
        return packages_[package].declared_by;
    }

    // The usage behind a dependency of `depender` (at `set`) on `package` at `wanted`.
    std::pair<model::InterchangeProjectUsageRaw, std::string> responsible_usage(solve::Package depender, const solve::DiscreteHashSet& set,
                                                                                solve::Package package, const solve::DiscreteHashSet& wanted) {
        std::vector<std::pair<model::InterchangeProjectUsageRaw, std::string>> searched;
        if (depender == 0) {
            for (auto& root : root_usages_) searched.emplace_back(root.usage, root.declared_by);
        } else {
            auto& candidates = candidates_of(depender);
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (set.contains(i))
                    for (auto& usage : candidates[i].info.usage) searched.emplace_back(usage, candidates[i].project.name);
        }
        auto& key = packages_[package].key;
        auto reproduces = [&](const model::InterchangeProjectUsageRaw& usage) {
            auto resource = std::get_if<model::UsageResource>(&usage);
            if (!resource || !resource->version_constraint) return false;
            VersionReq req;
            try {
                req = VersionReq::parse(*resource->version_constraint);
            } catch (const PmError&) {
                return false;
            }
            auto& candidates = candidates_of(package);
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (req.matches(candidates[i].version) != wanted.contains(i)) return false;
            return true;
        };
        const std::pair<model::InterchangeProjectUsageRaw, std::string>* first = nullptr;
        for (auto& entry : searched) {
            std::string entry_key;
            try {
                entry_key = usage_iris_of(entry.first);
            } catch (const PmError&) {
                continue;
            }
            if (entry_key != key) continue;
            if (reproduces(entry.first)) return entry;
            if (!first) first = &entry;
        }
        if (first) return *first;
        return {packages_[package].usage, packages_[package].declared_by};
    }

    void push_unique(std::vector<SolveConflict>& out, SolveConflict conflict) {
        for (auto& c : out)
            if (c.kind == conflict.kind && c.iri == conflict.iri && c.constraint == conflict.constraint && c.defaulted == conflict.defaulted &&
                c.found == conflict.found && c.required_by == conflict.required_by)
                return;
        out.push_back(std::move(conflict));
    }

    void collect(const solve::DerivationNode& node, std::vector<SolveConflict>& out) {
        using solve::Cause;
        switch (node.cause.kind) {
        case Cause::Kind::Derived:
            collect(*node.first, out);
            collect(*node.second, out);
            return;
        case Cause::Kind::NotRoot:
        case Cause::Kind::Unavailable: return;
        case Cause::Kind::NoVersions: {
            auto package = node.cause.package;
            if (package == 0) return;
            auto& info = packages_[package];
            bool none = !node.cause.set.cofinite && node.cause.set.held.empty();
            push_unique(out, {SolveConflict::Kind::NoVersions, info.key, constraint_text(info.usage),
                              !std::holds_alternative<model::UsageResource>(info.usage) ? false
                                  : !std::get<model::UsageResource>(info.usage).version_constraint && default_in_force(candidates_of(package)),
                              distinct_versions(package, none ? nullptr : &node.cause.set), info.declared_by, {}});
            return;
        }
        case Cause::Kind::Dependency: {
            auto package = node.cause.dependency;
            if (package == 0) return;
            auto [usage, required_by] = responsible_usage(node.cause.package, node.cause.set, package, node.cause.dependency_set);
            auto resource = std::get_if<model::UsageResource>(&usage);
            bool defaulted = resource && !resource->version_constraint && default_in_force(candidates_of(package));
            auto& wanted = node.cause.dependency_set;
            if (!wanted.cofinite && wanted.held.empty()) {
                push_unique(out, {SolveConflict::Kind::NoVersions, packages_[package].key, constraint_text(usage), defaulted,
                                  distinct_versions(package, nullptr), required_by, {}});
            } else if ((resource && resource->version_constraint) || defaulted) {
                // A usage without constraint restricts nothing and is left out.
                push_unique(out, {SolveConflict::Kind::Constraint, packages_[package].key, constraint_text(usage), false, {}, required_by, {}});
            }
            return;
        }
        }
    }

    const ProjectContext& context_;
    const stdlib::ProjectMap& provided_;
    const std::vector<index_location::IndexLocation>& indexes_;
    std::string root_;
    std::vector<PackageInfo> packages_;
    std::map<std::string, solve::Package> by_key_;
    std::vector<RootUsage> root_usages_;
    std::vector<lock::Project> editables_;
    std::vector<std::tuple<model::InterchangeProjectInfoRaw, std::string, fs::path>> editable_infos_;
    std::map<std::string, std::size_t> members_;  // identifier -> editable project
};

}  // namespace

lock::Lock command_lock(const ProjectContext& context, const stdlib::ProjectMap& provided,
                        const std::vector<index_location::IndexLocation>& indexes) {
    // Versions are chosen by the conflict-driven solver: it backtracks to
    // older versions when a later usage rules a choice out, and when nothing
    // fits it reports the chain of facts that proves it.
    LockProvider provider(context, provided, indexes);
    provider.add_editables();
    std::vector<std::pair<solve::Package, solve::VersionIndex>> decisions;
    try {
        decisions = solve::solve(provider);
    } catch (const solve::NoSolution& failure) {
        auto conflicts = provider.conflicts(*failure.derivation);
        std::string report;
        auto message = provider.failure_message(*failure.derivation, conflicts, report);
        throw SolveFailure(message, report, std::move(conflicts));
    }
    return provider.lock_of(decisions);
}

// ---- sync ----

namespace {

PmError env_failure(const PmError& cause) { return PmError("SyncError::Env", format_error_chain(cause)); }

void write_file(const fs::path& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) throw fs_io_error(FsOp::MkDir, path.parent_path().string(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw fs_io_error(FsOp::CreateFile, path.string(), std::error_code(errno, std::generic_category()));
    out << content;
    if (!out) throw fs_io_error(FsOp::WriteFile, path.string(), std::error_code(EIO, std::generic_category()));
}

// Copies a source project (its two records and the files they name) into
// `target`; every file is read through the confined source reader.
void copy_project(const std::string& from, const fs::path& target, const model::InterchangeProjectMetadataRaw& meta) {
    for (const char* name : {".project.json", ".meta.json"}) write_file(target / name, project::read_source(from, name));
    for (auto& path : project::source_paths(meta)) {
        if (auto error = check_relative_path(path, 0)) throw relative_path_error(*error, path);
        write_file(target / path, project::read_source(from, path));
    }
}

// Copies a source directory after checking its digest; gives the digest.
std::string install_src(const std::string& from, const lock::Source& source, const fs::path& target, const std::string& name) {
    auto files = project::get_project(project::LocalSrcProject{from, source.location, std::nullopt});
    if (!files.info || !files.meta)
        throw PmError("LocalSrcError::MissingInfoMeta", fmt::format("project at `{}` is missing `.project.json` and/or `.meta.json` files", from));
    auto digest = project::project_digest(*files.info, *files.meta);
    if (digest != source.digest)
        throw PmError("LocalSrcError::DigestMismatch",
                      fmt::format("project `{}` at `{}` has digest `{}` but the lockfile expects `{}`", name, source.location, digest, source.digest));
    copy_project(from, target, *files.meta);
    return digest;
}

// Unpacks KPAR archive bytes after checking their size and digest; gives the digest.
std::string install_kpar_bytes(const std::string& from, const std::string& bytes, const lock::Source& source, const fs::path& target) {
    if (bytes.empty()) throw make_error("LocalKparError::EmptyKpar", {from});
    if (bytes.size() != source.kpar_size)
        throw make_error("LocalKparError::SizeMismatch", {from, std::to_string(bytes.size()), std::to_string(source.kpar_size)});
    auto digest = index_location::sha256_hex(bytes);
    if (digest != source.digest)
        throw make_error("LocalKparError::DigestMismatch", {from, digest, source.digest});
    std::string archive_path;
    std::optional<fs::path> temporary;
    {
        std::string pattern = (fs::temp_directory_path() / "pelmar-kpar-XXXXXX").string();
        int fd = mkstemp(pattern.data());
        if (fd < 0) throw fs_io_error(FsOp::CreateFile, pattern, std::error_code(errno, std::generic_category()));
        ::close(fd);
        temporary = pattern;
        std::ofstream(pattern, std::ios::binary | std::ios::trunc) << bytes;
        archive_path = pattern;
    }
    struct Remove {
        std::optional<fs::path>& path;
        ~Remove() {
            std::error_code ec;
            if (path) fs::remove(*path, ec);
        }
    } remove{temporary};
    kpar::LocalKparProject project{archive_path, std::nullopt};
    auto archive = project.open_archive();
    kpar::unpack(*archive, target.string());
    return digest;
}

// A local archive is checked and unpacked where it lies, read in chunks.
std::string install_kpar(const std::string& from, const lock::Source& source, const fs::path& target) {
    std::error_code ec;
    auto size = fs::file_size(from, ec);
    if (ec) throw fs_io_error(FsOp::Metadata, from, ec);
    if (size == 0) throw make_error("LocalKparError::EmptyKpar", {from});
    if (size != source.kpar_size)
        throw make_error("LocalKparError::SizeMismatch", {from, std::to_string(size), std::to_string(source.kpar_size)});
    auto digest = project::digest_file(from);
    if (digest != source.digest)
        throw make_error("LocalKparError::DigestMismatch", {from, digest, source.digest});
    kpar::LocalKparProject project{from, std::nullopt};
    auto archive = project.open_archive();
    kpar::unpack(*archive, target.string());
    return digest;
}

std::string join_url(std::string base, const std::string& path) {
    if (base.empty() || base.back() != '/') base += '/';
    return base + path;
}

// Fetches a remote source directory: its two records (checked against the
// locked digest) and the files they name.
std::string install_remote_src(const lock::Source& source, const fs::path& target) {
    auto info_text = http::get(join_url(source.location, ".project.json"));
    auto meta_text = http::get(join_url(source.location, ".meta.json"));
    auto info = model::read_info(info_text);
    auto meta = model::read_meta(meta_text);
    auto digest = project::project_digest(info, meta);
    if (digest != source.digest)
        throw PmError("LocalSrcError::DigestMismatch",
                      fmt::format("project at `{}` has digest `{}` but the lockfile expects `{}`", source.location, digest, source.digest));
    write_file(target / ".project.json", info_text);
    write_file(target / ".meta.json", meta_text);
    for (auto& path : project::source_paths(meta)) {
        if (auto error = check_relative_path(path, 0)) throw relative_path_error(*error, path);
        write_file(target / path, http::get(join_url(source.location, path)));
    }
    return digest;
}

// Clones a git source and copies the project out of the checkout.
void install_git(const lock::Source& source, const fs::path& target) {
    auto made = git::GitProject::from_usage(model::UsageResource{source.location, std::nullopt}, false);
    if (auto refusal = std::get_if<std::string>(&made)) throw PmError("GitProjectError::Refused", *refusal);
    auto& repository = std::get<git::GitProject>(made);
    auto& files = repository.get_project();
    if (!files.info || !files.meta)
        throw PmError("LocalSrcError::MissingInfoMeta", fmt::format("project at `{}` is missing `.project.json` and/or `.meta.json` files", source.location));
    copy_project(repository.checkout(), target, *files.meta);
}

bool in_lock(const lock::Lock& lock, const env::EnvProject& entry) {
    for (auto& p : lock.projects) {
        if (p.version != entry.version) continue;
        for (auto& id : entry.identifiers)
            if (std::find(p.identifiers.begin(), p.identifiers.end(), id) != p.identifiers.end()) return true;
    }
    return false;
}

}  // namespace

void do_sync(const lock::Lock& lock, env::LocalDirectoryEnvironment& environment, const std::string& root,
             const stdlib::ProjectMap& skip, bool no_prune, SyncOutcome& outcome) {
    auto write_env = [&] {
        try {
            environment.write_metadata();
        } catch (const PmError& e) {
            throw env_failure(e);
        }
    };
    for (auto& project : lock.projects) {
        if (!project.sources.empty() && project.sources.front().kind == lock::Source::Kind::Editable) continue;
        if (!project.identifiers.empty() && skip.count(project.identifiers.front())) continue;
        const std::string iri = project.identifiers.empty() ? project.name : project.identifiers.front();
        if (project.sources.empty())
            throw PmError("SyncError::Install", fmt::format("project `{}` ({}) has no source to install it from", project.name, iri));
        auto checksum = lock::source_checksum(project.sources.front());
        bool kept = false;
        std::vector<std::size_t> replaced;  // installed entries of this version whose content differs
        for (std::size_t i = 0; i < environment.metadata.projects.size(); ++i) {
            auto& entry = environment.metadata.projects[i];
            if (!env::is_installed_entry(entry) || entry.version != project.version) continue;
            if (std::find(entry.identifiers.begin(), entry.identifiers.end(), iri) == entry.identifiers.end()) continue;
            bool same = !checksum || (entry.checksum && entry.checksum->value == checksum->value &&
                                      (entry.checksum->kind == env::EnvProjectChecksum::Kind::Src) == (checksum->kind == lock::LockSourceChecksum::Kind::Src));
            if (same) kept = true;
            else replaced.push_back(i);
        }
        if (!kept) {
            for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
                auto path = fs::path(environment.root) / environment.metadata.projects[*it].path;
                std::error_code ec;
                fs::remove_all(path, ec);
                if (ec) throw env_failure(fs_io_error(FsOp::RmDir, path.string(), ec));
                environment.metadata.projects.erase(environment.metadata.projects.begin() + static_cast<std::ptrdiff_t>(*it));
            }
            if (!replaced.empty()) write_env();
        }
        if (kept) {
            outcome.kept.emplace_back(iri, project.version);
            continue;
        }
        const lock::Source* usable = nullptr;
        for (auto& source : project.sources)
            if (source.kind != lock::Source::Kind::Editable) { usable = &source; break; }
        if (!usable)
            throw PmError("SyncError::Install", fmt::format("project `{}` ({}) has no source to install it from", project.name, iri));
        bool local = usable->kind == lock::Source::Kind::LocalSrc || usable->kind == lock::Source::Kind::LocalKpar;
        if (local)
            if (auto error = check_confined_path(usable->location, usable->kind == lock::Source::Kind::LocalKpar ? 1 : 3))
                throw PmError("SyncError::Install", fmt::format("invalid source path for project `{}`", project.name),
                              std::make_shared<PmError>(relative_path_error(*error, usable->location)));
        auto from = (fs::path(root) / usable->location).string();
        auto install_path = env::choose_install_path(environment.metadata.projects, iri, project.version);
        try {
            environment.ensure_lib_dir();
        } catch (const PmError& e) {
            throw env_failure(e);
        }
        auto target = fs::path(environment.root) / install_path;
        env::EnvProjectChecksum recorded{env::EnvProjectChecksum::Kind::Src, {}};
        try {
            switch (usable->kind) {
            case lock::Source::Kind::LocalKpar: recorded = {env::EnvProjectChecksum::Kind::Kpar, install_kpar(from, *usable, target)}; break;
            case lock::Source::Kind::RemoteKpar:
            case lock::Source::Kind::IndexKpar:
                recorded = {env::EnvProjectChecksum::Kind::Kpar, install_kpar_bytes(usable->location, http::get(usable->location), *usable, target)};
                break;
            case lock::Source::Kind::RemoteSrc: recorded.value = install_remote_src(*usable, target); break;
            case lock::Source::Kind::RemoteGit: {
                install_git(*usable, target);
                auto files = project::get_project(project::LocalSrcProject{target.string(), std::nullopt, std::nullopt});
                recorded.value = project::project_digest(*files.info, *files.meta);
                break;
            }
            default: recorded.value = install_src(from, *usable, target, project.name);
            }
        } catch (const PmError& e) {
            std::error_code ec;
            fs::remove_all(target, ec);
            throw PmError("SyncError::Install", fmt::format("failed to install project `{}`", project.name), std::make_shared<PmError>(e));
        }
        project::LocalSrcProject installed{target.string(), install_path, std::nullopt};
        environment.metadata.add_project(project.identifiers, installed, false, false, recorded);
        outcome.installed.emplace_back(iri, project.version);
        // Recorded at once, so that a later failure leaves no installed
        // directory that env.toml does not know.
        write_env();
    }
    if (!no_prune) {
        std::vector<env::EnvProject> remaining;
        for (auto& entry : environment.metadata.projects) {
            if (!env::is_installed_entry(entry) || in_lock(lock, entry)) {
                remaining.push_back(entry);
                continue;
            }
            // The path was checked when env.toml was read: it stays inside lib/.
            std::error_code ec;
            fs::remove_all(fs::path(environment.root) / entry.path, ec);
            if (ec) throw env_failure(fs_io_error(FsOp::RmDir, (fs::path(environment.root) / entry.path).string(), ec));
            outcome.pruned.emplace_back(entry.identifiers.empty() ? entry.name : entry.identifiers.front(), entry.version);
        }
        environment.metadata.projects = std::move(remaining);
    }
    write_env();
}

env::LocalDirectoryEnvironment create_local_env(const std::string& env_dir) {
    std::error_code ec;
    if (fs::exists(env_dir, ec))
        throw make_error("LocalEnvCreateError::AlreadyExists", {env_dir});
    log::info("pelmar_core::commands::env", fmt::format("{:>12} env", "Creating"));
    fs::create_directories(env_dir, ec);
    if (ec) {
        auto cause = fs_io_error(FsOp::MkDir, env_dir, ec);
        throw make_error("LocalEnvCreateError::Write", {cause.what()}, std::make_shared<PmError>(cause));
    }
    auto canonical = fs::canonical(env_dir, ec).string();
    env::warn_obsolete_env_dir(canonical);
    auto toml_path = (fs::path(env_dir) / "env.toml").string();
    std::FILE* file = std::fopen(toml_path.c_str(), "wx");
    if (!file) {
        auto cause = fs_io_error(FsOp::CreateFile, toml_path, std::error_code(errno, std::generic_category()));
        throw make_error("LocalEnvCreateError::Write", {cause.what()}, std::make_shared<PmError>(cause));
    }
    auto text = env::EnvMetadata::new_empty().to_toml();
    // A short write or a failed close leaves a broken env.toml behind; report
    // it instead of handing out an environment that cannot be read back.
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int write_errno = written ? 0 : errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        write_errno = errno;
    }
    if (!written) {
        auto cause = fs_io_error(FsOp::WriteFile, toml_path, std::error_code(write_errno ? write_errno : EIO, std::generic_category()));
        throw make_error("LocalEnvCreateError::Write", {cause.what()}, std::make_shared<PmError>(cause));
    }
    env::LocalDirectoryEnvironment environment;
    environment.root = canonical;
    return environment;
}

}  // namespace pelmar_core::commands
