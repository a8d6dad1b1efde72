// Error texts and chains.
#include <gtest/gtest.h>

#include "radude/package_manager/error_texts.hpp"

using namespace pelmar_core;

TEST(ErrorTexts, FormatsFillTheirArgumentsInOrder) {
    struct Case { const char* kind; std::vector<std::string> args; const char* text; };
    const Case cases[] = {
        {"LocalKparError::ImpossibleRelativePath", {"x"},
         "cannot construct a relative path from the workspace/project\n        directory to one of its dependencies' directory:\nx"},
        {"LocalKparError::PublisherMismatch", {"<none>", "acme"}, "project publisher `<none>` does not match expected `acme`"},
        {"LocalKparError::SizeMismatch", {"k", "5", "6"}, "kpar at `k` has size 5 bytes but the expected size was 6 bytes"},
        {"IndexError::Removed", {"1.0.0", "urn:x", "https://h/v.json"},
         "version `1.0.0` of `urn:x` was removed upstream (versions.json at `https://h/v.json` marks it `status: \"removed\"`)"},
        {"KparBuildError::WorkspaceMetamodelConflict", {"W", "proj", "P"},
         "workspace sets metamodel `W`, but project `proj` sets a different metamodel `P` in `.meta.json`;\n"
         "remove the metamodel from the project's `.meta.json` or from `.workspace.json`"},
        {"ProjectLookupError::NoValidVersions", {""}, "none of the following found versions are valid semantic versions "},
        {"LocalEnvCreateError::AlreadyExists", {"/w/.pelmar"}, "refusing to overwrite `/w/.pelmar`"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(make_error(c.kind, c.args).what()), c.text) << c.kind;
    EXPECT_THROW(make_error("NoSuch::Error", {}), std::logic_error);
}

TEST(ErrorTexts, ChainsAndUsages) {
    auto inner = std::make_shared<PmError>("Io", "disk on fire");
    auto middle = std::make_shared<PmError>(make_error("ResolutionError::ResolvedError", {"IRI `urn:a`"}, inner));
    PmError top("ProjectLookupError::Failure", "failure during resolution", middle);
    EXPECT_EQ(format_error_chain(top),
              "failure during resolution\n  caused by: usage IRI `urn:a` resolved to an error\n  caused by: disk on fire\n");
    EXPECT_EQ(alternate_error_text(top), "failure during resolution: usage IRI `urn:a` resolved to an error: disk on fire");
    EXPECT_EQ(format_error_chain(*inner), "disk on fire");
    std::string base = "/w/app";
    EXPECT_EQ(usage_display(model::UsageResource{"urn:a", std::string("^1")}, nullptr), "IRI `urn:a` (^1)");
    EXPECT_EQ(usage_display(model::UsageDirectory{"../lib", "acme", "lib"}, &base), "`acme/lib` from `/w/app/../lib`");
    EXPECT_EQ(usage_display(model::UsageKparPath{"l.kpar", "acme", "lib"}, nullptr), "`acme/lib` from `l.kpar` (base path unknown)");
    EXPECT_TRUE(kpar_check_error_has_cause("InfoMetaValidation"));
    EXPECT_FALSE(kpar_check_error_has_cause("MissingChecksum"));
}

TEST(KparCheckError, VariantsTextsAndCauses) {
    const auto& names = kpar_check_error_variants();
    EXPECT_EQ(names.front(), "ExecInArchive");
    EXPECT_EQ(names[13], "IndexFail");
    EXPECT_EQ(names.back(), "InfoMetaValidation");
    int with_cause = 0;
    for (auto name : names) with_cause += kpar_check_error_has_cause(name);
    EXPECT_EQ(with_cause, 4);
    struct Case { std::string_view variant; std::vector<std::string> arguments; std::string text; };
    const Case cases[] = {
        {"CompressedDirEntry", {"d/", "Deflated"},
         "archive is corrupt: directory entry for `d/`\n        is marked as compressed with Deflated, but directory entries\n"
         "do not have any content to compress"},
        {"IncorrectFileChecksum", {"a.sysml", "00", "ff"}, "project metadata has incorrect checksum for source file `a.sysml`:\nexpected: 00\n  actual: ff"},
        {"UnsupportedFileChecksumType", {"SHA1", "a.sysml"}, "unsupported checksum algorithm `SHA1` for file `a.sysml`\nonly SHA256 is currently supported"},
        {"NonexistentSymbolExported", {"a.sysml", "X", quoted_list({"A", "q\"b"})},
         "metadata indicates that project file `a.sysml`\nexports `X`, but it does not; it exports:\n[\"A\", \"q\\\"b\"]"},
        {"MissingChecksum", {}, "project does not include `checksum` field in `.meta.json`"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(kpar_check_error(c.variant, c.arguments).what()), c.text);
    EXPECT_EQ(std::string(kpar_incorrect_file_format("a.kerml", "https://www.omg.org/spec/SysML/20250201", true).what()),
              "project includes source file `a.kerml`, which does not have expected\nfile extension `.sysml`; project metamodel "
              "`https://www.omg.org/spec/SysML/20250201`\nrequires all source files to be SysMLv2");
    // The records' validation error is the first cause the chain shows.
    auto validation = std::make_shared<PmError>("InterchangeProjectValidationError", "bad version");
    auto error = kpar_check_error("InfoMetaValidation", {"project"}, validation);
    EXPECT_EQ(format_error_chain(error), "KPAR's `.project.json` is invalid\n  caused by: bad version\n");
    EXPECT_THROW(kpar_check_error("MissingChecksum", {}, validation), std::logic_error);
}
