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

class NoIndexer final : public IndexerStage {
public:
    const std::type_info& model_type() const noexcept override { return typeid(SysMLTraits); }

protected:
    void do_index(BasicDocument&, std::stop_token) override {}
    void do_invalidate(BasicDocument&, std::stop_token) override {}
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
auto model_stages(std::shared_ptr<ModelValidationRegistry> rules) {
    return [rules = std::move(rules)] {
        return LanguageStages(std::make_shared<ModelParser>(), std::make_shared<NoIndexer>(), nullptr, nullptr,
                              std::make_shared<NoSema>(), std::make_shared<RegistryValidationStage>(rules));
    };
}

}  // namespace

std::shared_ptr<Pipeline> make_cli_pipeline(const conf::Lint* lint) {
    return PipelineBuilder()
        .add_language(StringID("kerml"), model_stages(make_kerml_validation_registry(lint)))
        .add_language(StringID("sysml"), model_stages(make_sysml_validation_registry(lint)))
        .build();
}

}  // namespace radude::sysml::cli
