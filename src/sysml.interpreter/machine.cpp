#include "radude/sysml.interpreter/machine.hpp"

#include "radude/core/contracts.hpp"
#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.interpreter/operators.hpp"
#include "radude/sysml.interpreter/reflection.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <exception>

namespace radude::sysml::vm {

namespace {

struct ExecutorException : std::exception {
    ExecutionError error;
    explicit ExecutorException(ExecutionError e) : error(std::move(e)) {}
};

const Value& shared_null() {
    static const Value v;
    return v;
}
const Value& shared_true() {
    static const Value v(true);
    return v;
}
const Value& shared_false() {
    static const Value v(false);
    return v;
}

using Result = expected<Value, ExecutionError>;

}  // namespace

/// The state of one run; also the runtime installed in the Context.
class ExecutionState final : public detail::Runtime {
public:
    ExecutionState(Machine& machine, Context& context, Environment& environment)
        : m_(machine), context_(context), environment_(environment) {}

    Machine::CallFrame& frame() { return m_.frames_.back(); }

    ExecutionError error_here(std::string message, std::string_view code) {
        auto& f = frame();
        std::uint32_t position = f.cursor.position();
        std::uint8_t opcode = position < f.cursor.code().size() ? f.cursor.code()[position] : 255;
        return ExecutionError{position, opcode, code, std::move(message)};
    }

    const Value& resolve(std::uint32_t w) {
        auto& f = frame();
        switch (operand_mode(w)) {
        case AddressMode::Self: return f.self;
        case AddressMode::Constant: {
            std::uint32_t i = operand_index(w);
            if (i >= f.script->constants.size())
                throw ExecutorException(error_here("constant pointer is out of range", "internal"));
            return f.script->constants[i];
        }
        case AddressMode::Temporary: {
            std::uint64_t i = std::uint64_t{f.base} + operand_index(w);
            if (i >= m_.temporaries_.size())
                throw ExecutorException(error_here("temporary pointer is out of range", "internal"));
            return m_.temporaries_[i];
        }
        case AddressMode::Null: return shared_null();
        case AddressMode::True: return shared_true();
        default: return shared_false();
        }
    }

    Value& resolve_mutable(std::uint32_t w) {
        auto& f = frame();
        if (operand_mode(w) == AddressMode::Self) return f.self;
        if (operand_mode(w) != AddressMode::Temporary)
            throw ExecutorException(error_here("cannot load constant value as mutable", "internal"));
        std::uint64_t i = std::uint64_t{f.base} + operand_index(w);
        if (i >= m_.temporaries_.size()) m_.temporaries_.resize(i + 1);
        return m_.temporaries_[i];
    }

    Value load(std::uint32_t w) {
        if (operand_mode(w) == AddressMode::Temporary) return std::move(resolve_mutable(w));
        return resolve(w);
    }

    Result take_result() {
        if (first_error_) {
            ExecutionError e = std::move(*first_error_);
            first_error_.reset();
            return unexpected(std::move(e));
        }
        if (!m_.temporaries_.empty()) return std::move(m_.temporaries_.back());
        return Value();
    }

    Function make_function(const Value&) override {
        context_.error("internal-error", "Functions are not yet supported");
        return Function::null_function();
    }

    void log(DiagnosticSeverity severity, std::string_view code, fmt::string_view format,
             fmt::format_args arguments) override {
        if (severity != DiagnosticSeverity::Error || first_error_) return;
        first_error_ = error_here(fmt::vformat(format, arguments), code);
    }

    Result run(const Machine& limits);

private:
    Result fail(std::string message, std::string_view code) { return unexpected(error_here(std::move(message), code)); }
    Result stop() {
        auto r = take_result();
        if (r) return fail("evaluation failed", "internal");  // an error flag without a recorded error
        return r;
    }
    const Type* type_operand(std::uint32_t w) {
        const Value& t = resolve(w);
        if (!t.is_element()) throw ExecutorException(error_here("type operand is not an element", "internal"));
        auto* type = as<Type>(t.element());
        if (type == nullptr) throw ExecutorException(error_here("", "internal"));
        return type;
    }

