#pragma once

// The language-independent base of validation: rule descriptors and rule
// objects, the registry that holds each rule under its id and its sub-codes,
// the walk over the rules of a cost class, and the context through which a
// rule reports, which completes every diagnostic from its rule.

#include "radude/basic_parser/diagnostic.hpp"
#include "radude/basic_parser/document.hpp"

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <typeinfo>

namespace radude {

enum class ValidationTiming : std::uint8_t {
    /// "Validation rules will be executed on every key stroke."
    OnType = 0,
    /// "Validation rules will be executed on document save."
    OnSave = 1,
    /// "Validation rules will be executed manually."
    Manual = 2,
    /// "No validation rules will be executed"
    Never = 3,
};

struct ValidationSubCode {
    StringID code;
    std::optional<StringID> link;
    std::string_view documentation;
};

struct ValidationRuleDescriptor {
    StringID id;
    std::optional<StringID> source;
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    ValidationTiming timing = ValidationTiming::OnType;
    std::optional<StringID> link;
    std::optional<std::uint16_t> value;
    std::span<const ValidationSubCode> codes;
    std::string_view documentation;
    /// 1: an element rule, run per document in parallel chunks; any other
    /// value: a document rule, run by the final validation task.
    std::uint8_t kind = 1;
};

/// Turns a code into its documentation link.
using LinkBuilder = std::function<std::optional<StringID>(const StringID& code)>;

class BasicValidationContext;

class ValidationRule {
public:
    using Data = std::array<std::uint64_t, 4>;

    ValidationRule(ValidationRuleDescriptor descriptor, Data data, const LinkBuilder* link_builder);
    virtual ~ValidationRule() = default;

    /// Runs the rule on one node of the context's document.
    virtual void run(BasicValidationContext& context, const BasicAstNode& node) const = 0;
    /// Runs the rule on the context's document as a whole.
    virtual void run_document(BasicValidationContext& context) const = 0;

    [[nodiscard]] const ValidationRuleDescriptor& descriptor() const noexcept { return descriptor_; }
    [[nodiscard]] const Data* data() const noexcept { return &data_; }
    /// Entry 0 for the rule's id, entry i + 1 for sub-code i; an empty text
    /// means no link.
    [[nodiscard]] std::span<const StringID> links() const noexcept { return links_; }

private:
    ValidationRuleDescriptor descriptor_;
    Data data_;
    boost::container::small_vector<StringID, 4> links_;
};

class ValidationRegistry {
public:
    ValidationRegistry(const std::type_info& model_type, LinkBuilder link_builder);
    virtual ~ValidationRegistry() = default;

    /// Registers a rule under its id (unless taken) and its sub-codes (each
    /// unless taken); returns the rule now registered under the id.
    std::shared_ptr<ValidationRule> add(std::shared_ptr<ValidationRule> rule);
    [[nodiscard]] std::optional<std::shared_ptr<ValidationRule>> find(const StringID& code) const;
    [[nodiscard]] const LinkBuilder* link_builder() const noexcept { return &link_builder_; }
    [[nodiscard]] std::uint64_t added() const noexcept { return added_; }
    [[nodiscard]] const std::type_info& model_type() const noexcept { return *model_type_; }

    /// Every entry, aliases included, in storage order.
    template <class F>
    void for_each(F&& f) const {
        for (const auto& [code, rule] : rules_) f(code, rule);
    }

protected:
    boost::unordered_flat_map<StringID, std::shared_ptr<ValidationRule>, std::hash<StringID>> rules_;

private:
    std::uint64_t added_ = 0;
    const std::type_info* model_type_;
    LinkBuilder link_builder_;
};

/// A registry guarded by a reader-writer or a no-op lock; rules are walked
/// under the shared lock.
class ModelValidationRegistry : public ValidationRegistry {
public:
    ModelValidationRegistry(const std::type_info& model_type, LinkBuilder link_builder, bool multithreaded);

    /// Visits each rule once (aliases skipped) whose timing is covered by
    /// `timing`: `OnType` runs `OnType` rules, `OnSave` adds `OnSave` ones,
    /// `Manual` runs all, `Never` none.
    void run_rules(ValidationTiming timing,
                   const std::function<void(const std::shared_ptr<ValidationRule>&)>& visit) const;
    [[nodiscard]] SharedMutexRef mutex() const noexcept { return mutex_ref_; }

private:
    mutable std::shared_mutex mutex_;
    SharedMutexRef mutex_ref_;
};

/// One rule run on one document.
class BasicValidationContext {
public:
    using Reporter =
        std::function<void(Ref<BasicDocument>, DiagnosticArgs&&, fmt::string_view, fmt::format_args)>;

    BasicValidationContext(const ValidationRule& rule, BasicDocument& document, Reporter reporter,
                           std::stop_token stop = {})
        : rule_(&rule), document_(&document), reporter_(std::move(reporter)), stop_(std::move(stop)) {}

    [[nodiscard]] BasicDocument& document() const noexcept { return *document_; }
    [[nodiscard]] const ValidationRule& rule() const noexcept { return *rule_; }
    [[nodiscard]] Ref<BasicDocument> document_ref() const noexcept { return Ref<BasicDocument>(*document_); }
    [[nodiscard]] bool stop_requested() const noexcept { return stop_.stop_requested(); }

    /// Completes the diagnostic from the rule (code description, source) and
    /// hands it to the reporter.
    void vreport(DiagnosticArgs&& args, fmt::string_view format, fmt::format_args arguments);
    template <class... Args>
    void report(DiagnosticArgs&& args, fmt::format_string<Args...> format, Args&&... arguments) {
        vreport(std::move(args), fmt::string_view(format), fmt::make_format_args(arguments...));
    }

private:
    const ValidationRule* rule_;
    BasicDocument* document_;
    Reporter reporter_;
    std::stop_token stop_;
};

} // namespace radude
