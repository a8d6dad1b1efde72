#pragma once

// Reads of sources into text documents. An `IOSchedule` is a list of reads
// assembled by the caller and run later, all at once, on an `Executor`; an
// `IOScheduler` starts reads as soon as it is asked. Both report every text
// document read to a completion callback with the index of the request.

#include "radude/basic_parser/document.hpp"
#include "radude/core/executor.hpp"

#include <radude/core/fs/handle.hpp>
#include <radude/languageserver.documents/shared_mutex.hpp>
#include <radude/languageserver.documents/text_document.hpp>
#include <radude/languageserver.documents/text_documents.hpp>

#include <boost/url/url.hpp>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <memory_resource>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace radude {

struct IOScheduleCallbackData {
    /// "The index of the associated text document. Matches the order it was
    /// added to the schedule."
    std::size_t index = 0;
    /// "Tier the text document was added with."
    DocumentTier tier = DocumentTier::Project;
};

/// A directory handle against which relative file paths are opened; a
/// handle that is not open stands for the current directory.
using BaseHandle = std::shared_ptr<const fs::Handle>;

/// The process-wide handle that is not open, created on first use.
BaseHandle default_base_handle();

class IOSchedule {
public:
    using CompletionCallback = std::function<void(const shared_text_document_t&, IOScheduleCallbackData)>;

    /// "Create a new schedule".
    explicit IOSchedule(bool multithreaded = true);
    IOSchedule(IOSchedule&&) noexcept;
    IOSchedule& operator=(IOSchedule&&) noexcept;
    ~IOSchedule();

    [[nodiscard]] bool is_multithreaded() const noexcept;
    IOSchedule& set_multithreaded(bool multithreaded);
    /// The store into which a run opens the documents it reads, or null:
    /// without one a run makes text documents of its own, for the
    /// multithreaded flag's kind of use.
    [[nodiscard]] std::shared_ptr<TextDocuments> text_documents() const;
    /// Replaces the store (the previous one is released).
    IOSchedule& assign_text_documents(std::shared_ptr<TextDocuments> store);
    /// "Schedule a new file to read at ``path``".
    IOSchedule& add_file(std::filesystem::path path, StringID language, DocumentTier tier);
    /// "Schedule a new in-memory source at ``url``".
    IOSchedule& add_source(std::string url, std::pmr::string contents, StringID language, DocumentTier tier);
    /// A file opened against a base directory handle.
    IOSchedule& add_file_at(BaseHandle base, std::filesystem::path path, std::optional<std::filesystem::path> base_dir,
                            StringID language, DocumentTier tier);
    /// "Returns the number of currently scheduled documents".
    [[nodiscard]] std::size_t size() const noexcept;
    IOSchedule& set_completion_callback(CompletionCallback callback);

    struct Data;

private:
    friend struct IORun;
    std::unique_ptr<Data> data_;
};

/// Every source that failed in one run: "IOSchedule failed:\n  {}".
class IOError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using IOResult = std::pair<IOSchedule, std::vector<shared_text_document_t>>;

/// Reads every entry on the pool; one text document per distinct absolute
/// URL, in entry order. Fails with `IOError` naming every failed source.
std::future<IOResult> run_io_schedule(const Executor& executor, IOSchedule schedule, std::stop_token stop);

/// Objects that start reads as soon as they are asked.
class IOScheduler {
public:
    struct Options {
        StringID language;
        DocumentTier tier = DocumentTier::Project;
    };
    struct CallbackData {
        std::size_t index = 0;
        DocumentTier tier = DocumentTier::Project;
    };

    virtual ~IOScheduler() = default;
    virtual void schedule_file(boost::urls::url&& url, BaseHandle&& base, std::filesystem::path&& path,
                               Options options) = 0;
    virtual void schedule_source(boost::urls::url&& url, std::pmr::string&& contents, Options options) = 0;

    /// A relative path is taken under the current directory; the absolute
    /// path makes the URL and is handed on with the default base handle.
    void schedule_file(const std::filesystem::path& path, StringID language, DocumentTier tier);
    /// The path is handed on as given (opened against the base handle); the
    /// URL is made from it when absolute, else from it under `base_dir`, else
    /// under the handle's directory, else under the current directory.
    void schedule_file(BaseHandle base, const std::filesystem::path& path, StringID language, DocumentTier tier,
                       const std::optional<std::filesystem::path>& base_dir);
};

} // namespace radude
