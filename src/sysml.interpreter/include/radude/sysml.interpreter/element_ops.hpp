#pragma once
// Operations that give expressions access to the model: member features of
// values, the classification and cast operators, metadata, annotated
// elements of metadata and the linear index of array elements. Failures are
// `OperationError`s (a code and a message) that callers turn into
// diagnostics.

#include "radude/sysml.interpreter/context.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace radude::sysml {
class Element;
class Expression;
class Feature;
class Type;
}  // namespace radude::sysml

namespace radude::sysml::vm {

struct OperationError {
    std::string_view code;
    std::string_view message;
};

/// The feature that stands for `feature` in the context `type`, taking
/// redefinitions into account; `later_redefinition_wins` keeps searching
/// after `feature` itself was found.
const Feature* find_feature_in_type(const Feature& feature, const Type* type, bool later_redefinition_wins);

/// The operands of a classification or cast expression: the argument
/// expression (none in the implicit form) and the type.
std::pair<const Expression*, const Type*> find_owned_feature(const Expression& expression);

/// The operand expressions of an operator or invocation expression, in
/// order: the values of its input parameters, and expressions it owns as
/// features directly (the index list of `#`, the unit of `[`).
std::vector<const Expression*> operand_expressions(const Element& expression);

/// The first type of a feature's typings, or the element itself for a type.
const Type* first_type_of(const Element& element);

/// The features that stand for `feature` in each item of the value.
expected<Value, OperationError> get_member_feature(const Value& value, const Feature& feature,
                                                   bool later_redefinition_wins);

/// Whether the type is a library metaclass; its kind when it is.
std::optional<unsigned> metaclass_kind(const Type& type);

bool is_instance(const ScalarView& item, const Type& type, const LibraryCache& library);
bool has_type(const ScalarView& item, const Type& type, const LibraryCache& library);
bool is_meta(const ScalarView& item, const Type& type, const LibraryCache& library);
bool has_meta(const ScalarView& item, const Type& type, const LibraryCache& library);

/// All items pass (null fails).
bool is_type_all(const Value& value, const Type& type, const LibraryCache& library);
bool has_type_all(const Value& value, const Type& type, const LibraryCache& library);
bool is_meta_all(const Value& value, const Type& type, const LibraryCache& library);
bool has_meta_all(const Value& value, const Type& type, const LibraryCache& library);
/// Some item passes.
bool type_test(const Value& value, const Type& type, const LibraryCache& library);
bool meta_test(const Value& value, const Type& type, const LibraryCache& library);
/// `as`: the items that are instances of the type.
Value type_cast(const Value& value, const Type& type, const LibraryCache& library);
/// `meta`: the metaclass bindings or metadata of the value's elements that
/// conform to the type.
Value evaluate_meta_cast(const Value& value, const Type& type, const LibraryCache& library);

/// The metadata features that the element owns and that annotate it.
void collect_owned_metadata_to(std::vector<Value>& out, const Element& element);
/// The owned metadata followed by the element's own metaclass binding.
void collect_owned_metadata_to(std::vector<Value>& out, const Element& element, const LibraryCache& library);
/// The same as one value.
Value get_metadata(const Element& element, const LibraryCache& library);

expected<Value, OperationError> get_annotated_elements(const LibraryCache& library, const Value& value);

/// The 1-based row-major position of the indices in an array of the
/// given dimensions.
expected<std::int64_t, OperationError> get_array_index(const Value& indices, const Value& dimensions);

}  // namespace radude::sysml::vm
