#pragma once

// The eager source reader: every source handed to `schedule` starts reading
// at once as a task on the worker pool, becomes a shared text document and
// goes into a `TextDocuments` store, to a completion callback, or both. Each
// URL is read at most once per scheduler. Failed reads are counted and
// reported through the error callback (by default a log line); `wait` returns
// when no read is pending, also when called from a worker of the pool.

#include "radude/basic_parser/document_graph.hpp"
#include "radude/basic_parser/io_schedule.hpp"
#include "radude/basic_parser/registry.hpp"

#include <boost/unordered/unordered_flat_set.hpp>

#include <boost/url/url_view_base.hpp>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace radude {

class EagerIOScheduler final : public IOScheduler {
public:
    using completion_callback_type = std::function<void(const shared_text_document_t&, CallbackData)>;
    using error_callback_type =
        std::function<void(const boost::urls::url_view_base&, const std::exception&, CallbackData)>;

    /// The shared state of a scheduler and its read tasks.
    struct alignas(64) State {
        State(completion_callback_type completion, error_callback_type on_error);

        void complete(const shared_text_document_t& document, CallbackData data) const;
        void fail(const boost::urls::url_view_base& url, const std::exception& error, CallbackData data);

        completion_callback_type completion;
        error_callback_type on_error;
        std::atomic<std::uint64_t> error_count{0};
        alignas(64) std::atomic<std::uint64_t> pending{0};
        /// The store that receives the documents, or whether documents made
        /// without one carry a reader-writer lock.
        std::variant<std::shared_ptr<TextDocuments>, bool> output;
    };

    /// Documents go into `store`; `callback` may be empty.
    EagerIOScheduler(Executor executor, std::shared_ptr<TextDocuments> store, completion_callback_type callback);
    /// Documents go to `callback` only, which must not be empty; `thread_safe`
    /// chooses a reader-writer or a no-op lock for them.
    EagerIOScheduler(Executor executor, bool thread_safe, completion_callback_type callback);
    EagerIOScheduler(EagerIOScheduler&&) noexcept = default;
    ~EagerIOScheduler() override;

    void schedule_file(boost::urls::url&& url, BaseHandle&& base, std::filesystem::path&& path,
                       Options options) override;
    void schedule_source(boost::urls::url&& url, std::pmr::string&& contents, Options options) override;
    using IOScheduler::schedule_file;

    /// Returns when no read of this scheduler is pending.
    void wait() const;
    /// Empty when nothing is pending now; else ready once nothing is.
    [[nodiscard]] std::optional<std::future<void>> get_future() const;
    [[nodiscard]] std::uint64_t error_count() const;
    [[nodiscard]] std::size_t scheduled_count() const noexcept { return scheduled_.size(); }

    /// The error callback installed when none is given: logs "Loading {}
    /// failed with: {}" through the default logger taken now, or writes it
    /// to standard error when there is none.
    static error_callback_type default_error_callback();

private:
    struct Impl;
    Executor executor_;
    std::shared_ptr<State> state_;
    boost::unordered_flat_set<boost::urls::url, UrlHash, UrlEqual> scheduled_;
};

} // namespace radude
