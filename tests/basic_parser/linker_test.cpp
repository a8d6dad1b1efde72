#include "radude/basic_parser/linker.hpp"

#include "radude/basic_parser/ast_builder.hpp"

#include "test_language.hpp"

#include <gtest/gtest.h>

#include <map>

namespace radude {
namespace {

using testing::as_test;

/// Resolves names through a table of {name -> node}; a name listed in
/// `local` resolves in the scope's own document.
class TableLinker : public BasicLinker {
public:
    std::map<std::string, BasicAstNode*> names;
    int finals = 0;

    ResolutionResult lookup(const LinkContext& context) {
        auto it = names.find(context.key->name.str());
        if (it == names.end()) {
            report_error(context, "No {} named '{}' found.", "element", context.key->name.view());
            return std::nullopt;
        }
        return Resolution{it->second, ReferenceMetadata{7, 0, 0}};
    }
    ResolutionResult resolve_first(std::uint8_t, BasicAstNode&, const LinkContext& c) override { return lookup(c); }
    ResolutionResult resolve_next(std::uint8_t, BasicAstNode&, const LinkContext& c) override { return lookup(c); }
    ResolutionResult resolve_final(KindAndNode, KindAndNode last, std::uint64_t, ReferenceID,
                                   const LinkContext&) override {
        ++finals;
        return Resolution{last.second, ReferenceMetadata{9, 0, 0}};
    }
};

void collect(void* reporter, std::uint32_t, DiagnosticArgs&& args, fmt::string_view f, fmt::format_args a) {
    static_cast<std::vector<Diagnostic>*>(reporter)->push_back(make_diagnostic(std::move(args), f, a));
}

/// A document with one reference per qualified name, each name token a
/// segment, built from a JSON array of arrays of strings.
struct Fixture {
    basic_shared_document_t doc = testing::make_test_document("file:///referring.json");
    BasicAstNode* scope = nullptr;

    explicit Fixture(std::string_view text) {
        testing::prepare(*doc, text);
        SourceFileBuilder builder(testing::json_tables());
        std::vector<Diagnostic> ignored;
        builder.begin(Ref<BasicDocument>(*doc), nullptr, {collecting_reporter(ignored)});
        scope = &as_test(doc).add_node(1);
        const auto outer = *doc->parse_result()->tree.root_node().named_child(0);
        for (std::uint32_t i = 0; i < outer.named_child_count(); ++i) {
            const auto path = *outer.named_child(i);
            auto id = builder.add_reference(*scope, {path, std::nullopt}, 0, {}, false);
            for (std::uint32_t j = 0; j < path.named_child_count(); ++j) {
                const auto name = *path.named_child(j);
                auto text_of = builder.node_text(name);
                builder.add_reference_segment(id, StringID(text_of.substr(1, text_of.size() - 2)), name);
            }
        }
        builder.finish();
    }
};

TEST(Linker, ResolvesSegmentByRecordsFailuresAndResets) {
    Fixture f(R"([["a", "b"], ["a", "missing", "b"], []])");
    auto target_doc = testing::make_test_document("file:///target.json");
    auto& a = as_test(target_doc).add_node(2);
    auto& b = as_test(f.doc).add_node(3);
    TableLinker linker;
    linker.names = {{"a", &a}, {"b", &b}};
    std::vector<Diagnostic> diagnostics;
    const auto before = target_doc->use_count();

    linker.link_segments(&diagnostics, collect, *f.doc, {});
    const auto* first = f.doc->reference(ReferenceID{0});
    EXPECT_EQ(first->link_state, 1);
    EXPECT_EQ(first->target, &b);
    EXPECT_EQ(first->detail.low, 9u);
    const auto* seg_a = f.doc->reference_segment(ReferenceSegmentID{0});
    EXPECT_EQ(seg_a->target, &a);
    EXPECT_EQ(seg_a->link.tag(), 4u) << "untracked target";
    EXPECT_EQ(seg_a->link.metadata(), std::uint64_t{7});

    const auto* second = f.doc->reference(ReferenceID{1});
    EXPECT_EQ(second->link_state, 2);
    EXPECT_EQ(second->failed_at.raw, 3u) << "stopped at 'missing'";
    EXPECT_EQ(f.doc->reference_segment(ReferenceSegmentID{4})->target, nullptr) << "later segments untouched";
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].message, "No element named 'missing' found.");
    EXPECT_EQ(diagnostics[0].code_text(), "reference-error");
    EXPECT_EQ(diagnostics[0].segment.offset, 19u) << "at the failed segment";

