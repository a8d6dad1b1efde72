// Validation of project metadata.
#include <gtest/gtest.h>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/meta_validation.hpp"

using namespace pelmar_core;
using namespace pelmar_core::model;

namespace {
InterchangeProjectMetadataRaw meta_with(std::string checksum_value, std::string algorithm) {
    InterchangeProjectMetadataRaw raw;
    raw.created = "2025-02-01T12:00:00Z";
    raw.checksum.emplace();
    raw.checksum->set("a.sysml", {std::move(checksum_value), std::move(algorithm)});
    return raw;
}
std::string failure(const InterchangeProjectMetadataRaw& raw) {
    try {
        validate(raw);
    } catch (const PmError& e) {
        return e.kind().substr(e.kind().find("::") + 2) + ": " + e.what();
    }
    return "ok";
}
}  // namespace

TEST(MetadataValidation, Checksums) {
    struct Case { std::string value; const char* algorithm; std::string expected; };
    const Case cases[] = {
        {std::string(64, 'A'), "SHA256", "ok"},
        {"", "NONE", "ok"},
        {"not hex", "MD6", "ok"},
        {std::string(96, 'a'), "SHA-384", "ok"},
        {std::string(63, 'a'), "SHA256", "IncorrectChecksumLen: invalid hex checksum length for SHA256: expected 64 char(s), got 63 char(s)"},
        {std::string(62, 'a') + "g", "SHA256", "IncorrectChecksumLen: invalid hex checksum length for SHA256: expected 64 char(s), got 63 char(s)"},
        {std::string(63, 'a') + "g", "SHA256", "NonHexChecksumChars: checksum `" + std::string(63, 'a') + "g`\ncontains invalid symbols (only `A-Fa-f0-9` are allowed)"},
        {"x", "sha256", "InvalidChecksumAlg: invalid file checksum algorithm `sha256`, expected one of:\nSHA1, SHA224, SHA256, SHA-384, SHA3-256, "
                        "SHA3-384, SHA3-512\nBLAKE2b-256, BLAKE2b-384, BLAKE2b-512, BLAKE3\nMD2, MD4, MD5, MD6, ADLER32"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure(meta_with(c.value, c.algorithm)), c.expected) << c.algorithm;
    for (const char* unknown : {"SHA384", "SHA512", "SHA-256"}) EXPECT_FALSE(checksum_algorithm_from_text(unknown)) << unknown;
    auto kept = validate(meta_with(std::string(64, 'A'), "SHA256"));
    EXPECT_EQ(kept.checksum->front().second.value, std::string(64, 'A'));
}

TEST(MetadataValidation, PathsMetamodelAndTime) {
    InterchangeProjectMetadataRaw raw;
    raw.created = "2025-02-01T12:00:00Z";
    raw.index.set("A", "src/a.sysml");
    EXPECT_EQ(failure(raw), "ok");
    for (const char* bad : {"./a.sysml", "a/../b.sysml", "a//b.sysml", "/a.sysml", "a\\b.sysml", "dir/"}) {
        auto copy = raw;
        copy.index.set("B", bad);
        EXPECT_EQ(failure(copy).substr(0, 19), "InvalidPathInIndex:") << bad;
    }
    std::vector<std::string> warnings;
    log::replace([&](log::Level, std::string_view, std::string_view m) { warnings.emplace_back(m); });
    auto known = raw;
    known.metamodel = "https://www.omg.org/spec/SysML/20250201";
    EXPECT_EQ(failure(known), "ok");
    auto other = raw;
    other.metamodel = "urn:other";
    EXPECT_EQ(failure(other), "ok");
    other.metamodel = "not an iri";
    EXPECT_EQ(failure(other), "InvalidMetamodel: invalid metamodel (`metamodel` field in `.meta.json`) `not an iri`");
    log::replace({});
    EXPECT_EQ(warnings, (std::vector<std::string>{"project uses an unknown metamodel `urn:other`", "project uses an unknown metamodel `not an iri`"}));

    for (const char* bad : {"2025-02-01", "2025-02-01T12:00:00", "2025-02-30T12:00:00Z"}) {
        auto copy = raw;
        copy.created = bad;
        EXPECT_EQ(failure(copy).substr(0, 19), "InvalidCreatedTime:") << bad;
    }
    auto offset = raw;
    offset.created = "2025-02-01t14:00:00.750+02:00[Europe/Paris]";
    EXPECT_EQ(validate(offset).to_raw().created, "2025-02-01T12:00:00Z");
    EXPECT_EQ(format_rfc3339(parse_rfc3339("+002025-02-01T12:00:00Z")), "2025-02-01T12:00:00Z");
    EXPECT_NO_THROW(validate(new_now_metadata()));
}
