#include "radude/sysml.interpreter/byte_code.hpp"

#include "radude/core/contracts.hpp"
#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.interpreter/operators.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <cstring>

namespace radude::sysml::vm {

namespace {

constexpr std::uint32_t placeholder_word = 0xDEADBEEFu;

}  // namespace

std::string_view opcode_name(unsigned opcode) noexcept {
    static constexpr std::string_view names[] = {
        "noop",       "assign",      "jump",      "jump_if",      "jump_if_not",        "jump_if_null",
        "operator_validated", "operator", "is_type", "is_meta",  "has_type",           "has_meta",
        "type_test",  "meta_test",   "type_cast", "meta_cast",    "concat",             "get_indexed",
        "get_metadata", "get_member_feature", "get_array_index", "get_annotated_elements", "evaluate_feature",
        "call_builtin", "end", "read_property"};
    return opcode < std::size(names) ? names[opcode] : std::string_view("unknown");
}

std::optional<std::uint32_t> instruction_length(std::span<const std::uint8_t> code, std::uint32_t position) noexcept {
    if (position >= code.size()) return std::nullopt;
    switch (static_cast<Opcode>(code[position])) {
    case Opcode::noop: return 1;
    case Opcode::jump:
    case Opcode::end: return 5;
    case Opcode::assign:
    case Opcode::jump_if:
    case Opcode::jump_if_not:
    case Opcode::jump_if_null:
    case Opcode::get_metadata:
    case Opcode::get_annotated_elements: return 9;
    case Opcode::operator_validated:
    case Opcode::operator_: return 14;
    case Opcode::read_property: return 17;
    case Opcode::concat: {
        if (std::uint64_t{position} + 7 > code.size()) return std::nullopt;
        std::uint16_t n = static_cast<std::uint16_t>(code[position + 5] | (code[position + 6] << 8));
        return 7 + 4u * n;
    }
    case Opcode::call_builtin: {
        if (std::uint64_t{position} + 9 > code.size()) return std::nullopt;
        std::uint32_t id = 0;
        std::memcpy(&id, &code[position + 5], 4);
        return 9 + 4u * static_cast<std::uint32_t>(builtin_function_argument_types(id).size());
    }
    default:
        if (code[position] < opcode_count) return 13;
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- the cursor

ByteCodeCursor::ByteCodeCursor(std::span<const std::uint8_t> code) : code_(code) {
    RADUDE_PRECONDITION(!code.empty());
}

std::uint8_t ByteCodeCursor::current() const {
    RADUDE_PRECONDITION(position_ < code_.size(), "the cursor stands inside the code");
    return code_[position_];
}

std::uint32_t ByteCodeCursor::word(std::uint32_t offset) const {
    RADUDE_PRECONDITION(has(offset + 4), "an operand lies inside the code");
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | code_[position_ + offset + static_cast<std::uint32_t>(i)];
    return w;
}

std::uint16_t ByteCodeCursor::half(std::uint32_t offset) const {
    RADUDE_PRECONDITION(has(offset + 2), "an operand lies inside the code");
    return static_cast<std::uint16_t>(code_[position_ + offset] | (code_[position_ + offset + 1] << 8));
}

std::uint8_t ByteCodeCursor::byte(std::uint32_t offset) const {
    RADUDE_PRECONDITION(has(offset + 1), "an operand lies inside the code");
    return code_[position_ + offset];
}

CursorResult ByteCodeCursor::jump_to(std::uint32_t offset) noexcept {
    if (offset >= code_.size()) return unexpected(std::string_view("bytecode cursor cannot jump out of bounds"));
    position_ = offset;
    return std::monostate{};
}

CursorResult ByteCodeCursor::advance(std::uint32_t n) noexcept {
    if (std::uint64_t{position_} + n >= code_.size()) return unexpected(std::string_view("tried advancing cursor past the end"));
    position_ += n;
    return std::monostate{};
}

// ---------------------------------------------------------------- the script

Script::Script(std::pmr::memory_resource* resource) : code_{std::pmr::vector<std::uint8_t>(resource)}, constants(resource) {
    RADUDE_PRECONDITION(resource != nullptr);
}

std::optional<Frame> Script::find(const Element& element) const {
    auto it = functions.find(&element);
    if (it == functions.end()) return std::nullopt;
    RADUDE_PRECONDITION(!code_.code_.empty());
    ByteCodeCursor cursor(code_.code_);
    auto jumped = cursor.jump_to(it->second.instruction_pointer);
    RADUDE_POSTCONDITION(jumped.has_value(), "the function starts inside the code");
    return Frame{cursor, &element, 0};
}

void Script::set_document(GeneratedDocument& document) { document_ = OptionalRef<GeneratedDocument>(document); }

// ----------------------------------------------------------------- generator

ByteCodegen::ByteCodegen(Script& out) : out_(&out) {}

void ByteCodegen::reset() {
    out_->code_.code_.clear();
    out_->constants.clear();
    out_->functions.clear();
    current_ = nullptr;
    code_mark_ = 0;
    constant_mark_ = 0;
    last_result_ = Address{};
}

void ByteCodegen::op(Opcode code) { out_->code_.code_.push_back(static_cast<std::uint8_t>(code)); }

void ByteCodegen::word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) out_->code_.code_.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
}

std::uint32_t ByteCodegen::placeholder() {
    auto at = static_cast<std::uint32_t>(out_->code_.code_.size());
    word(placeholder_word);
    return at;
}

void ByteCodegen::patch_jump(std::uint32_t address) {
    auto& code = out_->code_.code_;
    RADUDE_PRECONDITION(address + 4 < out_->code_.code_.size());
    auto target = static_cast<std::uint32_t>(code.size());
    for (int i = 0; i < 4; ++i) code[address + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(target >> (8 * i));
}

void ByteCodegen::patch_last(std::vector<std::uint32_t>& list) {
    RADUDE_PRECONDITION(!list.empty(), "a pending jump waits for its target");
    patch_jump(list.back());
    list.pop_back();
}

void ByteCodegen::three(Opcode code, Address a, Address b, Address c) {
    op(code);
    word(a.operand);
    word(b.operand);
    word(c.operand);
}

void ByteCodegen::rollback_function() {
    out_->code_.code_.resize(code_mark_);
    out_->constants.resize(constant_mark_);
}

Address ByteCodegen::write_constant(Value value) {
    if (value.is_null()) return constant_address(value, operand_word(AddressMode::Null));
    if (value.is_bool())
        return constant_address(value, operand_word(value.get<bool>() ? AddressMode::True : AddressMode::False));
    auto index = static_cast<std::uint32_t>(out_->constants.size());
    Address a = constant_address(value, operand_word(AddressMode::Constant, index));
    out_->constants.push_back(std::move(value));
    return a;
}

Address ByteCodegen::self_address() { return Address{kind::Element, shape::Optional, operand_word(AddressMode::Self), nullptr}; }

Address ByteCodegen::allocate_temporary(std::uint8_t k, std::uint8_t m, const Type* t) {
    return Address{k, m, operand_word(AddressMode::Temporary, static_cast<std::uint32_t>(temporaries_++)), t};
}

void ByteCodegen::release_temporary() { --temporaries_; }

void ByteCodegen::release_temporaries(std::optional<std::uint32_t> count) {
    if (!count)
        temporaries_ = 0;
    else
        temporaries_ = std::max<std::int32_t>(0, temporaries_ - static_cast<std::int32_t>(*count));
}

void ByteCodegen::write_assign(Address destination, Address source) {
    op(Opcode::assign);
    word(destination.operand);
    word(source.operand);
}

void ByteCodegen::begin_function(const Element& element) {
    temporaries_ = 0;
    end_jumps_.clear();
    short_circuit_jumps_.clear();
    if (out_->document() == nullptr) out_->set_document(element.document_ref());
    current_ = &element;
    code_mark_ = static_cast<std::uint32_t>(out_->code_.code_.size());
    constant_mark_ = static_cast<std::uint32_t>(out_->constants.size());
}

void ByteCodegen::end_function(Address result) {
    last_result_ = result;
    op(Opcode::end);
    word(result.operand);
    if (current_ != nullptr)
        out_->functions[current_] = Script::Function{code_mark_, static_cast<std::uint32_t>(out_->code_.code_.size())};
}

void ByteCodegen::write_and_operand(Address condition) {
    op(Opcode::jump_if_not);
    word(condition.operand);
    short_circuit_jumps_.push_back(placeholder());
}

void ByteCodegen::write_or_operand(Address condition) {
    op(Opcode::jump_if);
    word(condition.operand);
    short_circuit_jumps_.push_back(placeholder());
}

namespace {
Address boolean_operand(bool value) {
    return Address{kind::Bool, shape::One, operand_word(value ? AddressMode::True : AddressMode::False), nullptr};
}
}  // namespace

void ByteCodegen::write_and_result(Address destination, std::uint32_t pending) {
    write_assign(destination, boolean_operand(true));
    op(Opcode::jump);
    std::uint32_t done = placeholder();
    RADUDE_PRECONDITION(short_circuit_jumps_.size() >= pending, "the chain's jumps were recorded");
    for (std::uint32_t i = 0; i < pending; ++i) patch_last(short_circuit_jumps_);
    write_assign(destination, boolean_operand(false));
    patch_jump(done);
}

void ByteCodegen::write_or_result(Address destination, std::uint32_t pending) {
    write_assign(destination, boolean_operand(false));
    op(Opcode::jump);
    std::uint32_t done = placeholder();
    RADUDE_PRECONDITION(short_circuit_jumps_.size() >= pending, "the chain's jumps were recorded");
    for (std::uint32_t i = 0; i < pending; ++i) patch_last(short_circuit_jumps_);
    write_assign(destination, boolean_operand(true));
    patch_jump(done);
}

void ByteCodegen::write_if_condition(Address condition) {
    op(Opcode::jump_if_not);
    word(condition.operand);
    else_jumps_.push_back(placeholder());
}

void ByteCodegen::write_then_result(Address destination, Address value) {
    write_assign(destination, value);
    op(Opcode::jump);
    end_jumps_.push_back(placeholder());
    patch_last(else_jumps_);
}

void ByteCodegen::write_else_result(Address destination, Address value) { write_assign(destination, value); }

void ByteCodegen::end_if() { patch_last(end_jumps_); }

void ByteCodegen::write_unary_operator(Address destination, unsigned code, Address operand) {
    op(Opcode::operator_validated);
    word(destination.operand);
    word(operand.operand);
    out_->code_.code_.push_back(static_cast<std::uint8_t>(code));
    word(operand_word(AddressMode::Null));
}

void ByteCodegen::write_binary_operator(Address destination, unsigned code, Address left, Address right) {
    op(code == op::Divide || code == op::Modulo ? Opcode::operator_ : Opcode::operator_validated);
    word(destination.operand);
    word(left.operand);
    out_->code_.code_.push_back(static_cast<std::uint8_t>(code));
    word(right.operand);
}

void ByteCodegen::write_coalesce_left(Address destination, Address value) {
    op(Opcode::jump_if_null);
    word(value.operand);
    else_jumps_.push_back(placeholder());
    write_assign(destination, value);
    op(Opcode::jump);
    end_jumps_.push_back(placeholder());
}

void ByteCodegen::write_coalesce_right(Address destination, Address value) {
    patch_last(else_jumps_);
    write_assign(destination, value);
    patch_last(end_jumps_);
}

void ByteCodegen::write_concat(Address destination, std::span<const Address> values) {
    op(Opcode::concat);
    word(destination.operand);
    auto n = static_cast<std::uint16_t>(values.size());
    out_->code_.code_.push_back(static_cast<std::uint8_t>(n & 0xff));
    out_->code_.code_.push_back(static_cast<std::uint8_t>(n >> 8));
    for (std::size_t i = 0; i < n; ++i) word(values[i].operand);
}

void ByteCodegen::write_is_type(Address d, Address v, Address t) { three(Opcode::is_type, d, v, t); }
void ByteCodegen::write_is_meta(Address d, Address v, Address t) { three(Opcode::is_meta, d, v, t); }
void ByteCodegen::write_has_type(Address d, Address v, Address t) { three(Opcode::has_type, d, v, t); }
void ByteCodegen::write_has_meta(Address d, Address v, Address t) { three(Opcode::has_meta, d, v, t); }
void ByteCodegen::write_type_test(Address d, Address v, Address t) { three(Opcode::type_test, d, v, t); }
void ByteCodegen::write_meta_test(Address d, Address v, Address t) { three(Opcode::meta_test, d, v, t); }
void ByteCodegen::write_type_cast(Address d, Address v, Address t) { three(Opcode::type_cast, d, v, t); }
void ByteCodegen::write_meta_cast(Address d, Address v, Address t) { three(Opcode::meta_cast, d, v, t); }

void ByteCodegen::write_get_metadata(Address destination, Address element) {
    op(Opcode::get_metadata);
    word(destination.operand);
    word(element.operand);
}

void ByteCodegen::write_get_indexed(Address d, Address sequence, Address index) {
    three(Opcode::get_indexed, d, sequence, index);
}

void ByteCodegen::write_get_array_index(Address d, Address dimensions, Address indices) {
    three(Opcode::get_array_index, d, indices, dimensions);
}

void ByteCodegen::write_get_annotated_elements(Address destination, Address value) {
    op(Opcode::get_annotated_elements);
    word(destination.operand);
    word(value.operand);
}

void ByteCodegen::write_access_feature(Address destination, Address value, const Element& feature) {
    Address features = allocate_temporary(kind::Element, shape::Any, nullptr);
    Address result = allocate_temporary(kind::Element, shape::Any, nullptr);
    Address constant = write_constant(Value(&feature));
    // A scope of elements bound to their metaclasses reads the feature as a
    // metamodel property and skips the evaluation of the feature's values.
    three(Opcode::read_property, destination, value, constant);
    std::uint32_t done = placeholder();
    three(Opcode::get_member_feature, features, value, constant);
    three(Opcode::evaluate_feature, destination, features, result);
    patch_jump(done);
    release_temporaries(2);
}

void ByteCodegen::write_noop() { op(Opcode::noop); }

void ByteCodegen::write_call_builtin_function(Address destination, BuiltinFunctionID function,
                                              std::span<const Address> arguments) {
    RADUDE_PRECONDITION(arguments.size() == builtin_function_argument_types(function).size());
    op(Opcode::call_builtin);
    word(destination.operand);
    word(function);
    for (auto& a : arguments) word(a.operand);
}

// -------------------------------------------------------------------- cache

bool ScriptCache::erase(const GeneratedDocument& document) {
    std::lock_guard lock(mutex_);
    return scripts_.erase(&document) != 0;
}

std::shared_ptr<Script> ScriptCache::find(const GeneratedDocument& document) const {
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(&document);
    return it != scripts_.end() ? it->second : nullptr;
}

void ScriptCache::insert_or_assign(const GeneratedDocument& document, Script&& script) {
    auto shared = std::make_shared<Script>(std::move(script));
    std::lock_guard lock(mutex_);
    scripts_[&document] = std::move(shared);
}

// ------------------------------------------------------------------ listing

namespace {

void append_element_chain(std::string& out, const Element& element) {
    std::vector<const Element*> chain;
    for (const Element* e = &element; e != nullptr; e = e->owning_namespace()) chain.push_back(e);
    if (!chain.empty() && chain.back()->owning_namespace() == nullptr && chain.back()->parent() == nullptr &&
        chain.size() > 1)
        chain.pop_back();  // the document's root
    for (std::size_t i = chain.size(); i-- > 0;) {
        const Element* e = chain[i];
        if (i + 1 != chain.size()) out += "::";
        if (auto name = e->name())
            out += fmt::format("'{}'", name->view());
        else if (auto short_name = e->short_name())
            out += fmt::format("<{}>", short_name->view());
        else
            out += fmt::format("(anonymous {} at {})", kind_name(e->type_id()), static_cast<const void*>(e));
    }
    if (element.name() || element.short_name()) out += fmt::format(" ({})", static_cast<const void*>(&element));
}

struct Listing {
    const Script& script;
    std::optional<ListingError> error;
    std::uint32_t position = 0;
    std::uint8_t opcode = 0;

    void fail(std::string_view message) {
        if (!error) error = ListingError{position, opcode, message};
    }

    std::string operand(std::uint32_t w) {
        switch (operand_mode(w)) {
        case AddressMode::Self: return "self";
        case AddressMode::Constant: {
            std::uint32_t i = operand_index(w);
            if (i >= script.constants.size()) {
                fail("constant address out of bounds");
                return {};
            }
            const Value& v = script.constants[i];
            if (!v.is_element()) return to_string(v);
            std::string out;
            append_element_chain(out, *v.element());
            return out;
        }
        case AddressMode::Temporary: return fmt::format("temp[0x{:07x}]", operand_index(w));
        case AddressMode::Null: return "null";
        case AddressMode::True: return "true";
        default: return "false";
        }
    }
};

}  // namespace

expected<std::string, ListingError> format_listing(const Script& script) {
    const auto& code = script.code_.code_;
    if (code.empty()) return std::string();
    Listing l{script, std::nullopt};
    ByteCodeCursor cursor(code);
    std::string out;
    while (true) {
        l.position = cursor.position();
        l.opcode = cursor.current();
        auto length = instruction_length(code, l.position);
        if (!length) {
            if (l.opcode >= opcode_count) return unexpected(ListingError{l.position, l.opcode, "invalid opcode"});
            return unexpected(ListingError{l.position, l.opcode, "not enough data to deserialize instruction arguments"});
        }
        if (!cursor.has(*length))
            return unexpected(ListingError{l.position, l.opcode, "not enough data to deserialize instruction arguments"});
        std::string_view name = opcode_name(l.opcode);
        auto w = [&](std::uint32_t offset) { return l.operand(cursor.word(offset)); };
        switch (static_cast<Opcode>(l.opcode)) {
        case Opcode::noop: out += fmt::format("{}\n", name); break;
        case Opcode::assign: out += fmt::format("{} {} = {}\n", name, w(1), w(5)); break;
        case Opcode::jump: out += fmt::format("{} {}\n", name, cursor.word(1)); break;
        case Opcode::jump_if:
        case Opcode::jump_if_not:
        case Opcode::jump_if_null: out += fmt::format("{} {} to {}\n", name, w(1), cursor.word(5)); break;
        case Opcode::operator_validated:
        case Opcode::operator_:
            out += fmt::format("{} {} = {} {} {}\n", name, w(1), w(5), operator_name(cursor.byte(9)), w(10));
            break;
        case Opcode::is_type: out += fmt::format("{} {} = {} istype {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::is_meta: out += fmt::format("{} {} = {} ismeta {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::has_type: out += fmt::format("{} {} = {} hastype {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::has_meta: out += fmt::format("{} {} = {} hasmeta {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::type_test: out += fmt::format("{} {} = {} @ {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::meta_test: out += fmt::format("{} {} = {} @@ {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::type_cast: out += fmt::format("{} {} = {} as {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::meta_cast: out += fmt::format("{} {} = {} meta {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::concat: {
            out += fmt::format("{} {} = (", name, w(1));
            std::uint16_t n = cursor.half(5);
            for (std::uint16_t i = 0; i < n; ++i) out += (i ? ", " : "") + w(7 + 4u * i);
            out += ")\n";
            break;
        }
        case Opcode::get_indexed: out += fmt::format("{} {} = {} at {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::get_metadata: out += fmt::format("{} {} = {} .metadata\n", name, w(1), w(5)); break;
        case Opcode::get_member_feature: out += fmt::format("{} {} = {} . {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::get_array_index: out += fmt::format("{} {} = {} of {}\n", name, w(1), w(5), w(9)); break;
        case Opcode::get_annotated_elements:
            out += fmt::format("{} {} = {} . annotatedElement\n", name, w(1), w(5));
            break;
        case Opcode::evaluate_feature: out += fmt::format("{} {} = {}\n", name, w(1), w(5)); break;
        case Opcode::read_property:
            out += fmt::format("{} {} = {} . {} then to {}\n", name, w(1), w(5), w(9), cursor.word(13));
            break;
        case Opcode::call_builtin: {
            std::uint32_t id = cursor.word(5);
            if (id >= builtin_function_count) {
                out += fmt::format("{} {} = ()\n", name, w(1));
                l.fail("invalid builtin function id");
                break;
            }
            out += fmt::format("{} {} = {}(", name, w(1), builtin_function_name(id));
            auto n = builtin_function_argument_types(id).size();
            for (std::size_t i = 0; i < n; ++i) out += (i ? ", " : "") + w(9 + 4u * static_cast<std::uint32_t>(i));
            out += ")\n";
            break;
        }
        case Opcode::end: out += fmt::format("== {} -> {} ==\n", name, w(1)); break;
        }
        if (l.error) return unexpected(*l.error);
        if (static_cast<Opcode>(l.opcode) == Opcode::end && l.position + *length == code.size()) return out;
        auto advanced = cursor.advance(*length);
        if (!advanced) return unexpected(ListingError{l.position, l.opcode, advanced.error()});
    }
}

Address constant_address(const Value& value, std::uint32_t operand) {
    Address a;
    a.operand = operand;
    std::uint64_t n = value.size();
    a.multiplicity = n == 0 ? shape::Optional : n == 1 ? shape::One : shape::Many;
    switch (value.tag()) {
    case 0:
    case 10: a.kind = kind::Integer; break;
    case 1: a.kind = kind::Real; break;
    case 2: a.kind = kind::Bool; break;
    case 3: a.kind = kind::Infinity; break;
    case 4: a.kind = kind::String; break;
    case 7: a.kind = kind::Complex; break;
    case 8: a.kind = kind::Rational; break;
    case 9: a.kind = kind::Null; break;
    case 11: {
        auto first = constant_address(value.get<Array>().items.front(), operand);
        a.kind = first.kind;
        a.type = first.type;
        break;
    }
    case 6:
        a.kind = kind::Element;
        a.type = as<Type>(value.get<BoundMetaclass>().metaclass);
        break;
    default:
        a.kind = kind::Element;
        a.type = first_type_of(*value.as_elements()->front());
        break;
    }
    return a;
}

}  // namespace radude::sysml::vm
