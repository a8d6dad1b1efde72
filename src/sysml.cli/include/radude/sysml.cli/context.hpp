#pragma once
// What a command-line run writes to: the caller's output and error targets,
// and how it finds the directory of shipped data. The Python entry supplies
// targets that write to `sys.stdout` and `sys.stderr`; without a context the
// process's standard streams are used.
//
// Failure convention: bad input is reported through the error target and an
// exit status; contract failures are kept for defects of our own.

#include <radude/core/output_target.hpp>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>

namespace radude::sysml::cli {

struct CliContext {
    /// Fills the directory that holds shipped data for the program name;
    /// when absent the directory beside the program is used.
    std::function<void(std::filesystem::path& out, std::string_view program)> share_directory;
    OutputTarget out = stdout;
    OutputTarget err = stderr;
};

/// One process-wide context over the standard streams.
CliContext& default_context();

/// The output writer shared by worker threads: each message is written
/// under a scoped lock (`std::lock_guard`), so that a write that throws (a
/// closed pipe, a Python stream that raises) cannot leave the other workers
/// waiting forever. With fewer than two workers no real lock is taken.
class LockedWriter {
public:
    LockedWriter(OutputTarget out, std::size_t workers) : out_(out), locking_(workers >= 2) {}

    void lock() {
        if (locking_) mutex_.lock();
    }
    void unlock() {
        if (locking_) mutex_.unlock();
    }
    [[nodiscard]] const OutputTarget& out() const noexcept { return out_; }
    [[nodiscard]] bool is_locking() const noexcept { return locking_; }

private:
    std::mutex mutex_;
    OutputTarget out_;
    bool locking_;
};

}  // namespace radude::sysml::cli
