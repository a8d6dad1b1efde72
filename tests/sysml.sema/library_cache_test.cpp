// The standard-library cache against the real library, and the implicit
// supertype table's library paths.

#include "sema_test_support.hpp"

#include <radude/sysml.model/paths.hpp>
#include <radude/sysml.stdlib/cached.hpp>

#include <map>

namespace radude::sysml {
namespace {

using namespace testing;
using stdlib::ImplicitSpecializationKind;

/// The library's documents, indexed (not analysed) into one index.
struct IndexedLibrary {
    PipelineOptions options;
    std::vector<basic_shared_document_t> documents = library_sources();
    IndexedLibrary() { run_pipeline(make_pipeline(options), documents, 4, BuildState::Indexed); }
    ~IndexedLibrary() { release_all(documents); }
};

std::string qualified(std::span<const std::string_view> path) { return fmt::format("{}", fmt::join(path, "::")); }

TEST(LibraryCache, FillsFromAnIndexedLibraryAndThenLooksNothingUp) {
    IndexedLibrary library;
    stdlib::Cached cache;
    EXPECT_TRUE(cache.update(*library.options.static_index));
    EXPECT_TRUE(cache.all_complete());
    const auto lookups = cache.lookups();
    EXPECT_TRUE(cache.update(*library.options.static_index));
    EXPECT_EQ(cache.lookups(), lookups);

    ASSERT_NE(cache.anything(), nullptr);
    EXPECT_EQ(cache.anything()->name()->view(), "Anything");
    EXPECT_EQ(cache.metaclass_for(Types::CrossSubsetting)->name()->view(), "CrossSubsetting");
    EXPECT_EQ(cache.operator_function_for(35)->name()->view(), "#");
    EXPECT_EQ(cache.operator_function_for(33)->name()->view(), "[");
    EXPECT_EQ(cache.portion_kind(2), nullptr);
    EXPECT_EQ(cache.trigger_kind(2)->name()->view(), "after");
    EXPECT_THROW((void)cache.metaclass_for(static_cast<Types>(175)), std::out_of_range);
}

TEST(LibraryCache, EveryImplicitSupertypePathNamesALibraryType) {
    IndexedLibrary library;
    stdlib::Cached cache(*library.options.static_index);
    for (std::size_t i = 0; i < stdlib::implicit_supertype_count; ++i) {
        const auto path = stdlib::implicit_supertype_path(i);
        Element* element = cache.implicit_supertype(i);
        ASSERT_NE(element, nullptr) << qualified(path);
        EXPECT_EQ(element->name()->view(), path.back()) << qualified(path);
    }
    EXPECT_TRUE(stdlib::implicit_supertype_path(183).empty());
}

TEST(LibraryCache, StaysEmptyWithoutTheLibrary) {
    StaticIndex index;
    stdlib::Cached cache;
    EXPECT_FALSE(cache.update(index));
    EXPECT_FALSE(cache.all_complete());
    EXPECT_EQ(cache.anything(), nullptr);
    EXPECT_EQ(cache.implicit_supertype(0), nullptr);
    EXPECT_EQ(cache.implicit_supertype_for(Types::PartUsage, ImplicitSpecializationKind::base), nullptr);
}

TEST(LibraryCache, AProjectPackageNamedLikeALibraryPackageDoesNotHideIt) {
    IndexedLibrary library;
    // A project document whose URL sorts before every library document.
    auto project = make_source("/0/base.sysml", "package Base { part def Anything; }");
    run_pipeline(make_pipeline(library.options), {project}, 1, BuildState::Indexed);
    stdlib::Cached cache(*library.options.static_index);
    ASSERT_NE(cache.anything(), nullptr);
    EXPECT_EQ(cache.anything()->document().document_tier(), DocumentTier::StandardLibrary);

    // With only project candidates, the last one of the index's list is taken.
    PipelineOptions alone;
    auto first = make_source("/1/a.sysml", "package Base { part def Anything; }");
    auto second = make_source("/2/b.sysml", "package Base { part def Anything; }");
    run_pipeline(make_pipeline(alone), {first, second}, 1, BuildState::Indexed);
    Element* found = stdlib::lookup_in_index(*alone.static_index, stdlib::named_path(stdlib::Named::anything),
                                             [](Types kind) { return is_subtype_kind(kind, Types::Type); });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(&found->document(), second.document.get());
}

TEST(LibraryCache, AMissingImplicitSupertypePointsAtTheTopLevelNameThatHidesIt) {
    // No library: every implicit supertype is missing. The report for
    // `Base::Anything` points at the project's own `Base`; the one for
    // `Occurrences::Occurrence` has nothing to point at.
    PipelineOptions alone;
    auto project = make_source("/p/a.kerml", "package Base; classifier C; class P;", true);
    auto result = run_pipeline(make_pipeline(alone), {project});
    std::map<std::string, std::vector<std::string>> reports;
    for (const auto& d : result.diagnostics)
        for (const auto& diagnostic : d.sema) {
            auto& notes = reports[diagnostic.message];
            for (const auto& info : diagnostic.related_information)
                notes.push_back(fmt::format("{}:{}:{} {}", info.uri.buffer(), info.segment.range.start.line + 1,
                                            info.segment.range.start.character + 1, info.message));
        }
    const auto part = reports.find("Could not find implicit supertype Class.base ('Occurrences'::'Occurrence') in the "
                                   "cache, is the standard library present and valid?");
    ASSERT_NE(part, reports.end());
    EXPECT_TRUE(part->second.empty());
    bool pointed = false;
    for (const auto& [message, notes] : reports)
        if (message.find("('Base'::'Anything')") != std::string::npos) {
            EXPECT_EQ(notes, std::vector<std::string>{"file:///p/a.kerml:1:9 Top-level element declared here"})
                << message;
            pointed = true;
        }
    EXPECT_TRUE(pointed);
    release_all({project});
}

TEST(ImplicitSupertypeTable, ChoosesByKindAndRole) {
    using K = ImplicitSpecializationKind;
    struct Case {
        Types kind;
        K role;
        const char* path;
    };
    const Case cases[] = {
        {Types::PartUsage, K::base, "Parts::parts"},
        {Types::PartDefinition, K::base, "Parts::Part"},
        {Types::Type, K::base, "Base::Anything"},
        {Types::Feature, K::base, "Base::things"},
        {Types::MultiplicityRange, K::base, "Base::naturals"},
        {Types::JoinNode, K::subaction, "Actions::Action::joins"},
        {Types::ActionUsage, K::subaction, "Actions::Action::subactions"},
        {Types::LiteralInfinity, K::base, "Performances::literalIntegerEvaluations"},
        {Types::Multiplicity, K::classifier, "Base::zeroOrOne"},
        {Types::Multiplicity, K::feature, "Base::exactlyOne"},
        {Types::TriggerInvocationExpression, K::after, "Triggers::TriggerAfter"},
        {Types::FeatureChainExpression, K::target, "ControlFunctions::.::source::target"},
    };
    for (const auto& c : cases) {
        auto path = stdlib::implicit_supertype_path_for(c.kind, c.role);
        ASSERT_TRUE(path.has_value()) << c.path;
        EXPECT_EQ(qualified(*path), c.path);
    }
    EXPECT_FALSE(stdlib::implicit_supertype_for(Types::Namespace, K::base));
    EXPECT_FALSE(stdlib::implicit_supertype_for(Types::Package, K::base));
    EXPECT_FALSE(stdlib::implicit_supertype_path_for(Types::Element, K::base));
    EXPECT_EQ(stdlib::to_string(static_cast<K>(74)), "unknown");
    EXPECT_EQ(stdlib::to_string(K::when), "when");
}

}  // namespace
}  // namespace radude::sysml
