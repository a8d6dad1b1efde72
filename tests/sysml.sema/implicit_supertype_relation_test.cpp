// The fixed specialisation relation among the implicit supertypes agrees
// with specialisation in the analysed standard library.

#include "sema_test_support.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.stdlib/cached.hpp>

namespace radude::sysml {
namespace {

using namespace testing;

std::string path_of(std::size_t supertype) {
    return fmt::format("{}", fmt::join(stdlib::implicit_supertype_path(supertype), "::"));
}

TEST(ImplicitSupertypeRelation, AgreesWithTheAnalysedLibrary) {
    PipelineOptions options;
    auto documents = library_sources();
    ReleaseOnExit release{documents};
    run_pipeline(make_pipeline(options), documents);
    stdlib::Cached cache(*options.static_index);
    constexpr std::size_t n = stdlib::implicit_supertype_count;
    std::size_t pairs = 0;
    for (std::size_t general = 0; general < n; ++general) {
        const auto* g = as<Type>(cache.implicit_supertype(general));
        ASSERT_NE(g, nullptr) << path_of(general);
        for (std::size_t specific = 0; specific < n; ++specific) {
            const auto* s = as<Type>(cache.implicit_supertype(specific));
            const bool in_library = s != g && specializes(*s, *g);
            EXPECT_EQ(stdlib::implicit_supertype_specializes(general, specific), in_library)
                << path_of(specific) << " specialises " << path_of(general);
            pairs += in_library ? 1 : 0;
        }
    }
    EXPECT_EQ(pairs, 1715u);
}

TEST(ImplicitSupertypeRelation, TellingRowsAndBounds) {
    auto index_of = [](std::string_view path) {
        for (std::size_t i = 0; i < stdlib::implicit_supertype_count; ++i)
            if (path_of(i) == path) return i;
        ADD_FAILURE() << path;
        return std::size_t{0};
    };
    auto specialisers = [&](std::string_view path) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < stdlib::implicit_supertype_count; ++i)
            if (stdlib::implicit_supertype_specializes(index_of(path), i)) out.push_back(path_of(i));
        return out;
    };
    EXPECT_EQ(specialisers("Base::Anything").size(), 182u);
    EXPECT_EQ(specialisers("Occurrences::Occurrence").size(), 158u);
    EXPECT_EQ(specialisers("Base::things").size(), 140u);
    EXPECT_EQ(specialisers("Base::DataValue"),
              (std::vector<std::string>{"Base::dataValues", "Base::naturals", "Base::exactlyOne", "Base::zeroOrOne"}));
    std::size_t empty_rows = 0;
    for (std::size_t i = 0; i < stdlib::implicit_supertype_count; ++i) {
        EXPECT_FALSE(stdlib::implicit_supertype_specializes(i, i)) << path_of(i);
        bool any = false;
        for (std::size_t j = 0; j < stdlib::implicit_supertype_count; ++j)
            any = any || stdlib::implicit_supertype_specializes(i, j);
        empty_rows += any ? 0 : 1;
    }
    EXPECT_EQ(empty_rows, 75u);
    EXPECT_FALSE(stdlib::implicit_supertype_specializes(0, 183));
    EXPECT_FALSE(stdlib::implicit_supertype_specializes(183, 0));
}

}  // namespace
}  // namespace radude::sysml
