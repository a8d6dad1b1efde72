#include "sysml/wrap.hpp"

#include "shared/control_block.hpp"

#include <radude/sysml.model/document.hpp>

#include <memory>

namespace pyb = pybind11;

namespace radude::py {

pyb::object wrap_document(const Ref<BasicDocument>& document) {
    // Every document of the engine is a model document (the model's document
    // class is the only one deriving from the document layer's).
    auto* model = static_cast<sysml::Document<sysml::SysMLTraits>*>(document.get());
    const auto* type = pyb::detail::get_type_info(typeid(sysml::Document<sysml::SysMLTraits>));
    if (type != nullptr)
        if (pyb::handle existing = pyb::detail::find_registered_python_instance(model, type))
            return pyb::reinterpret_steal<pyb::object>(existing);
    pyb::object object = pyb::cast(model, pyb::return_value_policy::reference);
    pyb::object block = pyb::cast(ControlBlock{Ref<AtomicIntrusiveBase>(document)});
    pyb::detail::keep_alive_impl(object, block);
    return object;
}

pyb::object wrap_element(sysml::Element& element) {
    // The first wrapping of an element keeps its document's object alive;
    // later ones find the registered wrapper and add nothing.
    pyb::object document = wrap_document(Ref<BasicDocument>(&element.document()));
    return pyb::cast(&element, pyb::return_value_policy::reference_internal, document);
}

namespace {

void acquire(void* context) { static_cast<SharedMutexRef*>(context)->lock(); }
void release(void* context) { static_cast<SharedMutexRef*>(context)->unlock(); }
constexpr LockOps kDocumentLockOps{&acquire, &release};

}  // namespace

pyb::object wrap_shared_document(const basic_shared_document_t& handle) {
    pyb::object document = wrap_document(handle.document);
    auto lock = std::make_shared<SharedMutexRef>(handle.mutex);
    Lock ops{lock.get(), &kDocumentLockOps};
    return pyb::cast(SharedMutexPtr(std::move(lock), std::move(document), ops));
}

}  // namespace radude::py
