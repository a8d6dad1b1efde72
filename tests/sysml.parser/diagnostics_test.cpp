// The builder's own diagnostics with their exact texts, codes and
// severities, reached through the text where the grammars allow it and
// through the builder's checks on real syntax nodes where they do not.

#include "builder_test_support.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace radude::sysml {

struct ModelBuilderTestAccess {
    static bool check_kind_in(ModelBuilder& b, const tree_sitter::Node& n, std::uint8_t kind, const KindSet& set) {
        return b.check_kind_in(n, kind, set);
    }
    static bool check_node_kind_is(ModelBuilder& b, const tree_sitter::Node& n, Types kind) {
        return b.check_node_kind_is(n, kind);
    }
    static Element* unknown_field(ModelBuilder& b, std::string_view f, Types kind, const tree_sitter::Node& n) {
        return b.report_unknown_field(f, kind, n);
    }
    static Element* dispatch(ModelBuilder& b, Element& parent, const BuildChild& child) {
        return b.dispatch_field(parent, child);
    }
    static FieldTarget mandatory(ModelBuilder& b, const tree_sitter::Node& n, tree_sitter::FieldId f) {
        static const Types names[] = {Types::Element};
        return b.build_mandatory_field(n, f, {&ClassInfo<Element>::row, names}, ReferenceRole::Target);
    }
    static std::optional<FeatureDirectionKind> direction(ModelBuilder& b, const tree_sitter::Node& n) {
        return b.parse_enum<FeatureDirectionKind>(n);
    }
};

namespace testing {
namespace {

using Access = ModelBuilderTestAccess;

/// A finished build of `text`, and a second builder opened on the same
/// document whose reports go to `diagnostics`.
struct Session {
    Built built;
    std::vector<Diagnostic> diagnostics;
    ModelBuilder builder;

    Session(std::string_view text, ModelLanguage language = ModelLanguage::SysML)
        : built(build(text, language)), builder(language) {
        builder.begin(Ref<BasicDocument>(built.document()), nullptr, {collecting_reporter(diagnostics)});
    }
    ~Session() { builder.finish(); }

