#include "radude/package_manager/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <vector>

namespace pelmar_core::unicode {

std::u32string to_utf32(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) { ++i; continue; }
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (std::size_t k = 1; k < n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) { ++i; continue; }
        out += cp;
        i += n;
    }
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

namespace {
std::u16string to_utf16(std::string_view utf8) {
    std::u16string out(utf8.size() * 2 + 4, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}
std::string from_utf16(std::u16string_view text) {
    std::string out(text.size() * 3 + 4, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, reinterpret_cast<const UChar*>(text.data()),
                static_cast<int32_t>(text.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}
}  // namespace

std::string fold_nfc(std::string_view utf8) {
    auto source = to_utf16(utf8);
    std::u16string folded(source.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                                   reinterpret_cast<const UChar*>(source.data()), static_cast<int32_t>(source.size()),
                                   U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return std::string(utf8);
    folded.resize(static_cast<std::size_t>(length));
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    std::u16string normal(folded.size() * 3 + 4, u'\0');
    length = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                              reinterpret_cast<UChar*>(normal.data()), static_cast<int32_t>(normal.size()), &status);
    if (U_FAILURE(status)) return from_utf16(folded);
    normal.resize(static_cast<std::size_t>(length));
    return from_utf16(normal);
}

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }
bool is_default_ignorable(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }
bool is_bidi_control(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_BIDI_CONTROL); }

namespace {
struct Idna {
    UIDNA* idna = nullptr;
    explicit Idna(uint32_t options) {
        UErrorCode status = U_ZERO_ERROR;
        idna = uidna_openUTS46(options, &status);
    }
    ~Idna() { if (idna) uidna_close(idna); }
};
}  // namespace

std::optional<std::string> host_to_ascii(std::string_view host) {
    // Non-transitional processing with the hyphen and bidi checks of URL hosts.
    Idna idna(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ);
    if (!idna.idna) return std::nullopt;
    std::string out(host.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uidna_nameToASCII_UTF8(idna.idna, host.data(), static_cast<int32_t>(host.size()), out.data(),
                                            static_cast<int32_t>(out.size()), &info, &status);
    // Label-length and hyphen-position checks are not part of URL host processing.
    constexpr uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                                 UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    if (U_FAILURE(status) || (info.errors & ~ignored) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::optional<std::string> punycode_label_to_unicode(std::string_view label) {
    Idna idna(UIDNA_DEFAULT);
    if (!idna.idna) return std::nullopt;
    std::string out(label.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uidna_labelToUnicodeUTF8(idna.idna, label.data(), static_cast<int32_t>(label.size()), out.data(),
                                              static_cast<int32_t>(out.size()), &info, &status);
    if (U_FAILURE(status) || (info.errors & UIDNA_ERROR_PUNYCODE) != 0 || info.errors != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace pelmar_core::unicode
