#include "sysml/sema.hpp"

#include "casters/casters.hpp"
#include "shared/deprecation.hpp"
#include "shared/lock_types.hpp"
#include "sysml/wrap.hpp"

#include <radude/basic_parser/diagnostic.hpp>
#include <radude/core/contracts.hpp>
#include <radude/basic_parser/static_index.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/exports.hpp>
#include <radude/sysml.parser/model_builder.hpp>
#include <radude/sysml.sema/ast_worker.hpp>
#include <radude/sysml.sema/linker.hpp>
#include <radude/sysml.stdlib/cached.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace pyb = pybind11;

namespace radude::py {

namespace {

using ModelDocument = sysml::Document<sysml::SysMLTraits>;

// Hands each diagnostic of a resolution run to the caller's reporter with the
// Python object of its document. A reporter's Python error leaves the run as
// an exception; the work done before it stays.
struct ReporterAdaptor {
    const pyb::object* reporter;
    std::span<ModelDocument* const> documents;

    static void report(void* data, std::uint32_t position, DiagnosticArgs&& args, fmt::string_view format,
                       fmt::format_args arguments) {
        auto& self = *static_cast<ReporterAdaptor*>(data);
        Diagnostic diagnostic = make_diagnostic(std::move(args), format, arguments);
        // The worker reports only the positions it was given.
        RADUDE_PRECONDITION(position < self.documents.size());
        ModelDocument* document = self.documents[position];
        // No reporter: the run ends at its first diagnostic.
        if (self.reporter->is_none()) throw std::runtime_error("bad function call");
        (*self.reporter)(wrap_document(Ref<BasicDocument>(document)), pyb::cast(std::move(diagnostic)));
    }
};

void resolve(sysml::AstWorker& worker, const std::vector<ModelDocument*>& documents,
             const std::shared_ptr<StaticIndex>& index, const sysml::stdlib::Cached& stdlib,
             const pyb::object& reporter) {
    if (documents.empty()) return;
    sysml::Linker linker(index);
    ReporterAdaptor adaptor{&reporter, documents};
    std::vector<sysml::GeneratedDocument*> run(documents.begin(), documents.end());
    worker.run({&linker, &stdlib, {&adaptor, &ReporterAdaptor::report}}, run, {});
}

// Exclusive locks on the documents behind shared handles, taken in ascending
// address order so that two calls over overlapping handles cannot deadlock,
// and released in the same order when the guard goes. A document given twice
// is locked once.
class LockedSelection {
public:
    explicit LockedSelection(const std::vector<SharedMutexPtr*>& handles) {
        std::vector<ModelDocument*> given;
        given.reserve(handles.size());
        for (const SharedMutexPtr* handle : handles) given.push_back(&document_of(*handle));
        locked_ = given;
        std::sort(locked_.begin(), locked_.end());
        locked_.erase(std::unique(locked_.begin(), locked_.end()), locked_.end());
        for (ModelDocument* document : locked_) document->mutex().lock();
        // Documents already built are left out, but stay locked for the call.
        for (ModelDocument* document : given)
            if (document->build_state() < BuildState::Built &&
                std::find(selected_.begin(), selected_.end(), document) == selected_.end())
                selected_.push_back(document);
    }
    LockedSelection(const LockedSelection&) = delete;
    LockedSelection& operator=(const LockedSelection&) = delete;
    ~LockedSelection() {
        for (ModelDocument* document : locked_) document->mutex().unlock();
    }

    [[nodiscard]] const std::vector<ModelDocument*>& selected() const noexcept { return selected_; }

private:
    static ModelDocument& document_of(const SharedMutexPtr& handle) {
        try {
            return pyb::cast<ModelDocument&>(handle.owner());
        } catch (const pyb::cast_error&) {
            throw pyb::type_error("documents must be SharedMutex[Document] handles");
        }
    }

