// Reading and writing the project records.
#include <gtest/gtest.h>

#include "temp_dir.hpp"

#include <filesystem>
#include <fstream>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/model.hpp"

using namespace pelmar_core;
using namespace pelmar_core::model;

namespace {
std::string info_error(std::string_view text) {
    try {
        read_info(text);
    } catch (const PmError& e) {
        return e.what();
    }
    return "no error";
}
std::string meta_error(std::string_view text) {
    try {
        read_meta(text);
    } catch (const PmError& e) {
        return e.what();
    }
    return "no error";
}
// The message without its position.
std::string bare(const std::string& message) { return message.substr(0, message.find(" at line ")); }
}  // namespace

TEST(ProjectInfoReader, SmallestObjectDefaultsOptionalFields) {
    auto info = read_info(R"({"name": "p", "version": "1.0.0"})");
    EXPECT_EQ(info.name, "p");
    EXPECT_EQ(info.version, "1.0.0");
    EXPECT_FALSE(info.publisher || info.description || info.license || info.website);
    EXPECT_TRUE(info.maintainer.empty() && info.topic.empty() && info.usage.empty());
}

TEST(ProjectInfoReader, ErrorTexts) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {R"({"name": "p"})", "missing field `version`"},
        {R"({})", "missing field `name`"},
        {R"({"Name": "p", "version": "1"})", "missing field `name`"},
        {R"({"name": "p", "name": "q", "version": "1"})", "duplicate field `name`"},
        {R"({"name": "p", "website": null, "website": "x", "version": "1"})", "duplicate field `website`"},
        {R"({"name": "p", "version": "1", "maintainer": null})", "invalid type: null, expected a sequence"},
        {R"({"name": 5, "version": "1"})", "invalid type: integer `5`, expected a string"},
        {R"(["p", null, null, "1.0.0", null, []])", "invalid length 6, expected struct InterchangeProjectInfoG with 9 elements"},
        {R"([])", "invalid length 0, expected struct InterchangeProjectInfoG with 9 elements"},
        {R"(["p", null, null, "1", null, [], null, [], [], 1])", "trailing characters"},
        {R"("p")", "invalid type: string \"p\", expected struct InterchangeProjectInfoG"},
        {R"(null)", "invalid type: null, expected struct InterchangeProjectInfoG"},
        {R"({"name": "p", "version": "1"} {})", "trailing characters"},
        {"\xEF\xBB\xBF{}", "expected value"},
        {R"({"name": "p", "version": "1", "usage": ["x"]})", "data did not match any variant of untagged enum InterchangeProjectUsageG"},
        {R"({"name": "p", "version": "1", "usage": {}})", "invalid type: map, expected a sequence"},
        {R"({"name": "p)", "EOF while parsing a string"},
        {R"({"name": "p", "version": "1")", "EOF while parsing an object"},
        {R"({"name" "p"})", "expected `:`"},
        {R"({"name": "p",})", "trailing comma"},
        {R"({"name": "\q"})", "invalid escape"},
        {R"({"x": tru})", "expected ident"},
        {R"({"x": 01})", "invalid number"},
        {R"({"x": 1e999})", "number out of range"},
        {R"({"x": "\ud800"})", "lone leading surrogate in hex escape"},
        {R"({1: 2})", "key must be a string"},
        {"", "EOF while parsing a value"},
    };
    for (const auto& c : cases) EXPECT_EQ(bare(info_error(c.text)), c.message) << c.text;
}

TEST(ProjectInfoReader, ErrorsCarryLineAndColumn) {
    EXPECT_EQ(info_error("{\n  \"name\": \"p\",\n  \"name\": \"q\"}"), "duplicate field `name` at line 3 column 9");
}

TEST(ProjectInfoReader, NestingIsLimited) {
    std::string deep = R"({"name": "p", "version": "1", "x": )" + std::string(126, '[') + std::string(126, ']') + "}";
    EXPECT_NO_THROW(read_info(deep));
    std::string deeper = R"({"name": "p", "version": "1", "x": )" + std::string(127, '[') + std::string(127, ']') + "}";
    EXPECT_EQ(bare(info_error(deeper)), "recursion limit exceeded");
}

TEST(ProjectInfoReader, PositionalFormAndSkippedMembers) {
    auto info = read_info(R"(["p", null, null, "1.0.0", null, [], null])");
    EXPECT_EQ(info.name, "p");
    EXPECT_TRUE(info.usage.empty());
    auto skipped = read_info(R"({"extra": {"deep": [1, 2, 3]}, "name": "p", "version": "1"})");
    EXPECT_EQ(skipped.name, "p");
}

