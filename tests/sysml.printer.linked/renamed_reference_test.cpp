// A reference whose text no longer names its target (the target was renamed
// after the model was read and resolved) prints the shortest name that
// resolves to the target.

#include <radude/pprinter/print.hpp>
#include <radude/sysml.printer/element_printing.hpp>
#include <radude/sysml.printer/model_printer.hpp>
#include <radude/sysml.sema/stages.hpp>

#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

std::string print_document(GeneratedDocument& document, std::string_view source) {
    ModelPrinterConfig config;
    config.format.package_closing_note = false;
    ModelPrinter printer = ModelPrinter::sysml(std::move(config));
    ModelPrinterContext ctx = printer.bind(pprinter::Doc(), source);
    auto root = print_element(*document.root(), ctx);
    auto engine = pprinter::Printer::create();
    pprinter::PrinterConfig layout;
    layout.add_final_newline = false;
    return pprinter::Printer::print(engine, root, layout).str();
}

TEST(RenamedReference, PrintsTheShortestNameThatResolves) {
    const std::string source = "package P { package Q { part def A; } part def B :> Q::A; }";
    std::vector<Diagnostic> diagnostics;
    auto handle = parse_string_mt(source, ModelLanguage::SysML, {collecting_reporter(diagnostics), true});
    ASSERT_TRUE(diagnostics.empty());
    // Resolve the names; the model needs no standard library for packages
    // and this specialization, and reports the missing implicit supertypes.
    auto pipeline = make_pipeline();
    Executor pool(1);
    std::vector<basic_shared_document_t> documents{handle};
    ScheduleOptions options;
    options.cutoff = BuildState::Built;
    auto result = run_schedule(pool, std::get<Schedule>(pipeline->schedule({documents}, std::move(options))), {}).get();
    result.rethrow_exception();

    auto& document = static_cast<GeneratedDocument&>(*handle.document);
    const std::string before = print_document(document, source);
    EXPECT_NE(before.find(":> Q::A;"), std::string::npos) << before;

    Element* a = nullptr;
    document.for_each_of_subtype(Types::PartDefinition, [&](const Element& e) {
        if (e.declared_name() && e.declared_name()->view() == "A") a = const_cast<Element*>(&e);
    });
    ASSERT_NE(a, nullptr);
    a->set_declared_name(StringID("Renamed"));
    const std::string after = print_document(document, source);
    EXPECT_NE(after.find(":> Q::Renamed;"), std::string::npos) << after;
}

}  // namespace
}  // namespace radude::sysml

namespace radude::sysml {
namespace {

TEST(RenamedReference, KeepsTheKindOfNameItWasResolvedBy) {
    const std::string source = "package P { part def <a> Alpha; part def B :> a; }";
    std::vector<Diagnostic> diagnostics;
    auto handle = parse_string_mt(source, ModelLanguage::SysML, {collecting_reporter(diagnostics), true});
    auto pipeline = make_pipeline();
    Executor pool(1);
    std::vector<basic_shared_document_t> documents{handle};
    ScheduleOptions options;
    options.cutoff = BuildState::Built;
    run_schedule(pool, std::get<Schedule>(pipeline->schedule({documents}, std::move(options))), {}).get();
    auto& document = static_cast<GeneratedDocument&>(*handle.document);
    Element* alpha = nullptr;
    document.for_each_of_subtype(Types::PartDefinition, [&](const Element& e) {
        if (e.declared_name() && e.declared_name()->view() == "Alpha") alpha = const_cast<Element*>(&e);
    });
    ASSERT_NE(alpha, nullptr);
    alpha->set_declared_short_name(StringID("b"));
    alpha->set_declared_name(StringID("Beta"));
    const std::string after = print_document(document, source);
    EXPECT_NE(after.find(":> b;"), std::string::npos) << after;
}

}  // namespace
}  // namespace radude::sysml
