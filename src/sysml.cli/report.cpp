#include "radude/sysml.cli/report.hpp"

#include <radude/basic_parser/report_cells.hpp>
#include <radude/core/fs/path.hpp>

#include <boost/url/pct_string_view.hpp>
#include <fmt/os.h>

#include <algorithm>

namespace radude::sysml::cli {
namespace {

struct TimingRow {
    double parse = 0, parse_speed = 0, ast = 0, index = 0, sema = 0, validate = 0;
    std::optional<std::uint32_t> sema_idx;
    std::uint64_t file_size = 0;
};

struct TimingTotals {
    std::uint64_t diagnostics = 0;
    double parse = 0, parse_speed = 0, ast = 0, index = 0, sema = 0, validate = 0;
    std::uint32_t slice_count = 1;
    std::uint64_t file_size = 0;
    std::vector<bool> seen;
};

std::size_t count_of(const DiagnosticResults& d) { return d.parser.size() + d.sema.size() + d.validation.size(); }

bool listed(const basic_shared_document_t& document, const DiagnosticResults& diagnostics) {
    return document->build_state() == BuildState::Validated || document->document_tier() == DocumentTier::Project ||
           count_of(diagnostics) != 0;
}

TimingTotals start_totals(const ExecutionResult& result) {
    TimingTotals totals;
    std::uint32_t largest = 0;
    bool any = false;
    for (const auto& t : result.times) {
        if (!t.sema_group) continue;
        largest = std::max(largest, *t.sema_group);
        any = true;
    }
    totals.slice_count = any ? largest + 1 : 1;
    totals.seen.assign(totals.slice_count, false);
    return totals;
}

void make_timing_row(TimingTotals& totals, TimingRow& row, const BasicDocument& document, const DocumentTimes& t) {
    row.parse = static_cast<double>(t.parse) / 1000;
    totals.parse += row.parse;
    row.ast = static_cast<double>(t.ast) / 1000;
    row.index = static_cast<double>(t.index) / 1000;
    totals.ast += row.ast;
    totals.index += row.index;
    row.sema = static_cast<double>(t.sema) / 1000;
    row.validate = static_cast<double>(t.validate) / 1000;
    totals.validate += row.validate;
    row.sema_idx = t.sema_group;
    if (row.sema_idx && *row.sema_idx < totals.seen.size() && !totals.seen[*row.sema_idx]) {
        totals.seen[*row.sema_idx] = true;
        totals.sema += row.sema;
    }
    std::uint64_t size = 0;
    if (auto text = document.text_document()) {
        auto guard = text->lock_shared();
        size = guard->text().size();
    }
    row.file_size = size;
    totals.file_size += size;
    row.parse_speed = row.parse == 0 ? 0 : static_cast<double>(size) / row.parse;
}

TimingRow row_of(TimingTotals& totals, const basic_shared_document_t& handle, const DocumentTimes& times) {
    TimingRow row;
    handle.read([&](const BasicDocument& d) { make_timing_row(totals, row, d, times); });
    return row;
}

}  // namespace

std::string document_path(const BasicDocument& document) {
    const std::string_view raw = fs::path_from_uri(boost::urls::url_view(document.url()));
    const auto encoded = boost::urls::make_pct_string_view(raw);
    return encoded ? encoded->decode() : std::string(raw);
}

void print_stats_table(fmt::memory_buffer& out, const ExecutionResult& result, bool time) {
    std::vector<std::string> paths(result.documents.size());
    std::size_t width = 4;
    bool any = false;
    for (std::size_t i = 0; i < result.documents.size(); ++i) {
        if (!listed(result.documents[i], result.diagnostics.at(i))) continue;
        paths[i] = result.documents[i].read([](const BasicDocument& d) { return document_path(d); });
        width = std::max(width, paths[i].size());
        any = true;
    }
    if (!any) return;
    const std::string columns = time ? "Diagnostics | Parse, ms | Parse speed, B/ms | AST, ms | Index, ms | Sema, ms | "
                                       "Sema idx | Validate, ms"
                                     : "Diagnostics";
    fmt::format_to(std::back_inserter(out), "{:<{}s} | {:s}\n", "Path", width, columns);
    const std::size_t rule = width + (time ? 105 : 14);
    fmt::format_to(std::back_inserter(out), "{:=<{}}\n", "", rule);
    auto timing = [&](double parse, double speed, double ast, double index, double sema,
                      std::optional<std::uint32_t> idx, double validate) {
        fmt::format_to(std::back_inserter(out),
                       " | {:>9.2f} | {:>17.2f} | {:>7.2f} | {:>9.2f} | {:>8.2f} | {:>8d} | {:>12.2f}\n",
                       NumberCell{parse}, NumberCell{speed}, NumberCell{ast}, NumberCell{index}, NumberCell{sema},
                       IndexCell{idx}, NumberCell{validate});
    };
    TimingTotals totals = start_totals(result);
    for (std::size_t i = 0; i < result.documents.size(); ++i) {
        TimingRow row;
        if (time) row = row_of(totals, result.documents[i], result.times.at(i));
        if (!listed(result.documents[i], result.diagnostics.at(i))) continue;
        const auto count = count_of(result.diagnostics.at(i));
        totals.diagnostics += count;
        fmt::format_to(std::back_inserter(out), "{:<{}s} | {:>11d}", paths[i], width, count);
        if (time) {
            timing(row.parse, row.parse_speed, row.ast, row.index, row.sema, row.sema_idx, row.validate);
        } else {
            out.push_back('\n');
        }
    }
    totals.parse_speed = totals.parse == 0 ? 0 : static_cast<double>(totals.file_size) / totals.parse;
    fmt::format_to(std::back_inserter(out), "{:=<{}}\n", "", rule);
    fmt::format_to(std::back_inserter(out), "{:<{}s} | {:>11d}", "Total", width, totals.diagnostics);
    if (!time) {
        out.push_back('\n');
        return;
    }
    timing(totals.parse, totals.parse_speed, totals.ast, totals.index, totals.sema, totals.slice_count,
           totals.validate);
    fmt::format_to(std::back_inserter(out), "{:<{}s} | {:>11d}", "Real", width, totals.diagnostics);
    const auto& real = result.total_times;
    timing(0, 0, static_cast<double>(real.ast) / 1000, 0, static_cast<double>(real.sema) / 1000, std::nullopt,
           static_cast<double>(real.validate) / 1000);
}

void print_stats_json(fmt::memory_buffer& out, const ExecutionResult& result, bool time) {
    auto it = std::back_inserter(out);
    fmt::format_to(it, "{{\n  \"documents\": [");
    TimingTotals totals = start_totals(result);
    auto null = [](double v) { return NumberCell{v, "null"}; };
    for (std::size_t i = 0; i < result.documents.size(); ++i) {
        const auto& handle = result.documents[i];
        const auto path = handle.read([](const BasicDocument& d) { return document_path(d); });
        const auto count = count_of(result.diagnostics.at(i));
        totals.diagnostics += count;
        fmt::format_to(it, "{}", i == 0 ? "\n    {" : ",\n    {");
        fmt::format_to(it, "\n      \"path\": {:?},\n      \"diagnostics\": {}", path, count);
        if (time) {
            const auto row = row_of(totals, handle, result.times.at(i));
            fmt::format_to(it,
                           ",\n      \"parse\": {:.2f},\n      \"parse_speed\": {:.2f},\n      \"ast\": {:.2f},\n"
                           "      \"index\": {:.2f},\n      \"sema\": {:.2f},\n      \"sema_idx\": {:d},\n"
                           "      \"validate\": {:.2f},\n      \"file_size\": {:d}",
                           null(row.parse), null(row.parse_speed), null(row.ast), null(row.index), null(row.sema),
                           IndexCell{row.sema_idx, "null"}, null(row.validate), row.file_size);
        }
        fmt::format_to(it, "\n    }}");
    }
    fmt::format_to(it, "\n  ],\n  \"total\": {{\n    \"diagnostics\": {}", totals.diagnostics);
    if (time) {
        totals.parse_speed = totals.parse == 0 ? 0 : static_cast<double>(totals.file_size) / totals.parse;
        fmt::format_to(it,
                       ",\n    \"parse\": {:.2f},\n    \"parse_speed\": {:.2f},\n    \"ast\": {:.2f},\n"
                       "    \"index\": {:.2f},\n    \"sema\": {:.2f},\n    \"sema_idx\": {:d},\n"
                       "    \"validate\": {:.2f},\n    \"file_size\": {:d}",
                       null(totals.parse), null(totals.parse_speed), null(totals.ast), null(totals.index),
                       null(totals.sema), IndexCell{totals.slice_count, "null"}, null(totals.validate),
                       totals.file_size);
        const auto& real = result.total_times;
        fmt::format_to(it, "\n  }},\n  \"real\": {{");
        fmt::format_to(it, "\n    \"ast\": {:.2f},\n    \"sema\": {:.2f},\n    \"validate\": {:.2f},\n    \"total\": {:.2f}",
                       null(static_cast<double>(real.ast) / 1000), null(static_cast<double>(real.sema) / 1000),
                       null(static_cast<double>(real.validate) / 1000), null(static_cast<double>(real.total) / 1000));
    }
    fmt::format_to(it, "\n  }}\n}}\n");
}

int report_check_results(const ExecutionResult& result, const ReportOptions& options, OutputTarget out) {
    const auto threshold = static_cast<int>(DiagnosticSeverity::Error) + (options.warnings_as_errors ? 1 : 0);
    std::uint64_t errors = 0, warnings = 0;
    bool failed = false;
    for (const auto& d : result.diagnostics) {
        for (const auto* list : {&d.parser, &d.sema, &d.validation}) {
            for (const auto& diagnostic : *list) {
                const int severity = static_cast<int>(diagnostic.severity);
                if (severity <= threshold) failed = true;
                if (diagnostic.severity == DiagnosticSeverity::Error) ++errors;
                if (diagnostic.severity == DiagnosticSeverity::Warning) ++warnings;
            }
        }
    }
    result.rethrow_exception();
    if (options.quiet) return failed ? 1 : 0;
    if (options.stats) {
        fmt::memory_buffer buffer;
        if (options.json) {
            print_stats_json(buffer, result, options.time);
        } else {
            print_stats_table(buffer, result, options.time);
        }
        if (options.output) {
            auto file = fmt::output_file(options.output->string());
            file.print("{}", std::string_view(buffer.data(), buffer.size()));
            file.close();
        } else {
            out.print("{}", std::string_view(buffer.data(), buffer.size()));
        }
    }
    if (!failed) {
        bool any_listed = false;
        for (std::size_t i = 0; i < result.documents.size() && !any_listed; ++i)
            any_listed = listed(result.documents[i], result.diagnostics.at(i));
        if (!any_listed) out.println("warning: No files found under the given path(s)");
        out.println("All checks passed!");
        return 0;
    }
    const CountedNoun e{errors, "error", "errors"}, w{warnings, "warning", "warnings"};
    if (errors == 0) {
        out.println("Found {1}.", e, w);
    } else if (warnings == 0) {
        out.println("Found {}.", e);
    } else {
        out.println("Found {} and {}.", e, w);
    }
    return 1;
}

}  // namespace radude::sysml::cli