    EXPECT_EQ(f.doc->reference(ReferenceID{2})->link_state, 0) << "no segments: left alone";
    EXPECT_EQ(linker.finals, 1);
    // Two segment links into the other document hold two references on it.
    EXPECT_EQ(target_doc->use_count(), before + 2);

    linker.link_segments(&diagnostics, collect, *f.doc, {});
    EXPECT_EQ(diagnostics.size(), 1u) << "failed references are not retried";

    linker.unlink_references(*f.doc);
    EXPECT_EQ(target_doc->use_count(), before);
    EXPECT_EQ(f.doc->reference(ReferenceID{1})->link_state, 0);
    EXPECT_TRUE(f.doc->reference_segment(ReferenceSegmentID{0})->link.is_detached());
    EXPECT_EQ(f.doc->reference_segment(ReferenceSegmentID{0})->link.metadata(), std::uint64_t{7});
}

TEST(Linker, DestroyingTheReferringDocumentReleasesItsLinks) {
    auto target_doc = testing::make_test_document("file:///target.json");
    auto& a = as_test(target_doc).add_node(2);
    const auto before = target_doc->use_count();
    {
        Fixture f(R"([["a"]])");
        TableLinker linker;
        linker.names = {{"a", &a}};
        std::vector<Diagnostic> diagnostics;
        linker.link_segments(&diagnostics, collect, *f.doc, {});
        EXPECT_EQ(target_doc->use_count(), before + 2) << "the segment and the reference";
    }
    EXPECT_EQ(target_doc->use_count(), before);
}

TEST(Linker, CountedTargetsHearAboutReferringDocuments) {
    Fixture f(R"([["a"]])");
    DocumentOptions o;
    o.url = boost::urls::url("file:///counted.json");
    o.language = StringID("test");
    o.link_tracking = LinkTracking::Counted;
    auto target_doc = testing::make_test_document(o);
    auto& a = as_test(target_doc).add_node(2);
    TableLinker linker;
    linker.names = {{"a", &a}};
    std::vector<Diagnostic> diagnostics;
    linker.link_segments(&diagnostics, collect, *f.doc, {});
    EXPECT_EQ(f.doc->reference_segment(ReferenceSegmentID{0})->link.tag(), 3u);
    EXPECT_TRUE(target_doc->has_messages());
    EXPECT_FALSE(target_doc->is_referenced_by(*f.doc));
    target_doc->process_messages();
    EXPECT_TRUE(target_doc->is_referenced_by(*f.doc));

    linker.unlink_references(*f.doc);
    target_doc->process_messages();
    EXPECT_FALSE(target_doc->is_referenced_by(*f.doc));
}

TEST(Linker, ReferenceWithoutSegmentsIsAnInternalError) {
    Fixture f(R"([[]])");
    TableLinker linker;
    std::vector<Diagnostic> diagnostics;
    auto result = linker.finish_reference(&diagnostics, collect, {1, f.scope}, {1, f.scope}, 0, ReferenceID{0});
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].message, "Reference has no segments!");
    EXPECT_EQ(diagnostics[0].code_text(), "internal-error");
    EXPECT_TRUE(result.has_value()) << "the language still decides";
    EXPECT_THROW(linker.link_reference(&diagnostics, collect, *f.doc, ReferenceID{5}), std::out_of_range);
}

TEST(Linker, StopLeavesRemainingReferencesUnlinked) {
    Fixture f(R"([["b"], ["b"]])");
    TableLinker linker;
    linker.names = {{"b", f.scope}};
    std::stop_source stop;
    stop.request_stop();
    std::vector<Diagnostic> diagnostics;
    linker.link_segments(&diagnostics, collect, *f.doc, stop.get_token());
    EXPECT_EQ(f.doc->reference(ReferenceID{0})->link_state, 0);
    EXPECT_EQ(f.doc->reference(ReferenceID{1})->link_state, 0);
}

} // namespace
} // namespace radude
