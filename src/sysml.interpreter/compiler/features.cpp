// Feature access: a reference to a feature becomes the values of the feature
// in the current scope. Bound parameters are found in the frames; other
// features are resolved against the scope (taking redefinitions into
// account) and their value expressions evaluated in the scope of the
// element that owns the value.

#include "compiler/internal.hpp"

#include "radude/core/contracts.hpp"
#include "radude/sysml.interpreter/builtins.hpp"
#include "radude/sysml.interpreter/operators.hpp"
#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.interpreter/reflection.hpp"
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
    if (eval_mode == 1 && evaluate_unit(feature, member_access)) return;
    access_feature(feature, member_access);
}

void Internal::access_self_feature(const Feature& feature, std::uint32_t skip, bool member_access) {
    const Value& scope = member_access ? operands.back() : scope_value();
    if (scope.is_element()) {
        access_feature(feature, member_access);
        return;
    }
    // The chain stops here; the value reached so far stays.
    RADUDE_PRECONDITION(skip <= commands.size(), "the commands to skip are scheduled");
    commands.resize(commands.size() - skip);
    if (!member_access && skip >= 2) operands.emplace_back();
}

// Unit mode: a unit evaluates to its scale factor in SI units. Returns false
// when the feature is no unit and is accessed normally.
bool Internal::evaluate_unit(const Feature& feature, bool member_access) {
    const LibraryCache& lib = context->library();
    if (member_access && lib.unit_prefix_conversion_factor != nullptr &&
        &feature.document_ref() == &lib.unit_prefix_conversion_factor->document_ref() && !operands.empty() &&
        !operands.back().is_element())
        return true;
    if (lib.unit_prefix != nullptr && lib.unit_prefix_conversion_factor != nullptr &&
        specializes(feature, *lib.unit_prefix)) {
        const Feature& factor = *lib.unit_prefix_conversion_factor;
        const Element* owner = feature.owner_link();
        if (owner != nullptr && is<Type>(*owner)) {
            push({.kind = Cmd::AccessSelfFeature, .flag = 1, .a = &factor});
            access_feature(feature, member_access);
        } else if (feature.value_expression() != nullptr) {
            push({.kind = Cmd::AccessSelfFeature, .flag = 1, .a = &factor});
            compile(feature.value_expression());
        } else {
            push_frame(Value(&feature), -1);
            push({.kind = Cmd::PopFrame});
            access_feature(factor, false);
        }
        return true;
    }
    if (is_standard_library_element(feature)) {
        auto name = feature.declared_name();
        if (name && name->view() == "kilogram") {
            operands.emplace_back(1.0);
            return true;
        }
        if (name && name->view() == "gram") {
            operands.emplace_back(0.001);
            return true;
        }
    }
    // Units reached by member access are accessed as features.
    if (member_access || lib.unit_conversion == nullptr || lib.conversion_factor == nullptr ||
        lib.reference_unit == nullptr)
        return false;
    // factor(conversion) * factor(referenceUnit), with the conversion as self.
    auto schedule_chain = [&] {
        push({.kind = Cmd::PopFrame});
        push({.kind = Cmd::ApplyBinary, .code = op::Multiply});
        push({.kind = Cmd::AccessSelfFeature, .count = 1, .a = lib.reference_unit});
        push({.kind = Cmd::AccessSelfFeature, .count = 2, .a = lib.conversion_factor});
    };
    if (const Expression* value = feature.value_expression()) {
        schedule_chain();
        push({.kind = Cmd::PushValueFrame});
        push({.kind = Cmd::AccessSelfFeature, .flag = 1, .count = 5, .a = lib.unit_conversion});
        compile(value);
        return true;
    }
    auto found = get_member_feature(Value(static_cast<const Element*>(&feature)), *lib.unit_conversion, false);
    const Feature* conversion = found && found->is_element() ? as<Feature>(found->element()) : nullptr;
    if (conversion == nullptr) return false;
    bool defined = conversion != lib.unit_conversion &&
                   (conversion->owned_relationship_list().size() != 0 || conversion->value_expression() != nullptr);
    if (!defined) {
        operands.emplace_back(1.0);  // a base unit
        return true;
    }
    schedule_chain();
    if (const Expression* value = conversion->value_expression()) {
        push({.kind = Cmd::PushValueFrame});
        compile(value);
    } else {
        push_frame(Value(static_cast<const Element*>(conversion)), -1);
    }
    return true;
}

void Internal::read_reflected_property(const Feature& feature, const Value& scope) {
    auto read = detail::read_reflected_property(*context, feature, scope);
    if (!read) {
        error(read.error().code, here(), "{}", read.error().message);
        return;
    }
    if (context->failed()) return;
    operands.push_back(std::move(*read));
}

void Internal::access_feature(const Feature& feature, bool member_access) {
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
    if (detail::reads_by_reflection(feature, scope)) {
        read_reflected_property(feature, scope);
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
