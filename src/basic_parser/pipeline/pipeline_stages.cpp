#include "radude/basic_parser/pipeline_stages.hpp"

#include <radude/core/contracts.hpp>

#include <algorithm>

namespace radude {

void ParserStage::build_ast(BasicDocument& document, const SourceFileBuildOptions& options, std::stop_token stop) {
    RADUDE_POSTCONDITION(document.model_type() == this->model_type());
    do_build_ast(document, options, std::move(stop));
}

void IndexerStage::index(BasicDocument& document, std::stop_token stop) {
    RADUDE_POSTCONDITION(document.model_type() == this->model_type());
    do_index(document, std::move(stop));
}

void IndexerStage::invalidate(BasicDocument& document, std::stop_token stop) {
    RADUDE_POSTCONDITION(document.model_type() == this->model_type());
    do_invalidate(document, std::move(stop));
}

void SemaStage::resolve(std::span<const Ref<BasicDocument>> documents, SemaReporter reporter, std::stop_token stop) {
    RADUDE_POSTCONDITION(std::ranges::all_of(documents, [model = &this->model_type()](const Ref<BasicDocument>& doc) {
        return doc->model_type() == *model;
    }));
    do_resolve(documents, reporter, std::move(stop));
}

void SemaStage::invalidate(BasicDocument& document, std::stop_token stop) {
    RADUDE_POSTCONDITION(document.model_type() == this->model_type());
    do_invalidate(document, std::move(stop));
}

ValidationDataRef ValidationStage::data() const noexcept {
    static constexpr int kNoData = 0;
    return {&kNoData, &typeid(int)};
}

std::vector<DocumentID> DependencyScanStage::scan(const BasicDocument& document, std::stop_token stop) {
    RADUDE_POSTCONDITION(document.model_type() == this->model_type());
    return do_scan(document, std::move(stop));
}

ParserStage& LanguageStages::parser_ref() const {
    RADUDE_PRECONDITION(parser_ != nullptr);
    return *parser_;
}
IndexerStage& LanguageStages::indexer_ref() const {
    RADUDE_PRECONDITION(indexer_ != nullptr);
    return *indexer_;
}
SemaStage& LanguageStages::sema_ref() const {
    RADUDE_PRECONDITION(sema_ != nullptr);
    return *sema_;
}
ValidationStage& LanguageStages::validator_ref() const {
    RADUDE_PRECONDITION(validator_ != nullptr);
    return *validator_;
}

std::shared_ptr<ParserStage> LanguageStages::parser() const { return {parser_, &parser_ref()}; }
std::shared_ptr<IndexerStage> LanguageStages::indexer() const { return {indexer_, &indexer_ref()}; }
std::shared_ptr<SemaStage> LanguageStages::sema() const { return {sema_, &sema_ref()}; }
std::shared_ptr<ValidationStage> LanguageStages::validator() const { return {validator_, &validator_ref()}; }

} // namespace radude
