// Every expression written as a feature value in the standard library and
// the corpus is evaluated, and compiled and run on the byte-code machine:
// no crash, no hang, and a failure always comes with an error diagnostic.
// Names are not resolved yet, so most references report themselves as
// unlinked; literals and operators evaluate.

#include "radude/sysml.interpreter/byte_code.hpp"
#include "radude/sysml.interpreter/compiler.hpp"
#include "radude/sysml.interpreter/machine.hpp"
#include "radude/sysml.parser/model_builder.hpp"

#include "model_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace radude;
using namespace radude::sysml;
using namespace radude::sysml::vm;

namespace {

using test_support::model_files;
using test_support::read_file;

TEST(CorpusEvaluationTest, EveryFeatureValueEvaluatesOrReports) {
    auto files = model_files();
    if (files.empty()) GTEST_SKIP() << "no standard library or corpus at " << RADUDE_SHARED_DIR;
    Compiler compiler(20000, 500);
    std::size_t evaluated = 0, values = 0;
    for (const auto& path : files) {
        std::vector<Diagnostic> syntax;
        auto language = path.extension() == ".kerml" ? ModelLanguage::KerML : ModelLanguage::SysML;
        auto handle = parse_string_st(read_file(path), language, {collecting_reporter(syntax)});
        Ref<GeneratedDocument> document(static_cast<GeneratedDocument&>(*handle.document));
        for (auto [kind, element] : SubtypeRange(document, Types::Expression)) {
            (void)kind;
            if (element->parent() == nullptr || element->parent()->type_id() != Types::FeatureValue) continue;
            ++evaluated;
            Context context;
            auto result = compiler.evaluate(*element, EvaluationOptions{&context}, std::pmr::get_default_resource());
            if (result.value) {
                ++values;
                (void)to_string(*result.value);
            } else {
                bool has_error = false;
                for (auto& d : result.report.diagnostics) has_error |= d.severity == DiagnosticSeverity::Error;
                EXPECT_TRUE(has_error) << path.string();
            }
            Script script;
            ByteCodegen codegen(script);
            auto compiled = compiler.compile(codegen, *element, EvaluationOptions{&context},
                                             std::pmr::get_default_resource());
            if (!compiled.fatal) {
                EXPECT_TRUE(format_listing(script).has_value()) << path.string();
                Machine machine;
                (void)machine.execute(context, script, element, {});
            }
        }
    }
    EXPECT_GT(evaluated, 100u);
    EXPECT_GT(values, 10u);
}

}  // namespace
