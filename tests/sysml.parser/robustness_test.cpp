// What the builder does with input it cannot fully use: deep nesting, stop
// requests, damaged trees and mutated real files. It never fails a contract
// on them: it reports and builds what it can.

#include "builder_test_support.hpp"

#include <radude/sysml.model/sexpr.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace radude::sysml::testing {
namespace {

std::string nested_packages(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "package P" + std::to_string(i) + " { ";
    text += "part p : T;";
    for (int i = 0; i < depth; ++i) text += " }";
    return text;
}

TEST(RobustnessTest, TenThousandLevelsBuildWithoutRecursion) {
    Built built = build(nested_packages(10000));
    EXPECT_THAT(built.messages(), ::testing::IsEmpty());
    std::size_t depth = 0;
    const Namespace* ns = &built.root();
    while (auto* inner = as<Namespace>(member(*ns))) {
        ns = inner;
        ++depth;
    }
    EXPECT_EQ(depth, 10001u);  // the packages and the part
    EXPECT_EQ(built.document().parse_result()->references.size(), 1u);
    EXPECT_FALSE(write_sexp(built.root()).empty());
}

TEST(RobustnessTest, AFileThatIsOneErrorStillReportsIt) {
    // Unclosed bodies leave the parser nothing to fit into the grammar: the
    // root of the tree is the error, with no error below it. The file is
    // reported once, and the members written so far are still built.
    for (const char* text : {"package P { part def A { attribute x; ", "part def { attribute ; "}) {
        Built built = build(text);
        EXPECT_EQ(built.messages(), (std::vector<std::string>{"syntax-error: Unexpected EOF."})) << text;
    }
    // An error reported below the root is not repeated for the root.
    Built closed = build("package P { part def A { attribute x; } } }");
    EXPECT_EQ(closed.messages().size(), 1u);
}

TEST(RobustnessTest, AKermlEndFeatureWithoutTheFeatureKeywordIsOneDeclaration) {
    // `end p ::> x;` declares the end p referencing x; read as a cross
    // feature `p ::>` (with a dangling keyword) and a feature x, it was
    // reported as a stray token.
    Built built = build("class A { feature x; connector c { end p ::> x; end q :> x; } }", ModelLanguage::KerML);
    EXPECT_THAT(built.messages(), ::testing::IsEmpty());
    const std::string dump = write_sexp(built.root());
    EXPECT_NE(dump.find("ReferenceSubsetting"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("CrossSubsetting"), std::string::npos) << dump;
}

TEST(RobustnessTest, AnInterfaceEndIsAPortWhateverItsDeclarationHolds) {
    // `end x : P :>> a;` could also be read as an end reference usage; in an
    // interface it is a port, like `end x : P;`.
    Built built = build("interface def I { end x : P :>> a; end y :>> b; end z : P; }");
    EXPECT_THAT(built.messages(), ::testing::IsEmpty());
    std::size_t ports = 0;
    built.document().for_each_of_subtype(Types::PortUsage, [&](Element&) { ++ports; });
    EXPECT_EQ(ports, 3u);
}

TEST(RobustnessTest, AStopRequestEndsTheWalk) {
    auto handle = make_single_threaded_document({boost::urls::url(), StringID("sysml"), LinkTracking::Untracked,
                                                 DocumentTier::Project, DocumentID::next(), std::nullopt});
    auto& document = static_cast<GeneratedDocument&>(*handle.document);
    document.set_text_document(TextDocument::create_st(
        {boost::urls::url(), StringID("sysml"), 1, std::pmr::string(nested_packages(200)), nullptr}));
    std::stop_source stop;
    stop.request_stop();
    ModelBuilder builder(ModelLanguage::SysML);
    EXPECT_FALSE(builder.build(document, {}, stop.get_token()));
    // Ten frames at most were built before the token was looked at.
    std::size_t packages = 0;
    document.for_each_of_subtype(Types::Package, [&](Element&) { ++packages; });
    EXPECT_LE(packages, 10u);
    EXPECT_EQ(document.build_state(), BuildState::Parsed);
    // Built again without a stop, the document is complete.
    build_model(document, std::nullopt);
    packages = 0;
    document.for_each_of_subtype(Types::Package, [&](Element&) { ++packages; });
    EXPECT_EQ(packages, 200u);
}

TEST(RobustnessTest, EmptyTextsAndLanguages) {
    Built empty = build("");
    EXPECT_EQ(empty.root().owned_relationship_list().size(), 0u);
    EXPECT_THAT(empty.messages(), ::testing::IsEmpty());

    auto plain = make_single_threaded_document();
    auto& document = static_cast<GeneratedDocument&>(*plain.document);
    try {
        build_model(document, std::nullopt);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown language 'plaintext'");
    }
    // An explicit language needs no language id, but a text.
    document.set_text_document(TextDocument::create_st(
        {boost::urls::url(), StringID("plaintext"), 1, std::pmr::string("classifier C;"), nullptr}));
    build_model(document, ModelLanguage::KerML);
    EXPECT_EQ(member(*document.root())->type_id(), Types::Classifier);

    auto kerml = make_single_threaded_document({boost::urls::url(), StringID("kerml"), LinkTracking::Untracked,
                                                DocumentTier::Project, DocumentID::next(), std::nullopt});
    try {
        build_model(static_cast<GeneratedDocument&>(*kerml.document), std::nullopt);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot build model without a source text document!");
    }
}

TEST(RobustnessTest, ParsingAloneGivesATreeAndNoModel) {
    auto handle = make_single_threaded_document({boost::urls::url(), StringID("kerml"), LinkTracking::Untracked,
                                                 DocumentTier::Project, DocumentID::next(), std::nullopt});
    auto& document = static_cast<GeneratedDocument&>(*handle.document);
    document.set_text_document(TextDocument::create_st(
        {boost::urls::url(), StringID("kerml"), 1, std::pmr::string("classifier C;"), nullptr}));
    ModelBuilder::parse(document, ModelLanguage::KerML);
    ASSERT_NE(document.parse_result(), nullptr);
    EXPECT_EQ(document.parse_result()->tree.root_node().named_child_count(), 1u);
    EXPECT_EQ(document.root()->owned_relationship_list().size(), 0u);
}

TEST(RobustnessTest, RebuildingReplacesTheModel) {
    Built built = build("part a; part b;");
    auto& document = built.document();
    build_model(document, std::nullopt);
    EXPECT_EQ(built.root().owned_relationship_list().size(), 2u);
    std::size_t parts = 0;
    document.for_each_of_subtype(Types::PartUsage, [&](Element&) { ++parts; });
    EXPECT_EQ(parts, 2u);
    EXPECT_EQ(document.parse_result()->references.size(), 0u);
}

TEST(RobustnessTest, DamagedTreesGiveDiagnosticsAndAPartialModel) {
    Built built = build("part def A { part x : B; %%% part y :> C; }\npart z : D");
    EXPECT_FALSE(built.diagnostics.empty());
    for (const auto& d : built.diagnostics) EXPECT_EQ(d.code_text(), "syntax-error") << d.message;
    auto* a = as<PartDefinition>(member(built.root(), 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name()->view(), "A");
    EXPECT_GE(a->owned_relationship_list().size(), 1u);
}

TEST(RobustnessTest, AReferenceMetWithoutParentIsScopedByTheNearestBuiltNode) {
    Built built = build("part p : T;");
    auto& document = built.document();
    auto* tables = document.parse_result();
    const auto typing = tables->references.at(0).syntax_node.parent();
    ASSERT_TRUE(typing.has_value());
    ModelBuilder builder(ModelLanguage::SysML);
    std::vector<Diagnostic> diagnostics;
    builder.begin(Ref<BasicDocument>(document), nullptr, {collecting_reporter(diagnostics)});
    const auto reference = tables->references.at(0).syntax_node;
    auto [element, descend] = builder.element_for_frame({nullptr, nullptr, reference, std::nullopt});
    builder.finish();
    EXPECT_FALSE(descend);
    EXPECT_TRUE(is_placeholder(*element));
    ASSERT_EQ(tables->references.size(), 2u);
    const auto& entry = tables->references[1];
    ASSERT_NE(entry.scope, nullptr);
    EXPECT_EQ(static_cast<Element*>(entry.scope)->type_id(), Types::FeatureTyping);
    EXPECT_FALSE(entry.flag);
    EXPECT_EQ(entry.end_segment.raw - entry.first_segment.raw, 1u);
    EXPECT_TRUE(diagnostics.empty());
}

/// The first node of a grammar type in the document's tree.
tree_sitter::Node find_node(const GeneratedDocument& document, std::string_view type) {
    std::vector<tree_sitter::Node> stack{document.parse_result()->tree.root_node()};
    while (!stack.empty()) {
        auto node = stack.back();
        stack.pop_back();
        if (node.type() == type) return node;
        for (std::uint32_t i = node.child_count(); i > 0; --i) stack.push_back(*node.child(i - 1));
    }
    ADD_FAILURE() << "no " << type;
    return {};
}

TEST(RobustnessTest, RelationshipsMetWithoutParentGetATypeOfTheirOwn) {
    Built built = build("part p : T; dependency d from a to b; comment about x /* c */");
    auto& document = built.document();
    ModelBuilder builder(ModelLanguage::SysML);
    std::vector<Diagnostic> diagnostics;
    builder.begin(Ref<BasicDocument>(document), nullptr, {collecting_reporter(diagnostics)});
    auto frame = [&](std::string_view type) {
        return builder.element_for_frame({nullptr, nullptr, find_node(document, type), std::nullopt});
    };
    // A typing is kept in the heritage of a new type.
    auto [typing, descend] = frame("FeatureTyping");
    ASSERT_NE(typing, nullptr);
    EXPECT_TRUE(descend);
    EXPECT_EQ(typing->type_id(), Types::FeatureTyping);
    auto* owner = as<Type>(typing->parent());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->type_id(), Types::Type);
    EXPECT_EQ(owner->heritage().size(), 1u);
    // A dependency belongs in none of a type's lists.
    auto [dependency, unused] = frame("Dependency");
    EXPECT_EQ(dependency, nullptr);
    // An annotation with a target is made the annotation of a new comment.
    auto [annotation, more] = frame("Annotation");
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->parent()->type_id(), Types::Comment);
    builder.finish();
    std::vector<std::string> messages;
    for (const auto& d : diagnostics) messages.push_back(d.message);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Invalid type 'Dependency', expected one of [Unioning, Intersecting, Differencing, "
                            "Disjoining, FeatureChaining, FeatureInverting, TypeFeaturing]"});
}

