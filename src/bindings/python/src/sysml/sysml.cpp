#include "sysml/sysml.hpp"

#include "casters/casters.hpp"
#include "sysml/class_tree.hpp"
#include "sysml/document.hpp"
#include "sysml/lazy_views.hpp"
#include "sysml/sema.hpp"
#include "sysml/wrap.hpp"

#include <radude/basic_parser/visitation.hpp>
#include <radude/sysml.model/generated/kinds.hpp>

#include <array>
#include <optional>
#include <span>
#include <string>

namespace pyb = pybind11;

namespace radude::py {

namespace {

using sysml::Element;
using sysml::Types;

// Feeds `step` every element an element directly owns, in visiting order,
// skipping entries without an element kind; `step` answers whether to stop.
template <class Step>
class OwnedVisitor final : public AstNodeVisitor<Element> {
public:
    explicit OwnedVisitor(Step& step) : step_(step) {}

    bool visit(std::span<Element* const> nodes) override {
        for (Element* node : nodes) {
            RADUDE_PRECONDITION(node != nullptr);
            if (static_cast<std::size_t>(node->type_id()) >= sysml::kind_count) continue;
            if (step_(*node)) return true;
        }
        return false;
    }
    bool visit(const NodeRefVector<Element>& nodes) override {
        const auto kinds = nodes.types();
        const auto elements = nodes.nodes();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            RADUDE_PRECONDITION(elements[i] != nullptr);
            if (kinds[i] >= sysml::kind_count) continue;
            if (step_(*elements[i])) return true;
        }
        return false;
    }

private:
    Step& step_;
};

template <class Step>
void visit_owned(pyb::handle owner, Step step) {
    const Element* element = nullptr;
    try {
        element = &pyb::cast<const Element&>(owner);
    } catch (const pyb::cast_error&) {
        throw std::runtime_error("bad cast");
    }
    OwnedVisitor<Step> visitor(step);
    element->do_visit(visitor);
}

constexpr VisitableOps kOwnedElements{
    [](pyb::handle owner, std::uint64_t index, bool& found) -> pyb::object {
        Element* item = nullptr;
        visit_owned(owner, [&](Element& e) {
            if (index-- != 0) return false;
            item = &e;
            return true;
        });
        found = item != nullptr;
        return found ? wrap_element(*item) : pyb::none();
    },
    [](pyb::handle owner) {
        std::uint64_t n = 0;
        visit_owned(owner, [&](Element&) {
            ++n;
            return false;
        });
        return n;
    },
    [](pyb::handle owner) {
        bool any = false;
        visit_owned(owner, [&](Element&) { return any = true; });
        return !any;
    },
    [](pyb::handle owner) {
        pyb::list out;
        visit_owned(owner, [&](Element& e) {
            out.append(wrap_element(e));
            return false;
        });
        return out;
    },
    [](pyb::handle owner, const pyb::object& visitor) {
        visit_owned(owner, [&](Element& e) { return visit_stops(visitor(wrap_element(e))); });
    },
};

void set_type_var(pyb::module_& module, const char* name, Types bound_kind, bool ast_node) {
    pyb::handle bound = ast_node ? ast_node_class() : model_class(bound_kind);
    if (!bound) throw std::runtime_error(fmt::format("no class registered as the bound of {}", name));
    module.attr(name) = pyb::module_::import("typing").attr("TypeVar")(name, pyb::arg("bound") = bound);
}

// The classes in kind order, each after its base: a base not created yet is
// created first. `TElement` follows `Element` at once, as it is bound to it.
void create_class_tree(pyb::module_& module, pyb::handle ast_node) {
    std::array<pyb::object, sysml::kind_count> classes;
    auto create = [&](auto& self, Types kind) -> pyb::handle {
        auto& slot = classes[static_cast<std::size_t>(kind)];
        if (slot) return slot;
        const Types base = base_kind(kind);
        pyb::handle base_class = kind == Types::Element ? ast_node : self(self, base);
        const std::string doc = model_class_doc(kind);
        slot = create_model_class(kind, module, base_class, doc.c_str());
        if (kind == Types::Element) set_type_var(module, "TElement", Types::Element, false);
        return slot;
    };
    for (std::size_t k = 0; k < sysml::kind_count; ++k) create(create, static_cast<Types>(k));
    seal_model_classes();
}

void bind_element_names() {
    auto element = pyb::reinterpret_borrow<pyb::object>(model_class(Types::Element));
    pyb::cpp_function name_getter([](const Element& e) { return e.name(); });
    pyb::cpp_function declared_getter([](const Element& e) { return e.declared_name(); });
    pyb::cpp_function declared_setter(
        [](Element& e, std::optional<StringID> value) { e.set_declared_name(value); }, pyb::arg("self"),
        pyb::arg("arg").none(true));
    auto property = pyb::module_::import("builtins").attr("property");
    element.attr("name") = property(name_getter, pyb::none(), pyb::none(),
                                    "The element's name, declared or given by the model; ``None`` when empty.");
    element.attr("declared_name") =
        property(declared_getter, declared_setter, pyb::none(),
                 "The name as declared in the source, or ``None``. Setting ``None`` or an empty name clears it.");
}

}  // namespace

void bind_sysml(pyb::module_& module, pyb::handle basic_document_type) {
    bind_model_document(module, basic_document_type);
    bind_stdlib(module);
    bind_static_index(module);
    bind_lazy_views(module);
    bind_model_language(module);

    pyb::object ast_node = create_ast_node_class(module);
    set_type_var(module, "TNode", Types::Element, true);
    ast_node.attr("owned_elements") = pyb::module_::import("builtins").attr("property")(
        pyb::cpp_function([](pyb::handle self) { return Visitable{&kOwnedElements, pyb::reinterpret_borrow<pyb::object>(self)}; }),
        pyb::none(), pyb::none(), "Returns a view into all elements directly owned by this ``Element``.");
    create_class_tree(module, ast_node);
    bind_element_names();

    bind_sema(module);
}

}  // namespace radude::py
