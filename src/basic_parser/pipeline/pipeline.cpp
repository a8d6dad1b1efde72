// The pipeline object: language registration, the language check that
// guards every schedule, and the small views over schedules and results.

#include "radude/basic_parser/schedule_data.hpp"

#include <fmt/format.h>

namespace radude {

Schedule::Schedule() = default;
Schedule::Schedule(Schedule&&) noexcept = default;
Schedule& Schedule::operator=(Schedule&&) noexcept = default;
Schedule::~Schedule() = default;

Schedule Schedule::make_empty_schedule() {
    Schedule s;
    s.data_ = std::make_unique<ScheduleData>();
    return s;
}

std::span<const basic_shared_document_t> Schedule::documents() const noexcept {
    if (!data_) return {};
    return data_->documents;
}

PipelineBuilder& PipelineBuilder::add_language(StringID language, StageGenerator stages) {
    languages_.try_emplace(std::move(language), std::move(stages));
    return *this;
}

std::shared_ptr<Pipeline> PipelineBuilder::build() {
    std::shared_ptr<Pipeline> pipeline(new Pipeline());
    pipeline->generators_ = std::move(languages_);
    languages_.clear();
    return pipeline;
}

std::optional<std::string> Pipeline::check_languages(const basic_shared_document_t& document) const {
    const StringID language = document->language();
    if (generators_.contains(language)) return std::nullopt;
    std::string supported;
    for (const auto& [id, _] : generators_) {
        if (!supported.empty()) supported += "', '";
        supported += id.view();
    }
    return document.read([&](const BasicDocument& d) {
        return fmt::format("Cannot create a schedule because language '{}' is not supported by the pipeline. "
                           "Supported languages are: '{}'. While scheduling {}.",
                           language.view(), supported, std::string_view(d.url().buffer()));
    });
}

std::optional<std::string> Pipeline::check_all(const ScheduleDocuments& documents) const {
    for (auto list : {documents.documents, documents.invalidated}) {
        for (const auto& d : list) {
            if (auto message = check_languages(d)) return message;
        }
    }
    return std::nullopt;
}

ScheduleResult Pipeline::schedule(const ScheduleDocuments& documents, ScheduleOptions options) const {
    if (auto message = check_all(documents)) return ScheduleError(std::move(*message), std::nullopt);
    return ScheduleBuilder::schedule_unchecked(Schedule::make_empty_schedule(), shared_from_this(), documents,
                                               std::move(options));
}

ScheduleResult Pipeline::schedule_into(Schedule input, const ScheduleDocuments& documents,
                                       ScheduleOptions options) const {
    if (auto message = check_all(documents)) return ScheduleError(std::move(*message), std::move(input));
    return ScheduleBuilder::schedule_unchecked(std::move(input), shared_from_this(), documents, std::move(options));
}

std::size_t quiet_prefix_length(const ExecutionResult& result, std::size_t start) {
    std::size_t count = 0;
    for (std::size_t i = start; i < result.documents.size(); ++i, ++count) {
        const auto& document = result.documents[i];
        if (document->build_state() > BuildState::Built) break;
        const auto tier = document->document_tier();
        if (tier != DocumentTier::StandardLibrary && tier != DocumentTier::External) break;
        if (i < result.diagnostics.size()) {
            const auto& d = result.diagnostics[i];
            if (!d.parser.empty() || !d.sema.empty() || !d.validation.empty()) break;
        }
    }
    return count;
}

namespace {

bool starts_with_at_least(std::string_view scheme, std::string_view prefix, std::size_t length) {
    return scheme.size() >= length && scheme.starts_with(prefix);
}

} // namespace

bool is_ide_scheme_url(const boost::urls::url_view_base& url) noexcept {
    if (!url.has_scheme()) return false;
    const std::string_view scheme = url.scheme();
    return scheme == "vi" || starts_with_at_least(scheme, "git", 3) || starts_with_at_least(scheme, "zed", 3) ||
           starts_with_at_least(scheme, "vi", 3) || starts_with_at_least(scheme, "nvi", 3) ||
           starts_with_at_least(scheme, "vscode", 6) || starts_with_at_least(scheme, "eclipse", 7);
}

bool is_virtual_document_url(const boost::urls::url_view_base& url) noexcept {
    if (!url.has_scheme()) return false;
    if (is_ide_scheme_url(url) || url.scheme() == "untitled") return true;
    const std::string_view text = url.buffer();
    const std::string_view rest = text.substr(url.scheme().size());
    return rest == ":" || rest == "://";
}

} // namespace radude
