#include "radude/basic_parser/validation.hpp"

#include "test_document.hpp"

#include <gtest/gtest.h>

#include <set>

namespace radude {
namespace {

class NoopRule : public ValidationRule {
public:
    using ValidationRule::ValidationRule;
    void run(BasicValidationContext&, const BasicAstNode&) const override {}
    void run_document(BasicValidationContext&) const override {}
};

const ValidationSubCode kSubCodes[] = {
    {StringID("rule-a-first"), std::nullopt, "first"},
    {StringID("rule-a-second"), StringID("https://docs.invalid/explicit"), "second"},
    {StringID("rule-a-third"), std::nullopt, "third"},
};

LinkBuilder link_builder() {
    return [](const StringID& code) { return std::optional<StringID>(StringID(fmt::format("https://docs.invalid/about/rules/{}.html", code.view()))); };
}

std::shared_ptr<ValidationRule> rule(ModelValidationRegistry& registry, std::string_view id,
                                     ValidationTiming timing = ValidationTiming::OnType,
                                     std::span<const ValidationSubCode> codes = {}) {
    ValidationRuleDescriptor d;
    d.id = StringID(id);
    d.source = StringID("radude");
    d.timing = timing;
    d.codes = codes;
    return std::make_shared<NoopRule>(d, ValidationRule::Data{}, registry.link_builder());
}

TEST(ValidationRegistry, FirstRegistrationKeepsIdsAndSubCodes) {
    ModelValidationRegistry registry(typeid(testing::TestTraits), link_builder(), true);
    auto a = rule(registry, "rule-a", ValidationTiming::OnType, kSubCodes);
    EXPECT_EQ(registry.add(a), a);
    auto again = rule(registry, "rule-a");
    EXPECT_EQ(registry.add(again), a) << "the first rule with an id stays";
    const ValidationSubCode taken[] = {{StringID("rule-a-first"), std::nullopt, ""}};
    auto b = rule(registry, "rule-b", ValidationTiming::OnSave, taken);
    registry.add(b);
    EXPECT_EQ(registry.find(StringID("rule-a-first")), a) << "a sub-code is not taken over";
    EXPECT_EQ(registry.added(), 3u);
    EXPECT_FALSE(registry.find(StringID("nothing")));

    registry.add(rule(registry, "rule-c", ValidationTiming::Manual));
    struct Case {
        ValidationTiming timing;
        std::set<std::string> expected;
    };
    for (const auto& c : {Case{ValidationTiming::Never, {}}, Case{ValidationTiming::OnType, {"rule-a"}},
                          Case{ValidationTiming::OnSave, {"rule-a", "rule-b"}},
                          Case{ValidationTiming::Manual, {"rule-a", "rule-b", "rule-c"}}}) {
        std::multiset<std::string> visited;
        registry.run_rules(c.timing, [&](const auto& r) { visited.insert(r->descriptor().id.str()); });
        EXPECT_EQ(std::set<std::string>(visited.begin(), visited.end()), c.expected);
        EXPECT_EQ(visited.size(), c.expected.size()) << "aliases are not visited";
    }
}

TEST(ValidationContext, ReportsAreCompletedFromTheRule) {
    ModelValidationRegistry registry(typeid(testing::TestTraits), link_builder(), false);
    auto a = registry.add(rule(registry, "rule-a", ValidationTiming::OnType, kSubCodes));
    auto doc = testing::make_test_document("file:///v.sysml");
    std::vector<Diagnostic> out;
    BasicValidationContext context(*a, *doc, [&](Ref<BasicDocument> d, DiagnosticArgs&& args, fmt::string_view f,
                                                 fmt::format_args fa) {
        EXPECT_EQ(d.get(), doc.get());
        out.push_back(make_diagnostic(std::move(args), f, fa));
    });
    auto report = [&](DiagnosticCode code, std::optional<CodeDescription> description = std::nullopt) {
        DiagnosticArgs args;
        args.code = code;
        args.code_description = description;
        args.segment = DocumentSegment{};
        context.report(std::move(args), "m");
        return out.back();
    };
    auto plain = report(std::string_view(""));
    EXPECT_EQ(plain.code_text(), "rule-a");
    EXPECT_EQ(plain.code_description->href.view(), "https://docs.invalid/about/rules/rule-a.html");
    EXPECT_EQ(plain.source, StringID("radude"));

    auto sub = report(StringID("rule-a-second"));
    EXPECT_EQ(sub.code_description->href.view(), "https://docs.invalid/explicit");
    auto by_text = report(std::string_view("rule-a-third"));
    EXPECT_EQ(by_text.code_description->href.view(), "https://docs.invalid/about/rules/rule-a-third.html");
    auto foreign = report(std::string_view("unrelated"));
    EXPECT_EQ(foreign.code_text(), "unrelated");
    EXPECT_EQ(foreign.code_description->href.view(), "https://docs.invalid/about/rules/rule-a.html");
    auto kept = report(std::string_view(""), CodeDescription{StringID("https://docs.invalid/own")});
    EXPECT_EQ(kept.code_description->href.view(), "https://docs.invalid/own");

    // A diagnostic placed at a node of another document is a broken rule.
    auto other = testing::make_test_document("file:///other.sysml");
    auto& node = testing::as_test(other).add_node();
    EXPECT_DEATH(
        {
            DiagnosticArgs args;
            args.segment = static_cast<const BasicAstNode*>(&node);
            context.report(std::move(args), "m");
        },
        "Invalid diagnostic - segment node is from another document");
}

struct RunRecord {
    int library = 0;
};
struct RecordTraits {
    using ValidationData = RunRecord;
};

TEST(ValidationContext, TypedDataAndRunPointer) {
    ModelValidationRegistry registry(typeid(testing::TestTraits), {}, false);
    auto a = registry.add(rule(registry, "rule-a"));
    auto doc = testing::make_test_document("file:///v.sysml");
    const RunRecord record{42};
    const int document_level = 7;
    ValidationContext<RecordTraits> context(*a, *doc, {}, {}, ErasedRef(record), &document_level);
    EXPECT_EQ(&context.data(), &record);
    EXPECT_EQ(context.run_pointer(), &document_level);

    // A record of another type, or none, is refused naming both types; so is
    // a run that supplied no pointer.
    const double other = 1.0;
    ValidationContext<RecordTraits> wrong(*a, *doc, {}, {}, ErasedRef(other));
    EXPECT_DEATH((void)wrong.data(), "Precondition failed: holds<T>\\(\\)");
    EXPECT_DEATH((void)wrong.data(), "Invalid cast attempted from double to radude::.*RunRecord");
    BasicValidationContext bare(*a, *doc, {});
    EXPECT_DEATH((void)bare.erased_data().get<RunRecord>(), "Invalid cast attempted from void to");
    EXPECT_DEATH((void)bare.run_pointer(), "Precondition failed: run_pointer_ != nullptr");
}

} // namespace
} // namespace radude
