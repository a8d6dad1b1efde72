#pragma once
// Validating snippets: a model built from text, run through every rule of a
// registry, with the diagnostics the rules reported.

#include <radude/sysml.parser/model_builder.hpp>
#include <radude/sysml.validation/registry.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace radude::sysml::testing {

struct Validated {
    basic_shared_document_t handle;
    std::vector<Diagnostic> parse_diagnostics;
    std::vector<Diagnostic> diagnostics;

    /// The diagnostics as "code: message" lines.
    [[nodiscard]] std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& d : diagnostics) out.push_back(std::string(d.code_text()) + ": " + d.message);
        return out;
    }
    [[nodiscard]] std::vector<const Diagnostic*> with_code(std::string_view code) const {
        std::vector<const Diagnostic*> out;
        for (const auto& d : diagnostics)
            if (d.code_text() == code) out.push_back(&d);
        return out;
    }
};

inline void run_registry(const ModelValidationRegistry& registry, BasicDocument& document,
                         std::vector<Diagnostic>& out, std::stop_token stop = {}, ErasedRef data = {}) {
    BasicValidationContext::Reporter reporter = [&out](Ref<BasicDocument>, DiagnosticArgs&& args,
                                                       fmt::string_view format, fmt::format_args arguments) {
        out.push_back(make_diagnostic(std::move(args), format, arguments));
    };
    registry.run_rules(ValidationTiming::OnType, [&](const std::shared_ptr<ValidationRule>& rule) {
        BasicValidationContext context(*rule, document, reporter, stop, data);
        rule->run_document(context);
    });
}

/// Builds `text`, lets `adjust` change the model, then validates it.
inline Validated validate(std::string_view text, ModelLanguage language = ModelLanguage::SysML,
                          const conf::Lint* lint = nullptr,
                          const std::function<void(GeneratedDocument&)>& adjust = {}) {
    Validated result;
    SourceFileBuildOptions options{collecting_reporter(result.parse_diagnostics), false};
    result.handle = parse_string_st(text, language, std::move(options));
    if (adjust) adjust(static_cast<GeneratedDocument&>(*result.handle.document));
    auto registry = language == ModelLanguage::SysML ? make_sysml_validation_registry_unlocked(lint)
                                                     : make_kerml_validation_registry_unlocked(lint);
    run_registry(*registry, *result.handle.document, result.diagnostics);
    return result;
}

}  // namespace radude::sysml::testing
