#pragma once
// Models built from text keep their references unresolved. The rules on a
// type relating to itself are shown on them by pointing the last heritage or
// type relationship of the type named `B` (or `b`) back at it, which is what name
// resolution does for a reference to `B` written inside `B`.

#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/generated/classes.hpp>

#include <gtest/gtest.h>

#include <string_view>

namespace radude::sysml::testing {

enum class Adjust { None, HeritageToSelf, OperatorToSelf };

inline Type* find_type(GeneratedDocument& document, std::string_view name) {
    Type* found = nullptr;
    document.for_each_of_subtype(Types::Type, [&](Element& e) {
        if (auto n = e.name(); n && n->view() == name) found = static_cast<Type*>(&e);
    });
    return found;
}

inline void point_last_at_self(GeneratedDocument& document, Adjust adjust) {
    if (adjust == Adjust::None) return;
    Type* b = find_type(document, "B");
    if (b == nullptr) b = find_type(document, "b");
    ASSERT_NE(b, nullptr);
    auto& list = adjust == Adjust::HeritageToSelf ? b->heritage() : b->type_relationships();
    ASSERT_GT(list.size(), 0u);
    const std::uint32_t last = list.size() - 1;
    list.replace_at_unchecked(last, *list.relationship_at(last), *b);
}

}  // namespace radude::sysml::testing
