// Connectors, flows and bindings: the binary and n-ary forms of connector
// ends, flow ends and payloads, and the connector-like usages.
#include "printers.hpp"

#include <radude/sysml.model/type_operations.hpp>

#include <fmt/format.h>

namespace radude::sysml::printers {

namespace {

struct ConnectorFormat {
  std::string_view ends_keyword;
  conf::FormatPreserved<conf::OptionalKw> ends_keyword_option{conf::OptionalKw::always, false};
  std::string_view middle_token;
  bool break_after_middle = false;
  // Either a fixed answer (true: the n-ary form) or an option.
  std::optional<bool> nary;
  conf::FormatPreserved<conf::AlwaysNever> binary_option{conf::AlwaysNever::always, true};
  std::optional<CommandRef<>> lead_keyword;
  std::vector<CommandRef<>> ends;
  FeatureDeclarationOptions::Tail value_tail = FeatureDeclarationOptions::Tail::None;
  std::optional<CommandRef<>> value;
  FeatureDeclarationOptions::Body body = FeatureDeclarationOptions::Body::Namespace;
  std::optional<CommandRef<>> body_command;
  bool body_attached = false;
};

std::span<Element* const> declared_ends(const Element& element) {
  if (const auto* connector = as<Connector>(&element)) return connector->declared_ends().relationships();
  if (const auto* usage = as<ConnectorAsUsage>(&element)) return usage->declared_ends().relationships();
  return {};
}

// A connector usage counts its list as ends only when it starts with an end membership.
std::span<Element* const> usage_ends(const Element& element) {
  const auto ends = declared_ends(element);
  if (ends.empty() || ends.front()->type_id() != Types::EndFeatureMembership) return {};
  return ends;
}

const Element* find_reference_subsetting(const Type& type) {
  for (const Element* relationship : type.heritage().relationships())
    if (relationship && relationship->type_id() == Types::ReferenceSubsetting) return relationship;
  return nullptr;
}

const Element* first_target(const Element& relationship) {
  const auto end = cast<Relationship>(relationship).target();
  return end.empty() ? nullptr : end[0];
}

std::optional<CommandRef<>> print_end_cross_multiplicity(ModelPrinterContext& ctx, const Feature& end) {
  const Relationship* cross_membership = end.owned_cross_feature_member();
  const Feature* cross = end.owned_cross_feature();
  if (cross == nullptr) return std::nullopt;
  const Relationship* multiplicity_membership = cross->multiplicity_member();
  if (multiplicity_membership == nullptr) return std::nullopt;
  const auto* range = as<MultiplicityRange>(cross->multiplicity());
  const Element* bound = range ? range->bounds_expression() : nullptr;
  if (range == nullptr || bound == nullptr)
    throw_print_error(end.cst_node(), fmt::format("Descendant {} chain interrupted at {} link", "owned cross multiplicity",
                                                  range == nullptr ? 4 : 5));
  const CommandRef<> printed = print_child_with(*bound, ctx, nullptr, [](const Element& b, ModelPrinterContext& c) {
    return print_multiplicity_brackets(b, c);
  });
  const Element* chain[] = {&end, cross_membership, cross, multiplicity_membership, range};
  return ctx.doc().group(wrap_descendant_chain(printed, chain, ctx));
}

std::pair<const Feature*, CommandRef<>> print_connector_end_reference(ModelPrinterContext& ctx, const Element& relationship) {
  const Element* member = cast<Membership>(relationship).member_element();
  if (member == nullptr || !is<Feature>(member))
    throw_print_error(relationship.cst_node(), fmt::format("Invalid {} member - missing target element", "connector end"));
  const auto& feature = cast<Feature>(*member);
  const Element* subsetting = find_reference_subsetting(feature);
  if (subsetting == nullptr)
    throw_print_error(relationship.cst_node(), fmt::format("Invalid {} feature - missing reference subsetting", "connector end"));
  const Element* target = first_target(*subsetting);
  if (auto reference = print_reference(*subsetting, ReferenceSite{target, reference_node(*subsetting, "target"), "target"}, ctx))
    return {&feature, *reference};
  if (target == nullptr) throw std::bad_optional_access();
  return {&feature, print_child(*target, ctx)};
}

CommandRef<> print_connector_end(ModelPrinterContext& ctx, const Element& relationship) {
  pprinter::Doc& doc = ctx.doc();
  auto [feature, reference] = print_connector_end_reference(ctx, relationship);
  std::vector<CommandRef<>> items;
  if (auto multiplicity = print_end_cross_multiplicity(ctx, *feature)) {
    items.push_back(*multiplicity);
    items.push_back(doc.space());
  }
  std::vector<CommandRef<>> part;
  if (const auto name = feature->declared_name()) {
    items.push_back(print_name(doc, name->view(), ctx.printer().needs_quotes(name->view())));
    const auto& option = ctx.printer().format().keywords.references;
    bool token = option.fallback == conf::KwToken::token;
    if (option.preserve && feature->cst_node()) token = ctx.printer().find_token(*feature, "::>").has_value();
    part.push_back(doc.line());
    part.push_back(doc.static_text(token ? "::> " : "references "));
  }
  part.push_back(reference);
  items.push_back(doc.indent(doc.group(doc.concat(part))));
  return doc.concat(items);
}

CommandRef<> print_flow_end(ModelPrinterContext& ctx, const Feature& end) {
  pprinter::Doc& doc = ctx.doc();
  const Element* subsetting = find_reference_subsetting(end);
  const Element* flow_feature = nullptr;
  for (const Element* relationship : end.owned_relationship_list().relationships()) {
    if (relationship && is<FeatureMembership>(relationship)) {
      const Element* member = cast<Membership>(*relationship).member_element();
      if (member && is<Feature>(member)) {
        flow_feature = member;
        break;
      }
    }
  }
  if (flow_feature == nullptr) throw_print_error(end.cst_node(), "Invalid flow end - missing flow feature member");
  const Element* redefinition = nullptr;
  for (const Element* relationship : cast<Type>(*flow_feature).heritage().relationships()) {
    if (relationship && relationship->type_id() == Types::Redefinition && is_not_implied(*relationship)) {
      redefinition = relationship;
      break;
    }
  }
  if (redefinition == nullptr) throw_print_error(flow_feature->cst_node(), "Invalid flow feature member - missing redefinition");
  if (subsetting) {
    const CommandRef<> reference = strip_indentation(print_element_as_target(*subsetting, ctx, first_target(*subsetting)));
    const CommandRef<> feature = print_element_as_target(*redefinition, ctx, first_target(*redefinition));
    return doc.fill_append(reference, std::vector{doc.soft_line(), doc.concat({doc.dot(), feature})});
  }
  return print_target(*redefinition, first_target(*redefinition), ctx);
}

CommandRef<> print_flow_end_member(ModelPrinterContext& ctx, const Element& relationship) {
  const Element* member = cast<Membership>(relationship).member_element();
  if (member == nullptr) throw_print_error(relationship.cst_node(), "Invalid connector end member - missing target element");
  if (!is<FlowEnd>(member))
    throw_print_error(member->cst_node(),
                      fmt::format("Invalid connector end member - bad target element type {}", kind_name(member->type_id())));
  return print_flow_end(ctx, cast<Feature>(*member));
}

std::vector<CommandRef<>> print_connector_ends(ModelPrinterContext& ctx, std::span<Element* const> ends,
                                               CommandRef<> (*print_end)(ModelPrinterContext&, const Element&)) {
  std::vector<CommandRef<>> printed;
  for (const Element* end : ends)
    if (end)
      printed.push_back(print_child_with(*end, ctx, nullptr, [print_end](const Element& e, ModelPrinterContext& c) {
        return print_end(c, e);
      }));
  return printed;
}

bool has_own_declaration(const Element& element) {
  const auto* feature = as<Feature>(&element);
  return feature && has_feature_declaration(*feature);
}

void print_connector_ends_part(ModelPrinterContext& ctx, const Element& element, ConnectorFormat& format, bool nary,
                               bool precedes, std::vector<CommandRef<>>& out) {
  pprinter::Doc& doc = ctx.doc();
  if (format.value) {
    if (format.value_tail == FeatureDeclarationOptions::Tail::Space && precedes) out.push_back(doc.space());
    out.push_back(*format.value);
  }
  if (!nary) {
    if (precedes) out.push_back(doc.indent(doc.line()));
    bool keyword = has_own_declaration(element);
    if (!keyword) keyword = keeps_token(ctx, format.ends_keyword_option, element, format.ends_keyword);
    const CommandRef<> first =
        keyword ? doc.group(doc.concat({doc.static_text(format.ends_keyword), doc.space(), doc.indent(format.ends[0])}))
                : doc.group(doc.indent(format.ends[0]));
    const CommandRef<> a = format.break_after_middle ? doc.space() : doc.line();
    const CommandRef<> b = format.break_after_middle ? doc.line() : doc.space();
    const CommandRef<> second =
        doc.group(doc.concat({a, doc.static_text(format.middle_token), b, doc.indent(format.ends[1])}));
    out.push_back(doc.indent(doc.group(doc.concat({first, second}))));
    return;
  }
  const StringID label("nary-ends");
  pprinter::GroupOptions options;
  options.id = label;
  const CommandRef<> lead_break = doc.indent(doc.group(doc.line(), options));
  if (precedes) out.push_back(format.lead_keyword ? doc.space() : lead_break);
  if (format.lead_keyword) {
    out.push_back(*format.lead_keyword);
    out.push_back(lead_break);
  }
  std::vector<CommandRef<>> list;
  for (const CommandRef<>& end : format.ends) {
    if (!list.empty()) {
      list.push_back(doc.comma());
      list.push_back(doc.line());
    }
    list.push_back(end);
  }
  out.push_back(doc.indent_if_break(
      doc.group(doc.concat({doc.paren_open(), doc.indent(doc.concat({doc.soft_line(), doc.concat(list)})), doc.soft_line(),
                            doc.paren_close()})),
      label));
}

CommandRef<> print_connector_declaration(ModelPrinterContext& ctx, Prefix prefix, KeywordText keyword,
                                         std::optional<CommandRef<>> cross, const Element& element,
                                         ConnectorFormat format) {
  FeatureDeclarationOptions options;
  options.body = format.body;
  options.body_command = format.body_command;
  options.body_attached = format.body_attached;
  const std::size_t n = format.ends.size();
  if (n == 0) {
    options.tail = format.value ? format.value_tail : FeatureDeclarationOptions::Tail::None;
    options.tail_command = format.value;
    return print_declaration(ctx, std::move(prefix), keyword, cross, element, std::move(options));
  }
  if (n == 1)
    throw_print_error(element.cst_node(), fmt::format("Invalid {} - must have at least 2 ends", kind_name(element.type_id())));
  bool nary = n > 2;
  if (n == 2) {
    if (format.nary) {
      nary = *format.nary;
    } else if (format.binary_option.preserve && element.cst_node()) {
      nary = ctx.printer().find_token(element, "(").has_value();
    } else {
      nary = format.binary_option.fallback == conf::AlwaysNever::never;
    }
  }
  options.tail = FeatureDeclarationOptions::Tail::Callback;
  auto shared = std::make_shared<ConnectorFormat>(std::move(format));
  options.tail_callback = [&ctx, &element, shared, nary](bool precedes, std::vector<CommandRef<>>& out) {
    print_connector_ends_part(ctx, element, *shared, nary, precedes, out);
  };
  return print_declaration(ctx, std::move(prefix), keyword, cross, element, std::move(options));
}

void set_feature_value(ModelPrinterContext& ctx, const Feature& feature, ConnectorFormat& format) {
  if (const Relationship* value = feature.feature_value_member()) {
    format.value_tail = FeatureDeclarationOptions::Tail::Space;
    format.value = print_child(*value, ctx);
  }
}

CommandRef<> print_kerml_connector(ModelPrinterContext& ctx, const Feature& connector, std::string_view keyword,
                                   ConnectorFormat format) {
  require_mode(ctx, connector, PrintMode::KerML);
  std::optional<CommandRef<>> cross;
  if (connector.declared_is_end())
    if (const Feature* cross_feature = connector.owned_cross_feature())
      cross = print_cross_feature(ctx, connector, print_feature_prefixes(ctx, *cross_feature));
  std::string all;
  KeywordText text = KeywordText::fixed(keyword);
  if (is_sufficient_explicitly(connector)) {
    all = fmt::format("{} all", keyword);
    text = KeywordText::owned(all);
  }
  return print_connector_declaration(ctx, print_connector_prefix(ctx, connector), text, cross, connector,
                                     std::move(format));
}

CommandRef<> print_flow_declaration(ModelPrinterContext& ctx, Prefix prefix, KeywordText keyword,
                                    std::optional<CommandRef<>> cross, const Feature& flow, const Element* payload,
                                    ConnectorFormat format, conf::FormatPreserved<conf::OptionalKw> option) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> parts;
  if (const Relationship* value = flow.feature_value_member())
    parts.push_back(doc.group(doc.indent(doc.concat({doc.space(), print_child(*value, ctx)}))));
  if (payload) {
    parts.push_back(doc.group(doc.indent(doc.concat({doc.line(), doc.static_text("of "), doc.group(print_child(*payload, ctx))}))));
    option = {conf::OptionalKw::always, false};
  }
  if (!parts.empty()) {
    format.value_tail = FeatureDeclarationOptions::Tail::Alone;
    format.value = doc.concat(parts);
  }
  format.ends_keyword = "from";
  format.ends_keyword_option = option;
  format.middle_token = "to";
  format.nary = false;
  return print_connector_declaration(ctx, std::move(prefix), keyword, cross, flow, std::move(format));
}

const Element* payload_member(const Element& flow) {
  if (const auto* kerml = as<Flow>(&flow)) return kerml->payload_feature_member();
  if (const auto* usage = as<FlowUsage>(&flow)) return usage->payload_feature_member();
  return nullptr;
}

CommandRef<> print_connector_usage_declaration(ModelPrinterContext& ctx, KeywordText keyword, const Usage& usage,
                                               ConnectorFormat format) {
  if (format.body == FeatureDeclarationOptions::Body::Namespace) {
    const BodyResult body = body_of(ctx, usage);
    format.body = FeatureDeclarationOptions::Body::Given;
    format.body_command = body.command;
    format.body_attached = body.attached;
  }
  const auto cross = print_usage_cross_feature(usage, ctx);
  Prefix prefix = usage.declared_is_end() ? Prefix{ctx.doc().static_text("end")} : print_basic_usage_prefix(usage, ctx, false);
  return print_connector_declaration(ctx, std::move(prefix), keyword, cross, usage, std::move(format));
}

KeywordText optional_keyword(const Element& element, std::string_view keyword,
                             const conf::FormatPreserved<conf::OptionalKw>& option, ModelPrinterContext& ctx,
                             bool has_ends) {
  if (!has_ends) return KeywordText::fixed(keyword);
  const auto selected = select_optional_keyword(element, keyword, option, ctx);
  return selected ? KeywordText::fixed(*selected) : KeywordText::none();
}

}  // namespace