    /// The first node, in document order, whose grammar type is `type`.
    tree_sitter::Node find(std::string_view type) const {
        std::function<std::optional<tree_sitter::Node>(tree_sitter::Node)> walk = [&](tree_sitter::Node n) {
            if (n.type() == type) return std::optional<tree_sitter::Node>(n);
            for (std::uint32_t i = 0; i < n.child_count(); ++i)
                if (auto found = walk(*n.child(i))) return found;
            return std::optional<tree_sitter::Node>();
        };
        auto found = walk(built.document().parse_result()->tree.root_node());
        EXPECT_TRUE(found.has_value()) << type;
        return found.value_or(tree_sitter::Node());
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& d : diagnostics) out.push_back(std::string(d.code_text()) + ": " + d.message);
        return out;
    }
};

TEST(DiagnosticsTest, KindChecksNameTheKindsInvolved) {
    Session s("part p : T :> q;");
    static const Types feature[] = {Types::Feature};
    const KindSet features{&ClassInfo<Feature>::row, feature};
    EXPECT_FALSE(Access::check_kind_in(s.builder, s.find("TypeReference"), 255, features));
    EXPECT_TRUE(Access::check_kind_in(s.builder, s.find("PartUsage"), static_cast<std::uint8_t>(Types::PartUsage), features));
    // A reference node is never of its own kind in the exact check.
    EXPECT_FALSE(Access::check_node_kind_is(s.builder, s.find("FeatureReference"), Types::Feature));
    EXPECT_FALSE(Access::check_node_kind_is(s.builder, s.find("OwningMembership"), Types::FeatureValue));
    Access::unknown_field(s.builder, "children", static_cast<Types>(200), s.find("PartUsage"));
    EXPECT_EQ(s.messages(), (std::vector<std::string>{
                                "type-error: Invalid type 'unknown', expected one of [Feature]",
                                "type-error: Invalid type 'Feature', expected Feature",
                                "type-error: Invalid type 'OwningMembership', expected FeatureValue",
                                "internal-error: I don't know how to parse field 'children' for `unknown`",
                            }));
    for (const auto& d : s.diagnostics) {
        EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
        EXPECT_EQ(d.source->view(), "radude");
    }
}

TEST(DiagnosticsTest, UnmappedSymbolsAreReportedOnlyWhenAsked) {
    Session s("part p;");
    const auto name = s.find("NAME");
    EXPECT_FALSE(s.builder.node_kind(name, false).has_value());
    EXPECT_FALSE(s.builder.node_kind(name, true).has_value());
    const auto part = s.builder.node_kind(s.find("PartUsage"), true);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(static_cast<Types>(part->type), Types::PartUsage);
    EXPECT_EQ(s.messages(), std::vector<std::string>{"type-error: Unknown node type 'NAME'"});
}

TEST(DiagnosticsTest, FieldsOnParentsThatDoNotTakeThem) {
    // KerML names its payload feature "payload" in messages.
    Session k("flow f of P from a to b;", ModelLanguage::KerML);
    auto flow = k.find("Flow");
    auto payload = flow.child_by_field_name("payload_feature");
    ASSERT_TRUE(payload.has_value());
    auto& connector = k.built.document().make_element(Types::Connector);
    auto field = k.builder.tables().language.field_id_for_name("payload_feature");
    EXPECT_EQ(Access::dispatch(k.builder, connector, {*payload, field}), nullptr);
    auto& comment = k.built.document().make_element(Types::Comment);
    EXPECT_EQ(Access::dispatch(k.builder, comment, {*payload, k.builder.tables().language.field_id_for_name("children")}),
              nullptr);
    EXPECT_EQ(Access::dispatch(k.builder, comment, {*payload, std::nullopt}), nullptr);
    EXPECT_EQ(k.messages(), (std::vector<std::string>{
                                "internal-error: I don't know how to parse field 'payload' for `Connector`",
                                "internal-error: I don't know how to parse field 'children' for `Comment`",
                                "internal-error: Orphan KerML node without a field: FeatureMembership",
                            }));
}

TEST(DiagnosticsTest, MandatoryFieldsAndKeywords) {
    Session s("part p : T; in attribute x;");
    // A typing node holds its target; a part usage has no `target` field.
    auto target = s.builder.builder_language().target;
    EXPECT_NE(Access::mandatory(s.builder, s.find("FeatureTyping"), target).element, nullptr);
    EXPECT_EQ(Access::mandatory(s.builder, s.find("PartUsage"), target).element, nullptr);
    EXPECT_EQ(Access::direction(s.builder, s.find("PartUsage")), std::nullopt);
    EXPECT_EQ(s.messages(), (std::vector<std::string>{
                                "internal-error: PartUsage is missing mandatory field 'target'",
                                "internal-error: Cannot interpret 'part p : T;' as radude::sysml::api::FeatureDirectionKind",
                            }));
}

TEST(DiagnosticsTest, ExposeVisibilityIsAWarningMarkedUnnecessary) {
    Built built = build("view v { private expose X::*; }");
    ASSERT_EQ(built.diagnostics.size(), 1u);
    const auto& d = built.diagnostics[0];
    EXPECT_EQ(d.message,
              "Unexpected visibility is ignored, Expose is implicitly `protected`. This is an error in Pilot "
              "implementation.");
    EXPECT_EQ(d.code_text(), "expose-visibility");
    EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
    EXPECT_TRUE(d.tags.is_unnecessary());
}

TEST(DiagnosticsTest, KeywordsReadTheirEnumerations) {
    EXPECT_EQ(keyword_value<FeatureDirectionKind>("inout"), FeatureDirectionKind::Inout);
    EXPECT_EQ(keyword_value<FeatureDirectionKind>("in"), FeatureDirectionKind::In);
    EXPECT_EQ(keyword_value<FeatureDirectionKind>("In"), std::nullopt);
    EXPECT_EQ(keyword_value<FeatureDirectionKind>(""), std::nullopt);
    const std::pair<std::string_view, int> operators[] = {{"===", 9}, {"==", 8}, {"|", 4}, {",", 34}, {"[", 33}, {"**", 28}};
    for (const auto& [text, value] : operators) EXPECT_EQ(keyword_value<Operator>(text), Operator(value)) << text;
    EXPECT_EQ(keyword_value<StateSubactionKind>("do"), StateSubactionKind::Do);
    EXPECT_EQ(keyword_value<TriggerKind>("after"), TriggerKind::After);
    EXPECT_EQ(keyword_value<VisibilityKind>("protected"), VisibilityKind::Protected);
    EXPECT_EQ(keyword_value<PortionKind>("snapshot"), PortionKind::Snapshot);
}

}  // namespace
}  // namespace testing
}  // namespace radude::sysml
