#pragma once
// Lines up the argument expressions of an invocation with the parameters of
// the invoked type: named arguments (an argument feature that redefines a
// parameter) by name, then by short name; positional arguments in order
// otherwise. One collector serves one invocation after another; a returned
// span stays valid until the next collection.

#include "radude/core/string_id.hpp"

#include <span>
#include <unordered_map>
#include <vector>

namespace radude::sysml {
class Expression;
class InstantiationExpression;
class Type;
}  // namespace radude::sysml

namespace radude::sysml::vm {

class ArgumentCollector {
public:
    /// One entry per parameter of `type` (empty where no argument is given).
    std::span<const Expression* const> collect_named(const Type& type, const InstantiationExpression& expression);
    /// The value expressions of the invocation's input arguments, in order.
    std::span<const Expression* const> collect_positional(const InstantiationExpression& expression);

private:
    std::vector<const Expression*> result_;
    std::unordered_map<StringID, const Expression*> named_;
};

}  // namespace radude::sysml::vm
