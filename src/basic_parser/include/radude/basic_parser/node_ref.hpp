#pragma once

// Small value handles to AST nodes: `NodeRef` (never empty),
// `OptionalNodeRef` (may be empty), `TypedRef` (a node with its type byte, so
// that lists can be filtered without touching the nodes) and `NodeRefVector`
// (a node column and a type column under one header).

#include "radude/basic_parser/ast_node.hpp"

#include <radude/core/contracts.hpp>
#include <radude/core/soa.hpp>

#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <type_traits>

namespace radude {

/// Access to an empty optional handle.
class BadOptionalAccess : public std::bad_optional_access {};

/// An exception carrying the source location of the call that raised it.
template <class E>
class ExceptionWithSource : public E {
public:
    explicit ExceptionWithSource(std::source_location where) : where_(where) {}
    [[nodiscard]] const std::source_location& where() const noexcept { return where_; }

private:
    std::source_location where_;
};

template <class T, class... More>
class OptionalNodeRef;

namespace detail {
/// What a handle stores: the class itself for a handle of one class, the
/// node base for a handle of several (each of which must be an AST node
/// class).
template <class T, class... More>
using node_storage_t =
    std::conditional_t<sizeof...(More) == 0, T,
                       std::conditional_t<(std::is_const_v<T> || ... || std::is_const_v<More>), const BasicAstNode,
                                          BasicAstNode>>;

/// Whether `U` is one of the handle's classes or derives from one.
template <class U, class T, class... More>
inline constexpr bool node_in_v = (std::is_convertible_v<U*, T*> || ... || std::is_convertible_v<U*, More*>);

/// Whether every one of the handle's classes converts to `U`.
template <class U, class T, class... More>
inline constexpr bool all_convert_v = (std::is_convertible_v<T*, U*> && ... && std::is_convertible_v<More*, U*>);
} // namespace detail

/// A handle to a node whose class is one of `T, More...`; never empty.
template <class T, class... More>
class NodeRef {
public:
    using Stored = detail::node_storage_t<T, More...>;

    explicit NodeRef(Stored& node) noexcept : ptr_(&node) {}
    template <class U>
        requires(sizeof...(More) > 0 && !std::is_same_v<U, Stored> && detail::node_in_v<U, T, More...>)
    explicit NodeRef(U& node) noexcept : ptr_(static_cast<Stored*>(&node)) {}

    /// Takes the pointer without a type check; the handle must hold a node.
    template <class... U>
    static NodeRef unchecked_from(const OptionalNodeRef<U...>& node) {
        RADUDE_PRECONDITION(node.has_value());
        return NodeRef(static_cast<Stored&>(*node.get()));
    }

    [[nodiscard]] Stored* get() const noexcept { return ptr_; }
    Stored* operator->() const noexcept { return ptr_; }
    Stored& operator*() const noexcept { return *ptr_; }
    /// The node as one of the handle's classes; the caller has tested its type.
    template <class U>
        requires detail::node_in_v<U, T, More...>
    [[nodiscard]] U* unchecked_as() const noexcept {
        return static_cast<U*>(ptr_);
    }

    template <class U>
        requires detail::all_convert_v<U, T, More...>
    [[nodiscard]] NodeRef<U> upcast() const noexcept {
        return NodeRef<U>(*static_cast<U*>(ptr_));
    }
    [[nodiscard]] NodeRef<const T, const More...> as_const() const noexcept {
        return NodeRef<const T, const More...>(*ptr_);
    }

    friend bool operator==(NodeRef a, NodeRef b) noexcept { return a.ptr_ == b.ptr_; }

private:
    Stored* ptr_;
};

/// A handle to a node whose class is one of `T, More...`, or none.
template <class T, class... More>
class OptionalNodeRef {
public:
    using Stored = detail::node_storage_t<T, More...>;

    OptionalNodeRef() noexcept = default;
    OptionalNodeRef(Stored* node) noexcept : ptr_(node) {}
    OptionalNodeRef(NodeRef<T, More...> node) noexcept : ptr_(node.get()) {}

