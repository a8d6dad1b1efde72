#pragma once
// Python enumerations of native enumerations: member names from the
// system's keyword names ("utf-8" is `Utf8`, "as-needed" `AsNeeded`).

#include <fmt/format.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace radude::py {

/// The member name of a keyword: "None" and "none" are `none`; otherwise the
/// first letter is upper-cased and each "-" or "_" is dropped with the letter
/// after it upper-cased (ASCII only); other letters keep their case. The
/// result lives in `buffer` until its next use. An empty keyword throws
/// `std::out_of_range`.
std::string_view enum_member_name(fmt::memory_buffer& buffer, std::string_view keyword);

/// One member of an enumeration whose members carry docstrings.
struct EnumMember {
    std::uint8_t value;
    const char* doc = nullptr;
};

enum class EnumKind { Plain, Flag };

/// Registers the native enumeration `E` in `scope` under `name`: one member
/// per keyword, valued by its position, or the listed members in list order
/// ("unknown" names a value beyond the keywords). A flag enumeration has the
/// bitwise operators, giving values of the enumeration, and the arithmetic ones.
template <class E>
pybind11::enum_<E> bind_enum(pybind11::handle scope, const char* name, std::span<const std::string_view> keywords,
                             std::optional<std::span<const EnumMember>> members, const char* doc,
                             EnumKind kind = EnumKind::Plain) {
    auto make = [&] {
        if (kind == EnumKind::Flag) return pybind11::enum_<E>(scope, name, doc, pybind11::arithmetic());
        return pybind11::enum_<E>(scope, name, doc);
    };
    pybind11::enum_<E> result = make();
    if (kind == EnumKind::Flag) {
        // Flags combine into values of the same enumeration.
        using U = std::underlying_type_t<E>;
        result.def("__or__", [](E a, E b) { return static_cast<E>(static_cast<U>(a) | static_cast<U>(b)); });
        result.def("__and__", [](E a, E b) { return static_cast<E>(static_cast<U>(a) & static_cast<U>(b)); });
        result.def("__xor__", [](E a, E b) { return static_cast<E>(static_cast<U>(a) ^ static_cast<U>(b)); });
    }
    fmt::memory_buffer buffer;
    auto add = [&](std::size_t value, std::string_view keyword, const char* member_doc) {
        std::string_view member = enum_member_name(buffer, keyword);
        result.value(std::string(member).c_str(), static_cast<E>(value), member_doc);
    };
    if (!members) {
        for (std::size_t v = 0; v < keywords.size(); ++v) add(v, keywords[v], nullptr);
    } else {
        for (const EnumMember& m : *members)
            add(m.value, m.value < keywords.size() ? keywords[m.value] : std::string_view("unknown"), m.doc);
    }
    return result;
}

}  // namespace radude::py
