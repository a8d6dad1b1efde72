#pragma once
// A runtime that records what is logged, for tests of code that reports
// through a Context without the compiler.

#include "radude/sysml.interpreter/context.hpp"

#include <string>
#include <vector>

namespace radude::sysml::vm::testing {

struct RecordingRuntime : detail::Runtime {
    struct Entry {
        DiagnosticSeverity severity;
        std::string code;
        std::string message;
    };
    std::vector<Entry> entries;

    Function make_function(const Value&) override { return Function::null_function(); }
    void log(DiagnosticSeverity severity, std::string_view code, fmt::string_view format,
             fmt::format_args arguments) override {
        entries.push_back({severity, std::string(code), fmt::vformat(format, arguments)});
    }
    [[nodiscard]] std::string last_message() const { return entries.empty() ? "" : entries.back().message; }
};

}  // namespace radude::sysml::vm::testing
