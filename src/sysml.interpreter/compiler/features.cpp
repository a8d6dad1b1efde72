// Feature access: a reference to a feature becomes the values of the feature
// in the current scope. Bound parameters are found in the frames; other
// features are resolved against the scope (taking redefinitions into
// account) and their value expressions evaluated in the scope of the
// element that owns the value.

#include "compiler/internal.hpp"

#include "radude/sysml.interpreter/builtins.hpp"
#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.model/derived_properties.hpp"
#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/placeholders.hpp"

namespace radude::sysml::vm::detail {

namespace {

// The standard-library feature `name` of the library type `owner`.
bool is_library_feature(const Feature& f, std::string_view owner, std::string_view name) {
    if (!is_standard_library_element(f)) return false;
    auto declared = f.declared_name();
    const Element* o = f.owner_link();
    auto owner_name = o != nullptr ? o->name() : std::nullopt;
    return declared && declared->view() == name && owner_name && owner_name->view() == owner;
}

const Value* find_binding(const Frame& frame, const Feature& feature) {
    for (auto& [f, v] : frame.bindings)
        if (f == &feature) return &v;
    return nullptr;
}

}  // namespace

void Internal::compile_feature_reference(const Element& node) {
    trace.push_back(&node);
    push({.kind = Cmd::LeaveElement});
    const Feature* r = referent(*unchecked_as<FeatureReferenceExpression>(&node));
    if (r == nullptr || is_placeholder(*r)) {
        error("reference-error", node, "Cannot access values of an unlinked feature");
        return;
    }
    if (r->owner_link() == &node && is<Expression>(*r)) {
        // A body written in place evaluates to the expression itself, which a
        // higher-order built-in can call.
        operands.emplace_back(static_cast<const Element*>(r));
        return;
    }
    evaluate_feature(*r, false);
}

void Internal::evaluate_feature(const Feature& feature, bool member_access) {
    if (auto constant = find_builtin_constant(feature)) {
        if (member_access) operands.pop_back();
        operands.push_back(builtin_constant_value(*constant));
        return;
    }
    const LibraryCache& lib = context->library();
    auto is_or_specializes = [](const Feature& f, const Feature* handle) {
        return handle != nullptr && (&f == handle || specializes(f, *handle));
    };
    if (is_or_specializes(feature, lib.self) || is_library_feature(feature, "Anything", "self")) {
        if (!member_access) operands.push_back(scope_value());
        return;
    }
    Value scope = member_access ? pop_value() : scope_value();
    if (is_or_specializes(feature, lib.annotated_element) ||
        is_library_feature(feature, "Metaobject", "annotatedElement")) {
        auto annotated = get_annotated_elements(context->library(), scope);
        if (!annotated) {
            error("type-error", here(), "Cannot access annotated elements of non-metadata feature");
            return;
        }
        operands.push_back(std::move(*annotated));
        return;
    }
    if (scope.is_metaclass()) {
        // Metamodel properties are read by reflection getters, which this
        // feature does not have.
        error("type-error", here(), "No reflection associated with {}", element_text(feature));
        return;
    }
    if (eval_mode == 2 && scope.is_null()) {
        operands.emplace_back(static_cast<const Element*>(&feature));
        return;
    }
    std::int64_t frame_index = innermost_frame();
    Value found;
    while (true) {
        if (!member_access) {
            if (const Value* bound = find_binding(frames[static_cast<std::size_t>(frame_index)], feature)) {
                operands.push_back(*bound);
                return;
            }
        }
        auto members = get_member_feature(scope, feature, false);
        if (!members) {
            error("type-error", here(), "{}", members.error().message);
            return;
        }
        found = std::move(*members);
        std::int64_t parent = frames[static_cast<std::size_t>(frame_index)].parent;
        if (found.size() == 1 && !member_access && parent >= 0 && found.is_element() &&
            found.element() == &feature) {
            frame_index = parent;
            scope = frames[static_cast<std::size_t>(frame_index)].self;
            continue;
        }
        break;
    }
    std::uint64_t count = found.size();
    if (count == 0) {
        operands.emplace_back();
        return;
    }
    auto elements = found.as_elements();
    if (!elements) {
        error("type-error", here(), "Non-features cannot be evaluated");
        return;
    }
    std::int64_t frame_parent = frames[static_cast<std::size_t>(frame_index)].parent;
    const Value& innermost_self = frames.back().self;
    if (count > 1) push({.kind = Cmd::ConcatValues, .count = static_cast<std::uint32_t>(count)});
    for (std::size_t i = elements->size(); i-- > 0;) {
        const Feature* f = as<Feature>((*elements)[i]);
        if (f == nullptr || f->value_expression() == nullptr) {
            push({.kind = Cmd::PushElement, .a = (*elements)[i]});
            continue;
        }
        auto item = scope.item(static_cast<std::int64_t>(i));
        const Element* s = item && item->kind == ValueType::Element ? item->element : nullptr;
        if (scope.is_element()) s = scope.element();
        bool own_scope = innermost_self.is_element() && innermost_self.element() == s;
        if (s != nullptr && is<Type>(*s) && !own_scope) {
            push({.kind = Cmd::PopFrame});
            compile(f->value_expression());
            push({.kind = Cmd::PushFrame, .a = s, .parent = frame_parent});
        } else {
            compile(f->value_expression());
        }
    }
}

}  // namespace radude::sysml::vm::detail
