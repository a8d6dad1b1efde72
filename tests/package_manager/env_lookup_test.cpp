// Looking up installed projects by IRI and version.
#include <gtest/gtest.h>

#include "radude/package_manager/env_lookup.hpp"
#include "radude/package_manager/error.hpp"

using namespace pelmar_core;

TEST(EnvironmentLookup, ExactMatchesInEntryOrder) {
    auto entry = [](std::string version, std::vector<std::string> ids) {
        env::EnvProject e;
        e.version = std::move(version);
        e.identifiers = std::move(ids);
        e.path = "lib/x";
        return e;
    };
    std::vector<env::EnvProject> entries{entry("2.0.0", {"urn:a"}), entry("1.0.0", {"urn:a", "urn:b"}), entry("1.0.0", {"urn:a"}),
                                         entry("3.0.0", {"URN:A"})};
    EXPECT_EQ(env_lookup::environment_versions(entries, "urn:a"), (std::vector<std::string>{"2.0.0", "1.0.0", "1.0.0"}));
    auto found = std::get<std::vector<env_lookup::Candidate>>(env_lookup::candidates(entries, "urn:a"));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(std::get<const env::EnvProject*>(found[1]), &entries[1]);
    EXPECT_EQ(std::get<const env::EnvProject*>(found[2]), &entries[1]);
    EXPECT_EQ(std::get<env_lookup::NotFound>(env_lookup::candidates(entries, "urn:a/")).reason, "environment does not contain this project");
    EXPECT_EQ(env_lookup::version_lookup(entries, "urn:b", {"1.0.0"}).front(), &entries[1]);
    EXPECT_THROW(env_lookup::version_lookup(entries, "urn:b", {"1.0.0", "2.0.0"}), PmError);
    EXPECT_EQ(env_lookup::parse_dependencies_mode("DEPS_STD"), env_lookup::DependenciesMode::DepsStd);
    try {
        env_lookup::parse_dependencies_mode("deps");
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(std::string(e.what()), "invalid dependencies mode `deps`");
    }
}
