#pragma once
// Byte code: scripts of one-byte opcodes and 32-bit little-endian operand
// words, one function per compiled element, written by `ByteCodegen` with
// forward jumps patched when their targets become known; a bounds-checked
// cursor to read them; a cache of scripts per document; and a listing that
// prints a script as text.

#include "radude/core/expected.hpp"
#include "radude/core/intrusive_refcount.hpp"
#include "radude/sysml.interpreter/codegen.hpp"
#include "radude/sysml.interpreter/value.hpp"
#include "radude/sysml.model/document.hpp"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace radude::sysml::vm {

enum class Opcode : std::uint8_t {
    noop = 0,
    assign = 1,
    jump = 2,
    jump_if = 3,
    jump_if_not = 4,
    jump_if_null = 5,
    operator_validated = 6,
    operator_ = 7,
    is_type = 8,
    is_meta = 9,
    has_type = 10,
    has_meta = 11,
    type_test = 12,
    meta_test = 13,
    type_cast = 14,
    meta_cast = 15,
    concat = 16,
    get_indexed = 17,
    get_metadata = 18,
    get_member_feature = 19,
    get_array_index = 20,
    get_annotated_elements = 21,
    evaluate_feature = 22,
    call_builtin = 23,
    end = 24,
    read_property = 25,
};
inline constexpr unsigned opcode_count = 26;

/// "noop", ..., "end"; "unknown" beyond the last opcode.
std::string_view opcode_name(unsigned opcode) noexcept;
/// The length of an instruction, given its first bytes; none when the
/// opcode is unknown or the bytes do not hold its variable part.
std::optional<std::uint32_t> instruction_length(std::span<const std::uint8_t> code, std::uint32_t position) noexcept;

using CursorResult = expected<std::monostate, std::string_view>;

/// Reads code with bounds checks; its failures leave the position unchanged.
class ByteCodeCursor {
public:
    /// The code must not be empty.
    explicit ByteCodeCursor(std::span<const std::uint8_t> code);

    [[nodiscard]] std::uint32_t position() const noexcept { return position_; }
    [[nodiscard]] std::uint8_t current() const;
    [[nodiscard]] std::span<const std::uint8_t> code() const noexcept { return code_; }
    /// Whether `n` bytes from the position are inside the code.
    [[nodiscard]] bool has(std::uint32_t n) const noexcept { return std::uint64_t{position_} + n <= code_.size(); }
    [[nodiscard]] std::uint32_t word(std::uint32_t offset) const;
    [[nodiscard]] std::uint16_t half(std::uint32_t offset) const;
    [[nodiscard]] std::uint8_t byte(std::uint32_t offset) const;

    CursorResult jump_to(std::uint32_t offset) noexcept;
    CursorResult advance(std::uint32_t n) noexcept;

private:
    std::span<const std::uint8_t> code_;
    std::uint32_t position_ = 0;
};

class Script;

/// A call frame as `Script::find` positions it.
struct Frame {
    ByteCodeCursor cursor;
    const Element* element = nullptr;
    std::uint32_t base = 0;
};

class Script {
public:
    struct Function {
        std::uint32_t instruction_pointer = 0;
        std::uint32_t end = 0;
    };
    struct Code {
        std::pmr::vector<std::uint8_t> code_;
    };

    /// The resource must not be null.
    explicit Script(std::pmr::memory_resource* resource = std::pmr::get_default_resource());

    Code code_;
    std::pmr::vector<Value> constants;
    std::unordered_map<const Element*, Function> functions;

    /// The function compiled for the element, positioned at its start.
    std::optional<Frame> find(const Element& element) const;

    [[nodiscard]] GeneratedDocument* document() const noexcept { return document_.raw(); }
    void set_document(GeneratedDocument& document);

private:
    OptionalRef<GeneratedDocument> document_;
};

