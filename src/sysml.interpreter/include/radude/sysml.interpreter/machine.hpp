#pragma once
// The byte-code machine: runs the function compiled for an entry element in
// a script and returns a value or an `ExecutionError`. It keeps one flat
// store of temporaries shared by its call frames, resolves operand words,
// and dispatches to the operator table, the built-ins and the element
// operations. Runs are bounded by an instruction limit and a frame depth.

#include "radude/core/expected.hpp"
#include "radude/sysml.interpreter/byte_code.hpp"
#include "radude/sysml.interpreter/context.hpp"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace radude::sysml::vm {

struct ExecutionError {
    std::uint32_t position = 0;
    std::uint8_t opcode = 255;
    std::string_view code;
    std::string message;
};

/// Supplies the scripts of other documents.
class Environment {
public:
    virtual ~Environment() = default;
    virtual std::shared_ptr<Script> script_for_document(const GeneratedDocument& document) = 0;
};

class NullEnvironment final : public Environment {
public:
    std::shared_ptr<Script> script_for_document(const GeneratedDocument&) override { return nullptr; }
};

class Machine {
public:
    explicit Machine(std::pmr::memory_resource* resource = std::pmr::get_default_resource());
    Machine(std::shared_ptr<Environment> environment, std::pmr::memory_resource* resource);

    [[nodiscard]] std::shared_ptr<Environment> environment() const { return environment_; }
    void set_environment(std::shared_ptr<Environment> environment) { environment_ = std::move(environment); }

    /// Instructions one run may execute, and frames it may nest.
    std::uint64_t max_steps = 100000;
    std::uint64_t max_depth = 1000;

    expected<Value, ExecutionError> execute(Context& context, const Script& script, const Element* self,
                                            std::span<const Value> arguments);

    struct CallFrame {
        ByteCodeCursor cursor;
        const Element* element = nullptr;
        std::uint32_t base = 0;
        const Script* script = nullptr;
        std::uint32_t return_target = 0;
        std::uint32_t counter = 0;
        std::shared_ptr<const Script> script_reference;
        Value self;
    };

private:
    friend class ExecutionState;
    std::pmr::vector<Value> temporaries_;
    std::vector<CallFrame> frames_;
    std::shared_ptr<Environment> environment_;
};

}  // namespace radude::sysml::vm
