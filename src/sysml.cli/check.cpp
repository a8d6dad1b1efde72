#include "radude/sysml.cli/commands.hpp"
#include "radude/sysml.cli/workspace.hpp"

#include <radude/basic_parser/diagnostic.hpp>

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <random>
#include <mutex>
#include <unistd.h>

namespace radude::sysml::cli {
namespace {

ScheduleOptions schedule_options(Diagnose diagnose) {
    ScheduleOptions options;
    options.cutoff = BuildState::Validated;
    switch (diagnose) {
    case Diagnose::all:
        options.validation_timing = ValidationTiming::Manual;
        options.validation_tier = DocumentTier::StandardLibrary;
        break;
    case Diagnose::external:
        options.validation_timing = ValidationTiming::Manual;
        options.validation_tier = DocumentTier::External;
        break;
    case Diagnose::project:
        options.validation_timing = ValidationTiming::Manual;
        options.validation_tier = DocumentTier::Project;
        break;
    case Diagnose::none:
        options.validation_timing = ValidationTiming::Never;
        options.validation_tier = DocumentTier::Project;
        break;
    }
    return options;
}

bool use_colours(Colour colour) {
    if (colour == Colour::yes) return true;
    if (colour == Colour::no) return false;
    return ::isatty(1) != 0;
}

}  // namespace

int check(Check& options, std::string_view program) {
    CliContext& context = *options.context;
    auto step = [&](const conf::Result* config) {
        override_crash_reports(options.crash_reports.crash_reports, config, nullptr);
        auto resources = build_parse_resources(options.sources.parse, config, nullptr);
        return build_source_resources(std::move(resources), options.sources, config, context, program, nullptr);
    };
    auto loaded = initialize_cli_workspace(step, options.sources.parse, context);
    if (!loaded) return loaded.error();
    CliWorkspace& workspace = *loaded;

    if (options.debug.seed) {
        std::mt19937_64 random(*options.debug.seed);
        std::shuffle(workspace.documents.begin(), workspace.documents.end(), random);
    }

    auto scheduled = workspace.pipeline->schedule({workspace.documents}, schedule_options(options.diagnose));
    if (auto* error = std::get_if<ScheduleError>(&scheduled)) {
        context.err.println("Could not schedule build: {}", error->message);
        return 1;
    }

    LockedWriter writer(context.out, workspace.executor.num_workers());
    boost::unordered_flat_map<std::string, std::string> sources;
    // The slots print only during this run.
    struct Connections {
        std::vector<SlotConnection> list;
        ~Connections() {
            for (auto& c : list) c.disconnect();
        }
    } connections;
    if (!options.quiet) {
        for (const auto& handle : workspace.documents) {
            if (auto text = handle->text_document())
                sources.emplace(std::string(handle->url().buffer()), std::string(text->document().text()));
        }
        DiagnosticFormatOptions style;
        style.colours = use_colours(options.colour);
        RelatedSources related = [&sources](const DiagnosticRelatedInformation& info, std::string_view,
                                            const RelatedSourceRender& render) {
            auto it = sources.find(std::string(info.uri.buffer()));
            render(it == sources.end() ? std::string_view() : std::string_view(it->second));
        };
        auto slot = [&writer, style, related](const Ref<BasicDocument>& document,
                                              std::span<const Diagnostic> diagnostics) {
            if (diagnostics.empty()) return;
            Ref<BasicDocument> keep = document;
            fmt::memory_buffer buffer;
            print_document_diagnostics(buffer, *keep, diagnostics, related, style);
            {
                const std::lock_guard guard(writer);
                writer.out().print("{}", std::string_view(buffer.data(), buffer.size()));
            }
        };
        connections.list.push_back(workspace.pipeline->on_document_parsed().connect(slot));
        connections.list.push_back(workspace.pipeline->on_document_resolved().connect(slot));
        connections.list.push_back(workspace.pipeline->on_document_validated().connect(slot));
    }

    auto result = run_schedule(workspace.executor, std::get<Schedule>(std::move(scheduled)), {}).get();

    ReportOptions report{options.output, options.warnings_as_errors, options.quiet,
                         options.stats,  options.json,               options.time};
    const int status = report_check_results(result, report, context.out);
    if (options.debug.seed) {
        if (status == 0) {
            context.out.println("`check` {} with seed {}", "succeeded", *options.debug.seed);
        } else {
            context.err.println("`check` {} with seed {}", "failed", *options.debug.seed);
        }
    }
    return status;
}

}  // namespace radude::sysml::cli
