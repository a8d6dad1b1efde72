// Project IRIs, install names and index locations.
#include <gtest/gtest.h>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/index_location.hpp"
#include "radude/package_manager/iri_normalize.hpp"

using namespace pelmar_core;
using namespace pelmar_core::iri_normalize;
using namespace pelmar_core::index_location;

namespace {
// "canonical text", or "Kind: cause" on failure.
std::string canonical(std::string_view text) {
    try {
        return canonical_iri_text(canonicalize_project_iri(text));
    } catch (const PmError& e) {
        return e.kind() + ": " + (e.cause() ? e.cause()->what() : "");
    }
}

std::string location(std::string_view text) {
    try {
        auto l = IndexLocation::parse(text);
        return l.kind == IndexLocation::Kind::Base ? l.base : "template " + l.prefix + " | " + l.suffix;
    } catch (const PmError& e) {
        return e.kind();
    }
}
}  // namespace

TEST(ProjectIri, CanonicalForms) {
    struct Case { const char* iri; std::string expected; };
    const Case cases[] = {
        {"pkg:pelmar/acme/lib", "pkg:pelmar/acme/lib"},
        {"PKG:pelmar/acme/lib", "pkg:pelmar/acme/lib"},
        {"pkg:PELMAR/acme/lib", "pkg:PELMAR/acme/lib"},
        {"HTTP://H", "http://h/"},
        {"https://h?x", "https://h/?x"},
        {"https://h/a/../b", "https://h/b"},
        {"https://H.Example/%7euser/%c3%a9", "https://h.example/~user/%C3%A9"},
        {"https://bücher.example/x", "https://xn--bcher-kva.example/x"},
        {"urn:x:y", "urn:x:y"},
        {"pkg:pelmar/acme", "CanonicalizeIriError::MalformedPelmarPurl: `pkg:pelmar/acme` is not a valid `pkg:pelmar` PURL: "
                            "expected exactly two `/`-separated segments after `pkg:pelmar/`, found 1"},
        {"pkg:pelmar/Acme/lib", "CanonicalizeIriError::MalformedPelmarPurl: `pkg:pelmar/Acme/lib` is not a valid `pkg:pelmar` PURL, "
                                "but can be normalized to `pkg:pelmar/acme/lib`"},
        {"pkg:pelmar/a/lib", "CanonicalizeIriError::MalformedPelmarPurl: `pkg:pelmar/a/lib` is not a valid `pkg:pelmar` PURL: publisher "
                             "segment `a` is not a valid `pkg:pelmar` field (3-50 ASCII alphanumeric chars, with single ` ` or `-` "
                             "separators between words)"},
        {"acme/lib", "CanonicalizeIriError::MalformedIri: IRI is not a well-formed RFC 3987 IRI: No scheme found in an absolute IRI"},
        {"https://h/a b", "CanonicalizeIriError::MalformedIri: IRI is not a well-formed RFC 3987 IRI: Invalid IRI character ' '"},
        {"https://a\xE2\x80\x8D\xE2\x80\x8D" "b.example/", "CanonicalizeIriError::MalformedIri: host `a\xE2\x80\x8D\xE2\x80\x8D" "b.example` is not a valid IDN and cannot be converted to Punycode"},
    };
    for (const auto& c : cases) EXPECT_EQ(canonical(c.iri), c.expected) << c.iri;
}

TEST(ProjectIri, PublisherNameIri) {
    EXPECT_EQ(publisher_name_iri("Acme Corp", "My.Lib"), "pkg:pelmar/acme-corp/my.lib");
    EXPECT_EQ(publisher_name_iri("é", "x"), "urn:pelmar:%C3%A9/x");
}

TEST(InstallNames, ReadableIriNamesAndVersions) {
    struct Case { const char* iri; const char* name; };
    const Case names[] = {
        {"pkg:pelmar/acme/lib", "acme-lib"},
        {"https://h.example/models/Base%20Lib.kpar", "h.example-models.base_lib"},
        {"https://xn--bcher-kva.example/x", "bücher.example-x"},
        {"urn:pelmar:acme/lib", "acme.lib"},
        {"urn:%20", "project"},
        {"https://h/a?v=1", "h-a-v-1"},
    };
    for (const auto& c : names) EXPECT_EQ(readable_iri_name(c.iri), c.name) << c.iri;
    EXPECT_EQ(readable_version(" 1.0.0-RC1 "), "1.0.0-rc1");
    EXPECT_EQ(readable_version("1.0.0+build.5"), "1.0.0-build.5");
    EXPECT_EQ(readable_version(std::string(40, '7')), std::string(30, '7'));
}

