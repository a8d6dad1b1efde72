#pragma once
// A runtime that records what is logged, for tests of code that reports
// through a Context without the compiler.

#include "radude/sysml.interpreter/context.hpp"

#include <functional>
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

    /// What function values call: every value is taken for this native
    /// function when it is set.
    std::function<Value(std::span<const Value* const>)> native;
    int calls = 0;

    Function make_function(const Value&) override {
        if (!native) return Function::null_function();
        return Function(nullptr, this, [](void* data, Context&, std::span<const Value* const> arguments) {
            auto* self = static_cast<RecordingRuntime*>(data);
            ++self->calls;
            return self->native(arguments);
        });
    }
    void log(DiagnosticSeverity severity, std::string_view code, fmt::string_view format,
             fmt::format_args arguments) override {
        entries.push_back({severity, std::string(code), fmt::vformat(format, arguments)});
    }
    [[nodiscard]] std::string last_message() const { return entries.empty() ? "" : entries.back().message; }
};

}  // namespace radude::sysml::vm::testing