TEST(UsageReader, MatchesShapesInOrder) {
    auto info = read_info(R"({"name": "p", "version": "1", "usage": [
        {"resource": "urn:a"},
        {"resource": "urn:b", "versionConstraint": null},
        {"resource": "urn:c", "dir": "d"},
        {"dir": "d", "kparPath": "k", "publisher": "p", "name": "n"},
        {"kparPath": "k", "publisher": "p", "name": "n", "x": 1},
        {"dir": "d", "publisher": "p"},
        {},
        {"resource": 5},
        {"resource": "urn:a", "resource": "urn:b"}
    ]})");
    ASSERT_EQ(info.usage.size(), 9u);
    EXPECT_EQ(std::get<UsageResource>(info.usage[0]).resource, "urn:a");
    EXPECT_FALSE(std::get<UsageResource>(info.usage[1]).version_constraint);
    EXPECT_EQ(std::get<UsageResource>(info.usage[2]).resource, "urn:c");
    EXPECT_EQ(std::get<UsageDirectory>(info.usage[3]).dir, "d");
    EXPECT_EQ(std::get<UsageKparPath>(info.usage[4]).kpar_path, "k");
    EXPECT_EQ(unknown_usage_message(std::get<UsageUnknown>(info.usage[5])), "unrecognized usage with `dir`, `publisher`");
    EXPECT_EQ(unknown_usage_message(std::get<UsageUnknown>(info.usage[6])), "unrecognized usage with no keys");
    EXPECT_TRUE(std::holds_alternative<UsageUnknown>(info.usage[7]));
    auto& repeated = std::get<UsageUnknown>(info.usage[8]).object;
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(repeated.at("resource").as_string(), "urn:b");
}

TEST(ProjectMetadataReader, ReadsAndRejects) {
    auto meta = read_meta(R"({"index": {"A": "a.sysml", "B": "b.sysml", "A": "c.sysml"}, "created": "t",
                              "includes_derived": true, "checksum": {"f": ["v", "SHA256"], "f": {"value": "w", "algorithm": "X", "z": 1}}})");
    ASSERT_EQ(meta.index.size(), 2u);
    EXPECT_EQ(meta.index.entries[0].first, "A");
    EXPECT_EQ(meta.index.entries[0].second, "c.sysml");
    EXPECT_FALSE(meta.includes_derived);
    ASSERT_TRUE(meta.checksum);
    ASSERT_EQ(meta.checksum->size(), 1u);
    EXPECT_EQ(meta.checksum->entries[0].second, (InterchangeProjectChecksumRaw{"w", "X"}));
    EXPECT_EQ(read_meta(R"([{}, "t", null, null, null, null])").created, "t");

    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {R"({"created": "t"})", "missing field `index`"},
        {R"({"index": null, "created": "t"})", "invalid type: null, expected a map"},
        {R"({"index": {}, "created": "t", "includesDerived": "true"})", "invalid type: string \"true\", expected a boolean"},
        {R"([{}, "t", null, null, null])", "invalid length 5, expected struct InterchangeProjectMetadataG with 6 elements"},
        {R"({"index": {}, "created": "t", "checksum": {"f": ["v"]}})", "invalid length 1, expected struct InterchangeProjectChecksumRaw with 2 elements"},
        {R"({"index": {}, "created": "t", "checksum": {"f": {}}})", "missing field `value`"},
        {R"({"index": {}, "created": "t", "checksum": {"f": {"value": "v", "algorithm": 1}}})", "invalid type: integer `1`, expected a string"},
        {R"({"index": {}, "created": "t", "checksum": []})", "invalid type: sequence, expected a map"},
    };
    for (const auto& c : cases) EXPECT_EQ(bare(meta_error(c.text)), c.message) << c.text;
}

TEST(ProjectRecordWriter, PrettyTextIsExact) {
    InterchangeProjectInfoRaw info;
    info.name = "p";
    info.version = "1";
    EXPECT_EQ(to_pretty_json_text(info), "{\n  \"name\": \"p\",\n  \"version\": \"1\"\n}\n");
    info.description = "";
    info.usage.push_back(UsageResource{"urn:a", std::nullopt});
    info.usage.push_back(std::get<UsageUnknown>(read_info(R"({"name":"p","version":"1","usage":[{"z": {"k": [1, 1.0, -2, 1e100]}, "a": "\u0001é/"}]})").usage[0]));
    EXPECT_EQ(to_pretty_json_text(info),
              "{\n  \"name\": \"p\",\n  \"description\": \"\",\n  \"version\": \"1\",\n  \"usage\": [\n"
              "    {\n      \"resource\": \"urn:a\"\n    },\n"
              "    {\n      \"z\": {\n        \"k\": [\n          1,\n          1.0,\n          -2,\n          1e100\n        ]\n      },\n"
              "      \"a\": \"\\u0001é/\"\n    }\n  ]\n}\n");
    EXPECT_EQ(read_info(to_pretty_json_text(info)), info);
    EXPECT_EQ(to_compact_json_text(info).substr(0, 40), R"({"name":"p","description":"","version":")");

    InterchangeProjectMetadataRaw meta;
    meta.created = "t";
    EXPECT_EQ(to_pretty_json_text(meta), "{\n  \"index\": {},\n  \"created\": \"t\"\n}\n");
}

TEST(ProjectFiles, ExistenceTest) {
    namespace fs = std::filesystem;
    TempDir temp("pelmar_model_test");
    auto dir = temp.path;
    fs::create_directories(dir / ".project.json");
    EXPECT_FALSE(project_files_exist(dir.string()));
    std::ofstream(dir / ".meta.json") << "{}";
    EXPECT_TRUE(project_files_exist(dir.string()));
}
