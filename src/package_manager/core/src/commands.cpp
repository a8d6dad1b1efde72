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
};

// A version requirement on a project, and who declared it.
struct Requirement {
    std::string constraint;
    std::string required_by;
    bool operator==(const Requirement& o) const { return constraint == o.constraint && required_by == o.required_by; }
};
using Requirements = std::map<std::string, std::vector<Requirement>>;

// A usage met after its project was already locked to a version that does
// not satisfy it: the lock starts again with that requirement known up front.
struct Reconsider {
    std::string iri;
    Requirement requirement;
    std::string chosen;  // the version it rejected
};

class Locker {
public:
    Locker(const ProjectContext& context, const stdlib::ProjectMap& provided, const std::vector<index_location::IndexLocation>& indexes,
           const Requirements& known)
        : context_(context), provided_(provided), indexes_(indexes), known_(known), root_(context_root(context)) {}

    lock::Lock run() {
        if (context_.workspace) {
            for (auto& member : context_.workspace->info.projects) {
                auto dir = fs::path(root_) / member.path;
                add_editable(dir, member.path, member.iris);
            }
        } else {
            add_editable(context_.project_root, ".", {});
        }
        while (!queue_.empty()) {
            auto pending = queue_.front();
            queue_.pop_front();
            if (locked_.count(pending.iri)) {
                check_locked(pending);
                continue;
            }
            fetched_ = pending.fetched;
            resolve(pending.iri, pending.usage, pending.required_by, pending.base);
        }
        lock::Lock result;
        result.projects = std::move(projects_);
        result = std::move(result).canonicalize();
        result.validate();
        return result;
    }

private:
    struct Pending {
        std::string iri;
        model::InterchangeProjectUsageRaw usage;
        std::string required_by;
        fs::path base;
        bool fetched = false;  // declared by a project fetched from elsewhere
    };

    // A later usage of an already locked project must accept its version.
    void check_locked(const Pending& pending) {
        auto resource = std::get_if<model::UsageResource>(&pending.usage);
        if (!resource || !resource->version_constraint) return;
        auto chosen = chosen_.find(pending.iri);
        if (chosen == chosen_.end()) return;
        VersionReq req;
        Version version;
        try {
            req = VersionReq::parse(*resource->version_constraint);
            version = Version::parse(chosen->second);
        } catch (const PmError&) {
            return;  // reported where the project is chosen
        }
        if (!req.matches(version)) throw Reconsider{pending.iri, {req.text(), pending.required_by}, chosen->second};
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
        for (auto& id : identifiers) locked_.insert(id);
        enqueue(*files.info, p.name, dir);
        projects_.push_back(std::move(p));
    }

    void enqueue(const model::InterchangeProjectInfoRaw& info, const std::string& required_by, const fs::path& base, bool fetched = false) {
        auto iris = usage_iris(info);
        std::size_t i = 0;
        for (auto& usage : info.usage) {
            if (auto unknown = std::get_if<model::UsageUnknown>(&usage))
                throw PmError("ResolutionError::UnsupportedUsageType", fmt::format("usage of `{}` is not supported: {}", required_by,
                                                                                   model::unknown_usage_message(*unknown)));
            queue_.push_back({iris[i++], usage, required_by, base, fetched});
        }
    }

    void lock_candidate(Candidate c, const std::string& iri, const fs::path& base, bool fetched = false) {
        locked_.insert(iri);
        chosen_[iri] = c.project.version;
        for (auto& id : c.project.identifiers) locked_.insert(id);
        enqueue(c.info, c.project.name, c.directory.empty() ? base : fs::path(c.directory), fetched || fetched_);
        projects_.push_back(std::move(c.project));
    }

