// Relationships of the specialization family standing as statements of their own.
#include "printers.hpp"

namespace radude::sysml::printers {

namespace {

struct StandaloneRelationshipOptions {
  const conf::FormatPreserved<conf::OptionalKw>* declaration_keyword_option = nullptr;
  std::string_view relationship_keyword;
  std::string_view connector_text;
};

std::string_view token_or_keyword(ModelPrinterContext& ctx, const Element& relationship,
                                  const conf::FormatPreserved<conf::KwToken>& option, std::string_view token,
                                  std::string_view keyword) {
  if (option.preserve && relationship.cst_node())
    return ctx.printer().find_token(relationship, token) ? token : keyword;
  return option.fallback == conf::KwToken::token ? token : keyword;
}

const Element* first_of(const RelationshipEnd& end) { return end.empty() ? nullptr : end[0]; }

CommandRef<> print_end(ModelPrinterContext& ctx, const Element& relationship, const Element* end, std::string_view field) {
  if (auto reference = print_reference(relationship, ReferenceSite{end, reference_node(relationship, field), field}, ctx))
    return *reference;
  if (end == nullptr) throw std::bad_optional_access();
  return print_child(*end, ctx);
}

CommandRef<> print_specialization_relationship(ModelPrinterContext& ctx, std::string_view declaration_keyword,
                                               const Element& element, const StandaloneRelationshipOptions& options) {
  require_mode(ctx, element, PrintMode::KerML);
  pprinter::Doc& doc = ctx.doc();
  const auto& relationship = cast<Relationship>(element);
  const auto identification = print_identification(element, ctx);
  bool keyword = true;
  if (!identification && options.declaration_keyword_option) {
    const auto& option = *options.declaration_keyword_option;
    if (option.preserve && element.cst_node())
      keyword = ctx.printer().find_token(element, declaration_keyword).has_value();
    else
      keyword = option.fallback == conf::OptionalKw::always;
  }
  std::vector<CommandRef<>> head;
  if (keyword) head.push_back(doc.static_text(declaration_keyword));
  if (identification) {
    if (!head.empty()) head.push_back(doc.space());
    head.push_back(*identification);
  }
  const CommandRef<> separator = head.empty() ? doc.empty_text() : doc.line();
  const bool has_keyword = !options.relationship_keyword.empty();
  const CommandRef<> relation = doc.group(doc.concat(
      {has_keyword ? doc.static_text(options.relationship_keyword) : doc.empty_text(),
       has_keyword ? doc.space() : doc.empty_text(), print_end(ctx, element, first_of(relationship.source()), "source"),
       doc.line(), doc.static_text(options.connector_text), doc.space(),
       print_end(ctx, element, first_of(relationship.target()), "target")}));
  const CommandRef<> statement = doc.group(
      doc.concat({doc.group(doc.concat(head)), doc.indent(separator), doc.indent(relation)}));
  BodyFormat format;
  format.leading_space = true;
  const auto members = as<detail::TypeRelationship>(&element)
                           ? as<detail::TypeRelationship>(&element)->owned_related_elements().elements()
                           : std::span<Element* const>{};
  return doc.concat({statement, print_namespace_body(element, members, ctx, format).command});
}

}  // namespace

std::optional<CommandRef<>> print_standalone_relationship(ModelPrinterContext& ctx, const Element& element) {
  const auto& keywords = ctx.printer().format().keywords;
  const auto& specialization = keywords.specialization;
  StandaloneRelationshipOptions options;
  switch (element.type_id()) {
    case Types::Specialization:
      options = {&specialization.specialization, "subtype",
                 token_or_keyword(ctx, element, keywords.specializes, ":>", "specializes")};
      return print_specialization_relationship(ctx, "specialization", element, options);
    case Types::Subclassification:
      options = {&specialization.subclassification, "subclassifier",
                 token_or_keyword(ctx, element, keywords.specializes, ":>", "specializes")};
      return print_specialization_relationship(ctx, "specialization", element, options);
    case Types::Subsetting:
      options = {&specialization.subsetting, "subset", token_or_keyword(ctx, element, keywords.subsets, ":>", "subsets")};
      return print_specialization_relationship(ctx, "specialization", element, options);
    case Types::Redefinition:
      options = {&specialization.redefinition, "redefinition",
                 token_or_keyword(ctx, element, keywords.redefines.feature, ":>>", "redefines")};
      return print_specialization_relationship(ctx, "specialization", element, options);
    case Types::FeatureTyping:
      options = {&specialization.feature_typing, "typing", token_or_keyword(ctx, element, keywords.typed_by, ":", "typed by")};
      return print_specialization_relationship(ctx, "specialization", element, options);
    case Types::Conjugation:
      options = {&keywords.conjugation, "conjugate", token_or_keyword(ctx, element, keywords.conjugates, "~", "conjugates")};
      return print_specialization_relationship(ctx, "conjugation", element, options);
    case Types::Disjoining:
      options = {&keywords.disjoining, "disjoint", "from"};
      return print_specialization_relationship(ctx, "disjoining", element, options);
    case Types::FeatureInverting:
      options = {&keywords.inverting, "inverse", "of"};
      return print_specialization_relationship(ctx, "inverting", element, options);
    case Types::TypeFeaturing: {
      const auto& option = keywords.of.type_featuring;
      bool of = element.declared_name() || element.declared_short_name();
      if (!of) {
        if (option.preserve && element.cst_node())
          of = ctx.printer().find_token(element, "of").has_value();
        else
          of = option.fallback == conf::OptionalKw::always;
      }
      options = {nullptr, of ? "of" : "", "by"};
      return print_specialization_relationship(ctx, "featuring", element, options);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace radude::sysml::printers
