#include "radude/sysml.parser/model_builder.hpp"

#include <radude/core/contracts.hpp>
#include <radude/grammars/kerml.h>
#include <radude/grammars/sysml.h>

#include <array>
#include <mutex>

namespace radude::sysml {
namespace {

constexpr std::array<std::string_view, 65> kSysmlFields{
    "about", "body", "body_action", "bounds_expression", "children", "client", "cross_feature", "declared_name",
    "declared_short_name", "direction", "effect_action", "else_action", "ends", "feature_value",
    "guard_expression", "heritage", "if_argument", "imports_all", "is_abstract", "is_composite", "is_constant",
    "is_default", "is_derived", "is_end", "is_individual", "is_initial", "is_initial_node", "is_negated",
    "is_nonunique", "is_ordered", "is_parallel", "is_recursive", "is_reference", "is_standard", "is_variation",
    "kind", "language", "locale", "loop_variable", "messages", "multiplicity", "operator", "payload",
    "payload_feature", "portion_kind", "prefixes", "receiver", "referenced_element", "referent",
    "result_expression", "satisfaction_subject", "sender", "seq", "source", "succession", "supplier", "target",
    "terminated_occurrence", "then_action", "trigger_action", "type_relationships", "until_argument", "value",
    "visibility", "while_argument"};

constexpr std::array<std::string_view, 43> kKermlFields{
    "about", "body", "bounds_expression", "children", "client", "cross_feature", "declared_name",
    "declared_short_name", "direction", "ends", "feature_value", "heritage", "imports_all", "is_abstract",
    "is_composite", "is_constant", "is_default", "is_derived", "is_end", "is_initial", "is_negated",
    "is_nonunique", "is_ordered", "is_portion", "is_recursive", "is_standard", "is_sufficient", "is_variable",
    "language", "locale", "multiplicity", "operator", "payload_feature", "prefixes", "referenced_element",
    "referent", "result_expression", "source", "supplier", "target", "type_relationships", "value",
    "visibility"};

/// The handler of a field name: SysML's names in order, then KerML's own.
FieldName handler_of(std::string_view name) {
    for (std::size_t i = 0; i < kSysmlFields.size(); ++i)
        if (kSysmlFields[i] == name) return static_cast<FieldName>(i);
    if (name == "is_portion") return FieldName::is_portion;
    if (name == "is_sufficient") return FieldName::is_sufficient;
    if (name == "is_variable") return FieldName::is_variable;
    ::radude::contract_failure_with_message("Precondition failed: known field name", std::source_location::current(), "The builder has no handler for a field");
}

/// The 175 kind names in kind order.
std::span<const std::string_view> type_names() {
    static const std::array<std::string_view, kind_count> names = [] {
        std::array<std::string_view, kind_count> out{};
        for (std::size_t k = 0; k < kind_count; ++k) out[k] = kind_name(static_cast<Types>(k));
        return out;
    }();
    return names;
}

tree_sitter::Symbol anonymous(const tree_sitter::LanguageRef& language, std::string_view name) {
    auto symbol = language.symbol_for_name(name, false);
    return symbol.value_or(tree_sitter::Symbol{});
}

tree_sitter::Symbol named(const tree_sitter::LanguageRef& language, std::string_view name) {
    auto symbol = language.symbol_for_name(name, true);
    RADUDE_POSTCONDITION(symbol.has_value(), "The grammar has no token '{}'", name);
    return *symbol;
}

tree_sitter::FieldId required_field(const tree_sitter::LanguageRef& language, std::string_view name) {
    auto field = language.field_id_for_name(name);
    RADUDE_POSTCONDITION(field.has_value(), "The grammar has no field '{}'", name);
    return *field;
}

BuilderLanguage make_language(ModelLanguage which) {
    const bool kerml = which == ModelLanguage::KerML;
    tree_sitter::LanguageRef grammar(kerml ? tree_sitter_kerml() : tree_sitter_sysml());
    std::span<const std::string_view> fields =
        kerml ? std::span<const std::string_view>(kKermlFields) : std::span<const std::string_view>(kSysmlFields);
    LanguageTablesOptions options;
    options.types = type_names();
    options.fields = fields;
    options.special = special_symbols(grammar, "SINGLE_LINE_NOTE", "MULTILINE_NOTE", "{", "UNEXPECTED");
    options.affix = Suffix{"Reference"};
    options.name_token = named(grammar, "NAME");
    BuilderLanguage out{which,
                        kerml ? "KerML" : "SysML",
                        LanguageTables(grammar, options),
                        fields,
                        {},
                        anonymous(grammar, "("),
                        anonymous(grammar, ")"),
                        anonymous(grammar, ","),
                        required_field(grammar, "is_global"),
                        required_field(grammar, "target"),
                        required_field(grammar, "source")};
    for (std::string_view name : fields) out.handlers.push_back(handler_of(name));
    return out;
}

}  // namespace

std::span<const std::string_view> sysml_field_names() noexcept { return kSysmlFields; }
std::span<const std::string_view> kerml_field_names() noexcept { return kKermlFields; }

const BuilderLanguage& BuilderLanguage::sysml() {
    static const BuilderLanguage language = make_language(ModelLanguage::SysML);
    return language;
}

const BuilderLanguage& BuilderLanguage::kerml() {
    static const BuilderLanguage language = make_language(ModelLanguage::KerML);
    return language;
}

const BuilderLanguage& BuilderLanguage::of(ModelLanguage language) {
    return language == ModelLanguage::KerML ? kerml() : sysml();
}

}  // namespace radude::sysml
