// The parse-and-index task: brings one document from Changed, None or Parsed
// up to the cutoff (Parsed or Indexed), records its CPU times and syntax
// diagnostics, and, in whichever task of the run ends last, closes the parse
// stage.

#include "radude/basic_parser/schedule_data.hpp"

#include <spdlog/logger.h>

#include <mutex>

namespace radude {
namespace {

template <class... Args>
void trace(const ScheduleData& data, fmt::format_string<Args...> format, Args&&... args) {
    if (data.options.logger) data.options.logger->trace(format, std::forward<Args>(args)...);
}

// Times one step on the thread's CPU clock: a column is written only while
// the clock keeps giving readings.
struct CpuSpan {
    std::int64_t last = thread_cpu_now_ns();
    void write(std::int64_t& column) {
        if (last == 0) return;
        const std::int64_t now = thread_cpu_now_ns();
        column = now == 0 ? 0 : (now - last) / 1000;
        last = now;
    }
};

} // namespace

void Pipeline::ScheduleBuilder::parse_and_index_document(ScheduleData& data, const basic_shared_document_t& handle,
                                                         std::uint64_t index) {
    if (!data.parse_started.exchange(true)) {
        data.parse_start_time = steady_now_ns();
        trace(data, "Parse started");
    }
    SharedMutexRef mutex = handle.mutex;
    std::unique_lock lock(mutex);
    BasicDocument& document = *handle;
    const BuildState state = document.build_state();
    const LanguageStages& stages = data.stages_of(document.language());
    const BuildState cutoff = data.options.cutoff;
    auto& times = data.document_times[index];

    if (state == BuildState::Changed) {
        stages.indexer_ref().invalidate(document, data.stop_token);
        document.release_links();
        document.set_build_state(BuildState::None);
        trace(data, "Invalidated {}", fmt::ptr(&document));
    }
    CpuSpan clock;

    const bool unparsed = state == BuildState::None || state == BuildState::Changed;
    if (unparsed && cutoff >= BuildState::Parsed && document.text_document()) {
        auto& parser_diagnostics = data.diagnostics[index].parser;
        SourceFileBuildOptions options;
        options.reporter = [&parser_diagnostics](const DiagnosticContext&, DiagnosticArgs&& args,
                                                 fmt::string_view format, fmt::format_args arguments) {
            parser_diagnostics.push_back(make_diagnostic(std::move(args), format, arguments));
        };
        options.attach_comments = data.options.attach_comments;
        auto& parser = stages.parser_ref();
        parser.parse(document, options, data.stop_token);
        clock.write(times.parse);
        parser.build_ast(document, options, data.stop_token);
        document.set_build_state(BuildState::Parsed);
        trace(data, "Parsed {}", fmt::ptr(&document));
        sort_diagnostics(parser_diagnostics);
        clock.write(times.ast);
        data.pipeline->on_document_parsed()(handle.document, std::span<const Diagnostic>(parser_diagnostics));
    }

    const bool unindexed = unparsed || state == BuildState::Parsed;
    if (unindexed && cutoff >= BuildState::Indexed && !is_virtual_document_url(document.url())) {
        stages.indexer_ref().index(document, data.stop_token);
        document.set_build_state(BuildState::Indexed);
        trace(data, "Indexed {}", fmt::ptr(&document));
        clock.write(times.index);
    }

    if (data.pending_parses.fetch_sub(1) == 1) {
        trace(data, "Parsing completed");
        data.stage_times.ast = data.parse_start_time == 0 ? 0 : (steady_now_ns() - data.parse_start_time) / 1000;
        data.pipeline->on_parse_finished()(
            std::span<const basic_shared_document_t>(data.parse_list.data(), data.parse_list.size()));
        data.parse_list.clear();
    }
}

} // namespace radude
