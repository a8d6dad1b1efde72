#include "radude/basic_parser/io_schedule.hpp"

#include "radude/core/concurrent_map.hpp"
#include "radude/basic_parser/registry.hpp"

#include <radude/core/fs/files.hpp>
#include <radude/core/fs/path.hpp>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include <mutex>
#include <variant>

namespace radude {

BaseHandle default_base_handle() {
    static const BaseHandle handle = std::make_shared<const fs::Handle>();
    return handle;
}

namespace {

struct InMemory {
    std::string url;
    std::pmr::string contents;
};
struct File {
    std::filesystem::path path;
};
struct FileAt {
    BaseHandle base;
    std::filesystem::path path;
    std::optional<std::filesystem::path> base_dir;
};

struct Entry {
    std::variant<InMemory, File, FileAt> source;
    StringID language;
    DocumentTier tier;
};

/// The directory of `base`, or the current directory when it cannot be told.
std::filesystem::path directory_of(const BaseHandle& base) {
    if (base && base->is_valid()) {
        if (auto path = fs::path_of(*base)) return *path;
    }
    return std::filesystem::current_path();
}

} // namespace

struct IOSchedule::Data {
    std::vector<Entry> entries;
    std::vector<shared_text_document_t> results;
    std::vector<std::pair<std::string, std::string>> failures;
    std::mutex mutex;
    CompletionCallback callback;
    boost::unordered_flat_map<boost::urls::url, shared_text_document_t, UrlHash, UrlEqual> single;
    ConcurrentFlatMap<boost::urls::url, shared_text_document_t, UrlHash, UrlEqual> concurrent;
    std::shared_ptr<TextDocuments> store;
    bool multithreaded = true;
};

IOSchedule::IOSchedule(bool multithreaded) : data_(std::make_unique<Data>()) { data_->multithreaded = multithreaded; }
IOSchedule::IOSchedule(IOSchedule&&) noexcept = default;
IOSchedule& IOSchedule::operator=(IOSchedule&&) noexcept = default;
IOSchedule::~IOSchedule() = default;

bool IOSchedule::is_multithreaded() const noexcept { return data_->multithreaded; }

std::shared_ptr<TextDocuments> IOSchedule::text_documents() const { return data_->store; }

IOSchedule& IOSchedule::assign_text_documents(std::shared_ptr<TextDocuments> store) {
    data_->store = std::move(store);
    return *this;
}

IOSchedule& IOSchedule::set_multithreaded(bool multithreaded) {
    data_->multithreaded = multithreaded;
    return *this;
}

IOSchedule& IOSchedule::add_file(std::filesystem::path path, StringID language, DocumentTier tier) {
    data_->entries.push_back({File{std::move(path)}, std::move(language), tier});
    return *this;
}

IOSchedule& IOSchedule::add_source(std::string url, std::pmr::string contents, StringID language, DocumentTier tier) {
    data_->entries.push_back({InMemory{std::move(url), std::move(contents)}, std::move(language), tier});
    return *this;
}

IOSchedule& IOSchedule::add_file_at(BaseHandle base, std::filesystem::path path,
                                    std::optional<std::filesystem::path> base_dir, StringID language,
                                    DocumentTier tier) {
    data_->entries.push_back(
        {FileAt{std::move(base), std::move(path), std::move(base_dir)}, std::move(language), tier});
    return *this;
}

std::size_t IOSchedule::size() const noexcept { return data_->entries.size(); }

IOSchedule& IOSchedule::set_completion_callback(CompletionCallback callback) {
    data_->callback = std::move(callback);
    return *this;
}

// One run: the schedule, the promise, and the read step of each entry.
struct IORun {
    IOSchedule schedule;
    std::promise<IOResult> promise;
    bool concurrent = false;

