#include "sysml/document.hpp"

#include "casters/casters.hpp"
#include "shared/enums.hpp"
#include "sysml/wrap.hpp"

#include <radude/basic_parser/diagnostic.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.parser/model_builder.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pyb = pybind11;

namespace radude::py {

namespace {

using ModelDocument = sysml::Document<sysml::SysMLTraits>;
template <class T>
using NoDelete = std::unique_ptr<T, pyb::nodelete>;

// mx3 bit mixing of the document's address.
std::uint64_t address_hash(const void* address) noexcept {
    constexpr std::uint64_t m = 0xbea225f9eb34556dULL;
    auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    x ^= x >> 32;
    x *= m;
    x ^= x >> 29;
    x *= m;
    x ^= x >> 32;
    x *= m;
    x ^= x >> 29;
    return x;
}

void bind_diagnostic(pyb::module_& module) {
    static constexpr std::array<std::string_view, 5> kSeverityKeywords{"unknown", "Error", "Warning", "Information",
                                                                       "Hint"};
    static constexpr std::array<EnumMember, 4> kSeverities{
        EnumMember{1}, EnumMember{2}, EnumMember{3}, EnumMember{4}};
    bind_enum<DiagnosticSeverity>(module, "DiagnosticSeverity", kSeverityKeywords,
                                  std::span<const EnumMember>(kSeverities), "The severity of the diagnostic");

    pyb::class_<Diagnostic>(module, "Diagnostic",
                            "LSP compatible diagnostic structure.\n\n"
                            "This does not capture the source document that it applies to, which is expected to be "
                            "known from the context.")
        .def_property_readonly(
            "code", [](const Diagnostic& d) { return std::string(d.code_text()); }, "The diagnostic's code.")
        .def_readonly("message", &Diagnostic::message, "The diagnostic's message.")
        .def_readonly("severity", &Diagnostic::severity, "The diagnostic's severity.");
}

// A new Python list of copies of the diagnostics, in order.
pyb::list diagnostics_list(std::vector<Diagnostic>&& diagnostics) {
    pyb::list out;
    for (auto& d : diagnostics) out.append(pyb::cast(std::move(d)));
    return out;
}

pyb::tuple parse_string(const std::string& source, sysml::ModelLanguage language, bool reader_writer_lock) {
    std::vector<Diagnostic> diagnostics;
    SourceFileBuildOptions options;
    options.reporter = collecting_reporter(diagnostics);
    auto handle = sysml::parse_string(source, language, reader_writer_lock, std::move(options));
    pyb::object document = wrap_shared_document(handle);
    return pyb::make_tuple(std::move(document), diagnostics_list(std::move(diagnostics)));
}

}  // namespace

pyb::object bind_basic_document(pyb::module_& module) {
    bind_diagnostic(module);
    pyb::class_<BasicDocument, NoDelete<BasicDocument>> cls(
        module, "BasicDocument", "The base type of all documents corresponding to a single source file.");
    cls.def_property_readonly(
        "language", [](const BasicDocument& d) { return d.language(); }, "Language identifier of this document");
    cls.def(
        "__hash__", [](const BasicDocument& d) { return address_hash(&d); },
        "Identity based hash of this document.\n\n"
        "This is guaranteed to be unique or nearly unique globally (due to bit mixing). However, it is not stable "
        "across Python invocations.");
    cls.def_property_readonly(
        "mutex",
        [](BasicDocument& d) {
            return wrap_shared_document(basic_shared_document_t{Ref<BasicDocument>(&d), d.mutex()});
        },
        "Retrieve the mutex associated with this document");
    return cls;
}

void bind_model_language(pyb::module_& module) {
    static constexpr std::array<std::string_view, 2> kKeywords{"SysML", "KerML"};
    bind_enum<sysml::ModelLanguage>(module, "ModelLanguage", kKeywords, std::nullopt, "Model language");
}

void bind_model_document(pyb::module_& module, pyb::handle basic_document_type) {
    pyb::class_<ModelDocument, NoDelete<ModelDocument>> cls(module, "Document", "KerML and SysML specific document type",
                                                            basic_document_type);
    cls.def_property_readonly(
        "root_node", [](ModelDocument& d) { return wrap_element(*d.root()); }, "The root namespace of this document");
    cls.def_static(
        "parse_string_st",
        [](const std::string& source, sysml::ModelLanguage language) { return parse_string(source, language, true); },
        pyb::arg("source"), pyb::arg("language"),
        "Parse a document from string for single-threaded applications without resolving references.\n\n"
        "Note that this disables GIL optimization during ``Executor.run`` using this document.");
    cls.def_static(
        "parse_string_mt",
        [](const std::string& source, sysml::ModelLanguage language) { return parse_string(source, language, false); },
        pyb::arg("source"), pyb::arg("language"),
        "Parse a document from string for multi-threaded applications without resolving references.\n\n"
        "This allows ``Executor`` to release the GIL during execution, so that other Python threads run "
        "meanwhile, but only if all the other documents were also created with ``create_mt``.");
}

}  // namespace radude::py
