#pragma once
// Four ways of naming an element in text: the display path (messages and
// dumps; never fails), the element label (display path or a name), the
// qualified name (resolves back to the element, or is empty) and the element
// path (name and index segments, stable for unnamed elements).

#include "radude/sysml.model/element.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <optional>
#include <string>
#include <variant>

namespace radude::sysml {

/// Appends the display path of the element, root side first.
void append_element_path(std::string& out, const Element& element);
std::string format_element_path(const Element& element);
/// The same in a string from `resource`.
std::pmr::string format_element_path(const Element& element, std::pmr::memory_resource* resource);
/// The same appended to an output iterator; returns the iterator past it.
template <class OutputIt>
OutputIt format_element_path_to(OutputIt out, const Element& element) {
    std::string text;
    append_element_path(text, element);
    return std::copy(text.begin(), text.end(), out);
}

enum class LabelMode : std::uint8_t { Path = 0, Name = 1, ShortName = 2 };
/// Mode Path writes the display path; Name writes the name (else the short
/// name), ShortName the short name (else the name); an element with neither
/// writes its display path. An owning membership stands for its member,
/// followed by "/owningMembership".
void append_element_label(LabelMode mode, std::string& out, const Element& element);
std::string format_element_label(const Element& element, LabelMode mode = LabelMode::Path);

using QualifiedName = std::vector<StringID>;
/// The names from below the document root down to the element; empty when
/// any element on the way has no name its namespace resolves back to it.
std::optional<QualifiedName> qualified_name(const Element& element);

/// One step of an element path: a name, or a 1-based index among the
/// elements its parent reports.
using PathSegment = std::variant<StringID, std::uint32_t>;

struct Path {
    std::vector<PathSegment> segments;
    /// The path was asked for an owning membership and names its member.
    bool owning_membership = false;
};

/// The element path of the element; empty segments for the document root.
Path path(const Element& element);
/// The text form: names joined by "::", indices by "/", then
/// "/owningMembership" when the flag is set.
std::string format_path(const Path& path);

/// Visits the element and everything below it in depth-first order (without
/// recursion), handing the callback each element with its element path text.
void walk_element_paths(const Element& root,
                        const std::function<void(const Element&, std::string_view)>& callback);
/// The same from the document's root node; nothing when it has none.
void walk_element_paths(const GeneratedDocument& document,
                        const std::function<void(const Element&, std::string_view)>& callback);

/// The element id of a standard-library element, or the error text for an
/// element of any other document.
std::variant<ElementId, std::string_view> standard_library_element_id(const Element& element);

}  // namespace radude::sysml

/// Formats an element (or any class below it) by its label: an empty spec
/// writes the display path, "n" the name and "s" the short name.
template <class T>
struct fmt::formatter<T, char, std::enable_if_t<std::is_base_of_v<radude::sysml::Element, T>>> {
    radude::sysml::LabelMode mode = radude::sysml::LabelMode::Path;

    constexpr auto parse(fmt::format_parse_context& ctx) {
        auto it = ctx.begin();
        if (it != ctx.end() && *it == 'n') {
            mode = radude::sysml::LabelMode::Name;
            ++it;
        } else if (it != ctx.end() && *it == 's') {
            mode = radude::sysml::LabelMode::ShortName;
            ++it;
        }
        if (it != ctx.end() && *it != '}') throw fmt::format_error("invalid element format spec");
        return it;
    }
    template <class Context>
    auto format(const T& element, Context& ctx) const {
        std::string out;
        radude::sysml::append_element_label(mode, out, element);
        return std::copy(out.begin(), out.end(), ctx.out());
    }
};

/// Formats an element path in its text form.
template <>
struct fmt::formatter<radude::sysml::Path> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const radude::sysml::Path& path, Context& ctx) const {
        return fmt::formatter<std::string_view>::format(radude::sysml::format_path(path), ctx);
    }
};
