#pragma once

// The typed node class of a language: `AstNode<Traits>` sits between the
// language-independent `BasicAstNode` and the language's own node classes,
// knows the language's node-type enumeration and offers checked casts to
// node handles.
//
// `Traits` supplies:
// - `NodeType`: the node-type enumeration (one byte);
// - `Node`: the class every node of the language derives from (along a
//   single base chain from `AstNode<Traits>`);
// - `template <class T> static bool is(std::uint8_t type)`: whether a node
//   of that type is a `T`;
// - `template <class T> static std::string_view class_name()`: `T`'s name;
// - `static std::string_view type_name(std::uint8_t type)`: a type's name;
// - `template <class T> static T* unchecked_cast(BasicAstNode* node)`: the
//   node as a `T` after a passed test (and its const twin).

#include "radude/basic_parser/node_ref.hpp"
#include "radude/basic_parser/visitation.hpp"

#include <radude/core/contracts.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace radude {

template <class Traits>
class AstNode : public BasicAstNode {
public:
    using NodeType = typename Traits::NodeType;
    using Node = typename Traits::Node;

    AstNode(BasicDocument& document, NodeType type) noexcept
        : BasicAstNode(document, static_cast<std::uint8_t>(type)) {}

    /// The language-independent visit: the language's own visit, with the
    /// visitor presented as a visitor of the language's nodes.
    void do_visit(AstNodeVisitor<BasicAstNode>& visitor) const final {
        detail::BasicNodeVisitorAdapter<Node> adapter(visitor);
        do_visit(adapter);
    }
    /// The visit with the language's visitor; the node classes implement it.
    virtual void do_visit(AstNodeVisitor<Node>& visitor) const = 0;

    [[nodiscard]] NodeType node_type() const noexcept { return static_cast<NodeType>(type()); }

    /// Whether the node is a `T` (its type is `T`'s or one below it).
    template <class T>
    [[nodiscard]] bool is() const noexcept {
        return Traits::template is<T>(type());
    }
    template <class... T>
    [[nodiscard]] bool is_any() const noexcept {
        return (is<T>() || ...);
    }

    /// The node as a `T`; a node of another type is a contract failure.
    template <class T>
    [[nodiscard]] NodeRef<T> cast() {
        RADUDE_POSTCONDITION(is<T>(), "Cannot cast {} to {}", Traits::type_name(type()),
                             Traits::template class_name<T>());
        return NodeRef<T>(*Traits::template unchecked_cast<T>(static_cast<BasicAstNode*>(this)));
    }
    template <class T>
    [[nodiscard]] NodeRef<const T> cast() const {
        RADUDE_POSTCONDITION(is<T>(), "Cannot cast {} to {}", Traits::type_name(type()),
                             Traits::template class_name<T>());
        return NodeRef<const T>(*Traits::template unchecked_cast<T>(static_cast<const BasicAstNode*>(this)));
    }

    /// The node as one of `T...`; a node of none of them is a contract failure.
    template <class... T>
    [[nodiscard]] NodeRef<T...> cast_any() {
        RADUDE_POSTCONDITION(is_any<T...>(), "Cannot cast {} to any of {}", Traits::type_name(type()),
                             class_names<T...>());
        if constexpr (sizeof...(T) == 1)
            return NodeRef<T...>(*Traits::template unchecked_cast<T...>(static_cast<BasicAstNode*>(this)));
        else
            return NodeRef<T...>(static_cast<BasicAstNode&>(*this));
    }
    template <class... T>
    [[nodiscard]] NodeRef<const T...> cast_any() const {
        RADUDE_POSTCONDITION(is_any<T...>(), "Cannot cast {} to any of {}", Traits::type_name(type()),
                             class_names<T...>());
        if constexpr (sizeof...(T) == 1)
            return NodeRef<const T...>(*Traits::template unchecked_cast<T...>(static_cast<const BasicAstNode*>(this)));
        else
            return NodeRef<const T...>(static_cast<const BasicAstNode&>(*this));
    }

    // The same tests and casts of another node, so that code inside node
    // classes can test other nodes by the same names.
    template <class T>
    [[nodiscard]] static bool is(const AstNode* node) noexcept {
        return node != nullptr && node->template is<T>();
    }
    template <class T>
    [[nodiscard]] static bool is(const AstNode& node) noexcept {
        return node.template is<T>();
    }
    template <class... T>
    [[nodiscard]] static bool is_any(const AstNode& node) noexcept {
        return node.template is_any<T...>();
    }
    template <class T>
    static T& cast(AstNode& node) {
        return *node.template cast<T>();
    }
    template <class T>
    static const T& cast(const AstNode& node) {
        return *node.template cast<T>();
    }

private:
    template <class... T>
    static std::string class_names() {
        std::string names;
        ((names += names.empty() ? "" : ", ", names += Traits::template class_name<T>()), ...);
        return names;
    }
};

} // namespace radude
