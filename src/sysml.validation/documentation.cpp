// The documentation of every rule code. Each text shows a failing example in
// its first code block and the fixed model in its second; both are checked
// by the tests, so they stay true.

#include "documentation.hpp"

#include <algorithm>
#include <array>

namespace radude::sysml::rules {

namespace {

constexpr CodeDocumentation entries[] = {
    {"element-is-implied-included", R"md(Checks that an element which has not been through name resolution carries no implied relationships.

Implied relationships (the specializations and memberships that resolution adds on its own) are only meaningful once the element has been resolved; an unresolved element that already has them was built inconsistently, for example by a tool that wrote the model directly. No textual model can trigger this rule: it guards models built through the programming interface.
)md"},
    {"import-explicit-visibility", R"md(Checks that every import states its visibility.

An import without `public` or `private` is public by default, which re-exports everything it imports to every user of the namespace. Writing the visibility makes that choice visible.

Failing:

```sysml
package P {
    package Q;
    import Q::*;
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
    {"import-top-level-visibility", R"md(Checks that an import written at the top level of a file is private.

The top level of every file shares one global scope: a public top-level import would make the imported names visible in every other file of the project.

Failing:

```sysml
package Q;
public import Q::*;
```

Fixed:

```sysml
package Q;
private import Q::*;
```
)md"},
    {"namespace-distinguishability", R"md(Checks that the members of a namespace can be told apart by name: no member may reuse the name or short name of another member of the same namespace, nor of a member it inherits.

A name that refers to two members makes every reference to it ambiguous. An inherited member that should be replaced is redefined instead (`:>>`).

Failing:

```sysml
package P {
    part def A;
    part def A;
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
    {"specialization-specific-not-conjugated", R"md(Checks that a conjugated type is not also specialized.

A conjugated type takes all its features from the type it conjugates, with their directions reversed; a further specialization would add features the conjugation does not know about.

Failing:

```kerml
package P {
    class A;
    class B ~ A;
    specialization subclassifier B specializes A;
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
    {"type-at-most-one-conjugator", R"md(Checks that a type conjugates at most one other type.

A conjugated type is the mirror image of exactly one type; two conjugations give it two contradicting sets of features.

Failing:

```kerml
package P {
    class A;
    class C;
    class B ~ A;
    conjugation B conjugates C;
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
    {"type-differencing-types-not-self", R"md(Checks that a type does not take its own difference.

The difference of a type with itself is empty, which is never what is meant.

Failing:

```kerml
package P {
    class A;
    class B differences A, B;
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
    {"type-intersecting-types-not-self", R"md(Checks that a type does not intersect with itself.

A type that intersects itself refers to its own definition, which leaves its instances undetermined.

Failing:

```kerml
package P {
    class A;
    class B intersects A, B;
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
    {"type-owned-differencing-not-one", R"md(Checks that a type that differences other types names at least two of them.

A difference needs a type and at least one type to take away from it; with a single type the relationship says nothing.

Failing:

```kerml
package P {
    class A;
    class B differences A;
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
    {"type-owned-intersecting-not-one", R"md(Checks that a type that intersects other types names at least two of them.

The intersection of a single type is that type; a specialization says the same more plainly.

Failing:

```kerml
package P {
    class A;
    class B intersects A;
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
    {"type-owned-multiplicity", R"md(Checks that a type owns at most one multiplicity.

A type's multiplicity bounds the number of its values; two multiplicities would give two different bounds.

Failing:

```kerml
package P {
    class B [1] {
        multiplicity [3];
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
    {"type-owned-unioning-not-one", R"md(Checks that a type that unions other types names at least two of them.

The union of a single type is that type; a specialization says the same more plainly.

Failing:

```kerml
package P {
    class A;
    class B unions A;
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
    {"type-unioning-types-not-self", R"md(Checks that a type does not union with itself.

A type that is the union of itself and others refers to its own definition, which leaves its instances undetermined.

Failing:

```kerml
package P {
    class A;
    class B unions A, B;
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
    {"multiplicity-range-bound-result-types", R"md(Checks that the bounds of a multiplicity range are integers, or natural numbers when the lint setting `multiplicity-range-bound-result-types` is `natural`. Negative bounds are reported under `multiplicity-range-bounds`.

A multiplicity counts values, so its bounds must be whole numbers.

Failing:

```sysml
package P {
    private import ScalarValues::*;
    attribute x : Real;
    part p [x];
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
)md"},
    {"multiplicity-range-bounds", R"md(Checks that the evaluated bounds of a multiplicity range are not negative.

A multiplicity counts values; a negative count has no meaning.

Failing:

```sysml
package P {
    part def A;
    part a : A [-1..2];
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
    {"type-specialization-not-self", R"md(Checks that a type does not specialize itself.

Every type already conforms to itself, so the specialization has no effect and is most likely a typo for another type.

Failing:

```sysml
package P {
    part def B :> B;
}
```

Fixed:

```sysml
package P {
    part def A;
    part def B :> A;
}
```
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
