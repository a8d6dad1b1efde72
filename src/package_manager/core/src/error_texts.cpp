#include "radude/package_manager/error_texts.hpp"

#include <fmt/args.h>
#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <unordered_map>

namespace pelmar_core {

namespace {
const std::unordered_map<std::string_view, std::string_view>& table() {
    static const std::unordered_map<std::string_view, std::string_view> formats{
        // The checks of a KPAR archive, its records and its sources.
        {"KparCheckError::ExecInArchive",
         "archive contains a file with executable permissions `{}`;\n        archive containing executable files cannot be published for security reasons"},
        {"KparCheckError::OverlappingFiles", "archive is corrupt: it contains overlapping files"},
        {"KparCheckError::CompressedDirEntry",
         "archive is corrupt: directory entry for `{}`\n        is marked as compressed with {}, but directory entries\ndo not have any content to compress"},
        {"KparCheckError::InvalidPathInArchive", "archive contains an item with an invalid path"},
        {"KparCheckError::UnsupportedCompression",
         "archive contains a file `{}` which uses unsupported\n{} compression; published archives currently must use DEFLATE\ncompression for all files"},
        {"KparCheckError::Encrypted", "archive contains an encrypted file `{}`;\n        archives with encrypted files cannot be published"},
        {"KparCheckError::Symlink", "archive contains a symbolic link `{}`; symbolic links\n        are forbidden for security reasons"},
        {"KparCheckError::NonexistentSymbolExported", "metadata indicates that project file `{}`\nexports `{}`, but it does not; it exports:\n{}"},
        {"KparCheckError::IncorrectFileChecksum", "project metadata has incorrect checksum for source file `{}`:\nexpected: {}\n  actual: {}"},
        {"KparCheckError::UnsupportedFileChecksumType", "unsupported checksum algorithm `{}` for file `{}`\nonly SHA256 is currently supported"},
        {"KparCheckError::UnexpectedFile",
         "archive contains unexpected file `{}`,\nwhich is not mentioned in project metadata and is not an expected\n"
         "license/readme/changelog file; remove this file from the archive"},
        {"KparCheckError::MissingChecksum", "project does not include `checksum` field in `.meta.json`"},
        {"KparCheckError::EmptyChecksum",
         "project doesn't list any source files (empty `checksum` field in\n`.meta.json`); the project is not useful if it has no files\n"
         "(did you forget to include them?)"},
        {"KparCheckError::IndexFail", "failed to index file"},
        {"KparCheckError::MissingFile", "project does not include source file `{}`,\nwhich is mentioned by `checksum` field of `.meta.json`"},
        {"KparCheckError::MissingChecksumForFile", "project metadata does not include a checksum for source file `{}`"},
        {"KparCheckError::IncorrectFileFormat",
         "project includes source file `{}`, which does not have expected\nfile extension `{}`; project metamodel `{}`\nrequires all source files to be {}"},
        {"KparCheckError::MissingLicenseFile",
         "archive does not include license file `{}`, required because\nthe project's license is `{}`, and every license/exception\n"
         "must have its corresponding file; it is recommended to use\nSPDX license text files from https://spdx.org/licenses/ or\n"
         "https://github.com/spdx/license-list-data/tree/main/text\njust note that some of them have placeholder copyright\n"
         "holder/dates in the text that should be replaced"},
        {"KparCheckError::UnsupportedMetamodel", "metamodel `{}` cannot be used; only SysML/KerML\nmetamodels are currently allowed in the index"},
        {"KparCheckError::MissingMetamodel", "project does not have a metamodel set"},
        {"KparCheckError::InvalidMetamodelVersion", "project metamodel `{}` has invalid version `{}`"},
        {"KparCheckError::UnknownStdLib", "project usage includes unknown standard library `{}`"},
        {"KparCheckError::InvalidStdLibVersion", "project usage of standard library `{}` specifies invalid version `{}`"},
        {"KparCheckError::StdWithVersionConstraint",
         "standard library usage `{}`\nhas a version constraint `{}`, but it is meaningless for direct URL usages"},
        {"KparCheckError::InvalidPurl", "invalid Pelmar project identifier `{}`"},
        {"KparCheckError::DisallowedUsage", "project usage includes `{}`,\nwhich is neither in the index nor a SysML/KerML standard library"},
        {"KparCheckError::PathUsage",
         "project uses local project at `{}`\nand therefore cannot be published; if the project being published\n"
         "        uses projects that are not yet in the index, publish them first"},
        {"KparCheckError::InfoMetaValidation", "KPAR's `.{}.json` is invalid"},
        // Projects read from KPAR archives.
        {"LocalKparError::NotFound", "path `{}` not found"},
        {"LocalKparError::Deserialize", "project deserialization error: failed to deserialize `{}`: {}"},
        {"LocalKparError::ImpossibleRelativePath",
         "cannot construct a relative path from the workspace/project\n        directory to one of its dependencies' directory:\n{}"},
        {"LocalKparError::DigestMismatch", "kpar at `{}` has sha256 `{}` but the expected digest was `{}`"},
        {"LocalKparError::SizeMismatch", "kpar at `{}` has size {} bytes but the expected size was {} bytes"},
        {"LocalKparError::EmptyKpar", "kpar at `{}` is an empty file"},
        {"LocalKparError::PublisherMismatch", "project publisher `{}` does not match expected `{}`"},
        {"LocalKparError::NameMismatch", "project name `{}` does not match expected `{}`"},
        {"LocalKparError::MissingInfo", "project is missing project information file `.project.json`"},
        // The archive error.
        {"ZipArchiveError::Parse", "failed to parse zip archive `{}`: {}"},
        {"ZipArchiveError::Retrieve", "failed to retrieve file from zip archive: {}"},
        {"ZipArchiveError::PathHandling", "zip archive path handling error: file `{}` in a zip archive is not contained in a directory"},
        {"ZipArchiveError::Write", "failed to write file `{}` to zip archive: {}"},
        {"ZipArchiveError::Finish", "failed to finish creating zip archive at `{}`: {}"},
        {"KparFileReadError::FileRead", "failed to read from file\n  `{}`:\n  {}"},
        // Project presence, paths and roots.
        {"ProjectPresenceError::FileNotFound", "project read error: file `{}` not found"},
        {"ProjectPresenceError::Read", "failed to read from reader: {}"},
        {"ProjectPresenceError::MissingInfoMeta", "project is missing `.project.json` and/or `.meta.json` files"},
        {"UnsafePathError::AbsolutePath", "path `{}` is absolute"},
        {"UnsafePathError::UnsafePath", "path `{}` is unsafe: {}"},
        {"SourceFileError::InvalidProjectFile", "project's `.{}.json` is invalid"},
        {"ProjectRootError::Canonicalize", "failed to canonicalize\n  `{}`:\n  {}"},
        {"ProjectRootError::Outside", "path `{}`\n  is outside the project directory"},
        // The local environment.
        {"LocalEnvError::Deserialize", "project deserialization error: failed to deserialize `{}`: {}"},
        {"LocalEnvError::Serialize", "project serialization error: {}: {}"},
        {"LocalEnvError::Path", "path error: {}"},
        {"LocalEnvError::AlreadyExists", "already exists: {}"},
        {"LocalEnvError::TryMoveFailed", "failed and may have left the directory in inconsistent state:\n{}"},
        {"LocalEnvError::TryMoveRecovered", "recovered from failure: {}"},
        {"LocalEnvError::MissingInfoAt", "missing project info at `{}`"},
        {"LocalEnvError::MissingMeta", "project is missing metadata file `.meta.json`"},
        {"LocalEnvError::MissingInfoMeta", "project is missing `.project.json` and/or `.meta.json` files"},
        {"LocalEnvError::PublisherMismatch", "project publisher `{}` does not match expected `{}`"},
        {"LocalEnvError::NameMismatch", "project name `{}` does not match expected `{}`"},
        {"LocalEnvError::NotFound", "project `{}` not found in env"},
        {"EnvLookupError::NotPresent", "prioject {} is not present in environment"},
        {"EnvMetadataError::Parse", "failed to parse env metadata file"},
        {"EnvMetadataError::UnsupportedVersion", "env metadata version `{}` is not supported"},
        {"EnvMetadataError::RelativeComponent", "non-editable project has path `{}` that contains references to parent or current directory"},
        {"EnvMetadataError::AbsolutePath", "non-editable project has path `{}` that is absolute"},
        {"EnvReadError::Read", "failed to read environment metadata"},
        {"EnvReadError::Parse", "failed to parse environment metadata loaded from `{}`"},
        {"UrlToPathError::Encode", "failed to encode path `{}` in UTF-8"},
        {"UrlToPathError::NotUrl", "IRI `{}` is not a valid URL: {}"},
        {"UrlToPathError::NoPath", "failed to extract path from file URL"},
        // Index and HTTP sources.
        {"IndexError::MalformedDigest", "versions.json at `{}` has entry for version `{}` with malformed `{}` = `{}` (expected `sha256:<64-hex>`)"},
        {"IndexError::NonSemver", "versions.json at `{}` has entry with non-semver version `{}`: {}"},
        {"IndexError::BuildMetadata",
         "versions.json at `{}` has entry with version `{}` carrying build metadata; build metadata is not permitted in index-advertised versions"},
        {"IndexError::NotDescending", "versions.json at `{}` is not in descending semver precedence: `{}` precedes `{}` in wire order"},
        {"IndexError::VersionNotListed", "versions.json at `{}` does not list version `{}`"},
        {"IndexError::ProjectNotInIndex", "project `{}` is not in this index (versions.json at `{}` returned 404)"},
        {"IndexError::Removed", "version `{}` of `{}` was removed upstream (versions.json at `{}` marks it `status: \"removed\"`)"},
        {"IndexError::Duplicate", "versions.json at `{}` lists version `{}` more than once"},
        {"IndexError::CanonicalizeIri", "cannot canonicalize IRI `{}` for `_iri` bucket"},
        {"IndexError::MalformedPurl", "malformed `pkg:pelmar` IRI `{}`"},
        {"HttpSourceError::Request", "HTTP request to `{}` failed: {}"},
        {"HttpSourceError::Status", "HTTP request to `{}` returned status {}"},
        {"HttpSourceError::Body", "failed to read HTTP response body from `{}`: {}"},
        {"HttpSourceError::Json", "failed to parse JSON from `{}`: {}"},
        // Single-text errors.
        {"DependenciesParseError", "invalid dependencies mode `{}`"},
        {"CompressionError::NotBuiltIn", "Compile pelmar with feature {} to use {} compression"},
        {"DuplicateSymbolError", "symbol name `{}` is exported more than once by the same project:\n{}"},
        {"IncompleteProjectError", "incomplete project {}: missing {}"},
        // Operation errors.
        {"ResolutionError::Resolution", "resolution error: {}"},
        {"ResolutionError::NotFound", "project {} not found: {}"},
        {"ResolutionError::NoValidCandidates", "no valid candidates found for project {}"},
        {"ResolutionError::UnsupportedUsageType", "usage {} is of type not supported by this resolver: {}"},
        {"ResolutionError::Unresolvable", "usage {} is not resolvable: {}"},
        {"ResolutionError::ResolvedError", "usage {} resolved to an error"},
        {"ResolutionError::InvalidProject", "usage {} resolved to an error"},
        {"ResolutionError::MissingVersion", "usage {} resolved to a project that does not expose its version"},
        {"ResolutionError::MissingUsage", "usage {} resolved to a project that does not expose its usages"},
        {"ResolutionError::InvalidResolvedVersion", "usage {} resolved to a project that has an invalid version"},
        {"ResolutionError::VersionObtain", "failed to obtain version of resolved usage {}"},
        {"ResolutionError::UsageObtain", "failed to obtain usage of resolved usage {}"},
        {"ProjectLookupError::NoValidVersions", "none of the following found versions are valid semantic versions {}"},
        {"ProjectLookupError::ResolutionFailed", "failed to resolve {}: {}"},
        {"ProjectLookupError::NotFound", "{} was not found: {}"},
        {"ProjectLookupError::NotSupported", "{} is not supported: {}"},
        {"ProjectLookupError::Failure", "failure during resolution"},
        {"InitError::SemVerParse", "failed to parse `{}` as a Semantic Version: {}"},
        {"InitError::SPDXLicenseParse", "failed to parse `{}` as an SPDX license expression:\n{}"},
        {"KparBuildError::Validation", "project's `.{}.json` is invalid"},
        {"KparBuildError::Extract", "{}"},
        {"KparBuildError::UnknownFormat", "unknown file format of `{}`, only SysML v2 (.sysml) and KerML (.kerml) files are supported"},
        {"KparBuildError::MissingInfoMeta", "missing project info file `.project.json` and metadata file `.meta.json`"},
        {"KparBuildError::MissingInfo", "missing project info file `.project.json`"},
        {"KparBuildError::MissingMeta", "missing project metadata file `.meta.json`"},
        {"KparBuildError::Serialize", "project serialization error: {}: {}"},
        {"KparBuildError::PathUsage", "project includes a path usage `{}`,\nwhich is unlikely to be available on other computers at the same path"},
        {"KparBuildError::WorkspaceMetamodelConflict",
         "workspace sets metamodel `{}`, but project `{}` sets a different metamodel `{}` in `.meta.json`;\n"
         "remove the metamodel from the project's `.meta.json` or from `.workspace.json`"},
        {"KparBuildError::MissingIndexSymbol", "file `{}` is missing symbol `{}` found in index"},
        {"LocalEnvCreateError::AlreadyExists", "refusing to overwrite `{}`"},
        {"LocalEnvCreateError::Write", "environment write error: {}"},
    };
    return formats;
}
}  // namespace

PmError make_error(std::string_view kind, const std::vector<std::string>& arguments, std::shared_ptr<PmError> cause) {
    auto it = table().find(kind);
    if (it == table().end()) internal_error("no message for error `" + std::string(kind) + "`");
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (auto& a : arguments) store.push_back(a);
    return PmError(std::string(kind), fmt::vformat(it->second, store), std::move(cause));
}

std::string usage_display(const model::InterchangeProjectUsageRaw& usage, const std::string* base_path) {
    if (auto r = std::get_if<model::UsageResource>(&usage))
        return fmt::format("IRI `{}`", r->resource) + (r->version_constraint ? fmt::format(" ({})", *r->version_constraint) : "");
    auto located = [&](const std::string& publisher, const std::string& name, const std::string& path) {
        if (!base_path) return fmt::format("`{}/{}` from `{}` (base path unknown)", publisher, name, path);
        return fmt::format("`{}/{}` from `{}`", publisher, name, (std::filesystem::path(*base_path) / path).string());
    };
    if (auto d = std::get_if<model::UsageDirectory>(&usage)) return located(d->publisher, d->name, d->dir);
    if (auto k = std::get_if<model::UsageKparPath>(&usage)) return located(k->publisher, k->name, k->kpar_path);
    return model::unknown_usage_message(std::get<model::UsageUnknown>(usage));
}

const std::array<std::string_view, 28>& kpar_check_error_variants() {
    static const std::array<std::string_view, 28> names{
        "ExecInArchive",         "OverlappingFiles",       "CompressedDirEntry",       "InvalidPathInArchive",   "UnsupportedCompression",
        "Encrypted",             "Symlink",                "NonexistentSymbolExported", "IncorrectFileChecksum",  "UnsupportedFileChecksumType",
        "UnexpectedFile",        "MissingChecksum",        "EmptyChecksum",            "IndexFail",              "MissingFile",
        "MissingChecksumForFile", "IncorrectFileFormat",   "MissingLicenseFile",       "UnsupportedMetamodel",   "MissingMetamodel",
        "InvalidMetamodelVersion", "UnknownStdLib",        "InvalidStdLibVersion",     "StdWithVersionConstraint", "InvalidPurl",
        "DisallowedUsage",       "PathUsage",              "InfoMetaValidation"};
    return names;
}

bool kpar_check_error_has_cause(std::string_view variant) {
    return variant == "InvalidPathInArchive" || variant == "IndexFail" || variant == "InvalidPurl" || variant == "InfoMetaValidation";
}

PmError kpar_check_error(std::string_view variant, const std::vector<std::string>& arguments, std::shared_ptr<PmError> cause) {
    if (kpar_check_error_has_cause(variant) != (cause != nullptr))
        internal_error("KPAR check error `" + std::string(variant) + "` built with the wrong cause");
    return make_error("KparCheckError::" + std::string(variant), arguments, std::move(cause));
}

PmError kpar_incorrect_file_format(const std::string& path, const std::string& metamodel_iri, bool sysml) {
    return kpar_check_error("IncorrectFileFormat", {path, sysml ? ".sysml" : ".kerml", metamodel_iri, sysml ? "SysMLv2" : "KerML"});
}

std::string quoted_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (unsigned char c : items[i]) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{{{:x}}}", c);
                else out += static_cast<char>(c);
            }
        }
        out += '"';
    }
    return out + "]";
}

}  // namespace pelmar_core
