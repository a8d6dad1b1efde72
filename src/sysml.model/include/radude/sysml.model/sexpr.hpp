#pragma once
// A compact S-expression text of the owned-element tree below an element:
// one parenthesised node per element with its owned items nested inside.

#include "radude/sysml.model/element.hpp"

#include <cstdint>
#include <memory_resource>
#include <string>

namespace radude::sysml {

struct SexpOptions {
    /// Blanks per nesting level; 0 writes everything on one line.
    std::uint8_t indent = 2;
    /// Whether implied relationships and everything below them are written.
    bool include_implicit = true;
    /// Whether non-owning relationships write " to " and their target's path.
    bool print_references = false;

    /// The packed word: indent in bits 0-7, include_implicit in bit 8,
    /// print_references in bits 16-23.
    [[nodiscard]] std::uint32_t pack() const noexcept {
        return std::uint32_t{indent} | (std::uint32_t{include_implicit} << 8) | (std::uint32_t{print_references} << 16);
    }
    static SexpOptions unpack(std::uint32_t word) noexcept {
        return {static_cast<std::uint8_t>(word & 0xFF), ((word >> 8) & 1) != 0, ((word >> 16) & 0xFF) != 0};
    }
};

std::string write_sexp(const Element& root, SexpOptions options = {});
std::pmr::string write_sexp(const Element& root, SexpOptions options, std::pmr::memory_resource* resource);

}  // namespace radude::sysml
