#pragma once
// Validating snippets the way a build does: parsed, resolved against the
// standard library (analysed once per test program) and then validated by
// the language's registry.

#include "sema_test_support.hpp"
#include "validation_support.hpp"

namespace radude::sysml::testing {

class ResolvedLibrary {
public:
    /// The library, analysed on first use and kept until the program ends.
    static ResolvedLibrary& get() {
        static ResolvedLibrary* library = new ResolvedLibrary();
        return *library;
    }

    /// Analyses and validates `text` as a project document.
    Validated validate(std::string_view text, bool kerml = false) {
        drop_last();
        last_ = make_source(fmt::format("/project/snippet{}.{}", ++counter_, kerml ? "kerml" : "sysml"), text, kerml);
        auto result = run_pipeline(pipeline_, {last_}, 1);
        Validated out;
        out.handle = last_;
        for (const auto& d : result.diagnostics) {
            out.parse_diagnostics.insert(out.parse_diagnostics.end(), d.parser.begin(), d.parser.end());
            out.parse_diagnostics.insert(out.parse_diagnostics.end(), d.sema.begin(), d.sema.end());
            out.diagnostics.insert(out.diagnostics.end(), d.validation.begin(), d.validation.end());
        }
        return out;
    }

    /// Analyses and validates several project documents in one build; the
    /// diagnostics of each, by document.
    std::vector<Validated> validate_all(const std::vector<basic_shared_document_t>& documents) {
        auto result = run_pipeline(pipeline_, documents);
        std::vector<Validated> out;
        for (std::size_t i = 0; i < result.documents.size(); ++i) {
            Validated v;
            v.handle = result.documents[i];
            const auto& d = result.diagnostics[i];
            v.parse_diagnostics.insert(v.parse_diagnostics.end(), d.parser.begin(), d.parser.end());
            v.parse_diagnostics.insert(v.parse_diagnostics.end(), d.sema.begin(), d.sema.end());
            v.diagnostics = d.validation;
            out.push_back(std::move(v));
        }
        return out;
    }

private:
    // Takes the previous snippet out of the build, so that its top-level
    // names do not clash with the next one's.
    void drop_last() {
        if (last_.document.get() == nullptr) return;
        index_->erase(*last_.document);
        release_all({last_});
        last_ = {};
    }

    ResolvedLibrary() {
        PipelineOptions options;
        options.kerml_registry = make_kerml_validation_registry(nullptr);
        options.sysml_registry = make_sysml_validation_registry(nullptr);
        index_ = options.static_index;
        pipeline_ = make_pipeline(std::move(options));
        library_ = library_sources();
        run_pipeline(pipeline_, library_);
    }

    std::shared_ptr<StaticIndex> index_;
    std::shared_ptr<Pipeline> pipeline_;
    std::vector<basic_shared_document_t> library_;
    basic_shared_document_t last_;
    int counter_ = 0;
};

}  // namespace radude::sysml::testing
