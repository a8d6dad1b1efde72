#pragma once
// What a relationship end records of the textual reference it was resolved
// from, and how that is laid out in the 56 metadata bits of its link word:
// the reference id in bits 0-31 (all ones for none), the end in bits 32-39,
// the name id in bits 40-47 and the global-form flag in bits 48-55.

#include <radude/basic_parser/syntax_tables.hpp>
#include <radude/core/debug_format.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace radude::sysml {

/// Which identifier of the referent the source text used.
enum class NameID : std::uint8_t { Short = 0, Regular = 1 };
/// The end of a two-ended relationship a reference fills.
enum class ReferenceEnd : std::uint8_t { Source = 0, Target = 1 };

/// "short", "regular"; "unknown" for any other value.
std::string_view to_string(NameID name) noexcept;
/// "source", "target"; "unknown" for any other value.
std::string_view to_string(ReferenceEnd end) noexcept;

/// The compact form of an optional reference id: the id, or all ones (-1)
/// for none.
constexpr std::uint32_t compact_reference_id(std::optional<std::uint32_t> id) noexcept {
    return id.value_or(0xFFFFFFFFu);
}
constexpr std::optional<std::uint32_t> expand_reference_id(std::uint32_t compact) noexcept {
    if (compact == 0xFFFFFFFFu) return std::nullopt;
    return compact;
}

/// The reference metadata of a link word, decoded: what travels with an
/// applied reference and is stored in its link.
struct ReferenceDetails {
    std::optional<std::uint32_t> reference_id;
    ReferenceEnd end = ReferenceEnd::Target;
    NameID name = NameID::Regular;
    /// The reference was written in global form.
    bool is_global = false;

    /// The 56-bit metadata value of a link word.
    [[nodiscard]] constexpr std::uint64_t packed() const noexcept {
        return std::uint64_t{compact_reference_id(reference_id)} | std::uint64_t{static_cast<std::uint8_t>(end)} << 32 |
               std::uint64_t{static_cast<std::uint8_t>(name)} << 40 | std::uint64_t{is_global ? 1u : 0u} << 48;
    }
    static constexpr ReferenceDetails unpack(std::uint64_t metadata) noexcept {
        return {expand_reference_id(static_cast<std::uint32_t>(metadata)),
                static_cast<ReferenceEnd>((metadata >> 32) & 0xFF), static_cast<NameID>((metadata >> 40) & 0xFF),
                ((metadata >> 48) & 0xFF) != 0};
    }
    /// The form the document layer hands to a referring node.
    static ReferenceDetails from(radude::ReferenceMetadata metadata) noexcept { return unpack(metadata.packed()); }

    friend bool operator==(const ReferenceDetails&, const ReferenceDetails&) = default;
};

/// The details stored in a link word; none for a word without metadata (the
/// empty link, an owned end).
std::optional<ReferenceDetails> link_details(ReferenceLink link) noexcept;

}  // namespace radude::sysml

/// Debug text: `.reference_id = Reference#N` (only with an id), `.end`,
/// `.name` and `.is_global`.
template <>
struct fmt::formatter<radude::sysml::ReferenceDetails>
    : radude::detail::StructFormatterBase<radude::sysml::ReferenceDetails> {
    auto format(const radude::sysml::ReferenceDetails& details, fmt::format_context& ctx) const {
        auto out = begin(ctx);
        if (details.reference_id) out.field("Reference#{}", "reference_id", *details.reference_id);
        out.field("{}", "end", radude::sysml::to_string(details.end));
        out.field("{}", "name", radude::sysml::to_string(details.name));
        out.field("{}", "is_global", details.is_global);
        return out.end();
    }
};
