#pragma once
// Validation of raw project metadata: relative file paths, checksum
// algorithms and digest shapes, the metamodel IRI and the creation time.
// Errors are `PmError`s of kind "InterchangeProjectValidationError::*".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "radude/package_manager/model.hpp"

namespace pelmar_core::model {

enum class ChecksumAlgorithm : std::uint8_t {
    NONE, SHA1, SHA224, SHA256, SHA_384, SHA3_256, SHA3_384, SHA3_512, BLAKE2b_256, BLAKE2b_384, BLAKE2b_512, BLAKE3, MD2, MD4, MD5, MD6, ADLER32
};

std::optional<ChecksumAlgorithm> checksum_algorithm_from_text(std::string_view text);
std::string_view checksum_algorithm_name(ChecksumAlgorithm algorithm);

struct InterchangeProjectChecksum {
    std::string value;
    ChecksumAlgorithm algorithm;
};

struct InterchangeProjectMetadata {
    OrderedMap<std::string> index;
    std::int64_t created = 0;  // seconds since the Unix epoch, UTC
    std::optional<std::string> metamodel;
    std::optional<bool> includes_derived;
    std::optional<bool> includes_implied;
    std::optional<std::vector<std::pair<std::string, InterchangeProjectChecksum>>> checksum;

    InterchangeProjectMetadataRaw to_raw() const;
};

InterchangeProjectMetadata validate(const InterchangeProjectMetadataRaw& raw);
InterchangeProjectMetadataRaw new_now_metadata();

// RFC 3339 date-time with offset; throws `PmError` "DateTimeParse".
std::int64_t parse_rfc3339(std::string_view text);
// "YYYY-MM-DDTHH:MM:SSZ".
std::string format_rfc3339(std::int64_t seconds);

}  // namespace pelmar_core::model