// ---------------------------------------------------------------- fuzz

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string mutate(std::string text, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t{0} : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const char alphabet[] = "{}();:,.[]<>=+-*/'\"#@$~!\\ \n\tabcpartdef\0\xE2\x80\xA8\xC3";
    const int edits = 1 + static_cast<int>(pick(4));
    for (int i = 0; i < edits; ++i) {
        const std::size_t at = pick(text.size() + 1);
        const std::size_t len = 1 + pick(16);
        switch (pick(5)) {
        case 0: text.resize(at); break;
        case 1: text.erase(at, len); break;
        case 2: text.insert(at, text.substr(pick(text.size() + 1), len)); break;
        case 3:
            for (std::size_t k = 0; k < len; ++k)
                text.insert(text.begin() + static_cast<long>(at), alphabet[pick(sizeof alphabet - 1)]);
            break;
        default:
            for (std::size_t k = at; k < text.size() && k < at + len; ++k) text[k] = alphabet[pick(sizeof alphabet - 1)];
            break;
        }
    }
    return text;
}

TEST(RobustnessTest, MutatedRealFilesAlwaysBuild) {
    struct Source {
        ModelLanguage language;
        const char* relative;
    };
    const Source sources[] = {
        {ModelLanguage::KerML, "stdlib/sysml.library/Kernel Libraries/Kernel Semantic Library/Occurrences.kerml"},
        {ModelLanguage::KerML, "stdlib/sysml.library/Kernel Libraries/Kernel Function Library/ControlFunctions.kerml"},
        {ModelLanguage::SysML, "stdlib/sysml.library/Systems Library/Actions.sysml"},
        {ModelLanguage::SysML, "stdlib/sysml.library/Systems Library/States.sysml"},
        {ModelLanguage::SysML, "corpus/sysml/src/training/17. Control/Control Structures Example.sysml"},
    };
    std::mt19937 rng(20261218);
    for (const Source& source : sources) {
        const std::string original = read_file(std::filesystem::path(RADUDE_SHARED_DIR) / source.relative);
        ASSERT_FALSE(original.empty()) << source.relative;
        for (int round = 0; round < 60; ++round) {
            Built built = build(mutate(original, rng), source.language, true);
            EXPECT_EQ(built.document().build_state(), BuildState::Parsed) << source.relative << " round " << round;
            // The model can be walked whatever the damage.
            EXPECT_FALSE(write_sexp(built.root()).empty());
        }
    }
}

}  // namespace
}  // namespace radude::sysml::testing
