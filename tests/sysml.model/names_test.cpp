// Names in text (quoting, escapes) and element paths, labels and qualified names.

#include "model_fixture.hpp"

#include "radude/sysml.model/names.hpp"
#include "radude/sysml.model/paths.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

constexpr std::array<std::string_view, 3> sysml_words{"part", "action", "about"};
constexpr std::array<std::string_view, 3> kerml_words{"classifier", "feature", "about"};

std::string name_text(std::string_view name) {
    std::string out;
    write_name(out, name);
    return out;
}

std::string unescaped(std::string_view text, std::vector<std::pair<std::size_t, std::string>>* reports = nullptr) {
    std::string out;
    unescape(out, text, [&](std::size_t pos, std::string_view rest) {
        if (reports) reports->emplace_back(pos, std::string(rest));
    });
    return out;
}

TEST(NamesInText, IdentifiersAndQuoting) {
    auto sysml = make_keyword_set(sysml_words);
    auto kerml = make_keyword_set(kerml_words);
    struct Case {
        std::string_view name;
        bool sysml_quotes;
        bool kerml_quotes;
    };
    for (auto c : std::initializer_list<Case>{{"", true, true},
                                              {"part", true, false},
                                              {"classifier", false, true},
                                              {"_x9", false, false},
                                              {"9x", true, true},
                                              {"my part", true, true},
                                              {"caf\xc3\xa9", true, true}}) {
        EXPECT_EQ(needs_quotes(c.name, sysml), c.sysml_quotes) << c.name;
        EXPECT_EQ(needs_quotes(c.name, kerml), c.kerml_quotes) << c.name;
    }
    std::string keyword;
    write_name(keyword, "part", sysml);
    EXPECT_EQ(keyword, "'part'");
}

TEST(NamesInText, WriteNameEscapesInsideQuotes) {
    EXPECT_EQ(name_text(""), "''");
    EXPECT_EQ(name_text("plain_1"), "plain_1");
    EXPECT_EQ(name_text("it's"), "'it\\'s'");
    EXPECT_EQ(name_text("a\nb"), "'a\\nb'");
    EXPECT_EQ(name_text("back\\slash \"q\""), "'back\\\\slash \"q\"'");
}

TEST(NamesInText, EscapeModes) {
    struct Case {
        EscapeMode mode;
        std::string_view in;
        std::string_view out;
    };
    for (auto c : std::initializer_list<Case>{{EscapeMode::Name, "'\"\t\r", "\\'\"\\t\\r"},
                                              {EscapeMode::String, "'\"\n\b\f", "'\\\"\\n\\b\\f"},
                                              {EscapeMode::KeepLineBreaks, "\"a\nb\r\t", "\\\"a\nb\r\\t"}}) {
        std::string out;
        write_escaped(out, c.in, c.mode);
        EXPECT_EQ(out, c.out);
    }
    EXPECT_EQ(find_escape("abc\"d\n", EscapeMode::String), (EscapeFound{3, "\\\""}));
    EXPECT_EQ(find_escape("abc\n", EscapeMode::KeepLineBreaks), std::nullopt);
}

TEST(NamesInText, UnescapeReportsInvalidEscapesAndKeepsThem) {
    std::vector<std::pair<std::size_t, std::string>> reports;
    EXPECT_EQ(unescaped("a\\qb", &reports), "a\\qb");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::pair<std::size_t, std::string>{1, "qb"}));

    reports.clear();
    EXPECT_EQ(unescaped("a\\tb\\'\\\"\\\\\\n\\", &reports), "a\tb'\"\\\n\\");
    EXPECT_TRUE(reports.empty());

    reports.clear();
    auto found = find_unescape("x\\zy\\n", [&](std::size_t pos, std::string_view rest) {
        reports.emplace_back(pos, std::string(rest));
    });
    EXPECT_EQ(found, (UnescapeFound{4, '\n'}));
    EXPECT_EQ(reports.size(), 1u);
}

TEST(NamesInText, EscapedNamesRoundTrip) {
    for (std::string_view name : {"it's", "tab\there", "\\\\", "line\r\nend", "\"quoted\"", "'"}) {
        std::string written = name_text(name);
        ASSERT_EQ(written.front(), '\'');
        std::string back = unescaped(std::string_view(written).substr(1, written.size() - 2));
        EXPECT_EQ(back, name);
    }
}

class PathsTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");
    Type& a = m.own<Type>(p, Types::PartDefinition, "A");
};

TEST_F(PathsTest, DisplayPathsOfNamedUnnamedAndOddlyNamedElements) {
    auto& usage = m.own(a, Types::PartUsage, {}, Types::FeatureMembership);
    auto& spaced = m.own(p, Types::PartUsage, "my 'part'");
    auto& short_only = m.own(p, Types::PartUsage);
    short_only.set_declared_short_name(StringID("s1"));

    EXPECT_EQ(format_element_path(a), "P::A");
    EXPECT_EQ(format_element_path(m.owning_membership_of(a)), "P::A/owningMembership");
    EXPECT_EQ(format_element_path(usage), "P::A::(anonymous PartUsage)");
    EXPECT_EQ(format_element_path(spaced), "P::'my 'part''");
    EXPECT_EQ(format_element_path(short_only), "P::s1");
    EXPECT_EQ(format_element_path(m.root()), "(root Namespace)");
    std::pmr::monotonic_buffer_resource arena;
    EXPECT_EQ(format_element_path(usage, &arena), "P::A::(anonymous PartUsage)");
    std::string appended = "at ";
    format_element_path_to(std::back_inserter(appended), a);
    EXPECT_EQ(appended, "at P::A");
}

