#pragma once

// The language-independent base of validation: rule descriptors and rule
// objects, the registry that holds each rule under its id and its sub-codes,
// the walk over the rules of a cost class, and the context through which a
// rule reports, which completes every diagnostic from its rule.

#include "radude/basic_parser/diagnostic.hpp"
#include "radude/basic_parser/document.hpp"

#include <radude/core/contracts.hpp>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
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

/// A read-only reference to a record of any type, with the type's identity,
/// so that it can be handed on untyped and read back only as what it is.
struct ErasedRef {
    const void* pointer = nullptr;
    const std::type_info* type = nullptr;

    ErasedRef() = default;
    template <class T>
    explicit ErasedRef(const T& value) noexcept : pointer(&value), type(&typeid(T)) {}

    template <class T>
    [[nodiscard]] bool holds() const noexcept {
        return type != nullptr && *type == typeid(T);
    }
    /// The record as a `T`; another stored type (or none) is a contract
    /// failure naming both types.
    template <class T>
    [[nodiscard]] const T& get(const std::source_location& where = std::source_location::current()) const {
        if (!holds<T>()) [[unlikely]]
            detail::check_variant_cast(type != nullptr ? *type : typeid(void), typeid(T), where);
        return *static_cast<const T*>(pointer);
    }
};

/// One rule run on one document.
class BasicValidationContext {
public:
    using Reporter =
        std::function<void(Ref<BasicDocument>, DiagnosticArgs&&, fmt::string_view, fmt::format_args)>;

    /// `data` is the record the validation run attaches to every context;
    /// `run_pointer` is what the run supplies to document-level rules.
    BasicValidationContext(const ValidationRule& rule, BasicDocument& document, Reporter reporter,
                           std::stop_token stop = {}, ErasedRef data = {}, const void* run_pointer = nullptr)
        : rule_(&rule), document_(&document), reporter_(std::move(reporter)), stop_(std::move(stop)), data_(data),
          run_pointer_(run_pointer) {}

    [[nodiscard]] BasicDocument& document() const noexcept { return *document_; }
    [[nodiscard]] const ValidationRule& rule() const noexcept { return *rule_; }
    [[nodiscard]] Ref<BasicDocument> document_ref() const noexcept { return Ref<BasicDocument>(*document_); }
    [[nodiscard]] bool stop_requested() const noexcept { return stop_.stop_requested(); }
    /// The run's record, untyped; `ValidationContext::data` reads it typed.
    [[nodiscard]] ErasedRef erased_data() const noexcept { return data_; }
    /// What the run supplies to document-level rules; a run that supplied
    /// nothing is a contract failure.
    [[nodiscard]] const void* run_pointer() const {
        RADUDE_PRECONDITION(run_pointer_ != nullptr);
        return run_pointer_;
    }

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
    ErasedRef data_;
    const void* run_pointer_;
};

/// The context as rule bodies of a language see it: the run's record is read
/// as the language's `Traits::ValidationData`.
template <class Traits>
class ValidationContext : public BasicValidationContext {
public:
    using BasicValidationContext::BasicValidationContext;

    template <class T = Traits>
    [[nodiscard]] const typename T::ValidationData& data(
        const std::source_location& where = std::source_location::current()) const {
        return erased_data().template get<typename T::ValidationData>(where);
    }
};

} // namespace radude
