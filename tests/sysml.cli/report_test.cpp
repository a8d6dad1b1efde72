#include <radude/sysml.cli/report.hpp>

#include <radude/sysml.model/document.hpp>

#include <gtest/gtest.h>

namespace radude::sysml::cli {
namespace {

basic_shared_document_t document(std::string_view path, DocumentTier tier, std::string_view text = "") {
    DocumentOptions options;
    options.url = boost::urls::url(std::string("file://") + std::string(path));
    options.language = StringID("sysml");
    options.tier = tier;
    auto handle = make_shared_document<SingleThreadedDocument>(std::move(options));
    handle->set_text_document(
        TextDocument::create_st({boost::urls::url(handle->url()), StringID("sysml"), 1, std::pmr::string(text), nullptr}));
    return handle;
}

Diagnostic diagnostic(DiagnosticSeverity severity) {
    Diagnostic d;
    d.severity = severity;
    return d;
}

struct Report {
    int status;
    std::string text;
};

Report report(const ExecutionResult& result, ReportOptions options) {
    fmt::memory_buffer out;
    const int status = report_check_results(result, options, OutputTarget(out));
    return {status, fmt::to_string(out)};
}

ExecutionResult result_of(std::vector<basic_shared_document_t> documents) {
    ExecutionResult result;
    result.diagnostics.resize(documents.size());
    result.times.resize(documents.size());
    result.documents = std::move(documents);
    return result;
}

TEST(CheckReport, SummaryLinesCountErrorsAndWarnings) {
    struct Case {
        std::vector<DiagnosticSeverity> severities;
        bool werror;
        int status;
        std::string_view summary;
    };
    using S = DiagnosticSeverity;
    const Case cases[] = {
        {{}, false, 0, "All checks passed!\n"},
        {{S::Warning}, false, 0, "All checks passed!\n"},
        {{S::Warning}, true, 1, "Found 1 warning.\n"},
        {{S::Error, S::Error, S::Warning}, false, 1, "Found 2 errors and 1 warning.\n"},
        {{S::Error}, false, 1, "Found 1 error.\n"},
        {{S::Information, S::Hint}, true, 0, "All checks passed!\n"},
    };
    for (const auto& c : cases) {
        auto result = result_of({document("/p/a.sysml", DocumentTier::Project)});
        for (auto s : c.severities) result.diagnostics[0].validation.push_back(diagnostic(s));
        ReportOptions options;
        options.warnings_as_errors = c.werror;
        auto r = report(result, options);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.text, c.summary);
        options.quiet = true;
        auto quiet = report(result, options);
        EXPECT_EQ(quiet.status, c.status);
        EXPECT_EQ(quiet.text, "") << "quiet prints nothing";
    }
}

TEST(CheckReport, TableListsProjectDocumentsAndTotals) {
    auto result = result_of({document("/lib/Base.kerml", DocumentTier::StandardLibrary),
                             document("/p/a.sysml", DocumentTier::Project),
                             document("/p/b.sysml", DocumentTier::Project)});
    result.diagnostics[2].parser.push_back(diagnostic(DiagnosticSeverity::Warning));
    ReportOptions options;
    options.stats = true;
    auto r = report(result, options);
    EXPECT_EQ(r.text,
              "Path       | Diagnostics\n"
              "========================\n"
              "/p/a.sysml |           0\n"
              "/p/b.sysml |           1\n"
              "========================\n"
              "Total      |           1\n"
              "All checks passed!\n");
}

TEST(CheckReport, TimesShareASliceOnceAndZeroCellsShowAPlaceholder) {
    auto result = result_of({document("/p/a.sysml", DocumentTier::Project, "12345"),
                             document("/p/b.sysml", DocumentTier::Project, "123")});
    for (auto& t : result.times) {
        t.sema = 5000;
        t.sema_group = 0;
    }
    result.times[1].parse = 2000;
    fmt::memory_buffer out;
    print_stats_table(out, result, true);
    const std::string text = fmt::to_string(out);
    EXPECT_NE(text.find("/p/a.sysml |           0 |         - |                 - |       - |         - |     5.00 |"
                        "        0 |            -\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/p/b.sysml |           0 |      2.00 |              1.50 |"), std::string::npos) << text;
    EXPECT_NE(text.find("Total      |           0 |      2.00 |              4.00 |       - |         - |     5.00 |"
                        "        1 |            -\n"),
              std::string::npos)
        << "one slice counted once; speed is all bytes over parse time\n"
        << text;
}

TEST(CheckReport, JsonWithoutDocumentsAndWithoutTimes) {
    ExecutionResult empty;
    fmt::memory_buffer out;
    print_stats_json(out, empty, false);
    EXPECT_EQ(fmt::to_string(out), "{\n  \"documents\": [\n  ],\n  \"total\": {\n    \"diagnostics\": 0\n  }\n}\n");

    auto result = result_of({document("/p/q%22a.sysml", DocumentTier::StandardLibrary)});
    out.clear();
    print_stats_json(out, result, false);
    EXPECT_EQ(fmt::to_string(out),
              "{\n  \"documents\": [\n    {\n      \"path\": \"/p/q\\\"a.sysml\",\n      \"diagnostics\": 0\n    }\n"
              "  ],\n  \"total\": {\n    \"diagnostics\": 0\n  }\n}\n");
    ReportOptions options;
    auto r = report(result, options);
    EXPECT_EQ(r.text, "warning: No files found under the given path(s)\nAll checks passed!\n")
        << "library documents that were not validated are not listed";
}

TEST(CheckReport, AStoredFailureIsThrownBeforeAnythingIsPrinted) {
    auto result = result_of({});
    result.exception = std::make_exception_ptr(std::runtime_error("run failed"));
    fmt::memory_buffer out;
    EXPECT_THROW(report_check_results(result, {}, OutputTarget(out)), std::runtime_error);
    EXPECT_EQ(out.size(), 0u);
}

}  // namespace
}  // namespace radude::sysml::cli
