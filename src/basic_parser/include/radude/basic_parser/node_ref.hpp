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

template <class T>
class OptionalNodeRef;

template <class T>
class NodeRef {
public:
    explicit NodeRef(T& node) noexcept : ptr_(&node) {}

    /// Takes the pointer without a type check; the handle must hold a node.
    template <class U>
    static NodeRef unchecked_from(const OptionalNodeRef<U>& node) {
        RADUDE_PRECONDITION(node.has_value());
        return NodeRef(static_cast<T&>(*node.get()));
    }

    [[nodiscard]] T* get() const noexcept { return ptr_; }
    T* operator->() const noexcept { return ptr_; }
    T& operator*() const noexcept { return *ptr_; }

    template <class U>
        requires std::is_convertible_v<T*, U*>
    [[nodiscard]] NodeRef<U> upcast() const noexcept {
        return NodeRef<U>(*ptr_);
    }
    [[nodiscard]] NodeRef<const T> as_const() const noexcept { return NodeRef<const T>(*ptr_); }

    friend bool operator==(NodeRef a, NodeRef b) noexcept { return a.ptr_ == b.ptr_; }

private:
    T* ptr_;
};

template <class T>
class OptionalNodeRef {
public:
    OptionalNodeRef() noexcept = default;
    OptionalNodeRef(T* node) noexcept : ptr_(node) {}
    OptionalNodeRef(NodeRef<T> node) noexcept : ptr_(node.get()) {}

    [[nodiscard]] bool has_value() const noexcept { return ptr_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    [[nodiscard]] T* get() const noexcept { return ptr_; }

    [[nodiscard]] NodeRef<T> unwrap() const {
        RADUDE_POSTCONDITION(this->has_value());
        return NodeRef<T>(*ptr_);
    }
    [[nodiscard]] NodeRef<T> value_or_throw(std::source_location where = std::source_location::current()) const {
        if (!ptr_) throw ExceptionWithSource<BadOptionalAccess>(where);
        return NodeRef<T>(*ptr_);
    }
    T* operator->() const {
        RADUDE_PRECONDITION(ptr_ != nullptr);
        return ptr_;
    }

    friend bool operator==(OptionalNodeRef a, OptionalNodeRef b) noexcept { return a.ptr_ == b.ptr_; }

private:
    T* ptr_ = nullptr;
};

/// A node together with its type byte.
template <class T>
struct TypedRef {
    std::uint8_t type = 0;
    T* node = nullptr;

    explicit TypedRef(NodeRef<T> n) noexcept : type(n->type()), node(n.get()) {}
    TypedRef(std::uint8_t t, T* n) noexcept : type(t), node(n) {}
    [[nodiscard]] NodeRef<T> ref() const noexcept { return NodeRef<T>(*node); }
    /// Narrows to a class below `T`; the caller has tested the type byte.
    template <class U>
    [[nodiscard]] TypedRef<U> cast() const noexcept {
        return TypedRef<U>(type, static_cast<U*>(node));
    }
};

/// Nodes with their type bytes side by side.
template <class T>
class NodeRefVector {
public:
    void push_back(NodeRef<T> node) { rows_.push_back(node.get(), node->type()); }
    [[nodiscard]] std::size_t size() const noexcept { return rows_.size(); }
    [[nodiscard]] bool empty() const noexcept { return rows_.empty(); }

    [[nodiscard]] TypedRef<T> operator[](std::size_t i) const {
        RADUDE_PRECONDITION(i < size(), "Index {} is out of bounds for size {}", i, size());
        return TypedRef<T>(rows_.template get<1>(i), rows_.template get<0>(i));
    }

private:
    SOA<T*, std::uint8_t> rows_;
};

} // namespace radude