    [[nodiscard]] bool has_value() const noexcept { return ptr_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    [[nodiscard]] Stored* get() const noexcept { return ptr_; }

    [[nodiscard]] NodeRef<T, More...> unwrap() const {
        RADUDE_POSTCONDITION(this->has_value());
        return NodeRef<T, More...>(*ptr_);
    }
    [[nodiscard]] NodeRef<T, More...> value_or_throw(
        std::source_location where = std::source_location::current()) const {
        if (!ptr_) throw ExceptionWithSource<BadOptionalAccess>(where);
        return NodeRef<T, More...>(*ptr_);
    }
    Stored* operator->() const {
        RADUDE_PRECONDITION(ptr_ != nullptr);
        return ptr_;
    }

    friend bool operator==(OptionalNodeRef a, OptionalNodeRef b) noexcept { return a.ptr_ == b.ptr_; }

private:
    Stored* ptr_ = nullptr;
};

/// A node together with its type byte, so that code walking lists of nodes
/// can dispatch on the type without touching the node.
template <class T, class... More>
struct TypedRef {
    using Stored = detail::node_storage_t<T, More...>;

    std::uint8_t type = 0;
    Stored* node = nullptr;

    explicit TypedRef(NodeRef<T, More...> n) noexcept : type(n->type()), node(n.get()) {}
    TypedRef(std::uint8_t t, Stored* n) noexcept : type(t), node(n) {}
    [[nodiscard]] NodeRef<T, More...> ref() const noexcept { return NodeRef<T, More...>(*node); }
    /// Narrows to a subset of the classes (or classes below them); the caller
    /// has tested the type byte.
    template <class U, class... UMore>
    [[nodiscard]] TypedRef<U, UMore...> cast() const noexcept {
        using Target = typename TypedRef<U, UMore...>::Stored;
        return TypedRef<U, UMore...>(type, static_cast<Target*>(node));
    }
};

/// Nodes with their type bytes side by side: a node column and a type
/// column. A vector either owns its rows (`push_back`) or borrows the two
/// columns of a list kept elsewhere (`borrow`), which must then outlive it
/// and stay unchanged while it is read.
template <class T>
class NodeRefVector {
public:
    NodeRefVector() = default;
    NodeRefVector(NodeRefVector&&) noexcept = default;
    NodeRefVector& operator=(NodeRefVector&&) noexcept = default;

    /// A vector over borrowed columns of equal length.
    static NodeRefVector borrow(std::span<const std::uint8_t> types, std::span<T* const> nodes) {
        RADUDE_PRECONDITION(types.size() == nodes.size());
        NodeRefVector v;
        v.borrowed_types_ = types.data();
        v.borrowed_nodes_ = nodes.data();
        v.borrowed_size_ = nodes.size();
        v.borrowed_ = true;
        return v;
    }

    void push_back(NodeRef<T> node) {
        RADUDE_PRECONDITION(!borrowed_);
        rows_.push_back(node.get(), node->type());
    }
    [[nodiscard]] std::size_t size() const noexcept { return borrowed_ ? borrowed_size_ : rows_.size(); }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    /// The type column.
    [[nodiscard]] std::span<const std::uint8_t> types() const noexcept {
        if (borrowed_) return {borrowed_types_, borrowed_size_};
        return rows_.template column<1>();
    }
    /// The node column.
    [[nodiscard]] std::span<T* const> nodes() const noexcept {
        if (borrowed_) return {borrowed_nodes_, borrowed_size_};
        return rows_.template column<0>();
    }

    [[nodiscard]] TypedRef<T> operator[](std::size_t i) const {
        RADUDE_PRECONDITION(i < size(), "Index {} is out of bounds for size {}", i, size());
        return TypedRef<T>(types()[i], nodes()[i]);
    }

private:
    SOA<T*, std::uint8_t> rows_;
    const std::uint8_t* borrowed_types_ = nullptr;
    T* const* borrowed_nodes_ = nullptr;
    std::size_t borrowed_size_ = 0;
    bool borrowed_ = false;
};

} // namespace radude