TEST_F(PathsTest, DetachedElementsAreOrphans) {
    auto& lone = m.doc->make<Package>();
    lone.set_declared_name(StringID("Lone"));
    EXPECT_EQ(format_element_path(lone), "(orphan Lone)");
    auto& child = m.own(lone, Types::PartDefinition, "C");
    EXPECT_EQ(format_element_path(child), "(orphan Lone)::C");
    auto& nameless = m.doc->make<PartUsage>();
    EXPECT_EQ(format_element_path(nameless), "(orphan PartUsage)");
}

TEST_F(PathsTest, LabelsFallBackToTheOtherNameThenThePath) {
    auto& short_only = m.own(p, Types::PartUsage);
    short_only.set_declared_short_name(StringID("s1"));
    auto& nameless = m.own(p, Types::PartUsage);
    a.set_declared_short_name(StringID("a1"));

    EXPECT_EQ(format_element_label(short_only, LabelMode::Name), "s1");
    EXPECT_EQ(format_element_label(a, LabelMode::Name), "A");
    EXPECT_EQ(format_element_label(a, LabelMode::ShortName), "a1");
    EXPECT_EQ(format_element_label(nameless, LabelMode::Name), "P::(anonymous PartUsage)");
    EXPECT_EQ(format_element_label(m.owning_membership_of(a), LabelMode::Name), "A/owningMembership");
    EXPECT_EQ(format_element_label(a), "P::A");

    // The formatter picks the label mode from its spec, for any element class.
    EXPECT_EQ(fmt::format("{} {:n} {:s}", a, a, a), "P::A A a1");
    EXPECT_EQ(fmt::format("{:n}", static_cast<const Element&>(short_only)), "s1");
    EXPECT_EQ(fmt::format("{}", path(a)), "P::A");
}

std::vector<std::string> texts(const std::optional<QualifiedName>& q) {
    std::vector<std::string> out;
    for (const auto& s : q.value()) out.push_back(s.str());
    return out;
}

TEST_F(PathsTest, QualifiedNamesResolveBackOrAreEmpty) {
    EXPECT_EQ(texts(qualified_name(a)), (std::vector<std::string>{"P", "A"}));

    // A second declaration of the same name is shadowed by the first.
    auto& twin = m.own<Type>(p, Types::PartDefinition, "A");
    EXPECT_FALSE(qualified_name(twin).has_value());
    auto& inside = m.own(twin, Types::PartUsage, "x", Types::FeatureMembership);
    EXPECT_FALSE(qualified_name(inside).has_value());

    // A short name counts when the namespace resolves it to the element.
    auto& short_only = m.own(p, Types::PartUsage);
    short_only.set_declared_short_name(StringID("s1"));
    EXPECT_EQ(texts(qualified_name(short_only)), (std::vector<std::string>{"P", "s1"}));

    // An alias named like the element, added first, takes the name.
    auto& q = m.own<Namespace>(m.root(), Types::Package, "Q");
    m.alias(q, a, "B");
    auto& b = m.own(q, Types::PartDefinition, "B");
    EXPECT_FALSE(qualified_name(b).has_value());

    auto& nameless = m.own(p, Types::PartUsage);
    EXPECT_FALSE(qualified_name(nameless).has_value());
    EXPECT_TRUE(qualified_name(m.root()).value().empty());
}

TEST_F(PathsTest, ElementPathsUseNamesThenIndices) {
    auto& keyword_named = m.own(p, Types::PartDefinition, "part x");
    EXPECT_EQ(format_path(path(a)), "P::A");
    EXPECT_EQ(format_path(path(keyword_named)), "P::'part x'");
    EXPECT_EQ(format_path(path(m.owning_membership_of(a))), "P::A/owningMembership");

    m.own(a, Types::PartUsage, "first", Types::FeatureMembership);
    auto& usage = m.own<Namespace>(a, Types::PartUsage, {}, Types::FeatureMembership);
    EXPECT_EQ(format_path(path(usage)), "P::A/2/1");
    auto& nested = m.own(usage, Types::PartUsage, "n", Types::FeatureMembership);
    EXPECT_EQ(format_path(path(nested)), "P::A/2/1/1/1");
    EXPECT_EQ(format_path(path(m.owning_membership_of(usage))), "P::A/2");
}

TEST_F(PathsTest, PathWalkVisitsEveryElementDepthFirst) {
    m.own(a, Types::PartUsage, {}, Types::FeatureMembership);
    std::vector<std::string> seen;
    walk_element_paths(p, [&](const Element&, std::string_view text) { seen.emplace_back(text); });
    EXPECT_EQ(seen, (std::vector<std::string>{"P", "P::A/owningMembership", "P::A", "P::A/1", "P::A/1/1"}));

    // From the document: the root node's path is empty, then its members follow.
    seen.clear();
    walk_element_paths(*m.doc, [&](const Element&, std::string_view text) { seen.emplace_back(text); });
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "");
    EXPECT_EQ(seen[1], "P/owningMembership");
    EXPECT_EQ(seen[2], "P");
}

TEST_F(PathsTest, OnlyStandardLibraryElementsHaveLibraryIds) {
    auto error = standard_library_element_id(a);
    ASSERT_TRUE(std::holds_alternative<std::string_view>(error));
    EXPECT_EQ(std::get<std::string_view>(error), "Element is not a standard library element!");

    Model library;
    library.doc = make_document({.url = boost::urls::url("lib:/x"), .language = StringID("sysml"), .tier = DocumentTier::StandardLibrary});
    auto& lib = library.own(library.root(), Types::Package, "Lib");
    auto id = standard_library_element_id(lib);
    ASSERT_TRUE(std::holds_alternative<ElementId>(id));
    EXPECT_EQ(std::get<ElementId>(id), lib.element_id());
}

}  // namespace
