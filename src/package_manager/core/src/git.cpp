#include "radude/package_manager/git.hpp"

#include <fmt/format.h>
#include <git2.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>

namespace pelmar_core::git {

namespace fs = std::filesystem;

namespace {
std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The git URL forms: "scheme://...", "file:///path", or scp-like
// "user@host:path". Gives the scheme ("ssh" for the scp-like form).
std::optional<std::string> git_url_scheme(const std::string& url) {
    auto sep = url.find("://");
    if (sep != std::string::npos) {
        std::string scheme = lower(url.substr(0, sep));
        if (scheme != "ssh" && scheme != "http" && scheme != "https" && scheme != "file" && scheme != "git") return std::nullopt;
        if (url.size() == sep + 3) return std::nullopt;
        return scheme;
    }
    auto at = url.find('@');
    auto colon = url.find(':');
    if (at != std::string::npos && colon != std::string::npos && at < colon && colon + 1 < url.size() && url.find('/') > colon) return "ssh";
    return std::nullopt;
}

struct LibGit {
    LibGit() { git_libgit2_init(); }
    ~LibGit() { git_libgit2_shutdown(); }
};

std::string last_git_error() {
    const git_error* error = git_error_last();
    return error && error->message ? error->message : "unknown git error";
}
}  // namespace

GitProject::GitProject(GitProject&& other) noexcept
    : url_(std::move(other.url_)), checkout_(std::move(other.checkout_)), stored_error_(std::move(other.stored_error_)), files_(std::move(other.files_)) {
    other.checkout_.clear();
}

GitProject& GitProject::operator=(GitProject&& other) noexcept {
    if (this != &other) {
        this->~GitProject();
        new (this) GitProject(std::move(other));
    }
    return *this;
}

GitProject::~GitProject() {
    if (!checkout_.empty()) {
        std::error_code ec;
        fs::remove_all(checkout_, ec);
    }
}

std::variant<GitProject, std::string> GitProject::from_usage(const model::InterchangeProjectUsageRaw& usage, bool from_fetched_project) {
    if (std::holds_alternative<model::UsageDirectory>(usage) || std::holds_alternative<model::UsageKparPath>(usage)) return std::string("not a git usage");
    if (auto unknown = std::get_if<model::UsageUnknown>(&usage)) return model::unknown_usage_message(*unknown);
    const std::string& iri = std::get<model::UsageResource>(usage).resource;
    auto colon = iri.find(':');
    std::string scheme = colon == std::string::npos ? std::string() : iri.substr(0, colon);
    static const char* const known[] = {"ssh", "http", "https", "file", "git+ssh", "git+http", "git+https", "git+file"};
    std::string folded = lower(scheme);
    if (std::find(std::begin(known), std::end(known), folded) == std::end(known))
        return fmt::format("url scheme `{}` of IRI `{}` is not known to be git-compatible", scheme, iri);
    // A project fetched from elsewhere may not reach into this machine's
    // files or run the user's ssh identity.
    if (from_fetched_project && (folded == "file" || folded == "git+file" || folded == "ssh" || folded == "git+ssh"))
        return fmt::format("git usage `{}` with scheme `{}` is refused in a fetched project; only the user's own project may use it", iri, scheme);

    std::string url = iri.rfind("git+", 0) == 0 ? iri.substr(4) : iri;
    GitProject project;
    std::string pattern = (fs::temp_directory_path() / "pelmar-git-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        project.stored_error_ = PmError("GitProjectError::TempDir", fmt::format("failed to create a temporary directory: {}", std::strerror(errno)));
        return project;
    }
    if (!git_url_scheme(url)) {
        std::error_code ec;
        fs::remove_all(pattern, ec);
        project.stored_error_ = PmError("GitProjectError::UrlParse", fmt::format("failed to parse git URL `{}`", url));
        return project;
    }
    project.url_ = url;
    project.checkout_ = pattern;
    return project;
}

const project::ProjectFiles& GitProject::get_project() {
    if (stored_error_) throw *stored_error_;
    if (files_) return *files_;
    LibGit lib;
    git_repository* repository = nullptr;
    git_clone_options options = GIT_CLONE_OPTIONS_INIT;
    if (git_clone(&repository, url_.c_str(), checkout_.c_str(), &options) != 0)
        throw PmError("GitProjectError::Clone", fmt::format("failed to clone git repository `{}`: {}", url_, last_git_error()));
    git_repository_free(repository);
    files_ = project::get_project(project::LocalSrcProject{checkout_, std::nullopt, std::nullopt});
    return *files_;
}

}  // namespace pelmar_core::git
