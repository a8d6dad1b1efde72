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

/// `HeritageToPrevious` points the last heritage entry of `B` at the type
/// declared just before `B` in the same namespace, as resolving `:> X` does
/// when `X` is that type.
enum class Adjust { None, HeritageToSelf, OperatorToSelf, HeritageToPrevious };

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
    auto& list = adjust == Adjust::OperatorToSelf ? b->type_relationships() : b->heritage();
    ASSERT_GT(list.size(), 0u);
    const std::uint32_t last = list.size() - 1;
    Element* target = b;
    if (adjust == Adjust::HeritageToPrevious) {
        target = nullptr;
        const auto& members = b->owning_namespace()->owned_relationship_list();
        for (std::uint32_t i = 0; i < members.size() && members.elements()[i] != b; ++i)
            if (is<Type>(members.elements()[i])) target = members.elements()[i];
        ASSERT_NE(target, nullptr);
    }
    list.replace_at_unchecked(last, *list.relationship_at(last), *target);
}

}  // namespace radude::sysml::testing
