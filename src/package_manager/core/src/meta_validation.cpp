#include "radude/package_manager/meta_validation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "radude/package_manager/iri.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/relative_path.hpp"
#include "radude/package_manager/workspace.hpp"

namespace pelmar_core::model {

namespace {
struct AlgorithmInfo {
    std::string_view name;
    int hex_length;  // 0: not tested
};
constexpr std::array<AlgorithmInfo, 17> algorithms{{
    {"NONE", 0}, {"SHA1", 40}, {"SHA224", 56}, {"SHA256", 64}, {"SHA-384", 96}, {"SHA3-256", 64}, {"SHA3-384", 96}, {"SHA3-512", 128},
    {"BLAKE2b-256", 64}, {"BLAKE2b-384", 96}, {"BLAKE2b-512", 128}, {"BLAKE3", 64}, {"MD2", 32}, {"MD4", 32}, {"MD5", 32}, {"MD6", 0},
    {"ADLER32", 8},
}};

PmError validation_error(const char* variant, std::string message, std::shared_ptr<PmError> cause = nullptr) {
    return PmError(std::string("InterchangeProjectValidationError::") + variant, std::move(message), std::move(cause));
}

void check_path(const std::string& path, bool in_index) {
    if (auto error = check_relative_path(path, 0)) {
        auto cause = std::make_shared<PmError>(relative_path_error(*error, path));
        if (in_index)
            throw validation_error("InvalidPathInIndex", "exported symbol index (`index` field in `.meta.json`) references an invalid path", cause);
        throw validation_error("InvalidPathInChecksum", "source file checksum (`checksum` field in `.meta.json`) references an invalid path", cause);
    }
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Days from 1970-01-01 to a civil date (proleptic Gregorian calendar).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

std::optional<ChecksumAlgorithm> checksum_algorithm_from_text(std::string_view text) {
    for (std::size_t i = 0; i < algorithms.size(); ++i)
        if (algorithms[i].name == text) return static_cast<ChecksumAlgorithm>(i);
    return std::nullopt;
}

std::string_view checksum_algorithm_name(ChecksumAlgorithm algorithm) { return algorithms[static_cast<std::size_t>(algorithm)].name; }

std::int64_t parse_rfc3339(std::string_view s) {
    auto fail = [&](const char* why) -> PmError { return PmError("DateTimeParse", why); };
    std::size_t i = 0;
    auto digits = [&](int n) -> std::int64_t {
        std::int64_t v = 0;
        for (int k = 0; k < n; ++k, ++i) {
            if (i >= s.size()) throw fail("premature end of input");
            if (s[i] < '0' || s[i] > '9') throw fail("invalid digit");
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    auto expect = [&](char c, char alt = 0) {
        if (i >= s.size()) throw fail("premature end of input");
        if (s[i] != c && (alt == 0 || s[i] != alt)) throw fail("unexpected character");
        ++i;
    };
    std::int64_t year;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        bool negative = s[i] == '-';
        ++i;
        year = digits(6);
        if (negative) year = -year;
    } else {
        year = digits(4);
    }
    expect('-');
    auto month = digits(2);
    expect('-');
    auto day = digits(2);
    expect('T', 't');
    auto hour = digits(2);
    expect(':');
    auto minute = digits(2);
    expect(':');
    auto second = digits(2);
    if (i < s.size() && s[i] == '.') {
        ++i;
        std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == start) throw fail("invalid fractional seconds");
    }
    if (month < 1 || month > 12) throw fail("month out of range");
    static const int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day < 1 || day > month_days[month - 1] || (month == 2 && day == 29 && !leap)) throw fail("day out of range");
    if (hour > 23 || minute > 59 || second > 60) throw fail("time out of range");
    std::int64_t offset = 0;
    if (i >= s.size()) throw fail("premature end of input");
    if (s[i] == 'Z' || s[i] == 'z') {
        ++i;
    } else if (s[i] == '+' || s[i] == '-') {
        int sign = s[i] == '-' ? -1 : 1;
        ++i;
        auto oh = digits(2);
        expect(':');
        auto om = digits(2);
        if (oh > 23 || om > 59) throw fail("offset out of range");
        offset = sign * (oh * 3600 + om * 60);
    } else {
        throw fail("unexpected character");
    }
    if (i < s.size() && s[i] == '[') {
        auto close = s.find(']', i);
        if (close == std::string_view::npos || close == i + 1) throw fail("invalid time zone annotation");
        i = close + 1;
    }
    if (i != s.size()) throw fail("trailing input");
    if (second == 60) second = 59;
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

std::string format_rfc3339(std::int64_t seconds) {
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    std::int64_t rest = seconds - days * 86400;
    // Civil date from days since the epoch.
    std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", y, m, d, rest / 3600, rest % 3600 / 60, rest % 60);
}

InterchangeProjectMetadata validate(const InterchangeProjectMetadataRaw& raw) {
    InterchangeProjectMetadata out;
    for (auto& [symbol, path] : raw.index.entries) {
        check_path(path, true);
        out.index.set(symbol, path);
    }
    if (raw.checksum) {
        out.checksum.emplace();
        out.checksum->reserve(raw.checksum->size());
        for (auto& [path, checksum] : raw.checksum->entries) {
            check_path(path, false);
            auto algorithm = checksum_algorithm_from_text(checksum.algorithm);
            if (!algorithm)
                throw validation_error("InvalidChecksumAlg",
                                       fmt::format("invalid file checksum algorithm `{}`, expected one of:\n"
                                                   "SHA1, SHA224, SHA256, SHA-384, SHA3-256, SHA3-384, SHA3-512\n"
                                                   "BLAKE2b-256, BLAKE2b-384, BLAKE2b-512, BLAKE3\nMD2, MD4, MD5, MD6, ADLER32", checksum.algorithm));
            int expected = algorithms[static_cast<std::size_t>(*algorithm)].hex_length;
            if (expected > 0) {
                if (static_cast<int>(checksum.value.size()) != expected)
                    throw validation_error("IncorrectChecksumLen", fmt::format("invalid hex checksum length for {}: expected {} char(s), got {} char(s)",
                                                                               checksum_algorithm_name(*algorithm), expected, checksum.value.size()));
                if (!std::all_of(checksum.value.begin(), checksum.value.end(), is_hex))
                    throw validation_error("NonHexChecksumChars",
                                           fmt::format("checksum `{}`\ncontains invalid symbols (only `A-Fa-f0-9` are allowed)", checksum.value));
            }
            out.checksum->emplace_back(path, InterchangeProjectChecksum{checksum.value, *algorithm});
        }
    }
    if (raw.metamodel) {
        auto& metamodel = *raw.metamodel;
        if (metamodel != workspace::sysml_metamodel && metamodel != workspace::kerml_metamodel)
            log::warn("pelmar_core::model", fmt::format("project uses an unknown metamodel `{}`", metamodel));
        if (auto error = iri::parse_error(metamodel))
            throw validation_error("InvalidMetamodel", fmt::format("invalid metamodel (`metamodel` field in `.meta.json`) `{}`", metamodel),
                                   std::make_shared<PmError>("IriParseError", *error));
        out.metamodel = metamodel;
    }
    try {
        out.created = parse_rfc3339(raw.created);
    } catch (const PmError& e) {
        throw validation_error("InvalidCreatedTime", fmt::format("failed to parse `{}` as RFC3339 datetime: {}", raw.created, e.what()));
    }
    out.includes_derived = raw.includes_derived;
    out.includes_implied = raw.includes_implied;
    return out;
}

InterchangeProjectMetadataRaw InterchangeProjectMetadata::to_raw() const {
    InterchangeProjectMetadataRaw raw;
    raw.index = index;
    raw.created = format_rfc3339(created);
    raw.metamodel = metamodel;
    raw.includes_derived = includes_derived;
    raw.includes_implied = includes_implied;
    if (checksum) {
        raw.checksum.emplace();
        for (auto& [path, c] : *checksum) raw.checksum->set(path, {c.value, std::string(checksum_algorithm_name(c.algorithm))});
    }
    return raw;
}

InterchangeProjectMetadataRaw new_now_metadata() {
    InterchangeProjectMetadataRaw raw;
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    raw.created = format_rfc3339(now);
    return raw;
}

}  // namespace pelmar_core::model
