// Analysis stops soon after it is asked to, leaving the rest for later.

#include "sema_test_support.hpp"

#include "radude/sysml.sema/ast_worker.hpp"

namespace radude::sysml {
namespace {

using namespace testing;

TEST(WorkerStop, AStopRequestEndsTheRunWithinTenCommandsAndALaterRunFinishes) {
    // Deep enough that ten commands leave elements half-way.
    auto handle = parse_string_st("part def A; part def B :> A; part a : A; part b : B { part c { part d : B; } }",
                                  ModelLanguage::SysML);
    auto& document = model(handle);
    Linker linker(std::make_shared<StaticIndex>());
    GeneratedDocument* documents[] = {&document};
    AstWorker worker;

    std::stop_source stop;
    stop.request_stop();
    auto stopped = worker.run({&linker, nullptr, {}}, documents, stop.get_token());
    EXPECT_LE(stopped.commands, 10u);
    EXPECT_EQ(stopped.resolved + stopped.failed, 0u);
    EXPECT_EQ(linked(document), 0u);
    // Nothing is left half-way for the next run to trip over.
    document.for_each_of_subtype(Types::Element,
                                 [](Element& e) { EXPECT_EQ(e.sema_state(), SemaState::None) << kind_name(e.type_id()); });

    auto finished = worker.run({&linker, nullptr, {}}, documents, {});
    EXPECT_EQ(finished.resolved, 4u);
    EXPECT_EQ(finished.failed, 0u);
    EXPECT_EQ(linked(document), 4u);
    EXPECT_EQ(document.root()->sema_state(), SemaState::Cached);
}

}  // namespace
}  // namespace radude::sysml
