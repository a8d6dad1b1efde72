#pragma once
// The validation registries of the two model languages, filled in a fixed
// order and shaped by the lint section of the configuration, and the
// validation stage that hands a registry's rules to the build pipeline.

#include <radude/basic_parser/pipeline_stages.hpp>
#include <radude/basic_parser/validation.hpp>
#include <radude/sysml.conf/config.hpp>
#include <radude/sysml.validation/global_names.hpp>

#include <memory>
#include <optional>

namespace radude::sysml {

/// The documentation address of a rule code: the documentation site's base
/// address followed by "/about/rules/<code>.html".
std::optional<StringID> rule_documentation_url(const StringID& code);

/// Registers the rules of the core language; in SysML mode the rules on type
/// operators and owned multiplicities, which SysML models never use, are left
/// out. `lint` may be null: every rule then takes its default.
void register_kerml_rules(ValidationRegistry& registry, const conf::Lint* lint, bool sysml_mode);
/// Registers the rules of the systems language.
void register_sysml_rules(ValidationRegistry& registry, const conf::Lint* lint);

/// Registries guarded by a reader-writer lock (shared between threads) and
/// unlocked ones (used from one thread).
std::shared_ptr<ModelValidationRegistry> make_kerml_validation_registry(const conf::Lint* lint);
std::shared_ptr<ModelValidationRegistry> make_kerml_validation_registry_unlocked(const conf::Lint* lint);
std::shared_ptr<ModelValidationRegistry> make_sysml_validation_registry(const conf::Lint* lint);
std::shared_ptr<ModelValidationRegistry> make_sysml_validation_registry_unlocked(const conf::Lint* lint);

/// The validation stage of a model language: hands every rule of its
/// registry that the build's timing selects to the pipeline, and gives the
/// rules the build's global name index (none: the global-scope rule is quiet).
class RegistryValidationStage final : public ValidationStage {
public:
    explicit RegistryValidationStage(std::shared_ptr<ModelValidationRegistry> registry,
                                     std::shared_ptr<const GlobalNameIndex> global_names = nullptr)
        : registry_(std::move(registry)), global_names_(std::move(global_names)), data_{global_names_.get()} {}
    [[nodiscard]] const std::type_info& model_type() const noexcept override;
    [[nodiscard]] ValidationDataRef data() const noexcept override;
    void run(ValidationExecutor& executor, std::stop_token stop) override;
    [[nodiscard]] const std::shared_ptr<ModelValidationRegistry>& registry() const noexcept { return registry_; }

private:
    std::shared_ptr<ModelValidationRegistry> registry_;
    std::shared_ptr<const GlobalNameIndex> global_names_;
    ValidationData data_;
};

}  // namespace radude::sysml