    void resolve(const std::string& iri, const model::InterchangeProjectUsageRaw& usage, const std::string& required_by, const fs::path& base) {
        if (auto d = std::get_if<model::UsageDirectory>(&usage)) return lock_directory(iri, base / d->dir, required_by, base);
        if (auto k = std::get_if<model::UsageKparPath>(&usage)) return lock_kpar(iri, base / k->kpar_path, required_by, base);
        auto& resource = std::get<model::UsageResource>(usage);
        std::optional<VersionReq> req;
        if (resource.version_constraint) {
            try {
                req = VersionReq::parse(*resource.version_constraint);
            } catch (const PmError& e) {
                throw PmError("ResolutionError::InvalidUsage",
                              fmt::format("invalid version constraint `{}` for `{}`: {}", *resource.version_constraint, iri, e.what()));
            }
        }
        std::vector<Candidate> candidates = candidates_for(iri);
        if (candidates.empty()) {
            // A repository named by its URL: cloned, then locked by its URL.
            auto made = git::GitProject::from_usage(usage, fetched_);
            if (auto repository = std::get_if<git::GitProject>(&made)) {
                auto& files = repository->get_project();
                if (!files.info || !files.meta)
                    throw PmError("ResolutionError::MissingInfoMeta", fmt::format("repository `{}` is missing `.project.json` and/or `.meta.json` files", iri));
                Candidate c;
                c.info = *files.info;
                c.project.publisher = files.info->publisher;
                c.project.name = files.info->name;
                c.project.version = files.info->version;
                c.project.exports = exports_of(files.meta);
                c.project.identifiers = {iri};
                c.project.usages = usage_iris(*files.info);
                c.project.sources = {{lock::Source::Kind::RemoteGit, iri, {}, 0}};
                candidates.push_back(std::move(c));
                // Usages of a fetched project may not reach local files or ssh.
                if (req && !req->matches(Version::parse(candidates.back().project.version))) candidates.clear();
                else return lock_candidate(std::move(candidates.back()), iri, base, true);
            } else if (std::get<std::string>(made).find("is refused in a fetched project") != std::string::npos) {
                throw PmError("ResolutionError::Unresolvable", fmt::format("usage IRI `{}` is not resolvable: {}", iri, std::get<std::string>(made)));
            }
        }
        std::optional<Candidate> best;
        std::optional<Version> best_version;
        std::vector<std::string> found;
        for (auto& c : candidates) {
            found.push_back(c.project.version);
            Version v;
            try {
                v = Version::parse(c.project.version);
            } catch (const PmError&) {
                continue;
            }
            if (req && !req->matches(v)) continue;
            if (!satisfies_known(iri, v)) continue;
            if (!best_version || *best_version < v) {
                best_version = v;
                best = c;
            }
        }
        if (best && best->index) complete_from_index(*best, iri);
        if (!best) throw no_versions(iri, req, required_by, found);
        lock_candidate(std::move(*best), iri, base);
    }

    bool satisfies_known(const std::string& iri, const Version& version) const {
        auto it = known_.find(iri);
        if (it == known_.end()) return true;
        for (auto& requirement : it->second)
            if (!VersionReq::parse(requirement.constraint).matches(version)) return false;
        return true;
    }

    // No candidate satisfies the usage together with the requirements that
    // earlier attempts met for the same project.
    SolveFailure no_versions(const std::string& iri, const std::optional<VersionReq>& req, const std::string& required_by,
                             const std::vector<std::string>& found) const {
        std::vector<SolveConflict> conflicts;
        std::string report;
        if (auto it = known_.find(iri); it != known_.end()) {
            for (auto& requirement : it->second) {
                conflicts.push_back({SolveConflict::Kind::Constraint, iri, requirement.constraint, false, {}, requirement.required_by, {}});
                report += fmt::format("requested version constraint `{}` of `{}` required by `{}`\n", requirement.constraint, iri,
                                      requirement.required_by);
            }
        }
        std::string constraint = req ? req->text() : "*";
        conflicts.push_back({SolveConflict::Kind::NoVersions, iri, constraint, !req, found, required_by, {}});
        report += fmt::format("{} version constraint `{}` of `{}` required by `{}`: no usable version{}", req ? "requested" : "default",
                              constraint, iri, required_by, conflicts.size() > 1 ? " satisfies all of these" : "");
        if (!found.empty()) report += fmt::format(" (found {})", fmt::join(found, ", "));
        return SolveFailure(fmt::format("failed to satisfy usage constraints:\n{}", report), report, std::move(conflicts));
    }

