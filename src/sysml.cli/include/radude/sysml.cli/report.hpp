#pragma once
// The check report: the exit status of `check`, the statistics table or
// JSON document that `--stats`, `--time`, `--x-json` and `--output` ask for,
// and the closing summary line.

#include <radude/basic_parser/pipeline.hpp>
#include <radude/core/output_target.hpp>

#include <filesystem>
#include <optional>

namespace radude::sysml::cli {

struct ReportOptions {
    std::optional<std::filesystem::path> output;
    bool warnings_as_errors = false;
    bool quiet = false;
    bool stats = false;
    bool json = false;
    bool time = false;
};

/// Prints the report and the summary; 1 when any document has an error (or a
/// warning with `warnings_as_errors`), else 0. A failure stored in the
/// result is thrown again before anything is printed.
int report_check_results(const ExecutionResult& result, const ReportOptions& options, OutputTarget out);

void print_stats_table(fmt::memory_buffer& out, const ExecutionResult& result, bool time);
void print_stats_json(fmt::memory_buffer& out, const ExecutionResult& result, bool time);

/// The path shown for a document: its URL's path, percent-decoded.
std::string document_path(const BasicDocument& document);

}  // namespace radude::sysml::cli
