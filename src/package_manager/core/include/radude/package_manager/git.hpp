#pragma once
// Git usages: a resource usage whose IRI has a git-compatible scheme is
// served by cloning the repository (with libgit2) into a temporary checkout
// directory owned by the project. `file` and `ssh` repositories are only
// accepted from the user's own project, never from a fetched one.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/model.hpp"
#include "radude/package_manager/project.hpp"

namespace pelmar_core::git {

class GitProject {
public:
    GitProject(GitProject&&) noexcept;
    GitProject& operator=(GitProject&&) noexcept;
    ~GitProject();  // deletes the checkout directory and what was cloned into it

    // A project, or a refusal message when the usage is no git usage.
    static std::variant<GitProject, std::string> from_usage(const model::InterchangeProjectUsageRaw& usage, bool from_fetched_project);

    const std::string& url() const { return url_; }
    const std::string& checkout() const { return checkout_; }
    // Clones on the first read, then reads `.project.json` and `.meta.json`.
    // Errors: "GitProjectError::*".
    const project::ProjectFiles& get_project();

private:
    GitProject() = default;
    std::string url_;
    std::string checkout_;
    std::optional<PmError> stored_error_;
    std::optional<project::ProjectFiles> files_;
};

}  // namespace pelmar_core::git
