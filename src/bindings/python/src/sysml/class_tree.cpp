#include "sysml/class_tree.hpp"

#include <radude/core/contracts.hpp>
#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.model/generated/kinds.hpp>

#include <fmt/format.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

namespace pyb = pybind11;

namespace radude::py {

using sysml::Types;

namespace {

constexpr std::size_t kKinds = sysml::kind_count;

// The class objects live as long as the interpreter (they are attributes of
// `core`), so borrowed pointers stay valid.
struct Registry {
    PyObject* ast_node = nullptr;
    std::array<PyObject*, kKinds> classes{};
    std::unordered_map<PyTypeObject*, Types> kinds;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

template <class T>
using NoDelete = std::unique_ptr<T, pyb::nodelete>;

// The model classes are registered through their Python base only: every
// node class derives from the AST node along a chain of first bases, so the
// base part of an element has the element's address (checked below) and the
// binding layer may use the same pointer for every class of the chain.
template <Types K>
pyb::object make_class(pyb::module_& module, pyb::handle base, const char* doc) {
    using T = typename sysml::KindClass<K>::type;
    const auto name = std::string(sysml::kind_name(K));
    alignas(T) static unsigned char probe[sizeof(T)];
    auto* derived = reinterpret_cast<T*>(probe);
    RADUDE_POSTCONDITION(static_cast<void*>(static_cast<sysml::Element*>(derived)) == static_cast<void*>(derived));
    return pyb::class_<T, NoDelete<T>>(module, name.c_str(), doc, base);
}

using Maker = pyb::object (*)(pyb::module_&, pyb::handle, const char*);

template <std::size_t... I>
constexpr std::array<Maker, kKinds> makers(std::index_sequence<I...>) {
    return {&make_class<static_cast<Types>(I)>...};
}

constexpr auto kMakers = makers(std::make_index_sequence<kKinds>{});

// The number of kinds `kind` is or derives from in the class tree, counted
// once for every kind.
std::size_t depth(Types kind) noexcept {
    static const auto depths = [] {
        std::array<std::size_t, kKinds> out{};
        for (std::size_t k = 0; k < kKinds; ++k)
            for (std::size_t b = 0; b < kKinds; ++b)
                out[k] += sysml::is_subtype_kind(static_cast<Types>(k), static_cast<Types>(b)) ? 1 : 0;
        return out;
    }();
    return depths[static_cast<std::size_t>(kind)];
}

// KerML metaclasses are the kinds up to `MultiplicityRange` and the two
// added after the SysML ones; the kinds in between are SysML's.
bool is_kerml_kind(Types kind) noexcept {
    const auto k = static_cast<unsigned>(kind);
    return k <= static_cast<unsigned>(Types::MultiplicityRange) || kind == Types::IndexExpression ||
           kind == Types::CrossSubsetting;
}

}  // namespace

Types base_kind(Types kind) noexcept {
    const std::size_t own = depth(kind);
    for (std::size_t b = 0; b < kKinds; ++b) {
        const auto candidate = static_cast<Types>(b);
        if (candidate != kind && sysml::is_subtype_kind(kind, candidate) && depth(candidate) + 1 == own)
            return candidate;
    }
    return kind;
}

std::string model_class_doc(Types kind) {
    const auto name = sysml::kind_name(kind);
    const bool kerml = is_kerml_kind(kind);
    const char* language = kerml ? "KerML" : "SysML";
    std::string text = fmt::format("\n    Implementation of ``{}`` defined in the {} language.\n\n", name, language);
    text += "    **Definition**:\n";
    if (kind == Types::Element)
        text += "       ``Element`` is the root metaclass of the abstract syntax.\n";
    else
        text += fmt::format("       ``{}`` is a kind of ``{}``.\n", name, sysml::kind_name(base_kind(kind)));
    text += fmt::format("\n    For language description and more details on the model, see the {} language reference.\n  ",
                        language);
    return text;
}

pyb::object create_ast_node_class(pyb::module_& module) {
    using Node = radude::AstNode<sysml::SysMLTraits>;
    pyb::object cls = pyb::class_<Node, NoDelete<Node>>(module, "AstNode", "The basic type of all AST nodes.");
    auto& r = registry();
    r.ast_node = cls.ptr();
    r.kinds[reinterpret_cast<PyTypeObject*>(cls.ptr())] = Types::Element;
    return cls;
}

pyb::object create_model_class(Types kind, pyb::module_& module, pyb::handle base, const char* doc) {
    const auto k = static_cast<std::size_t>(kind);
    RADUDE_PRECONDITION(k < kKinds);
    pyb::object cls = kMakers[k](module, base, doc);
    auto& r = registry();
    r.classes[k] = cls.ptr();
    r.kinds[reinterpret_cast<PyTypeObject*>(cls.ptr())] = kind;
    return cls;
}

void seal_model_classes() {
    auto& r = registry();
    auto seal = [](PyObject* cls) {
        if (cls == nullptr) return;
        auto* type = reinterpret_cast<PyTypeObject*>(cls);
        type->tp_flags &= ~Py_TPFLAGS_BASETYPE;
        PyType_Modified(type);
    };
    seal(r.ast_node);
    for (PyObject* cls : r.classes) seal(cls);
}

pyb::handle model_class(Types kind) noexcept {
    const auto k = static_cast<std::size_t>(kind);
    return k < kKinds ? pyb::handle(registry().classes[k]) : pyb::handle();
}

pyb::handle ast_node_class() noexcept { return registry().ast_node; }

Types type_kind(pyb::handle type) {
    const auto& r = registry();
    const int derived = PyObject_IsSubclass(type.ptr(), r.ast_node);
    if (derived < 0) throw pyb::error_already_set();
    if (derived == 0) throw pyb::type_error("type is not an AstNode");
    const auto found = r.kinds.find(reinterpret_cast<PyTypeObject*>(type.ptr()));
    return found != r.kinds.end() ? found->second : Types::Element;
}

std::pair<Types, bool> is_instance_of(const sysml::Element& node, pyb::handle type) {
    const Types kind = type_kind(type);
    return {kind, sysml::is_subtype_kind(node.type_id(), kind)};
}

pyb::tuple classes_of_kinds(const Types* kinds, std::size_t count) {
    pyb::tuple out(count);
    for (std::size_t i = 0; i < count; ++i) {
        pyb::handle cls = model_class(kinds[i]);
        RADUDE_PRECONDITION(cls.ptr() != nullptr);
        out[i] = pyb::reinterpret_borrow<pyb::object>(cls);
    }
    return out;
}

}  // namespace radude::py