/// Writes byte code into a script, one function at a time.
class ByteCodegen final : public Codegen {
public:
    explicit ByteCodegen(Script& out);
    ByteCodegen(const ByteCodegen&) = delete;
    ByteCodegen& operator=(const ByteCodegen&) = delete;

    void set_output(Script& out) noexcept { out_ = &out; }
    /// Empties the script's code, constants and function table.
    void reset();
    /// Writes the current code size at `address` (the word must lie
    /// strictly inside the code).
    void patch_jump(std::uint32_t address);

    void rollback_function() override;
    Address write_constant(Value value) override;
    Address self_address() override;
    Address allocate_temporary(std::uint8_t kind, std::uint8_t multiplicity, const Type* type) override;
    void release_temporary() override;
    void release_temporaries(std::optional<std::uint32_t> count) override;
    void write_assign(Address destination, Address source) override;
    void begin_function(const Element& element) override;
    void end_function(Address result) override;
    void write_and_operand(Address condition) override;
    void write_and_result(Address destination, std::uint32_t pending) override;
    void write_or_operand(Address condition) override;
    void write_or_result(Address destination, std::uint32_t pending) override;
    void write_if_condition(Address condition) override;
    void write_then_result(Address destination, Address value) override;
    void write_else_result(Address destination, Address value) override;
    void end_if() override;
    void write_unary_operator(Address destination, unsigned op, Address operand) override;
    void write_binary_operator(Address destination, unsigned op, Address left, Address right) override;
    void write_coalesce_left(Address destination, Address value) override;
    void write_coalesce_right(Address destination, Address value) override;
    void write_concat(Address destination, std::span<const Address> values) override;
    void write_is_type(Address destination, Address value, Address type) override;
    void write_is_meta(Address destination, Address value, Address type) override;
    void write_has_type(Address destination, Address value, Address type) override;
    void write_has_meta(Address destination, Address value, Address type) override;
    void write_type_test(Address destination, Address value, Address type) override;
    void write_meta_test(Address destination, Address value, Address type) override;
    void write_type_cast(Address destination, Address value, Address type) override;
    void write_meta_cast(Address destination, Address value, Address type) override;
    void write_get_metadata(Address destination, Address element) override;
    void write_get_indexed(Address destination, Address sequence, Address index) override;
    void write_get_array_index(Address destination, Address dimensions, Address indices) override;
    void write_get_annotated_elements(Address destination, Address value) override;
    void write_access_feature(Address destination, Address value, const Element& feature) override;
    void write_noop() override;
    void write_call_builtin_function(Address destination, BuiltinFunctionID function,
                                     std::span<const Address> arguments) override;

private:
    void op(Opcode code);
    void word(std::uint32_t w);
    std::uint32_t placeholder();
    void patch_last(std::vector<std::uint32_t>& list);
    void three(Opcode code, Address a, Address b, Address c);

    Script* out_;
    const Element* current_ = nullptr;
    Address last_result_;
    std::uint32_t code_mark_ = 0;
    std::uint32_t constant_mark_ = 0;
    std::int32_t temporaries_ = 0;
    std::vector<std::uint32_t> else_jumps_;
    std::vector<std::uint32_t> end_jumps_;
    std::vector<std::uint32_t> short_circuit_jumps_;
};

/// Scripts by document, for concurrent readers and writers.
class ScriptCache {
public:
    bool erase(const GeneratedDocument& document);
    std::shared_ptr<Script> find(const GeneratedDocument& document) const;
    void insert_or_assign(const GeneratedDocument& document, Script&& script);

private:
    mutable std::mutex mutex_;
    std::unordered_map<const GeneratedDocument*, std::shared_ptr<Script>> scripts_;
};

struct ListingError {
    std::uint32_t position = 0;
    std::uint8_t opcode = 0;
    std::string_view message;
};

/// One line per instruction; the first problem ends the listing.
expected<std::string, ListingError> format_listing(const Script& script);

}  // namespace radude::sysml::vm
