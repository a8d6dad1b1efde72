// SysML definitions and usages.
#include "printers.hpp"

#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/type_operations.hpp>

#include <fmt/format.h>

namespace radude::sysml::printers {

// With preserve and a syntax node the source decides, else the fallback.
bool keeps_token(const ModelPrinterContext& ctx, const conf::FormatPreserved<conf::AlwaysNever>& option,
                 const Element& element, std::string_view token) {
  if (option.preserve && element.cst_node()) return ctx.printer().find_token(element, token).has_value();
  return option.fallback == conf::AlwaysNever::always;
}
bool keeps_token(const ModelPrinterContext& ctx, const conf::FormatPreserved<conf::OptionalKw>& option,
                 const Element& element, std::string_view token) {
  return keeps_keyword(ctx, option, element, token);
}


// "ref" is left out when the option says never and the source does not decide.
bool omit_ref(const conf::FormatPreserved<conf::AlwaysNever>& option, const Element& element) {
  return option.fallback == conf::AlwaysNever::never && !(option.preserve && element.cst_node());
}

Prefix print_basic_usage_prefix(const Usage& usage, ModelPrinterContext& ctx, bool omit) {
  pprinter::Doc& doc = ctx.doc();
  Prefix prefix;
  if (const auto direction = usage.declared_direction()) {
    static constexpr std::string_view kDirections[] = {"in", "inout", "out"};
    const auto index = static_cast<std::size_t>(*direction);
    if (index < std::size(kDirections)) prefix.push_back(doc.static_text(kDirections[index]));
  }
  if (usage.is_derived()) prefix.push_back(doc.static_text("derived"));
  if (is_variation(usage))
    prefix.push_back(doc.static_text("variation"));
  else if (is_abstract_explicitly(usage))
    prefix.push_back(doc.static_text("abstract"));
  if (usage.declared_is_constant()) prefix.push_back(doc.static_text("constant"));
  if (usage.declared_is_end()) prefix.push_back(doc.static_text("end"));
  if (!omit && is_reference_explicitly(usage) && usage.type_id() != Types::ReferenceUsage)
    prefix.push_back(doc.static_text("ref"));
  return prefix;
}

Prefix print_occurrence_usage_prefix(const Usage& usage, ModelPrinterContext& ctx, bool omit) {
  Prefix prefix = print_basic_usage_prefix(usage, ctx, omit);
  if (const auto* occurrence = as<OccurrenceUsage>(&usage)) {
    pprinter::Doc& doc = ctx.doc();
    if (occurrence->is_individual()) prefix.push_back(doc.static_text("individual"));
    if (const auto portion = occurrence->portion_kind())
      prefix.push_back(doc.static_text(static_cast<int>(*portion) == 0 ? "timeslice" : "snapshot"));
  }
  return prefix;
}


Prefix print_usage_prefix(const Usage& usage, ModelPrinterContext& ctx, bool omit) {
  if (usage.declared_is_end()) return {ctx.doc().static_text("end")};
  return print_basic_usage_prefix(usage, ctx, omit);
}


Prefix print_occurrence_prefix(const Usage& usage, ModelPrinterContext& ctx, bool omit) {
  if (usage.declared_is_end()) return {ctx.doc().static_text("end")};
  return print_occurrence_usage_prefix(usage, ctx, omit);
}


Prefix print_definition_prefix(const Definition& definition, ModelPrinterContext& ctx) {
  if (is_variation(definition)) return {ctx.doc().static_text("variation")};
  if (is_abstract_explicitly(definition)) return {ctx.doc().static_text("abstract")};
  return {};
}

void require_sysml(const ModelPrinterContext& ctx, const Element& element) {
  require_mode(ctx, element, PrintMode::SysML);
}

BodyResult body_of(ModelPrinterContext& ctx, const Namespace& ns) {
  BodyFormat format;
  return print_joined_namespace_body(ns, ns.owned_relationship_list().relationships(), ctx, format);
}

std::optional<CommandRef<>> print_usage_cross_feature(const Usage& usage, ModelPrinterContext& ctx) {
  if (!usage.declared_is_end()) return std::nullopt;
  const Feature* cross = usage.owned_cross_feature();
  if (cross == nullptr) return std::nullopt;
  Prefix prefix;
  if (const auto* cross_usage = as<Usage>(cross)) prefix = print_basic_usage_prefix(*cross_usage, ctx, true);
  return print_cross_feature(ctx, usage, prefix);
}


CommandRef<> print_usage(ModelPrinterContext& ctx, const Usage& usage, std::optional<Prefix> prefix,
                         KeywordText keyword, FeatureDeclarationOptions options, PrefixBuilder builder) {
  require_sysml(ctx, usage);
  if (!prefix) prefix = builder(usage, ctx, options.omit_ref);
  if (options.body == FeatureDeclarationOptions::Body::Namespace) {
    const BodyResult body = body_of(ctx, usage);
    options.body_command = body.command;
    options.body = FeatureDeclarationOptions::Body::Given;
    options.body_attached = body.attached;
  }
  if (options.tail == FeatureDeclarationOptions::Tail::FeatureValue) {
    if (const Relationship* value = usage.feature_value_member()) {
      options.tail = FeatureDeclarationOptions::Tail::Space;
      options.tail_command = print_child(*value, ctx);
    } else {
      options.tail = FeatureDeclarationOptions::Tail::None;
    }
  }
  const auto cross = print_usage_cross_feature(usage, ctx);
  return print_declaration(ctx, std::move(prefix), keyword, cross, usage, std::move(options));
}


CommandRef<> print_definition_with(ModelPrinterContext& ctx, const Definition& definition, std::optional<Prefix> prefix,
                                   std::string_view keyword, bool occurrence) {
  require_sysml(ctx, definition);
  if (!prefix) {
    prefix = print_definition_prefix(definition, ctx);
    if (occurrence)
      if (const auto* occurrence_definition = as<OccurrenceDefinition>(&definition);
          occurrence_definition && occurrence_definition->is_individual())
        prefix->push_back(ctx.doc().static_text("individual"));
  }
  FeatureDeclarationOptions options;
  const BodyResult body = body_of(ctx, definition);
  options.body_command = body.command;
  options.body = FeatureDeclarationOptions::Body::Given;
  options.body_attached = body.attached;
  options.tail = FeatureDeclarationOptions::Tail::None;
  return print_type_declaration(ctx, std::move(prefix), keyword, definition, std::move(options));
}

CommandRef<> usage(ModelPrinterContext& ctx, const Element& element, std::string_view keyword,
                   PrefixBuilder builder = print_occurrence_prefix, FeatureDeclarationOptions options = {}) {
  return print_usage(ctx, cast<Usage>(element), std::nullopt,
                     keyword.empty() ? KeywordText::none() : KeywordText::fixed(keyword), std::move(options), builder);
}

CommandRef<> definition(ModelPrinterContext& ctx, const Element& element, std::string_view keyword) {
  return print_definition_with(ctx, cast<Definition>(element), std::nullopt, keyword, true);
}

CommandRef<> basic_definition(ModelPrinterContext& ctx, const Element& element, std::string_view keyword) {
  return print_definition_with(ctx, cast<Definition>(element), std::nullopt, keyword, false);
}


bool has_feature_declaration(const Feature& feature) {
  if (feature.declared_name() || feature.declared_short_name() || feature.multiplicity()) return true;
  if (feature.is_ordered() || feature.is_nonunique()) return true;
  for (const Element* relationship : feature.heritage().relationships())
    if (relationship && is_not_implied(*relationship)) return true;
  for (const Element* relationship : feature.type_relationships().relationships())
    if (relationship && is_not_implied(*relationship)) return true;
  return false;
}


CommandRef<> print_reference_usage(ModelPrinterContext& ctx, const Usage& reference) {
  const auto& option = ctx.printer().format().keywords.ref.reference;
  const bool keeps_ref = keeps_token(ctx, option, reference, "ref");
  const Element* owner = reference.owner_link();
  const bool interface_owner =
      owner && (owner->type_id() == Types::InterfaceUsage || owner->type_id() == Types::InterfaceDefinition);
  std::string_view keyword = "ref";
  // After `end`, a `ref` would read back as the start of a cross feature
  // (`end ref x : T` crosses `ref x`), so an end without a cross feature
  // never gets the keyword when it has a declaration to show.
  const bool end_without_cross = reference.declared_is_end() && reference.owned_cross_feature() == nullptr;
  if (!interface_owner && has_feature_declaration(reference) && (!keeps_ref || end_without_cross)) keyword = {};
  return usage(ctx, reference, keyword, print_usage_prefix);
}

CommandRef<> print_enumeration_usage(ModelPrinterContext& ctx, const Usage& enumeration) {
  const Element* owner = enumeration.owner_link();
  FeatureDeclarationOptions options;
  if (owner && owner->type_id() == Types::EnumerationDefinition) {
    options.omit_ref = true;
    const bool keep = keeps_token(ctx, ctx.printer().format().keywords.enum_, enumeration, "enum");
    return usage(ctx, enumeration, keep ? "enum" : "", print_usage_prefix, std::move(options));
  }
  options.omit_ref = omit_ref(ctx.printer().format().keywords.ref.attribute, enumeration);
  return usage(ctx, enumeration, "enum", print_usage_prefix, std::move(options));
}

CommandRef<> print_port_usage(ModelPrinterContext& ctx, const Usage& port) {
  const Element* owner = port.owner_link();
  const Relationship* owning = port.owning_relationship();
  if (port.declared_is_end() && owning && is<FeatureMembership>(owning) && owner &&
      (owner->type_id() == Types::InterfaceDefinition || owner->type_id() == Types::InterfaceUsage) &&
      // The short form `end x : P` has no place for a cross feature
      // (`end [1] port x`) and needs a declaration to be a port at all.
      port.owned_cross_feature() == nullptr && has_feature_declaration(port) &&
      !keeps_token(ctx, ctx.printer().format().keywords.port, port, "port")) {
    FeatureDeclarationOptions options;
    return print_declaration(ctx, Prefix{ctx.doc().static_text("end")}, KeywordText::none(), std::nullopt, port,
                             std::move(options));
  }
  FeatureDeclarationOptions options;
  const bool port_owner = owner && (owner->type_id() == Types::PortUsage || owner->type_id() == Types::PortDefinition ||
                                    owner->type_id() == Types::ConjugatedPortDefinition);
  options.omit_ref = port_owner ? false : omit_ref(ctx.printer().format().keywords.ref.port, port);
  return usage(ctx, port, "port", print_occurrence_prefix, std::move(options));
}

CommandRef<> print_occurrence_usage(ModelPrinterContext& ctx, const OccurrenceUsage& occurrence) {
  std::string_view keyword = "occurrence";
  if (occurrence.is_individual() || occurrence.portion_kind()) {
    if (!keeps_token(ctx, ctx.printer().format().keywords.occurrence.occurrence, occurrence, "occurrence"))
      keyword = {};
  }
  return usage(ctx, occurrence, keyword);
}

CommandRef<> print_occurrence_definition(ModelPrinterContext& ctx, const OccurrenceDefinition& occurrence) {
  std::string_view keyword = "occurrence def";
  if (occurrence.is_individual() &&
      !keeps_token(ctx, ctx.printer().format().keywords.occurrence.occurrence, occurrence, "occurrence"))
    keyword = "def";
  return definition(ctx, occurrence, keyword);
}


std::optional<CommandRef<>> print_definition_or_usage(ModelPrinterContext& ctx, const Element& element) {
  switch (element.type_id()) {
    case Types::Usage: return usage(ctx, element, "", print_usage_prefix);
    case Types::OccurrenceUsage: return print_occurrence_usage(ctx, static_cast<const OccurrenceUsage&>(element));
    case Types::ItemUsage: return usage(ctx, element, "item");
    case Types::PartUsage: return usage(ctx, element, "part");
    case Types::Definition: return basic_definition(ctx, element, "def");
    case Types::ReferenceUsage: return print_reference_usage(ctx, cast<Usage>(element));
    case Types::AttributeUsage: {
      FeatureDeclarationOptions options;
      options.omit_ref = omit_ref(ctx.printer().format().keywords.ref.attribute, element);
      return usage(ctx, element, "attribute", print_usage_prefix, std::move(options));
    }
    case Types::EnumerationUsage: return print_enumeration_usage(ctx, cast<Usage>(element));
    case Types::AttributeDefinition: return basic_definition(ctx, element, "attribute def");
    case Types::EnumerationDefinition:
      return print_definition_with(ctx, cast<Definition>(element), Prefix{}, "enum def", false);
    case Types::OccurrenceDefinition:
      return print_occurrence_definition(ctx, static_cast<const OccurrenceDefinition&>(element));
    case Types::ItemDefinition: return definition(ctx, element, "item def");
    case Types::PartDefinition: return definition(ctx, element, "part def");
    case Types::PortUsage: return print_port_usage(ctx, cast<Usage>(element));
    case Types::PortDefinition: return basic_definition(ctx, element, "port def");
    case Types::ActionUsage: return usage(ctx, element, "action");
    case Types::ConnectionDefinition: return definition(ctx, element, "connection def");
    case Types::AllocationDefinition: return definition(ctx, element, "allocation def");
    case Types::CalculationUsage: return usage(ctx, element, "calc");
    case Types::ConstraintUsage: return usage(ctx, element, "constraint");
    case Types::RequirementUsage: return usage(ctx, element, "requirement");
    case Types::ConstraintDefinition: return definition(ctx, element, "constraint def");
    case Types::RequirementDefinition: return definition(ctx, element, "requirement def");
    case Types::ConcernUsage: return usage(ctx, element, "concern");
    case Types::ConcernDefinition: return definition(ctx, element, "concern def");
    case Types::CaseUsage: return usage(ctx, element, "case");
    case Types::ActionDefinition: return definition(ctx, element, "action def");
    case Types::CalculationDefinition: return definition(ctx, element, "calc def");
    case Types::CaseDefinition: return definition(ctx, element, "case def");
    case Types::AnalysisCaseUsage: return usage(ctx, element, "analysis");
    case Types::AnalysisCaseDefinition: return definition(ctx, element, "analysis def");
    case Types::VerificationCaseUsage: return usage(ctx, element, "verification");
    case Types::VerificationCaseDefinition: return definition(ctx, element, "verification def");
    case Types::UseCaseUsage: return usage(ctx, element, "use case");
    case Types::UseCaseDefinition: return definition(ctx, element, "use case def");
    case Types::ViewUsage: return usage(ctx, element, "view");
    case Types::ViewDefinition: return definition(ctx, element, "view def");
    case Types::ViewpointUsage: return usage(ctx, element, "viewpoint");
    case Types::ViewpointDefinition: return definition(ctx, element, "viewpoint def");
    case Types::RenderingUsage: return usage(ctx, element, "rendering");
    case Types::RenderingDefinition: return definition(ctx, element, "rendering def");
    case Types::InterfaceDefinition: return definition(ctx, element, "interface def");
    case Types::MetadataDefinition: {
      const auto& metadata = cast<Definition>(element);
      Prefix prefix;
      if (is_abstract_explicitly(metadata)) prefix.push_back(ctx.doc().static_text("abstract"));
      return print_definition_with(ctx, metadata, std::move(prefix), "metadata def", false);
    }
    case Types::FlowDefinition: return definition(ctx, element, "flow def");
    case Types::VariantMembership: {
      require_sysml(ctx, element);
      const auto& membership = static_cast<const Membership&>(element);
      const Element* member = membership.member_element();
      CommandRef<> printed = [&] {
        if (auto reference =
                print_reference(membership, ReferenceSite{member, reference_node(membership, "target"), "target"}, ctx))
          return *reference;
        if (member == nullptr) throw std::bad_optional_access();
        return print_child(*member, ctx);
      }();
      const Element* owner = membership.owning_related_element();
      const bool enumerated = owner && owner->type_id() == Types::EnumerationDefinition;
      return print_keyword_member(ctx, enumerated ? std::nullopt : std::optional<std::string_view>("variant"),
                                  membership, printed);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace radude::sysml::printers

namespace radude::sysml::printers {

std::optional<std::string_view> select_optional_keyword(const Element& element, std::string_view keyword,
                                                        const conf::FormatPreserved<conf::OptionalKw>& option,
                                                        ModelPrinterContext& ctx) {
  const bool preserve = option.preserve && element.cst_node();
  if (preserve && ctx.printer().find_token(element, keyword)) return keyword;
  if (preserve || option.fallback != conf::OptionalKw::always) {
    const auto* feature = as<Feature>(&element);
    if (feature && has_feature_declaration(*feature)) return keyword;
    return std::nullopt;
  }
  return keyword;
}

}  // namespace radude::sysml::printers
