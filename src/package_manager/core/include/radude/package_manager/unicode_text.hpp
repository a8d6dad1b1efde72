#pragma once
// The Unicode operations of install names and IDN hosts, over ICU.
#include <optional>
#include <string>
#include <string_view>

namespace pelmar_core::unicode {

std::u32string to_utf32(std::string_view utf8);  // invalid bytes are dropped
std::string to_utf8(std::u32string_view text);
// Full case folding (not Turkic) followed by NFC.
std::string fold_nfc(std::string_view utf8);
bool is_white_space(char32_t c);
bool is_default_ignorable(char32_t c);
bool is_bidi_control(char32_t c);
// UTS #46 ToASCII of a host as URL hosts use it; nullopt when it is refused.
std::optional<std::string> host_to_ascii(std::string_view host);
// Punycode decoding of one "xn--" label; nullopt when it does not decode.
std::optional<std::string> punycode_label_to_unicode(std::string_view label);

}  // namespace pelmar_core::unicode