TEST(IndexLocation, ParsesAndRefuses) {
    struct Case { const char* text; std::string expected; };
    const Case cases[] = {
        {"https://h/index", "https://h/index/"},
        {"https://h/index/", "https://h/index/"},
        {"HTTP://H", "http://h/"},
        {"https://h/index//", "https://h/index//"},
        {"https://:@h/", "https://h/"},
        {"https://h:0443/a/./b/../index", "https://h/a/index/"},
        {"https://h:8080/a/%2E%2e/", "https://h:8080/"},
        {"https://h/x/../{path}", "template https://h/ | "},
        {"https://h:65536/", "IndexLocationError::InvalidUrl"},
        {"https://h:99999/{path}", "IndexLocationError::InvalidTemplate"},
        {"HTTPS://H:443/x/{path}", "template https://h/x/ | "},
        {"https://h/api/files/{path}/raw?ref=main", "template https://h/api/files/ | /raw?ref=main"},
        {"ftp://h/x", "IndexLocationError::UnsupportedScheme"},
        {"https://u@h/", "IndexLocationError::Userinfo"},
        {"https://:p@h/", "IndexLocationError::Userinfo"},
        {"https://h/#", "IndexLocationError::Fragment"},
        {"/files/x", "IndexLocationError::RelativeUrl"},
        {"https://h/files/{path}#top", "IndexLocationError::Fragment"},
        {"files/{path}", "IndexLocationError::RelativeTemplate"},
        {"https://{path}/x", "IndexLocationError::InvalidTemplate"},
        {"https://h/%7Bpath%7D/raw", "IndexLocationError::PreEncodedPlaceholder"},
        {"https://h/%7bPATH_RAW%7D/raw", "IndexLocationError::PreEncodedPlaceholder"},
        {"https://h/{bad}#x", "IndexLocationError::UnknownPlaceholder"},
        {"https://h/{path}/{path}", "IndexLocationError::PlaceholderCount"},
        {"https://h/}x{path}", "IndexLocationError::StrayBrace"},
        {"https://h/{path", "IndexLocationError::StrayBrace"},
        {"https://h/{pa{th}", "IndexLocationError::StrayBrace"},
    };
    for (const auto& c : cases) EXPECT_EQ(location(c.text), c.expected) << c.text;
}

TEST(IndexLocation, ErrorTextsAndFields) {
    try {
        IndexLocation::parse("https://h/{Path}");
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(e.fields.at("placeholder"), "{Path}");
        EXPECT_EQ(e.fields.at("hint"), " (did you mean `{path}`?)");
        EXPECT_EQ(std::string(e.what()), "index URL template `https://h/{Path}` contains unknown placeholder `{Path}` (did you mean `{path}`?);\n"
                                         "supported placeholders: `{path}` (percent-encoded, `/` becomes `%2F`) and\n`{path_raw}` (literal `/` separators)");
    }
    try {
        IndexLocation::parse("https://user:secret@h/{x}");
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(e.fields.at("url"), "https://<redacted>@h/{x}");
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
    try {
        IndexLocation::parse("https://h/{}");
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(e.fields.at("hint"), "");
    }
    try {
        IndexLocation::parse("https://h/{path}/{path}");
        FAIL();
    } catch (const PmError& e) {
        EXPECT_EQ(std::string(e.what()), "index URL template `https://h/{path}/{path}` must contain a `{path}` or `{path_raw}` placeholder\n"
                                         "exactly once, found 2 occurrences");
    }
}

TEST(IndexLocation, EndpointUrls) {
    auto base = IndexLocation::parse("https://h/index");
    EXPECT_EQ(index_json_url(base), "https://h/index/index.json");
    EXPECT_EQ(versions_json_url(base, "pkg:pelmar/acme/lib"), "https://h/index/acme/lib/versions.json");
    EXPECT_EQ(join_index_path(base, {"a", "..", "b c"}), "https://h/index/a/b%20c");
    auto templ = IndexLocation::parse("https://h/api/files/{path}/raw?ref=main");
    EXPECT_EQ(project_json_url(templ, "pkg:pelmar/acme/lib", "1.0.0"),
              "https://h/api/files/acme%2Flib%2F1.0.0%2F.project.json/raw?ref=main");
    auto raw = IndexLocation::parse("https://h/api/{path_raw}/raw");
    EXPECT_EQ(kpar_url(raw, "pkg:pelmar/acme/lib", "1.0.0"), "https://h/api/acme/lib/1.0.0/project.kpar/raw");
    EXPECT_EQ(join_index_path(templ, {".."}), "https://h/api/files/../raw?ref=main");

    auto one = versions_json_url(base, "HTTPS://Example.org/x");
    auto two = versions_json_url(base, "https://example.org/x");
    EXPECT_EQ(one, two);
    EXPECT_EQ(one.substr(0, 21), "https://h/index/_iri/");
    EXPECT_EQ(one.size(), std::string("https://h/index/_iri/").size() + 64 + std::string("/versions.json").size());
    EXPECT_THROW(meta_json_url(base, "no iri", "1"), PmError);
}
