// Actions whose notation gives them fixed parameters (accept, assign, for,
// if, send, while) must have them.

#include "documentation.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <fmt/format.h>

#include <string_view>
#include <vector>

namespace radude::sysml::rules {

namespace {

// Reports `message` with the names of the absent parameters, when there are any.
void report_missing(const Element& element, RuleContext& context, std::string_view message,
                    const std::vector<std::string_view>& missing) {
    if (missing.empty()) return;
    context.report(at_node(element), "{}, missing: {}", message, fmt::join(missing, ", "));
}

}  // namespace

RuleDescriptor AcceptActionUsageParameters::descriptor() {
    return make_descriptor("accept-action-usage-parameters", documentation("accept-action-usage-parameters"));
}
void AcceptActionUsageParameters::check(const AcceptActionUsage& element, RuleContext& context) const {
    if (element.payload_member() == nullptr) context.report(at_node(element), "An accept action must have a `payload` parameter");
}

RuleDescriptor AssignmentActionUsageReferent::descriptor() {
    return make_descriptor("assignment-action-usage-referent", documentation("assignment-action-usage-referent"));
}
void AssignmentActionUsageReferent::check(const AssignmentActionUsage& element, RuleContext& context) const {
    if (element.referent_member() == nullptr) context.report(at_node(element), "An assignment action must have a referent");
}

RuleDescriptor ForLoopActionUsageLoopVariable::descriptor() {
    return make_descriptor("for-loop-action-usage-loop-variable", documentation("for-loop-action-usage-loop-variable"));
}
void ForLoopActionUsageLoopVariable::check(const ForLoopActionUsage& element, RuleContext& context) const {
    if (element.loop_variable_member() == nullptr)
        context.report(at_node(element), "A for loop action must have a loop variable");
}

RuleDescriptor ForLoopActionUsageParameters::descriptor() {
    return make_descriptor("for-loop-action-usage-parameters", documentation("for-loop-action-usage-parameters"));
}
void ForLoopActionUsageParameters::check(const ForLoopActionUsage& element, RuleContext& context) const {
    std::vector<std::string_view> missing;
    if (element.seq_member() == nullptr) missing.push_back("sequence");
    if (element.body_action_member() == nullptr) missing.push_back("body action");
    report_missing(element, context, "A for loop action must have two input parameters", missing);
}

RuleDescriptor IfActionUsageParameters::descriptor() {
    return make_descriptor("if-action-usage-parameters", documentation("if-action-usage-parameters"));
}
void IfActionUsageParameters::check(const IfActionUsage& element, RuleContext& context) const {
    std::vector<std::string_view> missing;
    if (element.if_argument_member() == nullptr) missing.push_back("if argument");
    if (element.then_action_member() == nullptr) missing.push_back("then action");
    report_missing(element, context, "An if action must have at least two input parameters", missing);
}

RuleDescriptor WhileLoopActionUsageParameters::descriptor() {
    return make_descriptor("while-loop-action-usage-parameters", documentation("while-loop-action-usage-parameters"));
}
void WhileLoopActionUsageParameters::check(const WhileLoopActionUsage& element, RuleContext& context) const {
    std::vector<std::string_view> missing;
    // Once implied relationships are in, a loop written without `while`
    // (`loop ... until ...`) runs while true: its condition is implied.
    if (element.while_argument_member() == nullptr && !element.is_implied_included()) missing.push_back("while argument");
    if (element.body_action_member() == nullptr) missing.push_back("body action");
    report_missing(element, context, "A while action must have at least two input parameters", missing);
}

RuleDescriptor SendActionParameters::descriptor() {
    return make_descriptor("send-action-parameters", documentation("send-action-parameters"));
}
void SendActionParameters::check(const SendActionUsage& element, RuleContext& context) const {
    constexpr unsigned expected = 2;
    unsigned inputs = (element.payload_member() != nullptr ? 1u : 0u) + (element.sender_member() != nullptr ? 1u : 0u);
    const auto& owned = element.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size() && inputs < expected; ++i) {
        const Types kind = owned.relationship_types()[i];
        if (kind == Types::ParameterMembership) {
            ++inputs;
            continue;
        }
        if (!is<FeatureMembership>(owned.relationships()[i])) continue;
        const auto* feature = as<Feature>(owned.elements()[i]);
        if (feature != nullptr && feature->is_directed_as(FeatureDirectionKind::In)) ++inputs;
    }
    if (inputs >= expected) return;
    context.report(at_node(element), "A send action must have at least {} owned input parameters, expected {} more",
                   expected, expected - inputs);
}

}  // namespace radude::sysml::rules
