// The documentation of every rule code. Each text shows a failing example in
// its first code block and the fixed model in its second; both are checked
// by the tests, so they stay true.

#include "documentation.hpp"

#include <algorithm>
#include <array>

namespace radude::sysml::rules {

namespace {

constexpr CodeDocumentation entries[] = {
    {"element-is-implied-included", R"md(This checks that an element which has not been through name resolution carries no implied relationships.

Implied relationships (the specializations and memberships that resolution adds on its own) are only meaningful once the element has been resolved; an unresolved element that already has them was built inconsistently, for example by a tool that wrote the model directly. This is impossible to trigger through textual syntax. It guards models built through the programming interface.
)md"},
    {"import-explicit-visibility", R"md(This checks that every import states its visibility.

An import without `public` or `private` is public by default, which re-exports everything it imports to every user of the namespace. Writing the visibility makes that choice visible.

## Example

This is reported:

```sysml
package P {
    package Q;
    import Q::*; // error: Imports must have explicit visibility.
}
```

Fixed:

```sysml
package P {
    package Q;
    private import Q::*;
}
```
)md"},
    {"import-top-level-visibility", R"md(This checks that an import written at the top level of a file is private.

The top level of every file shares one global scope: a public top-level import would make the imported names visible in every other file of the project.

## Example

This is reported:

```sysml
package Q;
public import Q::*; // error: Top level import must be private.
```

Fixed:

```sysml
package Q;
private import Q::*;
```
)md"},
    {"namespace-distinguishability", R"md(This checks that the members of a namespace can be told apart by name: no member may reuse the name or short name of another member of the same namespace, nor of a member it inherits.

A name that refers to two members makes every reference to it ambiguous. An inherited member that should be replaced is redefined instead (`:>>`).

## Example

This is reported:

```sysml
package P {
    part def A;
    part def A; // error: Member name 'A' shadows P::A
}
```

Fixed:

```sysml
package P {
    part def A;
    part def B;
}
```
)md"},
    {"specialization-specific-not-conjugated", R"md(This checks that a conjugated type is not also specialized.

A conjugated type takes all its features from the type it conjugates, with their directions reversed; a further specialization would add features the conjugation does not know about.

## Example

This is reported:

```kerml
package P {
    class A;
    class B ~ A;
    specialization subclassifier B specializes A; // error: Conjugated type cannot be a specialized type
}
```

Fixed:

```kerml
package P {
    class A;
    class B ~ A;
}
```
)md"},
    {"type-at-most-one-conjugator", R"md(This checks that a type conjugates at most one other type.

A conjugated type is the mirror image of exactly one type; two conjugations give it two contradicting sets of features.

A declaration names at most one conjugated type, so a second conjugator comes from a separate `conjugation` declaration about the same type.
)md"},
    {"type-differencing-types-not-self", R"md(This checks that a type does not take its own difference.

The difference of a type with itself is empty, which is never what is meant.

## Example

This is reported:

```kerml
package P {
    class A;
    class B differences A, B; // error: Type cannot difference with itself
}
```

Fixed:

```kerml
package P {
    class A;
    class C;
    class B differences A, C;
}
```
)md"},
    {"type-intersecting-types-not-self", R"md(This checks that a type does not intersect with itself.

A type that intersects itself refers to its own definition, which leaves its instances undetermined.

## Example

This is reported:

```kerml
package P {
    class A;
    class B intersects A, B; // error: Type cannot intersect with itself
}
```

Fixed:

```kerml
package P {
    class A;
    class C;
    class B intersects A, C;
}
```
)md"},
    {"type-owned-differencing-not-one", R"md(This checks that a type that differences other types names at least two of them.

A difference needs a type and at least one type to take away from it; with a single type the relationship says nothing.

## Example

This is reported:

```kerml
package P {
    class A;
    class B differences A; // error: Type cannot have only one differencing
}
```

Fixed:

```kerml
package P {
    class A;
    class C;
    class B differences A, C;
}
```
)md"},
    {"type-owned-intersecting-not-one", R"md(This checks that a type that intersects other types names at least two of them.

The intersection of a single type is that type; a specialization says the same more plainly.

## Example

This is reported:

```kerml
package P {
    class A;
    class B intersects A; // error: Type cannot have only one intersecting
}
```

Fixed:

```kerml
package P {
    class A;
    class C;
    class B intersects A, C;
}
```
)md"},
    {"type-owned-multiplicity", R"md(This checks that a type owns at most one multiplicity.

A type's multiplicity bounds the number of its values; two multiplicities would give two different bounds.

## Example

This is reported:

```kerml
package P {
    class B [1] {
        multiplicity [3]; // error: Type can own at most one multiplicity
    }
}
```

Fixed:

```kerml
package P {
    class B [1];
}
```
)md"},
    {"type-owned-unioning-not-one", R"md(This checks that a type that unions other types names at least two of them.

The union of a single type is that type; a specialization says the same more plainly.

## Example

This is reported:

```kerml
package P {
    class A;
    class B unions A; // error: Type cannot have only one unioning
}
```

Fixed:

```kerml
package P {
    class A;
    class C;
    class B unions A, C;
}
```
)md"},
    {"type-unioning-types-not-self", R"md(This checks that a type does not union with itself.

A type that is the union of itself and others refers to its own definition, which leaves its instances undetermined.

## Example

This is reported:

```kerml
package P {
    class A;
    class B unions A, B; // error: Type cannot union with itself
}
```

Fixed:

```kerml
package P {
    class A;
    class C;
    class B unions A, C;
}
```
)md"},
    {"multiplicity-range-bound-result-types", R"md(This checks that the bounds of a multiplicity range are integers, or natural numbers when the lint setting `multiplicity-range-bound-result-types` is `natural`. Negative bounds are reported under `multiplicity-range-bounds`.

A multiplicity counts values, so its bounds must be whole numbers.

## Example

This is reported:

```sysml
package P {
    private import ScalarValues::*;
    attribute x : Real;
    part p [x]; // error: Multiplicity upper bound must be an integer but is ScalarValues::Real
}
```

Fixed:

```sysml
package P {
    private import ScalarValues::*;
    attribute x : Integer;
    part p [x];
}
```

## Options

- `lint.multiplicity-range-bound-result-types`

  Allows checking bounds conformance against `natural` instead which cannot be
  negative: with it, a bound typed `Integer` is reported as well, for example
  "Multiplicity upper bound must be a natural but is ScalarValues::Integer".
)md"},
    {"type-error", R"md(This checks that the value of a feature conforms to every type of the feature: the referenced feature, or the result type of the value expression, must specialize each of them.

A value that is not of the feature's type cannot be one of the feature's values. A value whose type is more general than the feature's type is let through, since it may still hold a value of the narrower type; a feature whose types are all implied, a conditional expression, and the operands of operators are not judged. The features `self`, `that` and `this` stand for the types they refer to; quantity values are accepted where real numbers or measurement references are expected, and boolean-valued expressions where a boolean evaluation is expected.

## Example

This is reported:

```sysml
package P {
    attribute x : ScalarValues::String = true; // error: ScalarValues::Boolean does not conform to ScalarValues::String
}
```

Fixed:

```sysml
package P {
    attribute x : ScalarValues::String = "true";
}
```

## Options

- `lint.type-error`

  The severity of the reports: `error` (the default), `warning`, `information`, `hint`, or `off` to turn the check off.
)md"},
    {"related-feature-conformance", R"md(This checks that a feature connected through an end conforms to every type of that end: the feature a connector end references must specialize each type of the end feature the connector end redefines.

An end typed by one kind of thing cannot be connected to a feature of another kind.

## Example

This is reported:

```sysml
package P {
    port def A;
    port def B;
    interface def I {
        end port a : A;
        end port b : B;
    }
    part p {
        port pa : A;
        port pb : B;
    }
    interface : I connect p.pa to p.pa; // warning: P::p::pa does not conform to P::B
}
```

Fixed:

```sysml
package P {
    port def A;
    port def B;
    interface def I {
        end port a : A;
        end port b : B;
    }
    part p {
        port pa : A;
        port pb : B;
    }
    interface : I connect p.pa to p.pb;
}
```

## Options

- `lint.related-feature-conformance`

  The severity of the reports: `warning` (the default), `error`, `information`, `hint`, or `off` to turn the check off.
)md"},
    {"multiplicity-range-bounds", R"md(This checks that the evaluated bounds of a multiplicity range are not negative.

A multiplicity counts values; a negative count has no meaning.

## Example

This is reported:

```sysml
package P {
    part def A;
    part a : A [-1..2]; // error: Multiplicity range [-1..2] must be non-negative
}
```

Fixed:

```sysml
package P {
    part def A;
    part a : A [0..2];
}
```
)md"},
    {"type-specialization", R"md(This checks that a conjugated type still specializes the root type of the standard library, `Base::Anything`.

Every type is a kind of `Anything`; a conjugated type gets there through the type it conjugates. Types that conjugate each other in a cycle never get there, which makes their features and instances meaningless.

## Example

This is reported:

```kerml
package P {
    class A conjugates B; // error: A Type must directly or indirectly specialize standard `Base::Anything`. This is likely due to a conjugation cycle
    class B conjugates A; // error: A Type must directly or indirectly specialize standard `Base::Anything`. This is likely due to a conjugation cycle
}
```

Fixed:

```kerml
package P {
    class A;
    class B conjugates A;
}
```
)md"},
    {"feature-specialization", R"md(This checks that a conjugated feature still subsets the root feature of the standard library, `Base::things`.

Every feature is a kind of `things`; a conjugated feature gets there through the feature it conjugates. Features that conjugate each other in a cycle never get there.

## Example

This is reported:

```kerml
package P {
    feature f conjugates g; // error: A Feature must directly or indirectly specialize standard `Base::things`. This is likely due to a conjugation cycle
    feature g conjugates f; // error: A Feature must directly or indirectly specialize standard `Base::things`. This is likely due to a conjugation cycle
}
```

Fixed:

```kerml
package P {
    feature f;
    feature g conjugates f;
}
```
)md"},
    {"type-specialization-not-self", R"md(This checks that a type does not specialize itself.

Every type already conforms to itself, so the specialization has no effect and is most likely a typo for another type.

## Example

This is reported:

```sysml
package P {
    part def B :> B; // warning: Type specialization to itself has no effect
}
```

Fixed:

```sysml
package P {
    part def A;
    part def B :> A;
}
```

## Options

- `lint.type-specialization-not-self`

  Allows controlling the diagnostic severity, e.g. `off` to disable it.
)md"},
    {"parameter-membership-owning-type", R"md(This checks that a parameter membership is owned by a behavior, a step, or the result parameter of a constructor expression.

Parameters are the inputs and outputs of something that is performed or evaluated; any other owner has nothing to bind them to.

This is impossible to trigger through textual syntax. It guards models built or changed through the programming interface.
)md"},
    {"expression-result-expression-membership", R"md(This checks that an expression, a calculation usage or a constraint usage owns or inherits at most one result expression.

The result of an expression is computed by one expression; a second one, owned or inherited from a more general expression, leaves it unclear which result counts. Redefine the inherited result instead of adding another body.

## Example

This is reported:

```sysml
package P {
    calc a { 1 }
    calc b :> a { 2 } // error: An expression may own or inherit at most one result expression
}
```

Fixed:

```sysml
package P {
    calc a { 1 }
    calc b :> a;
}
```
)md"},
    {"expression-return-parameter-membership", R"md(This checks that an expression, a calculation usage or a constraint usage owns at most one return parameter.

An expression has exactly one result; a second `return` declares a second result that nothing computes.

## Example

This is reported:

```sysml
package P {
    calc c {
        return a;
        return b; // error: An expression may own at most one return parameter
    }
}
```

Fixed:

```sysml
package P {
    calc c {
        return a;
    }
}
```
)md"},
    {"function-result-expression-membership", R"md(This checks that a function, a calculation definition or a constraint definition owns or inherits at most one result expression.

The result of a function is computed by one expression; a second one, owned or inherited from a more general function, leaves it unclear which result counts.

## Example

This is reported:

```sysml
package P {
    calc def A { 1 }
    calc def B :> A { 2 } // error: A function may own or inherit at most one result expression
}
```

Fixed:

```sysml
package P {
    calc def A { 1 }
    calc def B :> A;
}
```
)md"},
    {"function-return-parameter-membership", R"md(This checks that a function, a calculation definition or a constraint definition owns at most one return parameter.

A function has exactly one result; a second `return` declares a second result that nothing computes.

## Example

This is reported:

```sysml
package P {
    calc def C {
        return a;
        return b; // error: A function may own at most one return parameter
    }
}
```

Fixed:

```sysml
package P {
    calc def C {
        return a;
    }
}
```
)md"},
    {"result-expression-membership-owning-type", R"md(This checks that a result expression is owned by a function or an expression.

Only functions and expressions compute a result.

This is impossible to trigger through textual syntax. It guards models built or changed through the programming interface.
)md"},
    {"return-parameter-membership-owning-type", R"md(This checks that a return parameter is owned by a function or an expression.

Only functions and expressions return a result.

This is impossible to trigger through textual syntax. It guards models built or changed through the programming interface.
)md"},
    {"flow-payload-feature", R"md(This checks that a flow has at most one payload feature.

The payload (`of T`) says what the flow carries; a second payload could not be told apart from the first. The notation declares the payload once, so this guards models built through the programming interface.
)md"},
    {"flow-end-nested-feature", R"md(This checks that each end of a flow owns exactly one nested feature.

A flow end names the feature that the flow leaves from or arrives at (`from a.out`, `to b.in`) through its single nested feature. The notation always writes one, so this guards models built through the programming interface.
)md"},
    {"feature-value-overriding", R"md(This checks that a feature value does not replace the bound value of a feature it redefines. Initializing a feature that is not variable is reported under `feature-value-is-initial`.

A value given with `=` binds the feature to it for good: every redefinition must keep it. A value meant to be replaced is declared `default`.

## Example

This is reported:

```sysml
package P {
    attribute def A { attribute a = 5; }
    attribute def B :> A {
        attribute a :>> a = 6; // error: Cannot override a binding feature value
    }
}
```

Fixed:

```sysml
package P {
    attribute def A { attribute a default 5; }
    attribute def B :> A {
        attribute a :>> a = 6;
    }
}
```
)md"},
    {"feature-value-is-initial", R"md(This checks that only a variable feature is given an initial value (`:=`).

An initial value is the value a feature starts with before it changes; a feature that cannot change is bound with `=` instead. Features of occurrences (such as the attributes of an action) are variable.

## Example

This is reported:

```kerml
package P {
    class C {
        feature a := 0; // error: Non-`variable` features cannot be initialized
    }
}
```

Fixed:

```kerml
package P {
    class C {
        var feature a := 0;
    }
}
```
)md"},
    {"flow-end-owning-type", R"md(This checks that a flow end is owned by a flow.

A flow end names where a flow's payload leaves or arrives; outside a flow it has no meaning.

This is impossible to trigger through textual syntax. It guards models built or changed through the programming interface.
)md"},
    {"definition-variation-owned-feature-membership", R"md(This checks that `variation` definitions have no owned features.

More precisely, it checks that a `variation` definition owns no ordinary
features: its members are its `variant`s (and parameters, subjects, actors,
stakeholders and objectives).

A variation stands for a choice among its variants; an ordinary feature would
belong to every choice at once. An enumeration definition is a variation too,
whose enumerated values are its variants.

## Example

This is reported:

```sysml
package P {
    variation part def D {
        part p; // error: Owned features are not allowed in `variations`, did you forget `variant`?
    }
}
```

Fixed:

```sysml
package P {
    variation part def D {
        variant part p; // ok
    }
}
```
)md"},
    {"definition-variation-specialization", R"md(This checks that `variation` definitions do not specialize other `variations`.

More precisely, it checks that a `variation` definition does not specialize
another `variation`, and that a `variant` is not itself a `variation`.

A variation's variants are its only choices; specializing another variation
would mix two sets of choices.

## Example

This is reported:

```sysml
package P {
    variation part def V;
    variation part def D :> V; // error: A `variation` must not specialize another `variation`
}
```

Fixed:

```sysml
package P {
    part def V;
    variation part def D :> V; // ok
}
```
)md"},
    {"usage-variation-owned-feature-membership", R"md(This checks that `variation` usages have no owned features.

More precisely, it checks that a `variation` usage owns no ordinary features:
its members are its `variant`s (and parameters, subjects, actors, stakeholders
and objectives).

A variation stands for a choice among its variants; an ordinary feature would
belong to every choice at once.

## Example

This is reported:

```sysml
package P {
    variation part v {
        part p; // error: Owned features are not allowed in `variations`, did you forget `variant`?
    }
}
```

Fixed:

```sysml
package P {
    variation part v {
        variant part p; // ok
    }
}
```
)md"},
    {"usage-variation-specialization", R"md(This checks that `variation` usages do not specialize other `variations`.

More precisely, it checks that a `variation` usage does not specialize another
`variation`, and that a `variant` is not itself a `variation`.

A variant is one choice of its variation; making it a variation of its own nests
choices in a way the variation cannot express.

## Example

This is reported:

```sysml
package P {
    variation part def V {
        variant variation part p; // error: A `variant` cannot itself be a `variation`
    }
}
```

Fixed:

```sysml
package P {
    variation part def V {
        variant part p; // ok
    }
}
```
)md"},
    {"variant-membership-owning-namespace", R"md(This checks that `variants` are owned by `variations`, or enum definitions which
are implicitly variations.

More precisely, it checks that a `variant` is declared inside a `variation`
definition or usage.

A variant is one of the choices of a variation; outside a variation there is
nothing to choose from.

## Example

This is reported:

```sysml
package P {
    part def D {
        variant part p; // error: A variant must be an owned member of a variation
    }
}
```

Fixed:

```sysml
package P {
    variation part def D {
        variant part p; // ok
    }
}
```
)md"},
    {"control-node-owning-type", R"md(This checks that control nodes are owned by actions.

More precisely, it checks that a control node (fork, join, merge, decision) is
owned by an action definition or action usage.

Control nodes route the flow between the steps of an action; elsewhere there is
no flow to route.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"state-subaction-membership-owning-type", R"md(This checks that state subactions are owned only by states.

More precisely, it checks that `entry`, `do` and `exit` actions are owned by a
state definition or state usage.

These actions run when a state is entered, occupied or left.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"transition-feature-membership-owning-type", R"md(This checks that transition feature memberships are owned by transitions.

More precisely, it checks that the trigger, guard and effect of a transition are
owned by a transition usage.

They describe when and how a transition fires.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"actor-membership-owning-type", R"md(This checks that actors are owned by requirements or cases.

More precisely, it checks that an `actor` is owned by a requirement or a case.

Actors are the parties a requirement or a case involves.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"requirement-constraint-membership-owning-type", R"md(This checks that requirement constraints are owned by requirements.

More precisely, it checks that `assume` and `require` constraints (and framed
concerns) are owned by a requirement.

They state what a requirement assumes and demands.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"subject-membership-owning-type", R"md(This checks that subjects are owned by requirements or cases.

More precisely, it checks that a `subject` is owned by a requirement or a case.

The subject is what a requirement or a case is about.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"stakeholder-membership-owning-type", R"md(This checks that stakeholders are owned by requirements.

More precisely, it checks that a `stakeholder` is owned by a requirement.

Stakeholders are the parties whose concerns a requirement addresses.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"objective-membership-owning-type", R"md(This checks that objectives are owned by cases.

More precisely, it checks that an `objective` is owned by a case.

The objective is what a case sets out to achieve.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"requirement-verification-membership-owning-type", R"md(This checks that requirement verifications are owned by objectives.

More precisely, it checks that a `verify` statement stands inside the objective
of a verification case.

A requirement is verified by a verification case; its objective lists the
requirements it verifies.

## Example

This is reported:

```sysml
package P {
    requirement r;
    requirement q {
        verify r; // error: A requirement verification must be owned by an objective requirement usage
    }
}
```

Fixed:

```sysml
package P {
    requirement r;
    verification v {
        objective {
            verify r; // ok
        }
    }
}
```
)md"},
    {"expose-owning-namespace", R"md(This checks that expose are owned by view usages.

More precisely, it checks that an `expose` is owned by a view usage.

Exposing chooses the model elements a view shows.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"view-rendering-membership-owning-type", R"md(This checks that view renderings are owned by views.

More precisely, it checks that a `render` is owned by a view definition or a
view usage.

A rendering says how a view presents what it exposes.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"port-definition-owned-usages-not-composite", R"md(This checks that port definitions only own referential (non-composite) usages or
other ports.

More precisely, it checks that the usages a port definition owns, other than
ports, are referential (`ref`).

A port is a point of interaction on the boundary of its owner; it does not own
parts of its own, it refers to them.

## Example

This is reported:

```sysml
package P {
    port def Socket {
        part pin; // error: Owned usages of a port definition other than ports must be referential
    }
}
```

Fixed:

```sysml
package P {
    port def Socket {
        ref part pin; // ok
    }
}
```
)md"},
    {"port-usage-nested-usages-not-composite", R"md(This checks that port usages only own referential (non-composite) usages or
other ports.

More precisely, it checks that the usages a port usage owns, other than ports,
are referential (`ref`).

A port is a point of interaction on the boundary of its owner; it does not own
parts of its own, it refers to them.

## Example

This is reported:

```sysml
package P {
    part def Device {
        port socket {
            part pin; // error: Owned usages of a port usage other than ports must be referential
        }
    }
}
```

Fixed:

```sysml
package P {
    part def Device {
        port socket {
            ref part pin; // ok
        }
    }
}
```
)md"},
    {"event-occurrence-usage-reference", R"md(This checks that event occurrences reference only other occurrences.

More precisely, it checks that an event occurrence usage references an
occurrence usage.

An event marks a point in the life of some occurrence; a feature without a life
of its own, such as an attribute, has no events to mark.

## Example

This is reported:

```sysml
part def Vehicle {
    attribute started;
    event started; // error: Event occurrence usage must reference an occurrence usage
}
```

Fixed:

```sysml
part def Vehicle {
    occurrence started;
    event started; // ok
}
```
)md"},
    {"perform-action-usage-reference", R"md(This checks that perform actions reference other actions only.

More precisely, it checks that a perform action usage references an action
usage.

Performing carries out an action that is declared elsewhere; only an action can
be carried out.

## Example

This is reported:

```sysml
part engine;
part def Vehicle {
    perform engine; // error: A perform action must reference an action usage
}
```

Fixed:

```sysml
action drive;
part def Vehicle {
    perform drive; // ok
}
```
)md"},
    {"exhibit-state-usage-reference", R"md(This checks that exhibit state reference other states only.

More precisely, it checks that an exhibit state usage references a state usage.

Exhibiting a state says that the owner goes through the states of another state
usage; the referenced feature must be a state.

## Example

This is reported:

```sysml
action run;
part def Vehicle {
    exhibit run; // error: An exhibit state must reference another state
}
```

Fixed:

```sysml
state running;
part def Vehicle {
    exhibit running; // ok
}
```
)md"},
    {"assert-constraint-usage-reference", R"md(This checks that assert constraints reference other constraints only.

More precisely, it checks that an assert constraint usage references a
constraint usage.

Asserting a constraint declares that it holds; only a constraint has a truth
value to assert.

## Example

This is reported:

```sysml
part def Vehicle {
    attribute mass;
    assert mass; // error: An assert constraint usage must reference a constraint
}
```

Fixed:

```sysml
part def Vehicle {
    constraint light;
    assert light; // ok
}
```
)md"},
    {"satisfy-requirement-usage-reference", R"md(This checks that satisfy requirements reference other requirements only.

More precisely, it checks that a satisfy requirement usage references a
requirement usage.

Satisfying states that a subject meets a requirement; a plain constraint or any
other feature is no requirement to meet.

## Example

This is reported:

```sysml
part def Vehicle {
    constraint light;
    satisfy light; // error: Satisfy requirement usage must reference another requirement
}
```

Fixed:

```sysml
part def Vehicle {
    requirement light;
    satisfy light; // ok
}
```
)md"},
    {"include-use-case-usage-reference", R"md(This checks that include use cases reference other use cases only.

More precisely, it checks that an include use case usage references a use case
usage.

Including a use case performs its steps as part of another one; only a use case
has such steps.

## Example

This is reported:

```sysml
action board;
use case def Travel {
    include board; // error: An include use case usage must reference another use case usage
}
```

Fixed:

```sysml
use case board;
use case def Travel {
    include board; // ok
}
```
)md"},
    {"conjugated-port-definition-conjugated-port-definition-is-empty", R"md(This checks that conjugated port definitions themselves have no conjugated port
definitions.

More precisely, it checks that a conjugated port definition owns no conjugated
port definition of its own.

Every port definition comes with one conjugate, the same port with its
directions reversed. Conjugating the conjugate gives back the original port
definition, so a conjugate that owns a further conjugate describes nothing new
and breaks the pairing. This is impossible to trigger through textual syntax,
where conjugates are never written. It guards models built through the
programming interface.
)md"},
    {"conjugated-port-definition-original-port-definition", R"md(This checks that conjugated port definitions are owned their original port
definitions, and they are conjugated.

More precisely, it checks that a conjugated port definition is owned by the port
definition that it conjugates.

The conjugate of a port definition belongs to that definition: its port
conjugation names the definition as the original, and its owner is that same
definition. A conjugate owned by one port definition but conjugating another, or
owned elsewhere, would reverse the wrong directions. This is impossible to
trigger through textual syntax, where conjugates are never written. It guards
models built through the programming interface.
)md"},
    {"requirement-definition-subject-parameter-position", R"md(This checks that requirement definition subjects are the first parameter.

More precisely, it checks that the subject of a requirement definition is its
first input parameter.

The subject is what the requirement definition is about, and it is passed as the
first input. An input parameter declared before the subject would take its
place; a requirement definition whose inherited inputs are not led by a subject
has no subject in that place at all. The inputs are looked for among the owned
parameters first, then among those of the general types that are not themselves
requirements or cases.

## Example

This is reported:

```sysml
requirement def MassLimit {
    in attribute limit;
    subject vehicle; // error: Subject must be the first input parameter
}
```

Fixed:

```sysml
requirement def MassLimit {
    subject vehicle; // ok
    in attribute limit;
}
```
)md"},
    {"requirement-usage-subject-parameter-position", R"md(This checks that requirement usage subjects are the first parameter.

More precisely, it checks that the subject of a requirement usage is its first
input parameter.

The subject is what the requirement usage is about, and it is passed as the
first input. An input parameter declared before the subject would take its
place; a requirement usage whose inherited inputs are not led by a subject has
no subject in that place at all. The inputs are looked for among the owned
parameters first, then among those of the general types that are not themselves
requirements or cases.

## Example

This is reported:

```sysml
requirement massLimit {
    in attribute limit;
    subject vehicle; // error: Subject must be the first input parameter
}
```

Fixed:

```sysml
requirement massLimit {
    subject vehicle; // ok
    in attribute limit;
}
```
)md"},
    {"case-definition-subject-parameter-position", R"md(This checks that case definition subjects are the first parameter.

More precisely, it checks that the subject of a case definition is its first
input parameter.

The subject is what the case definition is about, and it is passed as the first
input. An input parameter declared before the subject would take its place; a
case definition whose inherited inputs are not led by a subject has no subject
in that place at all. The inputs are looked for among the owned parameters
first, then among those of the general types that are not themselves
requirements or cases.

## Example

This is reported:

```sysml
case def Inspect {
    in attribute inspector;
    subject vehicle; // error: Subject must be the first input parameter
}
```

Fixed:

```sysml
case def Inspect {
    subject vehicle; // ok
    in attribute inspector;
}
```
)md"},
    {"case-usage-subject-parameter-position", R"md(This checks that case usage subjects are the first parameter.

More precisely, it checks that the subject of a case usage is its first input
parameter.

The subject is what the case usage is about, and it is passed as the first
input. An input parameter declared before the subject would take its place; a
case usage whose inherited inputs are not led by a subject has no subject in
that place at all. The inputs are looked for among the owned parameters first,
then among those of the general types that are not themselves requirements or
cases.

## Example

This is reported:

```sysml
use case inspect {
    in attribute inspector;
    subject vehicle; // error: Subject must be the first input parameter
}
```

Fixed:

```sysml
use case inspect {
    subject vehicle; // ok
    in attribute inspector;
}
```
)md"},
    {"accept-action-usage-parameters", R"md(This checks that accept action usages have at least two input parameters,
`payload` and `receiver`.

Note: only the `payload` parameter is required; an accept action without `via`
has no receiver of its own.

The payload parameter holds what the accept action receives; without it there is
nothing to match an arriving transfer against. This is impossible to trigger
through textual syntax, which always writes it. It guards models built through
the programming interface.
)md"},
    {"assignment-action-usage-referent", R"md(This checks that assignment action has a `referent` member feature element.

More precisely, it checks that an assignment action has a referent.

The referent is the feature that the assignment gives a new value; without it
the assignment changes nothing. This is impossible to trigger through textual
syntax, which always writes it. It guards models built through the programming
interface.
)md"},
    {"for-loop-action-usage-loop-variable", R"md(This checks that for loops have loop variables.

More precisely, it checks that a for loop action has a loop variable.

The loop variable takes each value of the sequence in turn; without it the body
cannot see the value it is run for. This is impossible to trigger through
textual syntax, which always writes it. It guards models built through the
programming interface.
)md"},
    {"for-loop-action-usage-parameters", R"md(This checks that for loops have sequence and body action parameters.

More precisely, it checks that a for loop action has its two input parameters,
the sequence and the body action.

The sequence gives the values to loop over and the body action is what runs for
each of them; the diagnostic names the missing ones. This is impossible to
trigger through textual syntax, which always writes it. It guards models built
through the programming interface.
)md"},
    {"if-action-usage-parameters", R"md(This checks that for if actions have an argument and then action.

More precisely, it checks that an if action has its two input parameters, the
condition and the `then` action.

The condition decides whether the `then` action runs; the `else` action is
optional. The diagnostic names the missing ones. This is impossible to trigger
through textual syntax, which always writes it. It guards models built through
the programming interface.
)md"},
    {"send-action-parameters", R"md(This checks that send actions have a payload and sender.

Note: the payload, the sender and any owned input parameter count towards the
two; the receiver does not.

The payload and the sender may be written in the send action itself (`send x via
port`) or declared as its owned input parameters. Parameters declared with
direction `out`, or with no direction, do not count; the receiver given with
`to` does not count either.

## Example

This is reported:

```sysml
action def Notify {
    action report send 1 { // error: A send action must have at least 2 owned input parameters, expected 1 more
        out attribute channel;
    }
}
```

Fixed:

```sysml
action def Notify {
    action report send 1 { // ok
        in attribute channel;
    }
}
```
)md"},
    {"occurrence-usage-portion-kind", R"md(This checks that `portion` occurrence usages are owned an occurrence.

More precisely, it checks that a `snapshot` or `timeslice` is owned by an
occurrence definition or usage.

A portion is a part of the life of the occurrence that owns it; without an
owning occurrence there is no life to take a portion of.

## Example

This is reported:

```sysml
package P {
    snapshot occurrence start; // error: Portion occurrence must be owned an occurrence definition or usage
}
```

Fixed:

```sysml
package P {
    occurrence def Flight {
        snapshot occurrence start; // ok
    }
}
```
)md"},
    {"state-definition-parallel-subactions", R"md(This checks that parallel state definitions have no owned transitions or
successions.

More precisely, it checks that a `parallel` state definition has no successions
or transitions among its own features.

The substates of a parallel state are all active at once, so there is nothing to
move between.

## Example

This is reported:

```sysml
package P {
    state def S parallel {
        state a;
        state b;
        transition first a then b; // error: A parallel state cannot have successions or transitions
    }
}
```

Fixed:

```sysml
package P {
    state def S parallel {
        state a;
        state b;
    }
}
```
)md"},
    {"state-definition-state-subaction-kind", R"md(This checks that state definitions own at most one of each `entry`, `do`, and
`exit` subactions.

More precisely, it checks that a state definition has at most one `entry`, one
`do` and one `exit` action.

Each of these runs at one moment of the state's life; a second one of the same
kind leaves open which runs.

## Example

This is reported:

```sysml
package P {
    state def S {
        entry action a;
        entry action b; // error: A state may have at most one 'entry' action
    }
}
```

Fixed:

```sysml
package P {
    state def S {
        entry action a; // ok
        do action b;
    }
}
```
)md"},
    {"state-usage-parallel-subactions", R"md(This checks that parallel state usages have no owned transitions or successions.

More precisely, it checks that a `parallel` state usage has no successions or
transitions among its own features.

The substates of a parallel state are all active at once, so there is nothing to
move between.

## Example

This is reported:

```sysml
package P {
    state s parallel {
        state a;
        state b;
        transition first a then b; // error: A parallel state cannot have successions or transitions
    }
}
```

Fixed:

```sysml
package P {
    state s parallel {
        state a;
        state b;
    }
}
```
)md"},
    {"state-usage-state-subaction-kind", R"md(This checks that state usages own at most one of each `entry`, `do`, and `exit`
subactions.

More precisely, it checks that a state usage has at most one `entry`, one `do`
and one `exit` action.

Each of these runs at one moment of the state's life; a second one of the same
kind leaves open which runs.

## Example

This is reported:

```sysml
package P {
    state s {
        do action x;
        do action y; // error: A state may have at most one 'do' action
    }
}
```

Fixed:

```sysml
package P {
    state s {
        do action x; // ok
        exit action y;
    }
}
```
)md"},
    {"transition-feature-membership-effect-action", R"md(This checks that `do` transition member is an action.

More precisely, it checks that the effect of a transition is an action usage.

The effect is what the transition does when it fires.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"transition-feature-membership-trigger-action", R"md(This checks that `accept` transition member is an accept action.

More precisely, it checks that the trigger of a transition is an accept action
usage.

A transition fires when its accept action receives what it waits for.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"requirement-constraint-membership-is-composite", R"md(This checks that requirement constraints are always composite.

More precisely, it checks that the `assume` and `require` constraints of a
requirement are composite, not references.

They are part of what the requirement states.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"requirement-definition-only-one-subject", R"md(This checks that requirement definitions have at most one owned or inherited
subject.

Note: only the subject memberships the element owns are counted; inherited ones
are not examined.

A requirement is about one subject; a second one leaves open what is being
required of.

## Example

This is reported:

```sysml
package P {
    requirement def R {
        subject a;
        subject b; // error: Requirements may own at most one subject
    }
}
```

Fixed:

```sysml
package P {
    requirement def R {
        subject a; // ok
    }
}
```
)md"},
    {"requirement-usage-only-one-subject", R"md(This checks that requirement usages have at most one owned or inherited subject.

Note: only the subject memberships the element owns are counted; inherited ones
are not examined.

A requirement is about one subject; a second one leaves open what is being
required of.

## Example

This is reported:

```sysml
package P {
    requirement r {
        subject a;
        subject b; // error: Requirements may own at most one subject
    }
}
```

Fixed:

```sysml
package P {
    requirement r {
        subject a; // ok
    }
}
```
)md"},
    {"case-definition-only-one-objective", R"md(This checks that case definitions have at most one owned or inherited objective.

Note: only the objective memberships the element owns are counted; inherited
ones are not examined.

A case pursues one objective; list several goals inside it instead.

## Example

This is reported:

```sysml
package P {
    case def C {
        objective o1;
        objective o2; // error: A case may own at most one objective
    }
}
```

Fixed:

```sysml
package P {
    case def C {
        objective o1; // ok
    }
}
```
)md"},
    {"case-definition-only-one-subject", R"md(This checks that case definitions have at most one owned or inherited subject.

Note: only the subject memberships the element owns are counted; inherited ones
are not examined.

A case is about one subject.

## Example

This is reported:

```sysml
package P {
    case def C {
        subject a;
        subject b; // error: A case may own at most one subject
    }
}
```

Fixed:

```sysml
package P {
    case def C {
        subject a; // ok
    }
}
```
)md"},
    {"case-usage-only-one-objective", R"md(This checks that case usages have at most one owned or inherited objective.

Note: only the objective memberships the element owns are counted; inherited
ones are not examined.

A case pursues one objective; list several goals inside it instead.

## Example

This is reported:

```sysml
package P {
    use case u {
        objective o1;
        objective o2; // error: A case may own at most one objective
    }
}
```

Fixed:

```sysml
package P {
    use case u {
        objective o1; // ok
    }
}
```
)md"},
    {"case-usage-only-one-subject", R"md(This checks that case usages have at most one owned or inherited subject.

Note: only the subject memberships the element owns are counted; inherited ones
are not examined.

A case is about one subject.

## Example

This is reported:

```sysml
package P {
    use case u {
        subject a;
        subject b; // error: A case may own at most one subject
    }
}
```

Fixed:

```sysml
package P {
    use case u {
        subject a; // ok
    }
}
```
)md"},
    {"objective-membership-is-composite", R"md(This checks that objectives are always composite.

More precisely, it checks that the objective of a case is composite, not a
reference.

The objective is part of the case.

This is impossible to trigger through textual syntax. It guards models built or
changed through the programming interface.
)md"},
    {"view-definition-only-one-view-rendering", R"md(This checks that view definitions have at most one owned or inherited view
rendering.

Note: only the view renderings the element owns are counted; inherited ones are
not examined.

A view is presented in one way; a second rendering leaves open which is used.

## Example

This is reported:

```sysml
package P {
    view def V {
        render rendering R;
        render rendering R2; // error: A view definition may have at most one view rendering
    }
}
```

Remove the additional render:

```sysml
package P {
    view def V {
        render rendering R; // ok
    }
}
```
)md"},
    {"view-usage-only-one-view-rendering", R"md(This checks that view usages have at most one owned or inherited view rendering.

Note: only the view renderings the element owns are counted; inherited ones are
not examined.

A view is presented in one way; a second rendering leaves open which is used.

## Example

This is reported:

```sysml
package P {
    view v {
        render rendering R;
        render rendering R2; // error: A view usage may have at most one view rendering
    }
}
```

Remove the additional render:

```sysml
package P {
    view v {
        render rendering R; // ok
    }
}
```
)md"},
    {"flow-definition-connection-ends", R"md(This checks that flow definitions have at most two flow ends.

More precisely, it checks that a flow definition has at most two end features,
owned or inherited.

A flow goes from one end to another; further ends have no place in it.

## Example

This is reported:

```sysml
package P {
    flow def F { // error: Flow definition may have at most two end features
        end a;
        end b;
        end c;
    }
}
```

Fixed:

```sysml
package P {
    flow def F { // ok
        end a;
        end b;
    }
}
```
)md"},
    {"usage-feature-typing", R"md(This checks that usages are typed by classifiers instead of other features.

More precisely, it checks that usages are typed by definitions (classifiers),
not by other usages.

Its severity is set by the lint setting `usage-feature-typing`; `off` turns it
off.

Typing by a usage is usually a mistake for subsetting (`:>`) it.

## Example

This is reported:

```sysml
package P {
    part def Engine;
    part engine : Engine;
    part spare : engine; // error: Usages should only be typed by Classifiers
}
```

Fixed:

```sysml
package P {
    part def Engine;
    part engine : Engine;
    part spare :> engine; // ok
}
```

## Options

- `lint.usage-feature-typing`

  Allows controlling the diagnostic severity, e.g. `off` to disable it.
)md"},
    {"feature-chaining-feature-not-one", R"md(This checks that a feature defined by a chain (`chains`) chains at least two features.

A chain of one feature is that feature; subset or redefine it instead.

## Example

This is reported:

```kerml
package P {
    feature a;
    feature b chains a; // error: Feature cannot have only one feature chaining
}
```

Fixed:

```kerml
package P {
    feature a;
    feature b :> a;
}
```
)md"},
    {"feature-chaining-features-not-self", R"md(This checks that a feature chain does not name the feature it defines.

A feature defined through itself has no value to start from.

## Example

This is reported:

```kerml
package P {
    feature a;
    feature b chains a.b; // error: Feature cannot chain itself
}
```

Fixed:

```kerml
package P {
    feature a;
    feature c;
    feature b chains a.c;
}
```
)md"},
    {"feature-owned-reference-subsetting", R"md(This checks that a feature has at most one reference subsetting (`::>` or `references`).

A reference subsetting names the one feature a usage refers to; a second one contradicts it. Use plain subsetting (`:>`) for further generals.

## Example

This is reported:

```sysml
package P {
    attribute a;
    attribute b;
    attribute c ::> a ::> b; // error: At most one reference subsetting is allowed
}
```

Fixed:

```sysml
package P {
    attribute a;
    attribute b;
    attribute c ::> a :> b;
}
```
)md"},
    {"classifier-multiplicity-domain", R"md(This checks that the multiplicity of a classifier has no featuring type.

A classifier's multiplicity counts the classifier's instances in the whole model, so it cannot be a feature of some other type. No textual notation gives a classifier's multiplicity a featuring type: this guards models built through the programming interface.
)md"},
    {"feature-chaining-feature-conformance", R"md(This checks that in a feature chain each feature is featured by the feature before it.

In `a.b`, the values of `b` are looked up on the values of `a`; when `b` is featured by a type that `a` does not specialize, the chain navigates to a feature that `a`'s values do not have.

## Example

This is reported:

```kerml
package P {
    class D;
    feature A { feature B featured by D; }
    feature a chains A.B; // error: Chained feature must be featured by the previous chained feature
}
```

Fixed:

```kerml
package P {
    feature A { feature B; }
    feature a chains A.B;
}
```
)md"},
    {"feature-multiplicity-domain", R"md(This checks that the multiplicity of a feature has the same featuring types as the feature.

A feature's multiplicity counts the feature's values for each instance of its featuring types, so it must be featured by the same types. Name resolution gives a multiplicity its feature's featuring types; only featuring types written on the multiplicity itself are compared. No textual notation writes them: this guards models built through the programming interface.
)md"},
    {"redefinition-direction-conformance", R"md(This checks that a feature that redefines a directed feature has a compatible direction: the same direction, or any direction when the redefined feature is `inout`.

A redefining feature stands in for the redefined one; a parameter that flows in cannot be replaced by one that flows out. The direction is taken as seen from the redefining feature's featuring type, so a conjugated port (`~A`) reverses the directions of `A`.

## Example

This is reported:

```sysml
package P {
    port def A { in attribute a; }
    port b : A {
        out attribute a :>> a; // error: Redefining feature must have a compatible direction
    }
}
```

Fixed:

```sysml
package P {
    port def A { in attribute a; }
    port b : ~A {
        out attribute a :>> a;
    }
}
```
)md"},
    {"redefinition-end-conformance", R"md(This checks that a feature of an association or a connection that redefines an `end` feature is itself declared `end`. With the lint setting `redefinition-end-conformance` set to `all`, features of every type are checked.

The ends of an association are the things it relates; redefining one by a feature that is not an end would leave the association with an end it cannot connect.

## Example

This is reported:

```sysml
package P {
    part def T;
    connection def A { end part a : T; end part b : T; }
    connection def B :> A {
        part a :>> a; // error: Redefining feature must be an `end` feature because it redefines an `end` feature
        end part b :>> b;
    }
}
```

Fixed:

```sysml
package P {
    part def T;
    connection def A { end part a : T; end part b : T; }
    connection def B :> A {
        end part a :>> a;
        end part b :>> b;
    }
}
```

## Options

- `redefinition-end-conformance`: `standard` (the default) checks the features of associations and connectors only; `all` checks the features of every type.
)md"},
    {"redefinition-featuring-types", R"md(This checks that a redefining feature is featured by other types than the feature it redefines, and that a feature declared directly in a package is not redefined.

Redefinition replaces an inherited feature in a specializing type. A feature with the same featuring types as the one it redefines replaces nothing, and a package-level feature has no featuring type that could be specialized.

## Example

This is reported:

```sysml
package P {
    attribute a;
    attribute b :>> a; // error: A package-level feature cannot be redefined
}
```

Fixed:

```sysml
package P {
    attribute a;
    attribute b :> a;
}
```
)md"},
    {"subsetting-featuring-types", R"md(This checks that the feature a subsetting names can be reached from the subsetting feature: each featuring type of the subsetted feature must be specialized by a featuring type of the subsetting feature, or by the features that feature is nested in. It is a warning, an error for the features of flow ends.

A nested feature is reached through the feature that owns it: `b::c` names the declaration of `c`, while `b.c` names `c` as a feature of `b`, which is what a nested feature can subset.

## Example

This is reported:

```sysml
package P {
    part def A { part b { attribute c; } }
    part def B :> A {
        attribute c :> b::c; // warning: Subsetted feature must be accessible from the subsetting feature (use dot notation for nesting)
    }
}
```

Fixed:

```sysml
package P {
    part def A { part b { attribute c; } }
    part def B :> A {
        attribute c :> b.c;
    }
}
```
)md"},
    {"subsetting-uniqueness-conformance", R"md(This checks that a feature that subsets a unique feature is unique too. Subsetting a `constant` feature by a variable one is reported under `subsetting-constant-conformance`.

The values of a subsetting feature are values of the subsetted feature; when those are unique, the subset cannot repeat any.

## Example

This is reported:

```sysml
package P {
    part def A {
        attribute a[*];
        attribute b[*] nonunique :> a; // error: Subsetting feature cannot be nonunique if subsetted feature is unique
    }
}
```

Fixed:

```sysml
package P {
    part def A {
        attribute a[*];
        attribute b[*] :> a;
    }
}
```
)md"},
    {"subsetting-constant-conformance", R"md(This checks that a variable feature that subsets a `constant` feature is `constant` too.

A constant feature keeps its values over the lifetime of its featuring occurrence; a variable subset of it that could change would change the constant feature's values too.

## Example

This is reported:

```kerml
package P {
    class A {
        const feature a;
        var feature b :> a; // error: Subsetting feature must be constant because it is `variable` and subsets a `constant` feature
    }
}
```

Fixed:

```kerml
package P {
    class A {
        const feature a;
        const feature b :> a;
    }
}
```
)md"},
    {"data-type-specialization", R"md(This checks that a data type (an attribute definition) does not specialize a class or an association.

Values of a data type have no identity of their own, while instances of classes and associations do; a type cannot be both.

## Example

This is reported:

```sysml
package P {
    part def Car;
    attribute def B :> Car; // error: A data type must not specialize a class or an association
}
```

Fixed:

```sysml
package P {
    attribute def Speed;
    attribute def B :> Speed;
}
```
)md"},
    {"class-specialization", R"md(This checks that a class does not specialize a data type or an association, and that an association does not specialize a data type.

Each kind of classifier classifies a different kind of thing: values, objects or links between them.

## Example

This is reported:

```sysml
package P {
    attribute def Speed;
    part def B :> Speed; // error: A classifier must not specialize a data type or an association
}
```

Fixed:

```sysml
package P {
    part def Vehicle;
    part def B :> Vehicle;
}
```
)md"},
    {"structure-specialization", R"md(This checks that a structure (such as a part or item definition) does not specialize a behavior (such as an action or state definition).

Structures are things that exist; behaviors are things that happen. A structure performs a behavior instead (`perform`).

## Example

This is reported:

```sysml
package P {
    action def Drive;
    part def B :> Drive; // error: A structure must not specialize a behavior
}
```

Fixed:

```sysml
package P {
    action def Drive;
    part def B {
        perform action drive : Drive;
    }
}
```
)md"},
    {"association-binary-specialization", R"md(This checks that an association that specializes `Links::BinaryLink` has no more than two ends of its own.

A binary link relates exactly two things; a third end cannot be given a value by any of its links.

## Example

This is reported:

```kerml
package Links {
    abstract assoc Link;
    class Thing;
    assoc BinaryLink specializes Link { end feature source : Thing; end feature target : Thing; }
}
package P {
    class A specializes Links::Thing;
    assoc X specializes Links::BinaryLink { end feature a : A; end feature b : A; end feature c : A; } // error: Binary association cannot have more than two ends
}
```

Fixed:

```kerml
package Links {
    abstract assoc Link;
    class Thing;
    assoc BinaryLink specializes Link { end feature source : Thing; end feature target : Thing; }
}
package P {
    class A specializes Links::Thing;
    assoc X specializes Links::BinaryLink { end feature a : A; end feature b : A; }
}
```
)md"},
    {"association-end-types", R"md(This checks that every end an association owns has exactly one type, its own or inherited from the ends it redefines or subsets; of several types related by specialization, the most specific counts.

The type of an end says what the association relates at that end. With two unrelated types the end would relate only things that are both at once, which is rarely meant.

## Example

This is reported:

```kerml
package P {
    class A;
    class B;
    assoc X {
        end feature a : A, B; // error: An owned Association end feature must have exactly one type
        end feature b : A;
    }
}
```

Fixed:

```kerml
package P {
    class A;
    class B;
    assoc X {
        end feature a : A;
        end feature b : B;
    }
}
```
)md"},
    {"association-related-types", R"md(This checks that a concrete association has at least two ends, its own or those of a general association.

An association relates things; one with fewer than two ends relates nothing. An association meant only as a general for others is declared `abstract`.

## Example

This is reported:

```kerml
package P {
    assoc X; // error: A concrete association must have at least two related elements
}
```

Fixed:

```kerml
package P {
    abstract assoc X;
}
```
)md"},
    {"binding-connector-is-binary", R"md(This checks that a binding connector has exactly two ends.

A binding connector states that the values at its two ends are the same; it cannot be given more or fewer ends. Textual binding connectors always name two features, so this guards models built through the programming interface.
)md"},
    {"connector-binary-specialization", R"md(This checks that a connector that specializes `Links::BinaryLink` has no more than two ends.

A binary connector connects exactly two features; a third end cannot be connected by any of its links.

## Example

This is reported:

```kerml
package Links {
    abstract assoc Link;
    class Thing;
    assoc BinaryLink specializes Link { end feature source : Thing; end feature target : Thing; }
}
package P {
    class A { feature x; feature y; feature z; connector c : Links::BinaryLink { end feature p references x; end feature q references y; end feature r references z; } } // error: Binary connector cannot have more than two ends
}
```

Fixed:

```kerml
package Links {
    abstract assoc Link;
    class Thing;
    assoc BinaryLink specializes Link { end feature source : Thing; end feature target : Thing; }
}
package P {
    class A { feature x; feature y; connector c : Links::BinaryLink { end feature p references x; end feature q references y; } }
}
```
)md"},
    {"connector-related-features", R"md(This checks that a concrete connector has at least two ends, its own or those of a general connector or association.

A connector connects features; one with fewer than two ends connects nothing. A connector meant only as a general for others is declared `abstract`.

## Example

This is reported:

```kerml
package P {
    class A { connector c; } // error: A concrete connector must have at least two related elements
}
```

Fixed:

```kerml
package P {
    class A { feature x; feature y; connector c from x to y; }
}
```
)md"},
    {"behavior-specialization", R"md(This checks that a behavior (such as an action or state definition) does not specialize a structure (such as a part or item definition).

Behaviors are things that happen; structures are things that exist. A behavior refers to the structures it involves through its parameters instead.

## Example

This is reported:

```sysml
package P {
    part def Car;
    action def B :> Car; // error: A behavior must not specialize a structure
}
```

Fixed:

```sysml
package P {
    part def Car;
    action def B {
        in car : Car;
    }
}
```
)md"},
    {"metadata-feature-body", R"md(This checks that each feature in the body of a metadata feature redefines exactly one feature, inherited by the metadata feature, and is not named.

The body of a metadata feature gives values to the features of its metadata definition; it cannot declare features of its own. A name would declare a new feature, and redefining two features at once gives one value to both.

## Example

This is reported:

```sysml
package P {
    metadata def M { attribute a; attribute b; }
    part x {
        @M { :>> a :>> b = 1; } // error: Metadata body feature must redefine exactly one owning type feature
    }
}
```

Fixed:

```sysml
package P {
    metadata def M { attribute a; attribute b; }
    part x {
        @M { :>> a = 1; :>> b = 1; }
    }
}
```
)md"},
    {"metadata-feature-metaclass", R"md(This checks that a metadata feature is typed by exactly one metaclass (a metadata definition), counting the most specific one when several are related. Typing by an abstract metaclass is reported under `metadata-feature-metaclass-not-abstract`.

The metaclass says what the metadata is; with two unrelated ones the metadata would have to be both at once. The notation names one metaclass, so this mostly guards models built through the programming interface.
)md"},
    {"metadata-feature-metaclass-not-abstract", R"md(This checks that a metadata feature is not typed by an abstract metaclass.

An abstract metadata definition is a general for others and has no metadata of its own; use one of its specializations.

## Example

This is reported:

```sysml
package P {
    abstract metadata def M;
    part x {
        @M; // error: Metadata feature cannot be typed by an abstract metaclass
    }
}
```

Fixed:

```sysml
package P {
    metadata def M;
    part x {
        @M;
    }
}
```
)md"},
    {"metadata-feature-annotated-element", R"md(This checks that a metadata feature annotates only elements of the metaclasses its definition allows. A metadata definition restricts what it may annotate by features that specialize `annotatedElement` and are typed by library metaclasses such as `SysML::PartUsage`; an annotated element must be an instance of the metaclasses of at least one of them.

A metadata definition made for parts says nothing sensible about a package; the restriction catches metadata attached to the wrong element.

## Example

This is reported:

```sysml
package P {
    metadata def M {
        :> annotatedElement : SysML::PartUsage;
    }
    package Q {
        @M; // error: Metadata feature cannot annotate Package
    }
}
```

Fixed:

```sysml
package P {
    metadata def M {
        :> annotatedElement : SysML::PartUsage;
    }
    part q {
        @M;
    }
}
```
)md"},
    {"invocation-expression-parameter-redefinition", R"md(This checks that every argument of an invocation binds an input parameter of what it invokes: written by name, the name must be an `in` or `inout` parameter; written by position, there must be a parameter at that position.

An argument that binds no input gives the invoked calculation or action a value it never reads, which is most often a misspelt name or one argument too many. Arguments bound twice, inputs left without argument, and invocations of something that is not a behavior are reported under the further codes of this rule.

## Example

This is reported:

```sysml
package P {
    calc def F { in attribute a; out attribute b; }
    attribute x = F(a = 0, b = 1); // error: Unexpected argument: invocation expression argument must redefine an input feature
}
```

Fixed:

```sysml
package P {
    calc def F { in attribute a; out attribute b; }
    attribute x = F(a = 0);
}
```
)md"},
    {"invocation-expression-instantiated-type", R"md(This checks that an invocation invokes a behavior (a calculation, action, constraint and the like), or a feature typed by a single behavior.

Only behaviors take arguments and give a result; invoking an attribute definition or a part says nothing that can be evaluated. To make an instance of a structure, use `new`.

## Example

This is reported:

```sysml
package P {
    attribute def A;
    attribute a = A(); // error: Invocation expression must invoke a `Behavior` or a feature typed by a single `Behavior`
}
```

Fixed:

```sysml
package P {
    calc def A;
    attribute a = A();
}
```
)md"},
    {"invocation-expression-no-duplicate-parameter-redefinition", R"md(This checks that no two arguments of an invocation bind the same parameter.

A parameter takes one value per invocation; with two arguments for it, one of them would be silently dropped.

## Example

This is reported:

```sysml
package P {
    calc def F { in attribute a; in attribute b; }
    attribute x = F(a = 0, a = 1); // error: Feature already bound
}
```

Fixed:

```sysml
package P {
    calc def F { in attribute a; in attribute b; }
    attribute x = F(a = 0, b = 1);
}
```
)md"},
    {"invocation-expression-owned-features", R"md(This checks that an invocation owns no features other than its input arguments and its result.

The arguments of an invocation are its inputs and its value is its result; any other feature it owned would have no meaning. The notation only writes arguments, so this guards models built through the programming interface.
)md"},
    {"invocation-expression-missing-arguments", R"md(This checks that every input parameter of an invoked behavior gets an argument, unless the parameter has a default value. It is a warning by default; the lint setting `invocation-expression-missing-arguments` changes its severity or turns it off.

An input without argument or default has no value during the evaluation, which is most often an argument forgotten.

## Example

This is reported:

```sysml
package P {
    calc def C { in attribute x; in attribute y default 3; }
    attribute v = C(y = 2); // warning: Argument missing for parameter `x`
}
```

Fixed:

```sysml
package P {
    calc def C { in attribute x; in attribute y default 3; }
    attribute v = C(x = 2);
}
```
)md"},
    {"constructor-expression-result-feature-redefinition", R"md(This checks that every argument of a `new` expression binds a public feature of the constructed type: written by name, the name must be such a feature; written by position, there must be one at that position.

An argument that binds no public feature gives the new instance a value that no feature holds, which is most often a misspelt name or one argument too many. Features bound twice are reported under `constructor-expression-no-duplicate-feature-redefinition`.

## Example

This is reported:

```sysml
package P {
    attribute def A { attribute x; }
    attribute a = new A(1, 2); // error: Unexpected argument: constructor expression argument must redefine a public feature
}
```

Fixed:

```sysml
package P {
    attribute def A { attribute x; }
    attribute a = new A(1);
}
```
)md"},
    {"constructor-expression-no-duplicate-feature-redefinition", R"md(This checks that no two arguments of a `new` expression bind the same feature.

A feature of the new instance takes one value from its construction; with two arguments for it, one of them would be silently dropped.

## Example

This is reported:

```sysml
package P {
    attribute def A { attribute x; attribute y; }
    attribute a = new A(x = 1, x = 2); // error: Feature already bound
}
```

Fixed:

```sysml
package P {
    attribute def A { attribute x; attribute y; }
    attribute a = new A(x = 1, y = 2);
}
```
)md"},
    {"constructor-expression-owned-features", R"md(This checks that a `new` expression owns no features other than its result, whose features carry the arguments.

The arguments of a construction bind features of the new instance, which is the expression's result; any other feature it owned would have no meaning. The notation only writes arguments, so this guards models built through the programming interface.
)md"},
    {"annotation-annotating-element", R"md(This checks that an annotation either owns its annotating element or is owned by it.

An annotation ties a comment or metadata to what it annotates; one that neither owns nor is owned by its comment or metadata belongs to nothing. The notation always writes one of the two, so this guards models built through the programming interface.
)md"},
    {"cross-subsetting-crossed-feature", R"md(This checks that an end feature crosses a chain of exactly two features that starts at the opposite end (`crosses b.f` in an association with the ends `a` and `b`). An end that crosses without being one of two or more ends is reported under `cross-subsetting-crossing-feature`.

Crossing says that the values of an end, seen from one value of the opposite end, are the values of a feature of that opposite end; the chain must therefore begin at the opposite end and name one feature of it.

## Example

This is reported:

```kerml
package P {
    class A { feature f : A; }
    assoc X {
        end feature a : A crosses a.f; // error: Cross subsetting must chain through an opposite end feature
        end feature b : A;
    }
}
```

Fixed:

```kerml
package P {
    class A { feature f : A; }
    assoc X {
        end feature a : A crosses b.f;
        end feature b : A;
    }
}
```
)md"},
    {"cross-subsetting-crossing-feature", R"md(This checks that a feature that crosses another is an end feature of a type with two or more ends.

Crossing relates an end to the opposite ends of its association or connector; a feature that is not such an end has nothing to cross from.

## Example

This is reported:

```kerml
package P {
    class A { feature f : A; }
    class C {
        feature b : A;
        feature a : A crosses b.f; // error: Cross subsetting must be owned by one of two or more end features
    }
}
```

Fixed:

```kerml
package P {
    class A { feature f : A; }
    class C {
        feature b : A;
        feature a : A subsets b.f;
    }
}
```
)md"},
    {"feature-cross-feature-specialization", R"md(This checks that the cross feature of a feature specializes the cross features of the ends it redefines. Further checks of cross features are reported under `feature-cross-feature-type`, `feature-crossing-specialization`, `feature-end-multiplicity` and `feature-owned-cross-subsetting`.

An end that redefines another keeps its meaning: its values, seen from the opposite end, must still be values of what the redefined end crossed.
)md"},
    {"feature-cross-feature-type", R"md(This checks that a feature and the feature it crosses have the same types (their most specific ones).

The values of a crossing end are values of the crossed feature; with other types they could not be both.

## Example

This is reported:

```kerml
package P {
    class A;
    class B;
    assoc C {
        end feature b : A { feature c : A; }
        end feature c : B crosses b.c; // error: Cross feature must have same types as its feature
    }
}
```

Fixed:

```kerml
package P {
    class A;
    class B;
    assoc C {
        end feature b : A { feature c : A; }
        end feature c : A crosses b.c;
    }
}
```
)md"},
    {"feature-crossing-specialization", R"md(This checks that an end which owns a cross feature crosses that feature.

The feature an end declares as its own cross feature is the one its values must match; crossing another one leaves the declared one unused.
)md"},
    {"feature-end-multiplicity", R"md(This checks that the multiplicity written on an end feature is `[1]` (`[1..1]`).

An end of a link holds exactly one thing; how many links an end takes part in is given to its cross feature instead.

## Example

This is reported:

```kerml
package P {
    class A;
    assoc X {
        end feature a : A [0..1]; // error: End feature must have a multiplicity of [1..1], not [0..1]
        end feature b : A [1];
    }
}
```

Fixed:

```kerml
package P {
    class A;
    assoc X {
        end feature a : A [1];
        end feature b : A [1];
    }
}
```
)md"},
    {"feature-owned-cross-subsetting", R"md(This checks that a feature crosses at most one feature.

A feature has one cross feature; a second `crosses` could not be told apart from the first.

## Example

This is reported:

```kerml
package P {
    class A;
    assoc C {
        end feature b : A { feature c : A; }
        end feature c : A crosses b.c crosses b.c; // error: At most one cross subsetting is allowed
    }
}
```

Fixed:

```kerml
package P {
    class A;
    assoc C {
        end feature b : A { feature c : A; }
        end feature c : A crosses b.c;
    }
}
```
)md"},
    {"instantiation-expression-instantiated-type", R"md(This checks that an instantiation expression (an invocation or a construction) names the type it instantiates.

An invocation evaluates a function or behavior, a construction builds an instance of a type; without one there is nothing to evaluate. Names that do not resolve are reported by name resolution, and the notation always writes a name, so this guards models built through the programming interface.
)md"},
    {"element-filter-membership-condition-is-boolean", R"md(This checks that the condition of a `filter` is a Boolean expression.

A filter keeps the elements for which its condition is true; a condition with values of another type cannot say which. A metadata test such as `@Safety` is Boolean.

## Example

This is reported:

```sysml
package P {
    part x;
    filter 1 + 1; // error: Element filter condition must be boolean evaluable
}
```

Fixed:

```sysml
package P {
    part x;
    filter true;
}
```
)md"},
    {"element-filter-membership-condition-is-model-level-evaluable", R"md(This checks that the condition of a `filter` is model-level evaluable: it can be evaluated on the model alone, using only literals, metadata tests, the features of metaclasses and metadata, and the library's operator functions.

A filter is applied when names are resolved and when a view is built, before any instance exists; a condition that reads a feature of the model's own instances cannot be evaluated then.

## Example

This is reported:

```sysml
package P {
    part def D { attribute flag : ScalarValues::Boolean; }
    filter D::flag; // error: Element filter condition must be model-level evaluable
}
```

Fixed:

```sysml
package P {
    part def D { attribute flag : ScalarValues::Boolean; }
    filter true;
}
```
)md"},
    {"feature-chain-expression-conformance", R"md(This checks that in a feature chain expression (`a.b`) the target feature is a feature of what the source evaluates to: the type of the source's result specializes every featuring type of the target.

A chain expression looks the target feature up on the values of its source; when the target is featured by a type that those values are not, the lookup finds nothing.

## Example

This is reported:

```kerml
package P {
    class D;
    class E;
    feature A : E { feature B featured by D; }
    feature a = A.B; // error: Feature chain target feature must be valid
}
```

Fixed:

```kerml
package P {
    class E;
    feature A : E { feature B; }
    feature a = A.B;
}
```
)md"},
    {"feature-constant-is-variable", R"md(This checks that a `constant` feature is also variable. Further flag combinations of features are reported under `feature-end-no-direction`, `feature-end-not-derived-abstract-composite-or-portion`, `feature-is-variable` and `feature-portion-not-variable`.

`constant` says that a variable feature keeps its value over the life of its occurrence; on a feature that cannot change anyway it says nothing. The features of occurrences (parts, actions, connections) are variable.

## Example

This is reported:

```sysml
package P {
    attribute def A {
        constant attribute x; // error: A `constant` feature must also be `variable`
    }
}
```

Fixed:

```sysml
package P {
    part def A {
        constant attribute x;
    }
}
```
)md"},
    {"feature-end-no-direction", R"md(This checks that an `end` feature has no direction.

The ends of an association or connector say what it relates, not what flows through it; directions belong to the features of the ends. In the notation a direction written after `end` belongs to the end's own feature (`end in a : T;`), so this guards models built through the programming interface.
)md"},
    {"feature-end-not-derived-abstract-composite-or-portion", R"md(This checks that an `end` feature is not `derived`, `abstract` (nor a `variation`), `composite` or a `portion`.

An end names the things a link relates: they are given, not computed, they exist apart from the link, and they are whole things. In the notation such keywords written after `end` belong to the end's own feature, so this guards models built through the programming interface.
)md"},
    {"feature-is-variable", R"md(This checks that a variable feature (`var`, or `const`, which implies it) is owned by an occurrence: a class, a kind of class, or a type that specializes `Occurrences::Occurrence`.

A variable feature has values that change over time; only the features of an occurrence, which exists in time, can do so.

## Example

This is reported:

```kerml
package P {
    var feature x; // error: A `variable` feature must be owned by an occurrence
}
```

Fixed:

```kerml
package P {
    class C {
        var feature x;
    }
}
```
)md"},
    {"feature-portion-not-variable", R"md(This checks that a `portion` feature is not variable.

A portion (a time slice or snapshot) of an occurrence is fixed by the occurrence it is a portion of; it cannot change over time itself.

## Example

This is reported:

```kerml
package P {
    class A {
        portion var feature x; // error: A feature with `portion` cannot be `variable`
    }
}
```

Fixed:

```kerml
package P {
    class A {
        portion feature x;
    }
}
```
)md"},
    {"global-namespace-distinguishability", R"md(This checks that a name declared at the top level of a file is not declared at the top level of another file of the project too. Its severity is set by the lint setting `global-namespace-distinguishability` (a warning by default); `off` turns it off.

The top levels of all files share one global scope, so a reference to a name declared in two files cannot tell which one is meant. For example, when `one.sysml` holds `package Vehicles;` and `two.sysml` holds `package Vehicles;` as well, both declarations are reported; renaming one of them (`package Trucks;`) or merging the two packages into one file fixes it.

## Options

- `lint.global-namespace-distinguishability`

  Allows controlling the diagnostic severity, e.g. `off` to disable it.
)md"},
    {"standard-library-package", R"md(This checks that user library packages are not marked `standard`.

Only the packages of the standard library that ships with the toolkit are `standard`; a project's own library package marked so would pass for part of it.

## Example

This is reported:

```sysml
standard library package Units; // error: User library packages should not be marked as `standard`
```

Fixed:

```sysml
library package Units;
```

## Options

- `lint.standard-library-package`

  Allows controlling the diagnostic severity, e.g. `off` to disable it.
)md"},
    {"feature-reference-expression-referent-is-feature", R"md(This checks that a feature reference expression refers to a feature.

An expression that names an element evaluates to the values of a feature; a package or a definition has no values. A name that resolves to no element at all is reported by name resolution instead.

This is impossible to trigger through textual syntax once names are resolved to features as the notation requires. It guards models built or changed through the programming interface.
)md"},
    {"attribute-definition-features", R"md(This checks that all attribute definition features are referential
(non-composite).

More precisely, it checks that every feature an attribute definition inherits is
referential.

An attribute value is data: it has no parts of its own, so it cannot inherit
composite features (parts, items, occurrences it would own). Each specialization
through which composite features arrive is reported once, listing those
features; a feature the attribute definition redefines is not reported.
Specializing a part definition is also reported by `data-type-specialization`.

## Example

This is reported:

```sysml
package P {
    part def Engine {
        part cylinder;
    }
    attribute def EngineData :> Engine; // error: Features inherited by an attribute definition must be referential
}
```

Fixed:

```sysml
package P {
    part def Engine {
        part cylinder;
    }
    attribute def EngineData { // ok
        ref part engine : Engine;
    }
}
```
)md"},
    {"attribute-usage-features", R"md(This checks that all attribute usage features are referential (non-composite).

More precisely, it checks that every feature an attribute usage inherits is
referential.

An attribute value is data: typing or subsetting an attribute by something with
composite features would give the data parts of its own. Occurrences, items and
parts all have composite features (those of the standard library included), so
an attribute is typed by attribute definitions. Each typing or subsetting
through which composite features arrive is reported once, listing those
features; a feature the attribute redefines is not reported.

## Example

This is reported:

```sysml
package P {
    occurrence def Engine {
        occurrence ignition;
    }
    attribute engineData : Engine; // error: Features inherited by an attribute usage must be referential
}
```

Fixed:

```sysml
package P {
    attribute def EngineData {
        attribute cylinders : ScalarValues::Integer;
    }
    attribute engineData : EngineData; // ok
}
```
)md"},
    {"occurrence-usage-individual-definition", R"md(This checks that occurrence usages are typed by at most one `individual`
occurrence definition.

More precisely, it checks that an occurrence usage is typed by at most one
individual occurrence definition.

An individual definition stands for exactly one thing; an occurrence typed by
two unrelated individuals would have to be two things at once. When one of the
individual definitions specializes the other, only the more specific one counts.

## Example

This is reported:

```sysml
package P {
    individual occurrence def Alice;
    individual occurrence def Bob;
    occurrence person : Alice, Bob; // error: Occurrence definition may have at most one individual occurrence definition
}
```

Fixed:

```sysml
package P {
    individual occurrence def Alice;
    individual occurrence def Bob;
    occurrence person : Alice; // ok
}
```
)md"},
    {"occurrence-usage-individual-usage", R"md(This checks that `individual` occurrence usages are typed by `individual`
occurrence definitions.

More precisely, it checks that an occurrence usage marked `individual` is typed
by an individual occurrence definition.

An individual usage stands for the one thing its individual definition
describes; without such a definition there is nothing to say which thing that
is.

## Example

This is reported:

```sysml
package P {
    occurrence def Person;
    individual occurrence alice : Person; // error: Individual occurrence usage must have an individual definition
}
```

Fixed:

```sysml
package P {
    occurrence def Person;
    individual occurrence def Alice :> Person;
    individual occurrence alice : Alice; // ok
}
```
)md"},
    {"while-loop-action-usage-parameters", R"md(This checks that while loops have at least an argument and a body action
parameters.

More precisely, it checks that a while loop action has its condition and its
body action.

A while loop repeats its body while its condition holds; a loop written with
`loop` instead of `while` runs until its `until` condition, its own condition
being implied once the model is resolved. The notation always gives a loop a
body, so this is impossible to trigger through textual syntax in a resolved
model. It guards models built through the programming interface.
)md"},
    {"trigger-invocation-expression-after-argument", R"md(This checks that `after` expression is a duration value.

More precisely, it checks that the argument of an `after` trigger is a duration.

`after` waits for an amount of time to pass, so its argument must be a
`DurationValue`: a value with a duration unit such as `30 [SI::s]`, a feature
typed by a duration, or a sum, difference or remainder of durations.

## Example

This is reported:

```sysml
package P {
    action a {
        accept after 30 [SI::m]; // error: An after expression must be a DurationValue
    }
}
```

Fixed:

```sysml
package P {
    action a {
        accept after 30 [SI::s]; // ok
    }
}
```
)md"},
    {"trigger-invocation-expression-at-argument", R"md(This checks that `at` expression is a time instant value.

More precisely, it checks that the argument of an `at` trigger is a time
instant.

`at` waits for a moment in time, so its argument must be a `TimeInstantValue`: a
feature typed by one, or an instant plus or minus a duration. A value with a
duration unit is an amount of time, not a moment.

## Example

This is reported:

```sysml
package P {
    action a {
        accept at 4 [SI::s]; // error: An at expression must be a TimeInstantValue
    }
}
```

Fixed:

```sysml
package P {
    attribute deadline : Time::TimeInstantValue;
    action a {
        accept at deadline; // ok
    }
}
```
)md"},
    {"trigger-invocation-expression-when-argument", R"md(This checks that `when` expression has a boolean result type.

More precisely, it checks that the argument of a `when` trigger is a Boolean.

`when` waits for a condition to become true, so its argument must be a Boolean
expression or a reference to a Boolean feature.

## Example

This is reported:

```sysml
package P {
    action a {
        accept when 42; // error: A when expression must be a Boolean
    }
}
```

Fixed:

```sysml
package P {
    attribute ready : ScalarValues::Boolean;
    action a {
        accept when ready; // ok
    }
}
```
)md"},
    {"transition-feature-membership-guard-expression", R"md(This checks that `if` transition member is a boolean expression.

More precisely, it checks that the guard of a transition is a Boolean
expression.

A transition is taken only when its guard holds, so the guard must evaluate to
true or false.

## Example

This is reported:

```sysml
package P {
    state def S {
        state on;
        state off;
        transition first on if 42 then off; // error: Transition guard must be an expression which evaluates to boolean
    }
}
```

Fixed:

```sysml
package P {
    state def S {
        state on;
        state off;
        transition first on if true then off; // ok
    }
}
```
)md"},
    {"transition-usage-parameters", R"md(This checks that transitions have an implicit transition link source, and if
they have `accept` actions - also have an implicit `payload`.

More precisely, it checks that a transition has its implied input parameters:
the source it leaves and, when it has a trigger, the payload the trigger
accepts.

The notation always gives a transition these parameters, so this is impossible
to trigger through textual syntax. It guards models built through the
programming interface.
)md"},
    {"transition-usage-succession", R"md(This checks that transitions transition to an action usage.

More precisely, it checks that a transition owns a succession and that the
succession leads to an action, such as a state.

A transition moves from its source to its target; what it moves to must be
something that can be performed next.

## Example

This is reported:

```sysml
package P {
    state def S {
        state on;
        part off;
        transition first on then off; // error: A transition succession must target an action usage
    }
}
```

Fixed:

```sysml
package P {
    state def S {
        state on;
        state off;
        transition first on then off; // ok
    }
}
```
)md"},
    {"transition-usage-trigger-actions", R"md(This checks that transitions that start not from states have no trigger actions
(`accept`).

More precisely, it checks that a transition with a trigger (`accept`) leaves a
state.

Only a state waits for something to happen; a transition leaving an action is
taken when the action is done, so a trigger on it would never be waited for.

## Example

This is reported:

```sysml
package P {
    state def A {
        action work;
        state rest;
        transition first work
            accept Stop // error: A transition with an accepter must have a state as its source
            then rest;
    }
    item def Stop;
}
```

Fixed:

```sysml
package P {
    state def A {
        state work;
        state rest;
        transition first work
            accept Stop // ok
            then rest;
    }
    item def Stop;
}
```
)md"},
    {"quantity-operator-expression", R"md(This checks that the second argument to quantity expressions is a measurement
unit.

More precisely, it checks that the unit written in brackets after a value is a
measurement unit.

Its severity is set by the lint setting `quantity-operator-expression`; `off`
turns it off.

In `5 [SI::m]` the bracket gives the unit of the value; anything else in the
brackets, such as a number, gives a quantity without a unit.

## Example

This is reported:

```sysml
package P {
    attribute x = 5 [4]; // error: Invalid quantity expression, expected a measurement unit as the second argument
}
```

Use a measurement unit:

```sysml
package P {
    attribute x = 5 [SI::m]; // ok
}
```

Or a measurement unit with prefix:

```sysml
package P {
    attribute x = 5 [SI::milli * SI::m]; // ok
}
```

## Options

- `lint.quantity-operator-expression`

  Allows controlling the diagnostic severity, e.g. `off` to disable it.
)md"},
};

}  // namespace

std::string_view documentation(std::string_view code) noexcept {
    const auto* it = std::find_if(std::begin(entries), std::end(entries),
                                  [&](const CodeDocumentation& entry) { return entry.code == code; });
    return it != std::end(entries) ? it->text : std::string_view();
}

std::span<const CodeDocumentation> all_documentation() noexcept { return entries; }

}  // namespace radude::sysml::rules
