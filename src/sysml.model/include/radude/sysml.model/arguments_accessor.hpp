#pragma once
// The arguments of an instantiation expression: the value expressions of
// its input parameters (in or inout) written in its body, or, for a
// constructor expression, in the body of its result feature. Appending an
// argument makes the intermediate parameter feature itself.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/related_elements.hpp"
#include "radude/sysml.model/views.hpp"

namespace radude::sysml {

namespace filters {
/// The value expression of a feature directed in or inout; undirected,
/// out and value-less features are rejected.
struct InputValue {
    Element* operator()(Relationship&, Element& e) const noexcept;
};
}  // namespace filters

/// The argument view: the element's own feature memberships (implied ones
/// included) whose features are inputs with a value, yielding the values.
using ArgumentsView = Visitable<FeatureMembership, Feature, filters::InputValue, projections::Identity, Expression>;

/// The arguments of the expression. A constructor expression's come from its
/// result feature when it has one; without one the view is over the
/// constructor itself. A constructor result that is no type is a contract failure.
ArgumentsView argument(const InstantiationExpression& expression);

/// The argument view with appending.
class ArgumentsAccessor : public ArgumentsView {
public:
    explicit ArgumentsAccessor(Namespace& owner) noexcept : ArgumentsView(owner, 0x2), owner_(&owner) {}

    /// The element whose body holds the parameters.
    [[nodiscard]] Namespace& owner() const noexcept { return *owner_; }

    /// Appends a new input parameter to the owner, owned through a new
    /// parameter membership, whose value is `expression` (which must be
    /// free: no owner yet, of the owner's document).
    detail::related_element_t append(Expression& expression);
    /// The same with a new expression of `kind`; a kind that is no
    /// expression is a contract failure.
    detail::related_element_t append(Types kind);

private:
    Namespace* owner_;
};

/// The arguments of the expression for editing: as `argument`, except that a
/// constructor expression without a result first gets one (a new feature
/// owned through a new return parameter membership).
ArgumentsAccessor argument_mut(InstantiationExpression& expression);

}  // namespace radude::sysml
