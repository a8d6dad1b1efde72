#pragma once
// Rule objects of the model languages: a rule struct (descriptor and body)
// turned into a `ValidationRule` that walks the element pools of the kinds it
// applies to and hands every element to the body, or that calls the body once
// per document.

#include <radude/basic_parser/validation.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/element.hpp>
#include <radude/sysml.model/generated/classes.hpp>

#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace radude::sysml {

using RuleDescriptor = radude::ValidationRuleDescriptor;
using RuleCode = radude::ValidationSubCode;
/// The context rule bodies report through.
using RuleContext = radude::BasicValidationContext;

/// The diagnostic source of every rule.
const StringID& rule_source();

/// A descriptor with the fixed values of this system's rules: source
/// "radude", element-rule kind, `OnType` timing.
RuleDescriptor make_descriptor(std::string_view id, std::string_view documentation,
                               std::span<const RuleCode> extra_codes = {});

/// Applicability sets: bit k stands for element kind k.
using RuleKinds = std::bitset<256>;

/// Parses a 175-character '0'/'1' kind row (character 174 - k stands for
/// kind k); any other character throws `std::invalid_argument`.
RuleKinds parse_kind_row(std::string_view row);
/// The kinds of `T` and its subtypes.
template <class T>
RuleKinds kinds_of() {
    return parse_kind_row(std::string_view(ClassInfo<T>::row.data(), kind_count));
}
/// The kinds of `T` alone, without subtypes.
template <class T>
RuleKinds exactly() {
    RuleKinds set;
    set.set(static_cast<std::size_t>(ClassInfo<T>::kind));
    return set;
}

/// An element walk polls the stop request after every this many elements, so
/// that validating a large document can be cancelled part way.
inline constexpr std::uint32_t stop_poll_interval = 32;

/// True when the context's document is a model document.
bool is_model_document(const RuleContext& context) noexcept;

/// An element rule: `Rule::check(const T&, RuleContext&)` (a const member,
/// so that rules holding an option read it) is called for every element of
/// the applicability set, in ascending kind order and pool order.
template <class T, class Rule>
class ElementRuleObject final : public ValidationRule {
public:
    ElementRuleObject(RuleDescriptor descriptor, const LinkBuilder* links, RuleKinds kinds, Rule rule)
        : ValidationRule(std::move(descriptor), Data{}, links), kinds_(kinds), rule_(std::move(rule)) {}

    void run(BasicValidationContext& context, const BasicAstNode& node) const override {
        const auto& element = static_cast<const Element&>(node);
        if (!is_model_document(context) || !applies_to(element.type_id())) return;
        rule_.check(*unchecked_as<T>(&element), context);
    }

    void run_document(BasicValidationContext& context) const override {
        if (!is_model_document(context)) return;
        const auto& document = static_cast<const GeneratedDocument&>(context.document());
        std::uint32_t count = 0;
        for (std::size_t k = 0; k < kind_count; ++k) {
            if (!kinds_.test(k)) continue;
            for (Element* element : document.pool_range(static_cast<Types>(k))) {
                rule_.check(*unchecked_as<T>(element), context);
                if (++count % stop_poll_interval == 0 && context.stop_requested()) return;
            }
        }
    }

    [[nodiscard]] bool applies_to(Types kind) const noexcept { return kinds_.test(static_cast<std::size_t>(kind)); }
    [[nodiscard]] const RuleKinds& kinds() const noexcept { return kinds_; }
    [[nodiscard]] const Rule& rule() const noexcept { return rule_; }

private:
    RuleKinds kinds_;
    Rule rule_;
};

/// A document rule: `Rule::check(const GeneratedDocument&, RuleContext&)` is
/// called once per document.
template <class Rule>
class DocumentRuleObject final : public ValidationRule {
public:
    DocumentRuleObject(RuleDescriptor descriptor, const LinkBuilder* links, Rule rule)
        : ValidationRule(std::move(descriptor), Data{}, links), rule_(std::move(rule)) {}

    void run(BasicValidationContext&, const BasicAstNode&) const override {}
    void run_document(BasicValidationContext& context) const override {
        if (!is_model_document(context)) return;
        rule_.check(static_cast<const GeneratedDocument&>(context.document()), context);
    }
    [[nodiscard]] const Rule& rule() const noexcept { return rule_; }

private:
    Rule rule_;
};

template <class Rule>
std::shared_ptr<ValidationRule> register_document_rule(ValidationRegistry& registry, Rule rule = {}) {
    return registry.add(std::make_shared<DocumentRuleObject<Rule>>(Rule::descriptor(), registry.link_builder(),
                                                                   std::move(rule)));
}

/// Makes the rule object of `Rule` over the elements of `T` restricted to
/// `kinds`, adds it to the registry and returns what the registry holds under
/// the rule's id.
template <class T, class Rule>
std::shared_ptr<ValidationRule> register_rule(ValidationRegistry& registry, RuleKinds kinds, Rule rule = {}) {
    auto object = std::make_shared<ElementRuleObject<T, Rule>>(Rule::descriptor(), registry.link_builder(), kinds,
                                                               std::move(rule));
    return registry.add(std::move(object));
}
template <class T, class Rule>
std::shared_ptr<ValidationRule> register_rule(ValidationRegistry& registry, Rule rule = {}) {
    return register_rule<T, Rule>(registry, kinds_of<T>(), std::move(rule));
}

}  // namespace radude::sysml
