#pragma once
// The traits type that binds the language-independent document layer (typed
// nodes, node handles, documents) to the model: its node-type enumeration,
// its node and document classes, the kind tests behind typed casts and the
// type names the language tables map grammar symbols to.

#include "radude/sysml.model/generated/kinds.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace radude {
class BasicAstNode;
}

namespace radude::sysml {

class Element;
template <class Traits>
class Document;

struct SysMLTraits {
    /// The node-type enumeration: a node's type byte is a `Types` value.
    using NodeType = Types;
    /// The class every node of the language derives from.
    using Node = Element;
    /// The type through which the system handles the language's documents.
    using Document = sysml::Document<SysMLTraits>;

    static constexpr std::size_t type_count = kind_count;

    /// Whether a node of `type` is a `T`: the kind tables' row of `T`.
    template <class T>
    [[nodiscard]] static bool is(std::uint8_t type) noexcept {
        return type < kind_count && ClassInfo<T>::row[kind_count - 1 - type] == '1';
    }
    template <class T>
    [[nodiscard]] static std::string_view class_name() noexcept {
        return ClassInfo<T>::name;
    }
    [[nodiscard]] static std::string_view type_name(std::uint8_t type) noexcept {
        return kind_name(static_cast<Types>(type));
    }
    /// The node as a `T` after a passed test; mixin classes are not on the
    /// primary base chain, so they are reached through the dynamic type.
    template <class T>
    [[nodiscard]] static T* unchecked_cast(BasicAstNode* node) noexcept {
        if constexpr (ClassInfo<T>::is_mixin)
            return dynamic_cast<T*>(node);
        else
            return static_cast<T*>(node);
    }
    template <class T>
    [[nodiscard]] static const T* unchecked_cast(const BasicAstNode* node) noexcept {
        if constexpr (ClassInfo<T>::is_mixin)
            return dynamic_cast<const T*>(node);
        else
            return static_cast<const T*>(node);
    }

    /// The names of all node types in enumeration order: what the language
    /// tables match grammar symbols against.
    [[nodiscard]] static std::span<const std::string_view> type_names() noexcept {
        static const auto names = [] {
            std::array<std::string_view, kind_count> all{};
            for (std::size_t k = 0; k < kind_count; ++k) all[k] = kind_name(static_cast<Types>(k));
            return all;
        }();
        return names;
    }
};

}  // namespace radude::sysml
