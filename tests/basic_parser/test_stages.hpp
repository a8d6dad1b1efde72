#pragma once

// A test language for the pipeline: JSON text parsed with the test grammar,
// exported names recorded in a shared set, "links" made by sema from the
// document's text (every `"ref:<url>"` string names a document it refers
// to), and validation rules given by the test.

#include "radude/basic_parser/pipeline.hpp"

#include "test_document.hpp"
#include "test_language.hpp"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace radude::testing {

/// What the stages of one test language share: a journal of calls and the
/// documents sema can link to.
struct StageLog {
    std::mutex mutex;
    std::vector<std::string> events;
    std::map<std::string, Ref<BasicDocument>> by_url;
    std::atomic<int> cache_updates{0};
    std::atomic<int> generators{0};
    /// Sema reports one error for every document whose text contains "bad".
    bool report_bad = true;

    void add(std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    void known(const basic_shared_document_t& d) { by_url.emplace(std::string(d->url().buffer()), d.document); }
};

inline std::string name_of(const BasicDocument& d) { return std::string(d.url().path()).substr(1); }

class TestParser final : public ParserStage {
public:
    explicit TestParser(StageLog& log) : log_(&log) {}
    const std::type_info& model_type() const noexcept override { return typeid(TestTraits); }
    void parse(BasicDocument&, const SourceFileBuildOptions&, std::stop_token) override {}

protected:
    void do_build_ast(BasicDocument& d, const SourceFileBuildOptions& options, std::stop_token stop) override {
        if (!d.has_root_node()) d.set_root_node(&static_cast<TestDocument&>(d).add_node(0));
        builder_.begin(Ref<BasicDocument>(d), nullptr, options);
        run_builder(builder_, build_json_frame, stop);
        builder_.finish();
        log_->add("parse " + name_of(d));
    }

private:
    StageLog* log_;
    SourceFileBuilder builder_{json_tables()};
};

class TestIndexer final : public IndexerStage {
public:
    explicit TestIndexer(StageLog& log) : log_(&log) {}
    const std::type_info& model_type() const noexcept override { return typeid(TestTraits); }

protected:
    void do_index(BasicDocument& d, std::stop_token) override { log_->add("index " + name_of(d)); }
    void do_invalidate(BasicDocument& d, std::stop_token) override { log_->add("unindex " + name_of(d)); }

private:
    StageLog* log_;
};

class TestSema final : public SemaStage {
public:
    explicit TestSema(StageLog& log) : log_(&log) {}
    const std::type_info& model_type() const noexcept override { return typeid(TestTraits); }

protected:
    void do_resolve(std::span<const Ref<BasicDocument>> documents, SemaReporter reporter, std::stop_token) override {
        std::string names;
        for (std::uint32_t i = 0; i < documents.size(); ++i) {
            auto& d = static_cast<TestDocument&>(*documents[i]);
            names += (i ? "," : "") + name_of(d);
            const std::string text(d.text_document() ? d.text_document()->document().text() : "");
            for (std::size_t at = text.find("\"ref:"); at != std::string::npos; at = text.find("\"ref:", at + 1)) {
                const auto end = text.find('"', at + 5);
                const std::string url = text.substr(at + 5, end - at - 5);
                std::lock_guard lock(log_->mutex);
                if (auto it = log_->by_url.find(url); it != log_->by_url.end()) d.link_to(*it->second);
            }
            if (log_->report_bad && text.find("bad") != std::string::npos) {
                DiagnosticArgs args;
                args.segment = DocumentSegment{};
                args.code = std::string_view("bad-word");
                reporter.report(i, std::move(args), "{} is bad", name_of(d));
            }
        }
        log_->add("resolve " + names);
    }
    void do_invalidate(BasicDocument& d, std::stop_token) override {
        static_cast<TestDocument&>(d).links.clear();
        log_->add("unresolve " + name_of(d));
    }

private:
    StageLog* log_;
};

/// A rule that reports a warning on every document whose name starts with
/// "warn", naming the first document it links to as related information.
class WarnRule final : public ValidationRule {
public:
    explicit WarnRule(std::uint8_t kind = 1) : ValidationRule(descriptor(kind), {}, nullptr) {}
    static ValidationRuleDescriptor descriptor(std::uint8_t kind) {
        ValidationRuleDescriptor d;
        d.id = StringID(kind == 1 ? "warn-name" : "warn-document");
        d.severity = DiagnosticSeverity::Warning;
        d.kind = kind;
        return d;
    }
    void run(BasicValidationContext&, const BasicAstNode&) const override {}
    void run_document(BasicValidationContext& context) const override {
        auto& d = static_cast<TestDocument&>(context.document());
        if (!name_of(d).starts_with("warn")) return;
        DiagnosticArgs args;
        args.segment = DocumentSegment{};
        args.severity = DiagnosticSeverity::Warning;
        if (!d.links.empty()) {
            DiagnosticRelatedInformation related;
            related.related_document = d.links.front().get();
            args.related_information.push_back(related);
        }
        context.report(std::move(args), "{} warns", name_of(d));
    }
};

class TestValidator final : public ValidationStage {
public:
    TestValidator(StageLog& log, std::vector<std::shared_ptr<ValidationRule>> rules)
        : log_(&log), rules_(std::move(rules)) {}
    const std::type_info& model_type() const noexcept override { return typeid(TestTraits); }
    void run(ValidationExecutor& executor, std::stop_token) override {
        for (const auto& rule : rules_) {
            if (executor.timing() != ValidationTiming::Never && rule->descriptor().timing <= executor.timing())
                executor.accept(rule);
        }
    }

private:
    StageLog* log_;
    std::vector<std::shared_ptr<ValidationRule>> rules_;
};

class TestCache final : public CacheStage {
public:
    explicit TestCache(StageLog& log) : log_(&log) {}
    const std::type_info& model_type() const noexcept override { return typeid(TestTraits); }

protected:
    void do_update(std::uint64_t, std::stop_token) override { ++log_->cache_updates; }

private:
    StageLog* log_;
};

/// The generator of the test language's stages.
inline StageGenerator test_stages(StageLog& log, std::vector<std::shared_ptr<ValidationRule>> rules = {}) {
    return [&log, rules] {
        ++log.generators;
        return LanguageStages(std::make_shared<TestParser>(log), std::make_shared<TestIndexer>(log),
                              std::make_shared<TestCache>(log), nullptr, std::make_shared<TestSema>(log),
                              std::make_shared<TestValidator>(log, rules));
    };
}

/// A test document of language "test" with JSON text.
inline basic_shared_document_t test_source(std::string_view name, std::string_view text,
                                           DocumentTier tier = DocumentTier::Project,
                                           std::string_view language = "test") {
    DocumentOptions o;
    o.url = boost::urls::url("file:///" + std::string(name));
    o.language = StringID(language);
    o.tier = tier;
    auto doc = make_test_document(o);
    doc->set_text_document(TextDocument::create_st(
        {boost::urls::url(doc->url()), doc->language(), 1, std::pmr::string(text), nullptr}));
    return doc;
}

} // namespace radude::testing
