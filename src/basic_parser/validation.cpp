#include "radude/basic_parser/validation.hpp"

#include <radude/core/contracts.hpp>

namespace radude {

ValidationRule::ValidationRule(ValidationRuleDescriptor descriptor, Data data, const LinkBuilder* link_builder)
    : descriptor_(std::move(descriptor)), data_(data) {
    links_.resize(descriptor_.codes.size() + 1);
    auto fill = [&](std::size_t i, const StringID& code, const std::optional<StringID>& link) {
        if (link && !link->view().empty()) {
            links_[i] = *link;
        } else if (link_builder && *link_builder) {
            links_[i] = (*link_builder)(code).value_or(StringID());
        }
    };
    fill(0, descriptor_.id, descriptor_.link);
    for (std::size_t i = 0; i < descriptor_.codes.size(); ++i) {
        fill(i + 1, descriptor_.codes[i].code, descriptor_.codes[i].link);
    }
}

ValidationRegistry::ValidationRegistry(const std::type_info& model_type, LinkBuilder link_builder)
    : model_type_(&model_type), link_builder_(std::move(link_builder)) {}

std::shared_ptr<ValidationRule> ValidationRegistry::add(std::shared_ptr<ValidationRule> rule) {
    ++added_;
    auto [it, inserted] = rules_.try_emplace(rule->descriptor().id, rule);
    auto registered = it->second;
    for (const auto& sub : registered->descriptor().codes) rules_.try_emplace(sub.code, registered);
    return registered;
}

std::optional<std::shared_ptr<ValidationRule>> ValidationRegistry::find(const StringID& code) const {
    auto it = rules_.find(code);
    if (it == rules_.end()) return std::nullopt;
    return it->second;
}

ModelValidationRegistry::ModelValidationRegistry(const std::type_info& model_type, LinkBuilder link_builder,
                                                 bool multithreaded)
    : ValidationRegistry(model_type, std::move(link_builder)),
      mutex_ref_(multithreaded ? SharedMutexRef(mutex_) : noop_mutex_ref()) {}

void ModelValidationRegistry::run_rules(
    ValidationTiming timing, const std::function<void(const std::shared_ptr<ValidationRule>&)>& visit) const {
    if (timing == ValidationTiming::Never) return;
    SharedMutexRef mutex = mutex_ref_;
    std::shared_lock lock(mutex);
    for (const auto& [code, rule] : rules_) {
        if (code != rule->descriptor().id) continue;
        if (timing >= rule->descriptor().timing) visit(rule);
    }
}

namespace {

const BasicAstNode* placed_at(const SegmentSource& source) {
    if (const auto* node = std::get_if<const BasicAstNode*>(&source)) return *node;
    if (const auto* field = std::get_if<NodeFieldSegment>(&source)) return field->node;
    if (const auto* symbol = std::get_if<NodeSymbolSegment>(&source)) return symbol->node;
    return nullptr;
}

/// A diagnostic placed at a node must belong to the document being validated.
bool assert_diagnostic_args(const DiagnosticArgs& args, const Ref<BasicDocument>& document) {
    const auto* node = placed_at(args.segment);
    return !node || &node->document() == document.get();
}

} // namespace

void BasicValidationContext::vreport(DiagnosticArgs&& args, fmt::string_view format, fmt::format_args arguments) {
    const auto& descriptor = rule_->descriptor();
    const auto links = rule_->links();
    // The link of the sub-code the diagnostic names, else the rule's own.
    StringID link = links[0];
    auto match = [&](auto&& equal) {
        for (std::size_t i = 0; i < descriptor.codes.size(); ++i) {
            if (equal(descriptor.codes[i].code)) {
                link = links[i + 1];
                return;
            }
        }
    };
    if (const auto* id = std::get_if<StringID>(&args.code)) {
        match([&](const StringID& code) { return code == *id; });
    } else if (const auto* text = std::get_if<std::string_view>(&args.code); text && !text->empty()) {
        match([&](const StringID& code) { return code.view() == *text; });
    } else {
        args.code = descriptor.id;
        match([&](const StringID& code) { return code == descriptor.id; });
    }
    if (!args.code_description && !link.view().empty()) args.code_description = CodeDescription{link};
    if (!args.source && descriptor.source) args.source = descriptor.source;
    RADUDE_POSTCONDITION(assert_diagnostic_args(args, this->document_ref()),
                         "Invalid diagnostic - segment node is from another document");
    reporter_(Ref<BasicDocument>(*document_), std::move(args), format, arguments);
}

} // namespace radude
