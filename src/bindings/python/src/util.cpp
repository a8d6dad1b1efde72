// The `util` submodule: the model's `Element` class under a second name and
// the redefined-feature filter.
#include "sysml/class_tree.hpp"

#include <radude/sysml.model/feature_walks.hpp>

#include <pybind11/pybind11.h>

#include <fmt/format.h>

namespace py = pybind11;

namespace radude::py {

namespace {

constexpr const char* kDiscardDoc =
    "def discard_redefined_features[T: Element](seq: typing.Sequence[T]) -> list[T]\n\n"
    "Return a copy of input sequence with all redefined features removed.\n\n"
    "This filters out all features that are transitively redefined by any other features in this sequence.\n\n"
    "Example:\n\n"
    ".. code-block:: sysml\n\n"
    "    part def P { attribute a; }\n"
    "    part def Q :> P { attribute b :>> a; }\n\n"
    ".. code-block:: python\n\n"
    "    assert discard_redefined_features([a]) == [a]\n"
    "    assert discard_redefined_features([b]) == [b]\n"
    "    assert discard_redefined_features([a, b]) == [b]\n";

const sysml::Element& as_element(::py::handle item) {
    try {
        return ::py::cast<const sysml::Element&>(item);
    } catch (const ::py::cast_error&) {
        throw ::py::type_error(fmt::format("expected an Element, got {}", ::py::repr(item).cast<std::string>()));
    }
}

::py::list discard_redefined_features(const ::py::sequence& seq) {
    sysml::RedefinitionClosure redefined;
    for (::py::handle item : seq) redefined.visit_features_breadth_first(as_element(item));
    ::py::list out;
    for (::py::handle item : seq) {
        const auto* feature = sysml::as<sysml::Feature>(&as_element(item));
        if (redefined.empty() || feature == nullptr || !redefined.contains(*feature)) out.append(item);
    }
    return out;
}

}  // namespace

void bind_util(::py::module_& util) {
    util.attr("Element") = model_class(sysml::Types::Element);
    ::py::options options;
    options.disable_function_signatures();
    util.def("discard_redefined_features", &discard_redefined_features, ::py::arg("seq"), ::py::pos_only(),
             kDiscardDoc);
}

}  // namespace radude::py
