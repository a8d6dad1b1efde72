#pragma once
// The code generator interface. The compiler computes every operation whose
// operands are known itself; when it emits code instead, it hands each
// operation to a `Codegen`, which answers with `Address`es: handles of values
// that exist only when the generated code runs. `NullCodegen` writes nothing
// and returns placeholder addresses.

#include "radude/sysml.interpreter/builtins.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace radude::sysml {
class Element;
class Type;
}  // namespace radude::sysml

namespace radude::sysml::vm {

/// Operand words: the top 4 bits give the mode, the low 28 bits an index.
enum class AddressMode : std::uint8_t { Self = 0, Constant = 1, Temporary = 2, Null = 3, True = 4, False = 5 };

constexpr std::uint32_t operand_word(AddressMode mode, std::uint32_t index = 0) noexcept {
    return (static_cast<std::uint32_t>(mode) << 28) | (index & 0x0fffffffu);
}
constexpr AddressMode operand_mode(std::uint32_t word) noexcept { return static_cast<AddressMode>(word >> 28); }
constexpr std::uint32_t operand_index(std::uint32_t word) noexcept { return word & 0x0fffffffu; }

/// A run-time value of generated code with what is known of it statically.
struct Address {
    std::uint8_t kind = kind::Element;
    std::uint8_t multiplicity = shape::Any;
    std::uint32_t operand = operand_word(AddressMode::Null);
    const Type* type = nullptr;
};

/// The static kind, multiplicity and type of a constant value.
Address constant_address(const Value& value, std::uint32_t operand);

class Codegen {
public:
    virtual ~Codegen() = default;
    virtual void rollback_function() = 0;
    virtual Address write_constant(Value value) = 0;
    virtual Address self_address() = 0;
    virtual Address allocate_temporary(std::uint8_t kind, std::uint8_t multiplicity, const Type* type) = 0;
    virtual void release_temporary() = 0;
    virtual void release_temporaries(std::optional<std::uint32_t> count) = 0;
    virtual void write_assign(Address destination, Address source) = 0;
    virtual void begin_function(const Element& element) = 0;
    virtual void end_function(Address result) = 0;
    virtual void write_and_operand(Address condition) = 0;
    virtual void write_and_result(Address destination, std::uint32_t pending) = 0;
    virtual void write_or_operand(Address condition) = 0;
    virtual void write_or_result(Address destination, std::uint32_t pending) = 0;
    virtual void write_if_condition(Address condition) = 0;
    virtual void write_then_result(Address destination, Address value) = 0;
    virtual void write_else_result(Address destination, Address value) = 0;
    virtual void end_if() = 0;
    virtual void write_unary_operator(Address destination, unsigned op, Address operand) = 0;
    virtual void write_binary_operator(Address destination, unsigned op, Address left, Address right) = 0;
    virtual void write_coalesce_left(Address destination, Address value) = 0;
    virtual void write_coalesce_right(Address destination, Address value) = 0;
    virtual void write_concat(Address destination, std::span<const Address> values) = 0;
    virtual void write_is_type(Address destination, Address value, Address type) = 0;
    virtual void write_is_meta(Address destination, Address value, Address type) = 0;
    virtual void write_has_type(Address destination, Address value, Address type) = 0;
    virtual void write_has_meta(Address destination, Address value, Address type) = 0;
    virtual void write_type_test(Address destination, Address value, Address type) = 0;
    virtual void write_meta_test(Address destination, Address value, Address type) = 0;
    virtual void write_type_cast(Address destination, Address value, Address type) = 0;
    virtual void write_meta_cast(Address destination, Address value, Address type) = 0;
    virtual void write_get_metadata(Address destination, Address element) = 0;
    virtual void write_get_indexed(Address destination, Address sequence, Address index) = 0;
    virtual void write_get_array_index(Address destination, Address dimensions, Address indices) = 0;
    virtual void write_get_annotated_elements(Address destination, Address value) = 0;
    virtual void write_access_feature(Address destination, Address value, const Element& feature) = 0;
    virtual void write_noop() = 0;
    virtual void write_call_builtin_function(Address destination, BuiltinFunctionID function,
                                             std::span<const Address> arguments) = 0;
};

/// Writes nothing, keeps no state, returns placeholder addresses.
class NullCodegen final : public Codegen {
public:
    void rollback_function() override {}
    Address write_constant(Value value) override { return constant_address(value, operand_word(AddressMode::Constant)); }
    Address self_address() override { return Address{kind::Element, shape::Any, operand_word(AddressMode::Self), nullptr}; }
    Address allocate_temporary(std::uint8_t k, std::uint8_t m, const Type* t) override {
        return Address{k, m, operand_word(AddressMode::Temporary), t};
    }
    void release_temporary() override {}
    void release_temporaries(std::optional<std::uint32_t>) override {}
    void write_assign(Address, Address) override {}
    void begin_function(const Element&) override {}
    void end_function(Address) override {}
    void write_and_operand(Address) override {}
    void write_and_result(Address, std::uint32_t) override {}
    void write_or_operand(Address) override {}
    void write_or_result(Address, std::uint32_t) override {}
    void write_if_condition(Address) override {}
    void write_then_result(Address, Address) override {}
    void write_else_result(Address, Address) override {}
    void end_if() override {}
    void write_unary_operator(Address, unsigned, Address) override {}
    void write_binary_operator(Address, unsigned, Address, Address) override {}
    void write_coalesce_left(Address, Address) override {}
    void write_coalesce_right(Address, Address) override {}
    void write_concat(Address, std::span<const Address>) override {}
    void write_is_type(Address, Address, Address) override {}
    void write_is_meta(Address, Address, Address) override {}
    void write_has_type(Address, Address, Address) override {}
    void write_has_meta(Address, Address, Address) override {}
    void write_type_test(Address, Address, Address) override {}
    void write_meta_test(Address, Address, Address) override {}
    void write_type_cast(Address, Address, Address) override {}
    void write_meta_cast(Address, Address, Address) override {}
    void write_get_metadata(Address, Address) override {}
    void write_get_indexed(Address, Address, Address) override {}
    void write_get_array_index(Address, Address, Address) override {}
    void write_get_annotated_elements(Address, Address) override {}
    void write_access_feature(Address, Address, const Element&) override {}
    void write_noop() override {}
    void write_call_builtin_function(Address, BuiltinFunctionID, std::span<const Address>) override {}
};

}  // namespace radude::sysml::vm
