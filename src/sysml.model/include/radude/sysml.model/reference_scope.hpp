#pragma once
// Where the look-up of a reference's first name starts: the scope namespace
// (or type) and whether the look-up is lexical (the namespace, then the ones
// around it) or a member look-up (only among the members of that one).

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace radude::sysml {

struct ReferenceScope {
    static constexpr std::uint16_t member_lookup_flag = 1;

    Element* scope = nullptr;
    /// Bit 0 member look-up; bits 8-10 the tag of a result typing the scope came from.
    std::uint16_t flags = 0;

    [[nodiscard]] bool is_member_lookup() const noexcept { return (flags & member_lookup_flag) != 0; }
    friend bool operator==(const ReferenceScope&, const ReferenceScope&) = default;
};

/// The result type of an expression: a type's address with a 3-bit tag.
struct ResultTyping {
    std::uintptr_t word = 0;
    [[nodiscard]] Type* get() const noexcept { return reinterpret_cast<Type*>(word & ~std::uintptr_t{7}); }
    [[nodiscard]] unsigned tag() const noexcept { return static_cast<unsigned>(word & 7); }
    static ResultTyping make(const Type* type, unsigned tag = 0) noexcept {
        return {reinterpret_cast<std::uintptr_t>(type) | (tag & 7)};
    }
    /// The type and the tag apart.
    [[nodiscard]] std::pair<Type*, unsigned> unpack() const noexcept { return {get(), tag()}; }
    /// The tag of `tagged` with the type of `typed`.
    static ResultTyping combine(ResultTyping tagged, ResultTyping typed) noexcept {
        return {(typed.word & ~std::uintptr_t{7}) | (tagged.word & 7)};
    }
    void clear() noexcept { word = 0; }
};

/// The first namespace above the element along owner links (never the element itself).
Namespace* owning_namespace_of(const Element& element) noexcept;
/// The scope of an element that holds a reference, with the rules for
/// arguments of invocations and constructor expressions.
ReferenceScope owning_namespace_scope(const Element& element);
/// The scope of the element's owner, looking through expression bodies of
/// feature reference expressions.
Namespace* owning_namespace_of_owner(const Element& element);
/// For a feature chain expression, the result type of its first argument;
/// for an assignment, that of its target argument (or the assignment itself,
/// lexically, without one); none for other elements.
std::optional<ReferenceScope> expression_scope(const Element& element);
/// The scope in which the references an element holds are resolved: by
/// relationship kind; annotating elements look up lexically from the first
/// namespace above them; any other element is its own lexical scope.
ReferenceScope reference_scope(const Element& element);

}  // namespace radude::sysml