    std::vector<ModelDocument*> locked_;
    std::vector<ModelDocument*> selected_;
};

constexpr Deprecation kResolveHandles{"resolve", "0.11", "use the other `resolve` overload instead"};

constexpr const char* kResolveDoc =
    "Link and resolve semantic rules for ``documents``. Any documents that have already been resolved will be "
    "skipped, which is inferred by ``build_state >= BuildState.Built``.\n\n"
    "References resolve correctly only to elements in the unresolved ``documents`` or to elements indexed in "
    "``index``. Semantic rules depend on all the required elements cached by ``stdlib``. ``reporter`` overrides "
    "how diagnostics are emitted, which by default is printing them to stdout.";

// The default reporter: the diagnostic printed against its document's source.
void print_diagnostic(const ModelDocument& document, const Diagnostic& diagnostic) {
    DiagnosticFormatOptions options;
    options.colours = false;
    options.draw_tree = TreeDrawing::Unicode;
    print_document_diagnostics(stdout, document, std::span<const Diagnostic>(&diagnostic, 1), {}, options);
}

}  // namespace

void bind_static_index(pyb::module_& module) {
    pyb::class_<StaticIndex, std::shared_ptr<StaticIndex>>(
        module, "StaticIndex", "A static thread-safe index that allows multiple entries using the same name")
        .def(pyb::init<>())
        .def(
            "insert", [](StaticIndex& index, ModelDocument& document) { return index.insert(document); },
            pyb::arg("document"),
            "Add all symbols exported by ``document`` from this index. Returns the number of symbols added.\n\n"
            "Exported symbols must first be collected into the document with ``collect_exports``.")
        .def("__len__", &StaticIndex::size, "The number of different symbols name in this index.")
        .def(
            "__bool__", [](const StaticIndex& index) { return !index.empty(); },
            "Returns ``True`` if this index is not empty.");
}

void bind_stdlib(pyb::module_& module) {
    using sysml::stdlib::Cached;
    pyb::class_<Cached>(module, "Stdlib", "Cache of standard library elements used by sema.")
        .def(pyb::init<>(),
             "An empty cache. It is populated during pipeline execution, after documents have been indexed.")
        .def(pyb::init<const StaticIndex&>(), pyb::arg("index"), pyb::pos_only(),
             "A cache that tries to find elements only in ``index``.")
        .def(
            "update", [](Cached& cache, const StaticIndex& index) { return cache.update(index); }, pyb::arg("index"),
            pyb::pos_only(),
            "Find the elements not cached yet in ``index``. Returns ``True`` if all elements have been found; "
            "when all were already found this does nothing.")
        .def_property_readonly("all_complete", &Cached::all_complete,
                               "Returns ``True`` if all cacheable elements have been found and cached.");
}

void bind_sema(pyb::module_& module) {
    pyb::object default_reporter = pyb::cpp_function(&print_diagnostic);
    pyb::class_<sysml::AstWorker>(
        module, "Sema",
        "Semantic resolver for SysML. This is responsible for linking references and resolving semantic rules in the "
        "pipeline.")
        .def(pyb::init<>())
        .def(
            "resolve",
            [](sysml::AstWorker& worker, const std::vector<SharedMutexPtr*>& documents,
               const std::shared_ptr<StaticIndex>& index, const sysml::stdlib::Cached& stdlib,
               const pyb::object& reporter) {
                warn_deprecated(kResolveHandles);
                // The handles in the caller's list keep the selected documents
                // alive for the call.
                LockedSelection selection(documents);
                resolve(worker, selection.selected(), index, stdlib, reporter);
            },
            pyb::arg("documents"), pyb::arg("index").noconvert(), pyb::arg("stdlib").noconvert(),
            pyb::arg("reporter").none(true) = default_reporter, deprecated_doc(kResolveHandles, kResolveDoc))
        .def(
            "resolve",
            [](sysml::AstWorker& worker, const std::vector<ModelDocument*>& documents,
               const std::shared_ptr<StaticIndex>& index, const sysml::stdlib::Cached& stdlib,
               const pyb::object& reporter) { resolve(worker, documents, index, stdlib, reporter); },
            pyb::arg("documents"), pyb::arg("index").noconvert(), pyb::arg("stdlib").noconvert(),
            pyb::arg("reporter").none(true) = default_reporter, kResolveDoc);

    module.def(
        "collect_exports",
        [](ModelDocument& document) { return sysml::collect_exports(document); }, pyb::arg("document"),
        "Collect and cache symbols exported by ``document``. This must be called before the ``document`` is "
        "indexed, otherwise wrong or no symbols may be indexed. Returns the number of symbols cached.");
    module.def(
        "build_model",
        [](ModelDocument& document, std::optional<sysml::ModelLanguage> language) {
            std::vector<Diagnostic> diagnostics;
            SourceFileBuildOptions options;
            options.reporter = collecting_reporter(diagnostics);
            sysml::build_model(document, language, std::move(options));
            pyb::list out;
            for (auto& d : diagnostics) out.append(pyb::cast(std::move(d)));
            return out;
        },
        pyb::arg("document"), pyb::arg("language").none(true) = pyb::none(),
        "Build the AST for ``document`` from its ``text_document``.\n\n"
        "Any existing model is cleared. The built model does not have its references linked: most references use "
        "placeholder references that the linking stage replaces by their targets. Only the sysml and kerml "
        "languages are supported. This is the CST to AST stage of the pipeline.\n\n"
        "Raises ``ValueError`` if the document has an unsupported language or no associated ``text_document``.");
}

}  // namespace radude::py
