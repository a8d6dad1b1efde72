// Conjugated port definitions cannot be written as text: each port
// definition builds its own. The cases change those built conjugates.

#include "model_adjust.hpp"
#include "validation_support.hpp"

#include <radude/sysml.model/related_elements.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using detail::RelatedElements;
using testing::find_type;
using testing::validate;

constexpr std::string_view ports = "package P { port def S; port def T; }";
constexpr std::string_view nested = "conjugated-port-definition-conjugated-port-definition-is-empty";
constexpr std::string_view original = "conjugated-port-definition-original-port-definition";

ConjugatedPortDefinition& conjugate_of(GeneratedDocument& document, std::string_view name) {
    auto* port = static_cast<PortDefinition*>(find_type(document, name));
    EXPECT_NE(port, nullptr);
    EXPECT_NE(port->conjugated_port_definition(), nullptr);
    return *port->conjugated_port_definition();
}

TEST(PortConjugationRules, BuiltConjugatesAreValid) {
    const auto v = validate(ports, ModelLanguage::SysML, nullptr, [](GeneratedDocument& d) {
        conjugate_of(d, "S");
        conjugate_of(d, "T");
    });
    EXPECT_THAT(v.messages(), ::testing::IsEmpty());
}

TEST(PortConjugationRules, ConjugateOwningConjugatesIsReportedOnce) {
    const auto v = validate(ports, ModelLanguage::SysML, nullptr, [](GeneratedDocument& d) {
        auto& conjugate = conjugate_of(d, "S");
        for (int i = 0; i < 2; ++i)
            RelatedElements::create_owned_element({&conjugate, &conjugate.owned_relationship_list()},
                                                  Types::ConjugatedPortDefinition, Types::OwningMembership);
    });
    const auto found = v.with_code(nested);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(v.messages());
    EXPECT_EQ(found[0]->message, "A conjugated port definition must not have a conjugated port definition");
    EXPECT_EQ(found[0]->severity, DiagnosticSeverity::Error);
}

TEST(PortConjugationRules, ConjugateMustConjugateItsOwner) {
    // S's conjugate made to conjugate T.
    const auto swapped = validate(ports, ModelLanguage::SysML, nullptr, [](GeneratedDocument& d) {
        auto& conjugate = conjugate_of(d, "S");
        auto& heritage = conjugate.heritage();
        ASSERT_EQ(heritage.size(), 1u);
        heritage.replace_at_unchecked(0, *heritage.relationship_at(0), *find_type(d, "T"));
    });
    const auto found = swapped.with_code(original);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(swapped.messages());
    EXPECT_EQ(found[0]->message, "A conjugated port definition must be owned by its original port definition");

    // A conjugate owned by a package: without a port conjugation both sides
    // are absent and nothing is reported; conjugating a port definition, it is.
    for (bool conjugates : {false, true}) {
        const auto stray = validate(ports, ModelLanguage::SysML, nullptr, [&](GeneratedDocument& d) {
            auto* package = static_cast<Namespace*>(find_type(d, "S")->owning_namespace());
            auto created = RelatedElements::create_owned_element({package, &package->owned_relationship_list()},
                                                                 Types::ConjugatedPortDefinition,
                                                                 Types::OwningMembership);
            auto& conjugate = static_cast<ConjugatedPortDefinition&>(*created.element);
            if (conjugates)
                RelatedElements::create_owned_relationship(
                    {&conjugate, &conjugate.heritage()},
                    {find_type(d, "T"), std::nullopt, Types::PortConjugation, detail::Ownership::Referenced});
        });
        EXPECT_EQ(stray.with_code(original).size(), conjugates ? 1u : 0u) << ::testing::PrintToString(stray.messages());
    }
}

}  // namespace
}  // namespace radude::sysml