    void read(std::size_t i) {
        auto& data = *schedule.data_;
        auto& entry = data.entries[i];
        std::string name = "<source>";
        try {
            boost::urls::url url;
            std::function<std::pmr::string()> reader;
            if (auto* memory = std::get_if<InMemory>(&entry.source)) {
                name = memory->url;
                url = boost::urls::parse_uri_reference(memory->url).value();
                reader = [memory] { return std::move(memory->contents); };
            } else if (auto* file = std::get_if<File>(&entry.source)) {
                auto absolute = file->path.is_absolute() ? file->path : std::filesystem::current_path() / file->path;
                name = absolute.string();
                url = fs::uri_from_path(absolute);
                reader = [absolute] { return fs::read_file_to_string_or_throw(fs::Handle(), absolute, std::pmr::get_default_resource()); };
            } else {
                auto& at = std::get<FileAt>(entry.source);
                const auto base = at.base_dir ? *at.base_dir : directory_of(at.base);
                const auto absolute = base / at.path;
                name = absolute.string();
                url = fs::uri_from_path(absolute);
                reader = [&at] {
                    const auto& handle = at.base ? *at.base : *default_base_handle();
                    return fs::read_file_to_string_or_throw(handle, at.path, std::pmr::get_default_resource());
                };
            }
            auto make = [&] {
                TextDocumentData text{url, entry.language, 0, reader(), nullptr};
                if (data.store) return data.store->open(std::move(text));
                return data.multithreaded ? TextDocument::create_mt(std::move(text))
                                          : TextDocument::create_st(std::move(text));
            };
            shared_text_document_t document;
            bool created = false;
            if (concurrent) {
                // Lookup, creation and insertion are one step per URL.
                data.concurrent.emplace_or_visit(
                    url,
                    [&] {
                        created = true;
                        return make();
                    },
                    [&](auto& item) { document = item.second; });
            } else if (auto it = data.single.find(url); it != data.single.end()) {
                document = it->second;
            } else {
                document = make();
                created = true;
                data.single.emplace(url, document);
            }
            if (created && data.callback) data.callback(document, {i, entry.tier});
            data.results[i] = std::move(document);
        } catch (const std::exception& e) {
            std::lock_guard lock(data.mutex);
            data.failures.emplace_back(std::move(name), e.what());
        }
    }

    static std::future<IOResult> start(const Executor& executor, IOSchedule schedule, std::stop_token stop);

    void complete() {
        auto& data = *schedule.data_;
        data.callback = nullptr;
        data.entries.clear();
        data.single.clear();
        data.concurrent.clear();
        std::lock_guard lock(data.mutex);
        if (data.failures.empty()) {
            auto results = std::move(data.results);
            data.results.clear();
            promise.set_value({std::move(schedule), std::move(results)});
            return;
        }
        std::string lines;
        for (const auto& [source, message] : data.failures) {
            if (!lines.empty()) lines += "\n  ";
            lines += fmt::format("{}: {}", source, message);
        }
        data.failures.clear();
        promise.set_exception(std::make_exception_ptr(IOError(fmt::format("IOSchedule failed:\n  {}", lines))));
    }
};

std::future<IOResult> run_io_schedule(const Executor& executor, IOSchedule schedule, std::stop_token stop) {
    return IORun::start(executor, std::move(schedule), std::move(stop));
}

std::future<IOResult> IORun::start(const Executor& executor, IOSchedule schedule, std::stop_token stop) {
    auto run = std::make_shared<IORun>();
    run->schedule = std::move(schedule);
    auto future = run->promise.get_future();
    auto& data = *run->schedule.data_;
    const auto n = data.entries.size();
    data.results.assign(n, nullptr);
    run->concurrent = executor.num_workers() > 1;
    if (run->concurrent) {
        data.concurrent.reserve(n);
    } else {
        data.single.reserve(n);
    }
    if (n == 0) {
        run->complete();
        return future;
    }
    executor.silent_async([executor, run, n, stop = std::move(stop)] {
        std::vector<std::function<void()>> jobs;
        jobs.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            jobs.emplace_back([&, i] {
                if (!stop.stop_requested()) run->read(i);
            });
        }
        if (run->concurrent) {
            executor.run_all(jobs);
        } else {
            for (auto& job : jobs) job();
        }
        run->complete();
    });
    return future;
}

void IOScheduler::schedule_file(const std::filesystem::path& path, StringID language, DocumentTier tier) {
    auto absolute = path.is_absolute() ? path : std::filesystem::current_path() / path;
    auto url = fs::uri_from_path(absolute);
    schedule_file(std::move(url), default_base_handle(), std::move(absolute), Options{std::move(language), tier});
}

void IOScheduler::schedule_file(BaseHandle base, const std::filesystem::path& path, StringID language,
                                DocumentTier tier, const std::optional<std::filesystem::path>& base_dir) {
    if (!base) base = default_base_handle();
    std::filesystem::path absolute;
    if (path.is_absolute()) {
        absolute = path;
    } else if (base_dir) {
        absolute = *base_dir / path;
    } else {
        absolute = directory_of(base) / path;
    }
    auto url = fs::uri_from_path(absolute);
    schedule_file(std::move(url), std::move(base), std::filesystem::path(path), Options{std::move(language), tier});
}

} // namespace radude