    Machine& m_;
    Context& context_;
    Environment& environment_;
    std::optional<ExecutionError> first_error_;
};

Result ExecutionState::run(const Machine& limits) {
    std::uint64_t steps = 0;
    while (true) {
        if (++steps > limits.max_steps)
            return fail("evaluating expression took too long, try increasing the evaluation step limit unless the "
                        "expression contains infinite recursion",
                        "expression-error");
        auto& f = frame();
        std::uint32_t position = f.cursor.position();
        std::uint8_t opcode = f.cursor.current();
        auto length = instruction_length(f.cursor.code(), position);
        if (!length && opcode >= opcode_count) return fail("invalid opcode", "internal");
        if (!length || !f.cursor.has(*length)) return fail("not enough data to deserialize instruction arguments", "internal");
        auto w = [&](std::uint32_t offset) { return f.cursor.word(offset); };
        bool advance = true;
        switch (static_cast<Opcode>(opcode)) {
        case Opcode::noop: break;
        case Opcode::assign: {
            Value v = load(w(5));
            resolve_mutable(w(1)) = std::move(v);
            break;
        }
        case Opcode::jump: {
            auto r = f.cursor.jump_to(w(1));
            if (!r) return fail(std::string(r.error()), "internal");
            advance = false;
            break;
        }
        case Opcode::jump_if:
        case Opcode::jump_if_not:
        case Opcode::jump_if_null: {
            const Value& v = resolve(w(1));
            bool taken = opcode == static_cast<std::uint8_t>(Opcode::jump_if)       ? v.truthy()
                         : opcode == static_cast<std::uint8_t>(Opcode::jump_if_not) ? !v.truthy()
                                                                                    : v.is_null();
            if (taken) {
                auto r = f.cursor.jump_to(w(5));
                if (!r) return fail(std::string(r.error()), "internal");
                advance = false;
            }
            break;
        }
        case Opcode::operator_validated:
        case Opcode::operator_: {
            const Value& left = resolve(w(5));
            unsigned code = f.cursor.byte(9);
            const Value& right = resolve(w(10));
            auto fn = find_operator(code, left.type(), right.type());
            if (fn == nullptr)
                return fail(fmt::format("Invalid operator '{}' for operand types '{}' and '{}'", operator_name(code),
                                        left.type(), right.type()),
                            "runtime");
            Value result = fn(context_, left, right);
            // Both forms stop on a reported error, so a failed operation never
            // passes a fallback value on.
            if (context_.failed()) return stop();
            resolve_mutable(w(1)) = std::move(result);
            break;
        }
        case Opcode::is_type:
        case Opcode::is_meta:
        case Opcode::has_type:
        case Opcode::has_meta:
        case Opcode::type_test:
        case Opcode::meta_test:
        case Opcode::type_cast:
        case Opcode::meta_cast: {
            const Value& v = resolve(w(5));
            const Type& type = *type_operand(w(9));
            const LibraryCache& lib = context_.library();
            Value result;
            switch (static_cast<Opcode>(opcode)) {
            case Opcode::is_type: result = Value(is_type_all(v, type, lib)); break;
            case Opcode::is_meta: result = Value(is_meta_all(v, type, lib)); break;
            case Opcode::has_type: result = Value(has_type_all(v, type, lib)); break;
            case Opcode::has_meta: result = Value(has_meta_all(v, type, lib)); break;
            case Opcode::type_test: result = Value(type_test(v, type, lib)); break;
            case Opcode::meta_test: result = Value(meta_test(v, type, lib)); break;
            case Opcode::type_cast: result = type_cast(v, type, lib); break;
            default: result = evaluate_meta_cast(v, type, lib); break;
            }
            resolve_mutable(w(1)) = std::move(result);
            break;
        }
        case Opcode::concat: {
            std::uint16_t n = f.cursor.half(5);
            std::vector<Value> items;
            items.reserve(n);
            for (std::uint16_t i = 0; i < n; ++i) {
                auto appended = append_items_to(load(w(7 + 4u * i)), items);
                if (!appended) return fail(std::string(appended.error()), "value-error");
            }
            resolve_mutable(w(1)) = Value::from_values(std::move(items));
            break;
        }
        case Opcode::get_indexed: {
            const Value& sequence = resolve(w(5));
            const Value& index = resolve(w(9));
            if (!index.is_integer()) return fail("indexing expected integer", "type");
            std::int64_t i = index.get<std::int64_t>();
            auto item = i >= 1 ? sequence.item(i - 1) : std::nullopt;
            if (!item) return fail("index out of bounds", "index");
            Value v = Value::from_scalar(*item);
            resolve_mutable(w(1)) = std::move(v);
            break;
        }
        case Opcode::get_metadata: {
            const Value& element = resolve(w(5));
            if (!element.is_element()) return fail("metadata of a non-element value", "type");
            Value v = get_metadata(*element.element(), context_.library());
            resolve_mutable(w(1)) = std::move(v);
            break;
        }
        case Opcode::get_member_feature: {
            const Value& feature = resolve(w(9));
            const Feature* f_element = feature.is_element() ? as<Feature>(feature.element()) : nullptr;
            if (f_element == nullptr) return fail("non-feature member is not accessible", "type");
            Value scope = resolve(w(5));
            auto r = get_member_feature(scope, *f_element, false);
            if (!r) return fail(std::string(r.error().message), r.error().code);
            resolve_mutable(w(1)) = std::move(*r);
            break;
        }
        case Opcode::read_property: {
            // Elements bound to their metaclasses read the feature as a
            // metamodel property, as the tree compiler does, and so does any
            // scope asked for a metamodel property; other reads go on to the
            // ordinary access.
            const Value& scope = resolve(w(5));
            const Value& feature = resolve(w(9));
            const Feature* f_element = feature.is_element() ? as<Feature>(feature.element()) : nullptr;
            if (f_element == nullptr) {
                if (!detail::is_reflection_scope(scope)) break;
                return fail("non-feature member is not accessible", "type");
            }
            if (!detail::reads_by_reflection(*f_element, scope)) break;
            auto read = detail::read_reflected_property(context_, *f_element, scope);
            if (!read) return fail(std::move(read.error().message), read.error().code);
            if (context_.failed()) return stop();
            resolve_mutable(w(1)) = std::move(*read);
            auto r = f.cursor.jump_to(w(13));
            if (!r) return fail(std::string(r.error()), "internal");
            advance = false;
            break;
        }
        case Opcode::get_array_index: {
            auto r = get_array_index(resolve(w(5)), resolve(w(9)));
            if (!r) return fail(std::string(r.error().message), r.error().code);
            resolve_mutable(w(1)) = Value(*r);
            break;
        }
        case Opcode::get_annotated_elements: {
            auto r = get_annotated_elements(context_.library(), resolve(w(5)));
            if (!r) return fail(std::string(r.error().message), r.error().code);
            resolve_mutable(w(1)) = std::move(*r);
            break;
        }
        case Opcode::evaluate_feature: {
            std::uint32_t accumulator = w(1), features = w(5), result_slot = w(9);
            if (f.counter == 0) {
                resolve_mutable(accumulator) = Value();
            } else {
                Value previous = load(result_slot);
                auto appended = concat(resolve_mutable(accumulator), std::move(previous));
                if (!appended) return fail(std::string(appended.error()), "value-error");
            }
            const Value& list = resolve(features);
            if (f.counter >= list.size()) {
                f.counter = 0;
                break;
            }
            auto item = list.item(f.counter++);
            advance = false;
            if (!item || item->kind != ValueType::Element) return fail("cannot evaluate built-in data type", "internal");
            const Element* e = item->element;
            auto* feature = as<Feature>(e);
            if (feature == nullptr) {
                if (!is<Type>(*e)) return fail("cannot evaluate non-feature element", "internal");
                resolve_mutable(result_slot) = Value(e);
                break;
            }
            if (feature->value_expression() == nullptr) {
                resolve_mutable(result_slot) = Value(e);
                break;
            }
            std::shared_ptr<const Script> script_reference = f.script_reference;
            const Script* script = f.script;
            auto found = script->find(*feature);
            // A feature of another document that this script did not compile
            // is looked up in that document's script.
            if (!found && &feature->document_ref() != script->document()) {
                auto other = environment_.script_for_document(feature->document_ref());
                if (!other) return fail("script for feature has not been compiled yet", "internal");
                script_reference = other;
                script = other.get();
                found = script->find(*feature);
            }
            if (!found) return fail("feature value has not been compiled", "internal");
            if (m_.frames_.size() >= limits.max_depth)
                return fail("recursion limit reached while evaluating expression", "expression-error");
            m_.frames_.push_back(Machine::CallFrame{found->cursor, e, static_cast<std::uint32_t>(m_.temporaries_.size()),
                                                    script, result_slot, 0, std::move(script_reference), Value(e)});
            break;
        }
        case Opcode::call_builtin: {
            BuiltinFunctionID id = w(5);
            auto entry = builtin_function_entry(id);
            if (entry == nullptr) return fail("invalid builtin function id", "internal");
            std::size_t n = builtin_function_argument_types(id).size();
            std::vector<const Value*> slots(n);
            for (std::size_t i = 0; i < n; ++i) slots[i] = &resolve(w(9 + 4u * static_cast<std::uint32_t>(i)));
            Value result = entry(context_, slots);
            if (context_.failed()) return stop();
            resolve_mutable(w(1)) = std::move(result);
            break;
        }
        case Opcode::end: {
            Value result = load(w(1));
            if (m_.frames_.size() == 1) return result;
            std::uint32_t base = f.base, target = f.return_target;
            m_.frames_.pop_back();
            m_.temporaries_.resize(base);
            resolve_mutable(target) = std::move(result);
            advance = false;  // the caller's evaluate_feature runs again
            break;
        }
        }
        if (context_.failed()) return stop();
        if (advance) {
            auto r = frame().cursor.advance(*length);
            if (!r) return fail(std::string(r.error()), "internal");
        }
    }
}

Machine::Machine(std::pmr::memory_resource* resource) : temporaries_(resource) {}
Machine::Machine(std::shared_ptr<Environment> environment, std::pmr::memory_resource* resource)
    : temporaries_(resource), environment_(std::move(environment)) {}

expected<Value, ExecutionError> Machine::execute(Context& context, const Script& script, const Element* self,
                                                 std::span<const Value> arguments) {
    static NullEnvironment null_environment;
    const auto& code = script.code_.code_;
    if (code.empty()) return Value();
    temporaries_.assign(arguments.begin(), arguments.end());
    frames_.clear();
    ByteCodeCursor cursor(code);
    if (self != nullptr) {
        auto found = script.find(*self);
        if (!found) return unexpected(ExecutionError{0, 255, "internal", "invalid entry point 'self'"});
        cursor = found->cursor;
    }
    frames_.push_back(CallFrame{cursor, self, 0, &script, operand_word(AddressMode::Null), 0,
                                std::shared_ptr<const Script>(&script, [](const Script*) {}),
                                self != nullptr ? Value(self) : Value()});
    Environment& environment = environment_ ? *environment_ : null_environment;
    ExecutionState state(*this, context, environment);
    auto guard = context.set_runtime(state);
    try {
        return state.run(*this);
    } catch (const ExecutorException& e) {
        return unexpected(e.error);
    } catch (const std::exception& e) {
        return unexpected(state.error_here(e.what(), "internal"));
    }
}

}  // namespace radude::sysml::vm
