// The pipeline of command-line runs: model documents built from their text
// for "kerml" and "sysml".

#include "radude/sysml.cli/workspace.hpp"

#include <radude/sysml.parser/model_builder.hpp>
#include <radude/sysml.validation/registry.hpp>

namespace radude::sysml::cli {
namespace {

class ModelParser final : public ParserStage {
public:
    const std::type_info& model_type() const noexcept override { return typeid(SysMLTraits); }
    void parse(BasicDocument&, const SourceFileBuildOptions&, std::stop_token) override {}

protected:
    void do_build_ast(BasicDocument& document, const SourceFileBuildOptions& options, std::stop_token stop) override {
        build_model(static_cast<GeneratedDocument&>(document), std::nullopt, options, std::move(stop));
    }
};

// Records each document's top-level names in the build's global name index.
class GlobalNameIndexer final : public IndexerStage {
public:
    explicit GlobalNameIndexer(std::shared_ptr<GlobalNameIndex> names) : names_(std::move(names)) {}
    const std::type_info& model_type() const noexcept override { return typeid(SysMLTraits); }

protected:
    void do_index(BasicDocument& document, std::stop_token) override { names_->index(document); }
    void do_invalidate(BasicDocument& document, std::stop_token) override { names_->remove(document); }

private:
    std::shared_ptr<GlobalNameIndex> names_;
};

class NoSema final : public SemaStage {
public:
    const std::type_info& model_type() const noexcept override { return typeid(SysMLTraits); }

protected:
    void do_resolve(std::span<const Ref<BasicDocument>>, SemaReporter, std::stop_token) override {}
    void do_invalidate(BasicDocument&, std::stop_token) override {}
};

// The stages of one language; the validator hands out the rules of the
// language's registry, which all slots share.
auto model_stages(std::shared_ptr<ModelValidationRegistry> rules, std::shared_ptr<GlobalNameIndex> names) {
    return [rules = std::move(rules), names = std::move(names)] {
        return LanguageStages(std::make_shared<ModelParser>(), std::make_shared<GlobalNameIndexer>(names), nullptr,
                              nullptr, std::make_shared<NoSema>(),
                              std::make_shared<RegistryValidationStage>(rules, names));
    };
}

}  // namespace

std::shared_ptr<Pipeline> make_cli_pipeline(const conf::Lint* lint) {
    // KerML and SysML documents share one global scope.
    auto names = std::make_shared<GlobalNameIndex>();
    return PipelineBuilder()
        .add_language(StringID("kerml"), model_stages(make_kerml_validation_registry(lint), names))
        .add_language(StringID("sysml"), model_stages(make_sysml_validation_registry(lint), names))
        .build();
}

}  // namespace radude::sysml::cli