CommandRef<> print_connector_end_of(ModelPrinterContext& ctx, const Element& relationship) {
  return print_connector_end(ctx, relationship);
}

CommandRef<> print_full_succession(ModelPrinterContext& ctx, const Element& succession) {
  ConnectorFormat format;
  format.ends_keyword = "first";
  format.middle_token = "then";
  format.nary = false;
  format.ends = print_connector_ends(ctx, usage_ends(succession), print_connector_end);
  const auto keyword = select_optional_keyword(succession, "succession", ctx.printer().format().keywords.succession, ctx);
  return print_connector_usage_declaration(ctx, keyword ? KeywordText::fixed(*keyword) : KeywordText::none(),
                                           cast<Usage>(succession), std::move(format));
}

std::optional<CommandRef<>> print_connector_like(ModelPrinterContext& ctx, const Element& element) {
  const auto& options = ctx.printer().format();
  pprinter::Doc& doc = ctx.doc();
  switch (element.type_id()) {
    case Types::Connector: {
      ConnectorFormat format;
      format.ends_keyword = "from";
      format.ends_keyword_option = options.keywords.from_.connector;
      format.middle_token = "to";
      format.binary_option = options.binary.connector;
      set_feature_value(ctx, cast<Feature>(element), format);
      format.ends = print_connector_ends(ctx, declared_ends(element), print_connector_end);
      return print_kerml_connector(ctx, cast<Feature>(element), "connector", std::move(format));
    }
    case Types::BindingConnector: {
      ConnectorFormat format;
      format.ends_keyword = "of";
      format.ends_keyword_option = options.keywords.of.binding_connector;
      format.middle_token = "=";
      format.break_after_middle = true;
      format.ends = print_connector_ends(ctx, declared_ends(element), print_connector_end);
      return print_kerml_connector(ctx, cast<Feature>(element), "binding", std::move(format));
    }
    case Types::Succession: {
      ConnectorFormat format;
      format.ends_keyword = "first";
      format.ends_keyword_option = options.keywords.first.succession;
      format.middle_token = "then";
      format.binary_option = options.binary.succession;
      // The language has no parenthesised list of succession ends: two ends
      // are printed as `first a then b` whatever `binary.succession` says.
      format.nary = false;
      format.ends = print_connector_ends(ctx, declared_ends(element), print_connector_end);
      return print_kerml_connector(ctx, cast<Feature>(element), "succession", std::move(format));
    }
    case Types::Flow:
    case Types::SuccessionFlow: {
      const bool succession = element.type_id() == Types::SuccessionFlow;
      const auto& flow = cast<Feature>(element);
      std::optional<CommandRef<>> cross;
      if (flow.declared_is_end())
        if (const Feature* cross_feature = flow.owned_cross_feature())
          cross = print_cross_feature(ctx, flow, print_feature_prefixes(ctx, *cross_feature));
      ConnectorFormat format;
      format.ends = print_connector_ends(ctx, declared_ends(element), print_flow_end_member);
      const Element* payload = payload_member(element);
      return print_flow_declaration(ctx, print_connector_prefix(ctx, flow),
                                    KeywordText::fixed(succession ? "succession flow" : "flow"), cross, flow, payload,
                                    std::move(format),
                                    succession ? options.keywords.from_.succession_flow : options.keywords.from_.flow);
    }
    case Types::FlowEnd:
      return print_flow_end(ctx, cast<Feature>(element));
    case Types::PayloadFeature: {
      const auto& payload = cast<Feature>(element);
      const auto identification = print_identification(payload, ctx);
      std::size_t count = 0;
      const Element* only = nullptr;
      for (const Element* relationship : payload.heritage().relationships())
        if (relationship && is_not_implied(*relationship)) {
          ++count;
          only = relationship;
        }
      SpecializationPartFlags flags;
      flags.omit_first_keyword = !identification && count == 1 && !payload.feature_value_member() &&
                                 (only->type_id() == Types::FeatureTyping || only->type_id() == Types::ConjugatedPortTyping);
      std::vector<CommandRef<>> pieces;
      if (identification) pieces.push_back(*identification);
      if (count != 0) {
        if (identification) pieces.push_back(doc.indent(doc.line()));
        if (auto part = print_specialization_part(ctx, payload, flags)) pieces.push_back(*part);
      }
      if (const Relationship* value = payload.feature_value_member()) {
        pieces.push_back(doc.space());
        pieces.push_back(print_child(*value, ctx));
      }
      return doc.concat(pieces);
    }
    case Types::ConnectionUsage:
    case Types::InterfaceUsage: {
      const bool interface = element.type_id() == Types::InterfaceUsage;
      ConnectorFormat format;
      format.ends_keyword = "connect";
      format.middle_token = "to";
      format.binary_option = interface ? options.binary.interface : options.binary.connection;
      format.ends = print_connector_ends(ctx, usage_ends(element), print_connector_end);
      if (interface) {
        format.ends_keyword_option = options.keywords.connect;
        if (select_optional_keyword(element, "connect", options.keywords.connect, ctx))
          format.lead_keyword = doc.static_text("connect");
        return print_connector_usage_declaration(ctx, KeywordText::fixed("interface"), cast<Usage>(element), std::move(format));
      }
      format.lead_keyword = doc.static_text("connect");
      set_feature_value(ctx, cast<Feature>(element), format);
      const KeywordText keyword =
          optional_keyword(element, "connection", options.keywords.connection, ctx, !format.ends.empty());
      return print_connector_usage_declaration(ctx, keyword, cast<Usage>(element), std::move(format));
    }
    case Types::AllocationUsage: {
      ConnectorFormat format;
      format.ends_keyword = "allocate";
      format.middle_token = "to";
      format.binary_option = options.binary.allocation;
      format.lead_keyword = doc.static_text("allocate");
      format.ends = print_connector_ends(ctx, usage_ends(element), print_connector_end);
      const KeywordText keyword =
          optional_keyword(element, "allocation", options.keywords.allocation, ctx, !format.ends.empty());
      return print_connector_usage_declaration(ctx, keyword, cast<Usage>(element), std::move(format));
    }
    case Types::BindingConnectorAsUsage: {
      ConnectorFormat format;
      format.ends_keyword = "bind";
      format.middle_token = "=";
      format.break_after_middle = true;
      format.nary = false;
      format.ends = print_connector_ends(ctx, usage_ends(element), print_connector_end);
      const KeywordText keyword =
          optional_keyword(element, "binding", options.keywords.binding, ctx, !format.ends.empty());
      return print_connector_usage_declaration(ctx, keyword, cast<Usage>(element), std::move(format));
    }
    case Types::FlowUsage:
    case Types::SuccessionFlowUsage: {
      const auto& usage = cast<Usage>(element);
      const bool succession = element.type_id() == Types::SuccessionFlowUsage;
      const auto ends = declared_ends(element);
      const bool message =
          !succession && ((!ends.empty() && ends.front()->type_id() != Types::EndFeatureMembership) ||
                          (ends.empty() && element.cst_node() && ctx.printer().find_token(element, "message")));
      ConnectorFormat format;
      if (message) {
        // The message events: the declared ends, or the parameters the model keeps for them.
        std::vector<Element*> events(ends.begin(), ends.end());
        if (events.empty())
          for (Element* relationship : usage.owned_relationship_list().relationships())
            if (relationship && relationship->type_id() == Types::ParameterMembership) events.push_back(relationship);
        // Message events are written as references to the events they are.
        for (const Element* end : events)
          if (end) format.ends.push_back(print_connector_end_reference(ctx, *end).second);
        // The events are the ends, not members of the body.
        std::vector<Element*> members;
        for (Element* member : usage.owned_relationship_list().relationships())
          if (std::find(events.begin(), events.end(), member) == events.end()) members.push_back(member);
        BodyFormat body_format;
        const BodyResult body = print_joined_namespace_body(usage, members, ctx, body_format);
        format.body = FeatureDeclarationOptions::Body::Given;
        format.body_command = body.command;
        format.body_attached = body.attached;
        const auto cross = print_usage_cross_feature(usage, ctx);
        const bool omit = omit_ref(options.keywords.ref.connector, usage);
        return print_flow_declaration(ctx, print_occurrence_prefix(usage, ctx, omit), KeywordText::fixed("message"),
                                      cross, usage, payload_member(element), std::move(format),
                                      options.keywords.from_.flow_usage);
      }
      const BodyResult body = body_of(ctx, usage);
      format.body = FeatureDeclarationOptions::Body::Given;
      format.body_command = body.command;
      format.body_attached = body.attached;
      format.ends = print_connector_ends(ctx, ends, print_flow_end_member);
      const auto cross = print_usage_cross_feature(usage, ctx);
      const bool omit = omit_ref(options.keywords.ref.connector, usage);
      return print_flow_declaration(ctx, print_occurrence_prefix(usage, ctx, omit),
                                    KeywordText::fixed(succession ? "succession flow" : "flow"), cross, usage,
                                    payload_member(element), std::move(format),
                                    succession ? options.keywords.from_.succession_flow_usage : options.keywords.from_.flow_usage);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace radude::sysml::printers
