#pragma once
// Walks over features shared by validation, implicit supertypes and the
// scripting layer: counts of end features behind the binary tests, the
// transitive redefinition closure, and result parameters of functions.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <boost/container/deque.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <cstddef>
#include <span>
#include <vector>

namespace radude::sysml {

/// True when the namespace owns exactly `n` end features: every
/// `EndFeatureMembership` of its children counts, and every other feature
/// membership whose feature is an end.
bool has_owned_end_features(const Namespace& ns, std::size_t n);

/// The feature kinds that may stand as an owned feature picked from a list's
/// first plain owning membership: every feature kind except the
/// multiplicities, the metadata features and the binding connectors.
bool is_owned_feature_kind(Types kind) noexcept;

/// Associations (and their definition kinds) with exactly two end features;
/// connectors with k declared ends (k < 3) and 2 - k owned end features.
bool is_binary(const Element& element);

/// The features transitively redefined by the features it was fed.
class RedefinitionClosure {
public:
    /// Adds every feature transitively redefined by `element` (nothing for a
    /// non-feature); the element itself only when a cycle leads back to it.
    void visit_features_breadth_first(const Element& element);
    [[nodiscard]] bool contains(const Feature& feature) const noexcept { return set_.contains(&feature); }
    [[nodiscard]] bool empty() const noexcept { return set_.empty(); }
    void clear() noexcept { set_.clear(); }

private:
    boost::unordered_flat_set<const Feature*> set_;
    boost::container::deque<const Feature*> queue_;
};

/// The innermost type featuring every feature that the type's end features
/// reference, walking its memberships under `options` (walk options word):
/// the first candidate left after narrowing the candidates end by end;
/// none when the candidates run out.
Type* context_type_from_related_features(const Type& type, std::uint32_t options);
/// A connector's (or connector usage's) default featuring type: the context
/// type of its related features, own and inherited. None for other kinds.
Type* default_featuring_type(const Element& connector);

/// The features of the sequence that no feature of it redefines, in order.
std::vector<Feature*> discard_redefined_features(std::span<Feature* const> features);

/// The member of the first `ReturnParameterMembership` of the type's
/// children whose element is a feature.
Feature* own_result_parameter(const Type& type) noexcept;
/// A function's result parameter, its own or the first found depth first
/// among its function-like supertypes (a non-function supertype's own result
/// still counts, but its supertypes are skipped).
Feature* function_result(const Type& function);
/// True for `Function` and its subkinds among the definitions.
bool is_function_kind(Types kind) noexcept;

/// The first type reached through the typings of the feature's heritage
/// (implied ones included) that is a function.
Type* function_of_feature(const Feature& feature);
/// An expression's result: its own result parameter, else that of the first
/// function it is typed by that is not a constraint, requirement, concern or
/// viewpoint definition. Elements of the SysML expression kinds (a
/// calculation usage, say) are read alike; other elements have none.
Feature* expression_result(const Element& expression);
/// The function an expression evaluates: for an instantiation expression the
/// one its instantiated type is or is typed by, for others the first typing
/// by a function, calculation or constraint definition; none for elements
/// that are not features.
Type* expression_function(const Element& expression);

}  // namespace radude::sysml
