#include "radude/basic_parser/eager_io_scheduler.hpp"

#include <radude/core/contracts.hpp>
#include <radude/core/fs/files.hpp>
#include <radude/core/fs/path.hpp>

#include <boost/container/small_vector.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/pct_string_view.hpp>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cstdio>

namespace radude {

EagerIOScheduler::State::State(completion_callback_type completion, error_callback_type on_error)
    : completion(std::move(completion)), on_error(on_error ? std::move(on_error) : default_error_callback()) {}

void EagerIOScheduler::State::complete(const shared_text_document_t& document, CallbackData data) const {
    if (completion) completion(document, data);
}

void EagerIOScheduler::State::fail(const boost::urls::url_view_base& url, const std::exception& error,
                                   CallbackData data) {
    error_count.fetch_add(1, std::memory_order_relaxed);
    on_error(url, error, data);
}

EagerIOScheduler::error_callback_type EagerIOScheduler::default_error_callback() {
    return [logger = spdlog::default_logger()](const boost::urls::url_view_base& url, const std::exception& error,
                                               CallbackData) {
        const std::string_view raw = fs::path_from_uri(boost::urls::url_view(url));
        const auto encoded = boost::urls::make_pct_string_view(raw);
        const std::string path = encoded ? encoded->decode() : std::string(raw);
        std::string_view message = error.what();
        // Errors of the filesystem library end with two empty path lists.
        constexpr std::string_view kEmptyPaths = R"( [""] [""])";
        if (message.ends_with(kEmptyPaths)) message.remove_suffix(kEmptyPaths.size());
        if (logger) {
            logger->error("Loading {} failed with: {}", path, message);
        } else {
            const std::string line = fmt::format("Loading {} failed with: {}\n", path, message);
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    };
}

struct EagerIOScheduler::Impl {
    static State& state(const EagerIOScheduler& self) {
        RADUDE_POSTCONDITION(self.state_);
        return *self.state_;
    }

    struct FileInput {
        BaseHandle base;
        std::filesystem::path path;
    };
    using Input = std::variant<FileInput, std::pmr::string>;

    static void read(const std::shared_ptr<State>& state, std::size_t index, boost::urls::url url, Options options,
                     Input input) {
        // The URL moves into the document: keep its text for a failure report.
        boost::container::small_vector<char, 500> url_text(url.buffer().begin(), url.buffer().end());
        const CallbackData data{index, options.tier};
        struct Done {
            State& state;
            ~Done() { state.pending.fetch_sub(1, std::memory_order_release); }
        } done{*state};
        shared_text_document_t document;
        try {
            std::pmr::string text;
            if (auto* file = std::get_if<FileInput>(&input)) {
                const auto& handle = file->base ? *file->base : *default_base_handle();
                text = fs::read_file_to_string_or_throw(handle, file->path, std::pmr::get_default_resource());
            } else {
                text = std::move(std::get<std::pmr::string>(input));
            }
            TextDocumentData made{std::move(url), options.language, 0, std::move(text), nullptr};
            if (auto* store = std::get_if<std::shared_ptr<TextDocuments>>(&state->output)) {
                document = (*store)->open(std::move(made));
            } else if (std::get<bool>(state->output)) {
                document = TextDocument::create_mt(std::move(made));
            } else {
                document = TextDocument::create_st(std::move(made));
            }
        } catch (const std::exception& error) {
            const auto parsed = boost::urls::parse_uri_reference(std::string_view(url_text.data(), url_text.size()));
            state->fail(parsed ? *parsed : boost::urls::url_view(), error, data);
            return;
        }
        state->complete(document, data);
    }

    static void schedule(EagerIOScheduler& self, boost::urls::url&& url, Options options, Input input) {
        if (self.scheduled_.contains(url)) return;
        self.scheduled_.insert(url);
        const std::size_t index = self.scheduled_.size() - 1;
        auto& state = Impl::state(self);
        state.pending.fetch_add(1, std::memory_order_acq_rel);
        self.executor_.silent_async([state = self.state_, index, url = std::move(url), options = std::move(options),
                                     input = std::move(input)]() mutable {
            read(state, index, std::move(url), std::move(options), std::move(input));
        });
    }
};

EagerIOScheduler::EagerIOScheduler(Executor executor, std::shared_ptr<TextDocuments> store,
                                   completion_callback_type callback)
    : executor_(std::move(executor)), state_(std::make_shared<State>(std::move(callback), nullptr)) {
    state_->output = std::move(store);
}

EagerIOScheduler::EagerIOScheduler(Executor executor, bool thread_safe, completion_callback_type callback)
    : executor_(std::move(executor)) {
    RADUDE_PRECONDITION(callback, "Empty callback makes no sense without TextDocuments output!");
    state_ = std::make_shared<State>(std::move(callback), nullptr);
    state_->output = thread_safe;
}

EagerIOScheduler::~EagerIOScheduler() = default;

void EagerIOScheduler::schedule_file(boost::urls::url&& url, BaseHandle&& base, std::filesystem::path&& path,
                                     Options options) {
    Impl::schedule(*this, std::move(url), std::move(options), Impl::FileInput{std::move(base), std::move(path)});
}

void EagerIOScheduler::schedule_source(boost::urls::url&& url, std::pmr::string&& contents, Options options) {
    Impl::schedule(*this, std::move(url), std::move(options), std::move(contents));
}

void EagerIOScheduler::wait() const {
    auto& state = Impl::state(*this);
    auto idle = [&state] { return state.pending.load(std::memory_order_acquire) == 0; };
    if (idle()) return;
    // A worker runs the reads itself; any other thread sleeps between polls.
    executor_.corun_until(idle);
}

std::optional<std::future<void>> EagerIOScheduler::get_future() const {
    auto& state = Impl::state(*this);
    if (state.pending.load(std::memory_order_acquire) == 0) return std::nullopt;
    return executor_.async([this] { wait(); });
}

std::uint64_t EagerIOScheduler::error_count() const { return Impl::state(*this).error_count.load(); }

} // namespace radude