    // Fills a candidate chosen from an index with its records.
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
        Candidate c;
        c.info = *info;
        c.project.publisher = info->publisher;
        c.project.name = info->name;
        c.project.version = info->version;
        c.project.exports = exports_of(meta);
        c.project.identifiers = {iri};
        c.project.usages = usage_iris(*info);
        c.project.sources = {{lock::Source::Kind::RemoteKpar, iri, index_location::sha256_hex(bytes), bytes.size()}};
        out.push_back(std::move(c));
        return out;
    }

    std::vector<Candidate> local_candidates(const std::string& iri) {
        std::vector<Candidate> out;
        if (auto it = provided_.find(iri); it != provided_.end()) {
            for (auto& p : it->second) {
                Candidate c;
                c.info = p.info;
                c.project.publisher = p.info.publisher;
                c.project.name = p.info.name;
                c.project.version = p.info.version;
                c.project.exports = exports_of(p.meta);
                c.project.identifiers = {iri};
                c.project.usages = usage_iris(p.info);
                out.push_back(std::move(c));
            }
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
                Candidate c;
                c.info = *files.info;
                c.directory = location.directory;
                c.project.publisher = files.info->publisher;
                c.project.name = files.info->name;
                c.project.version = files.info->version;
                c.project.exports = exports_of(files.meta);
                c.project.identifiers = {iri};
                for (auto& id : entry.identifiers)
                    if (id != iri) c.project.identifiers.push_back(id);
                c.project.usages = usage_iris(*files.info);
                c.project.sources = {{lock::Source::Kind::LocalSrc, *rel, project::project_digest(*files.info, *files.meta), 0}};
                out.push_back(std::move(c));
            }
        }
        return out;
    }

    void lock_directory(const std::string& iri, const fs::path& dir, const std::string& required_by, const fs::path& base) {
        auto rel = relative_inside(root_, dir);
        if (!rel)
            throw PmError("ResolutionError::PathUsage",
                          fmt::format("directory usage `{}` of `{}` leads outside the workspace root", dir.string(), required_by));
        project::LocalSrcProject source{dir.string(), *rel, std::nullopt};
        auto files = project::get_project(source);
        if (!files.info || !files.meta)
            throw PmError("ResolutionError::MissingInfoMeta", fmt::format("project at `{}` is missing `.project.json` and/or `.meta.json` files", dir.string()));
        Candidate c;
        c.info = *files.info;
        c.directory = dir.string();
        c.project.publisher = files.info->publisher;
        c.project.name = files.info->name;
        c.project.version = files.info->version;
        c.project.exports = exports_of(files.meta);
        c.project.identifiers = {iri};
        c.project.usages = usage_iris(*files.info);
        c.project.sources = {{lock::Source::Kind::LocalSrc, *rel, project::project_digest(*files.info, *files.meta), 0}};
        lock_candidate(std::move(c), iri, base);
    }

    void lock_kpar(const std::string& iri, const fs::path& file, const std::string& required_by, const fs::path& base) {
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
            throw PmError("ResolutionError::MissingInfoMeta", fmt::format("KPAR `{}` is missing `.project.json` and/or `.meta.json` files", file.string()));
        Candidate c;
        c.info = *info;
        c.project.publisher = info->publisher;
        c.project.name = info->name;
        c.project.version = info->version;
        c.project.exports = exports_of(meta);
        c.project.identifiers = {iri};
        c.project.usages = usage_iris(*info);
        c.project.sources = {{lock::Source::Kind::LocalKpar, *rel, index_location::sha256_hex(bytes), bytes.size()}};
        lock_candidate(std::move(c), iri, base);
    }

    const ProjectContext& context_;
    const stdlib::ProjectMap& provided_;
    const std::vector<index_location::IndexLocation>& indexes_;
    const Requirements& known_;
    std::string root_;
    std::map<std::string, std::string> chosen_;  // IRI -> locked version
    std::vector<lock::Project> projects_;
    std::set<std::string> locked_;
    std::deque<Pending> queue_;
    bool fetched_ = false;
};

}  // namespace

lock::Lock command_lock(const ProjectContext& context, const stdlib::ProjectMap& provided,
                        const std::vector<index_location::IndexLocation>& indexes) {
    // Each attempt chooses the highest version that satisfies every
    // requirement met so far; a usage that rejects an already chosen version
    // adds its requirement and starts over. Requirements only accumulate, so
    // a returned lock satisfies every usage in it.
    Requirements known;
    for (;;) {
        try {
            return Locker(context, provided, indexes, known).run();
        } catch (const Reconsider& again) {
            auto& list = known[again.iri];
            if (std::find(list.begin(), list.end(), again.requirement) == list.end()) {
                list.push_back(again.requirement);
                continue;
            }
            // The project came from a source with one version only (a
            // directory, an archive, a repository): nothing else to choose.
            std::vector<SolveConflict> conflicts;
            std::string report;
            for (auto& requirement : list) {
                conflicts.push_back({SolveConflict::Kind::Constraint, again.iri, requirement.constraint, false, {}, requirement.required_by, {}});
                report += fmt::format("requested version constraint `{}` of `{}` required by `{}`\n", requirement.constraint, again.iri,
                                      requirement.required_by);
            }
            report += fmt::format("no usable version: `{}` is only available in version {}", again.iri, again.chosen);
            throw SolveFailure(fmt::format("failed to satisfy usage constraints:\n{}", report), report, std::move(conflicts));
        }
    }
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
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    env::LocalDirectoryEnvironment environment;
    environment.root = canonical;
    return environment;
}

}  // namespace pelmar_core::commands
