// Client identity, file metadata, source overrides and keyword tables.
#include <gtest/gtest.h>

#include "radude/package_manager/displays.hpp"
#include "radude/package_manager/error.hpp"
#include "radude/package_manager/error_texts.hpp"
#include "radude/package_manager/lock.hpp"
#include "radude/package_manager/symbols.hpp"
#include "radude/package_manager/utils.hpp"

using namespace pelmar_core;

TEST(SmallOperations, ClientIdentityAndMetadata) {
    utils::HttpClientBuilder builder;
    builder.default_headers["user-agent"] = "other/1";
    builder.default_headers["accept"] = "application/json";
    utils::set_client_identity(builder);
    EXPECT_EQ(builder.default_headers.at("user-agent"), "pelmar/0.2.1");
    EXPECT_EQ(builder.default_headers.size(), 2u);
    EXPECT_NO_THROW(utils::file_metadata("/"));
    try {
        utils::file_metadata("/no/such/dé");
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(std::string(e.what()), "failed to get metadata for\n  `/no/such/dé`:\n  No such file or directory");
    }
}

TEST(SmallOperations, SourceChecksumsAndOverrides) {
    lock::Source index{lock::Source::Kind::IndexKpar, "https://h/p.kpar", "d", 3};
    EXPECT_EQ(lock::source_checksum(index), (lock::LockSourceChecksum{lock::LockSourceChecksum::Kind::Kpar, "d"}));
    EXPECT_EQ(lock::to_override_source(index), (lock::OverrideSource{lock::OverrideSource::Kind::RemoteKpar, "https://h/p.kpar"}));
    EXPECT_FALSE(lock::source_checksum(lock::Source{lock::Source::Kind::RemoteGit, "https://h/g", {}, 0}));
}

TEST(SmallOperations, KeywordTables) {
    auto sysml = symbols::sysml_keyword_table();
    auto kerml = symbols::kerml_keyword_table();
    EXPECT_EQ(kerml.size(), 6u);
    EXPECT_EQ(sysml.size(), 78u);
    EXPECT_EQ(sysml.at("then"), 3);
    EXPECT_EQ(sysml.at("enum"), 0);
    EXPECT_EQ(sysml.at(":>>"), 1);
    EXPECT_EQ(sysml.at("satisfy"), 2);
    EXPECT_FALSE(kerml.count("then") || kerml.count("class") || sysml.count("Part") || kerml.count("PACKAGE"));
    EXPECT_EQ(symbols::language_of("a.SysML"), symbols::Language::SysML);
    EXPECT_EQ(symbols::language_of("b.kerml"), symbols::Language::KerML);
    EXPECT_FALSE(symbols::language_of("c.txt"));
}

TEST(SmallOperations, IncompleteProjectMessages) {
    EXPECT_EQ(std::string(make_error("IncompleteProjectError", {"`p`", std::string(display(MissingProjectPart::CanonicalDigest))}).what()),
              "incomplete project `p`: missing canonical digest");
    EXPECT_EQ(display(ValidationScope::Api), "api");
}
