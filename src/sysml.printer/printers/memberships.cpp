// Memberships and usages that begin with a keyword of their own: parameter
// roles, requirement and view memberships, objectives, returns, satisfy,
// assert and include usages, exposes, and usages that may be written as a
// reference to another usage.
#include "printers.hpp"

#include <radude/core/text.hpp>
#include <radude/sysml.model/type_operations.hpp>

#include <fmt/format.h>

namespace radude::sysml::printers {

namespace {

const Element* first_non_implied(std::span<Element* const> relationships) {
  for (const Element* relationship : relationships)
    if (relationship && is_not_implied(*relationship)) return relationship;
  return nullptr;
}

// The member of a membership: a reference, or the owned member printed by `print`.
template <typename Print>
CommandRef<> print_member(ModelPrinterContext& ctx, const Membership& membership, const Element* previous,
                          Print&& print) {
  const Element* member = membership.member_element();
  if (auto reference =
          print_reference(membership, ReferenceSite{member, reference_node(membership, "target"), "target"}, ctx))
    return *reference;
  if (member == nullptr) throw std::bad_optional_access();
  if (is_format_ignored(*member, ctx))
    if (auto text = print_source_text(*member, ctx)) return wrap_printed_element(*member, *text, ctx, previous);
  return wrap_printed_element(*member, print(*member), ctx, previous);
}

bool is_reference_only(const Usage& usage) {
  if (!usage.prefixes().empty() || usage.declared_direction() || is_abstract_explicitly(usage)) return false;
  if (usage.declared_is_constant() || usage.is_derived() || usage.declared_is_end()) return false;
  if (is_reference_explicitly(usage) && usage.type_id() != Types::ReferenceUsage) return false;
  if (usage.feature_value_member() || usage.declared_short_name() || usage.declared_name()) return false;
  if (usage.multiplicity() || usage.is_ordered() || usage.is_nonunique()) return false;
  const Element* first = first_non_implied(usage.heritage().relationships());
  return first && first->type_id() == Types::ReferenceSubsetting;
}

CommandRef<> print_reference_only_usage(ModelPrinterContext& ctx, const Usage& usage) {
  SpecializationPartFlags flags;
  flags.omit_first_keyword = true;
  flags.no_multiplicity = true;
  flags.has_placement_override = true;
  flags.placement_override = conf::MultiPlacement::first_specialization;
  const auto part = print_specialization_part(ctx, usage, flags);
  BodyFormat format;
  const BodyResult body = print_namespace_body(usage, usage.owned_relationship_list().relationships(), ctx, format);
  if (!part) return body.command;
  return ctx.doc().concat({*part, body.attached ? ctx.doc().empty_text() : ctx.doc().space(), body.command});
}

}  // namespace

CommandRef<> print_referencing_usage(ModelPrinterContext& ctx, std::string_view full_keyword,
                                     std::optional<std::string_view> short_keyword, const Usage& usage,
                                     FeatureDeclarationOptions::Tail tail, std::optional<CommandRef<>> tail_command,
                                     const conf::FormatPreserved<conf::OptionalKw>& keyword_option, bool omit,
                                     bool nested) {
  const bool named = usage.declared_short_name() || usage.declared_name();
  FeatureDeclarationOptions options;
  options.omit_ref = omit;
  if (tail == FeatureDeclarationOptions::Tail::FeatureValue) {
    if (const Relationship* value = usage.feature_value_member()) {
      options.tail = FeatureDeclarationOptions::Tail::Space;
      options.tail_command = print_child(*value, ctx);
    } else {
      options.tail = FeatureDeclarationOptions::Tail::None;
    }
  } else {
    options.tail = tail;
    options.tail_command = std::move(tail_command);
  }
  bool declaration_form = named || !short_keyword;
  if (!declaration_form) {
    const Element* first = first_non_implied(usage.heritage().relationships());
    declaration_form = first == nullptr || first->type_id() != Types::ReferenceSubsetting ||
                       keeps_token(ctx, keyword_option, usage, *short_keyword);
  }
  std::string_view keyword = full_keyword;
  if (!declaration_form) {
    keyword.remove_suffix(short_keyword->size());
    keyword = trim_right(keyword);
  }
  options.specialization_flags.omit_first_keyword = !declaration_form;
  options.specialization_flags.placement_override = conf::MultiPlacement::first_specialization;
  options.specialization_flags.has_placement_override = true;
  if (nested) {
    // Inside another construct: no leading word, no prefix and no body.
    options.body = FeatureDeclarationOptions::Body::None;
    const KeywordText text = declaration_form && short_keyword ? KeywordText::fixed(*short_keyword) : KeywordText::none();
    return print_usage(ctx, usage, Prefix{}, text, std::move(options), print_occurrence_prefix);
  }
  return print_usage(ctx, usage, std::nullopt, KeywordText::fixed(keyword), std::move(options),
                     print_occurrence_prefix);
}

namespace {

// Subject, actor, stakeholder and objective members: the declaration alone.
CommandRef<> print_role_member(ModelPrinterContext& ctx, const Element& member) {
  FeatureDeclarationOptions options;
  return print_declaration(ctx, Prefix{}, KeywordText::none(), std::nullopt, member, std::move(options));
}

CommandRef<> print_kind_keyword_membership(ModelPrinterContext& ctx, const Membership& membership,
                                           const Element* previous, std::string_view keyword,
                                           std::string_view kind_keyword) {
  const auto& option = ctx.printer().format().keywords.concern;
  const CommandRef<> member = print_member(ctx, membership, previous, [&](const Element& element) {
    const auto& usage = cast<Usage>(element);
    const bool keeps = keeps_token(ctx, option, usage, kind_keyword);
    if (is_reference_only(usage) && !keeps) return print_reference_only_usage(ctx, usage);
    const bool with_keyword = keeps || usage.prefixes().empty();
    return print_usage(ctx, usage, Prefix{}, with_keyword ? KeywordText::fixed(kind_keyword) : KeywordText::none(), {},
                       print_occurrence_prefix);
  });
  return print_keyword_member(ctx, keyword, membership, member);
}

CommandRef<> print_satisfy_requirement_usage(ModelPrinterContext& ctx, const Usage& usage) {
  pprinter::Doc& doc = ctx.doc();
  const conf::FormatOptions& options = ctx.printer().format();
  const bool assert_kw = keeps_token(ctx, options.keywords.assert_, usage, "assert");
  const bool negated = usage.get_header(header::is_negated) != 0;
  const std::string_view keyword = assert_kw ? (negated ? "assert not satisfy requirement" : "assert satisfy requirement")
                                             : (negated ? "not satisfy requirement" : "satisfy requirement");
  std::vector<CommandRef<>> tail;
  if (const Relationship* value = usage.feature_value_member()) {
    tail.push_back(doc.space());
    tail.push_back(print_child(*value, ctx));
  }
  const auto* satisfy = as<SatisfyRequirementUsage>(&usage);
  const Relationship* subject = satisfy ? satisfy->satisfaction_subject_member() : nullptr;
  if (subject) {
    const Element* parameter = cast<Membership>(*subject).member_element();
    if (parameter == nullptr)
      throw_print_error(subject->cst_node(), fmt::format("Descendant {} chain interrupted at {} link", "satisfaction subject", 0));
    const Relationship* value = cast<Feature>(*parameter).feature_value_member();
    if (value == nullptr)
      throw_print_error(parameter->cst_node(), fmt::format("Descendant {} chain interrupted at {} link", "satisfaction subject", 1));
    CommandRef<> by = [&] {
      if (is_format_ignored(*value, ctx))
        if (auto text = print_source_text(*value, ctx)) return *text;
      return print_element_as_target(*value, ctx, cast<Membership>(*value).member_element());
    }();
    by = print_with_comments(by, *value, ctx);
    const Element* chain[] = {subject, parameter};
    by = wrap_descendant_chain(by, chain, ctx);
    tail.push_back(doc.line());
    tail.push_back(doc.static_text("by "));
    tail.push_back(doc.indent(by));
  }
  const auto mode = tail.empty() ? FeatureDeclarationOptions::Tail::None : FeatureDeclarationOptions::Tail::Alone;
  std::optional<CommandRef<>> command;
  if (!tail.empty()) command = doc.indent(doc.group(doc.concat(tail)));
  return print_referencing_usage(ctx, keyword, "requirement", usage, mode, command, options.keywords.requirement, false,
                                 false);
}

}  // namespace

CommandRef<> print_perform_action(ModelPrinterContext& ctx, const Usage& perform, bool nested) {
  const auto& keywords = ctx.printer().format().keywords;
  const bool omit = omit_ref(keywords.ref.perform_action, perform);
  return print_referencing_usage(ctx, "perform action", "action", perform, FeatureDeclarationOptions::Tail::FeatureValue,
                                 std::nullopt, keywords.action.perform_action, omit, nested);
}

CommandRef<> print_control_node(ModelPrinterContext& ctx, const Usage& node, std::string_view keyword) {
  require_mode(ctx, node, PrintMode::SysML);
  FeatureDeclarationOptions options;
  const BodyResult body = body_of(ctx, node);
  options.body = FeatureDeclarationOptions::Body::Given;
  options.body_command = body.command;
  options.body_attached = body.attached;
  return print_declaration(ctx, print_occurrence_usage_prefix(node, ctx, false), KeywordText::fixed(keyword),
                           std::nullopt, node, std::move(options));
}

CommandRef<> print_event_occurrence_usage(ModelPrinterContext& ctx, const Usage& usage) {
  const auto& keywords = ctx.printer().format().keywords;
  const bool omit = keywords.ref.event_occurrence.fallback == conf::AlwaysNever::never &&
                    !(keywords.ref.event_occurrence.preserve && usage.cst_node());
  return print_referencing_usage(ctx, "event occurrence", "occurrence", usage,
                                 FeatureDeclarationOptions::Tail::FeatureValue, std::nullopt,
                                 keywords.occurrence.event_occurrence, omit, false);
}

std::optional<CommandRef<>> print_keyword_membership(ModelPrinterContext& ctx, const Element& element,
                                                     const Element* previous) {
  const auto& keywords = ctx.printer().format().keywords;
  const Types kind = element.type_id();
  if (kind != Types::ReturnParameterMembership) {
    switch (kind) {
      case Types::SubjectMembership:
      case Types::ActorMembership:
      case Types::StakeholderMembership:
      case Types::RequirementVerificationMembership:
      case Types::FramedConcernMembership:
      case Types::ViewRenderingMembership:
      case Types::RequirementConstraintMembership:
      case Types::ObjectiveMembership:
      case Types::SatisfyRequirementUsage:
      case Types::AssertConstraintUsage:
      case Types::IncludeUseCaseUsage:
      case Types::MembershipExpose:
      case Types::NamespaceExpose:
        require_mode(ctx, element, PrintMode::SysML);
        break;
      default:
        return std::nullopt;
    }
  }
  auto role = [&](std::string_view keyword) {
    const auto& membership = static_cast<const Membership&>(element);
    const CommandRef<> member =
        print_member(ctx, membership, previous, [&](const Element& m) { return print_role_member(ctx, m); });
    return print_keyword_member(ctx, keyword, membership, member);
  };
  switch (kind) {
    case Types::SubjectMembership: return role("subject");
    case Types::ActorMembership: return role("actor");
    case Types::StakeholderMembership: return role("stakeholder");
    case Types::ObjectiveMembership: return role("objective");
    case Types::RequirementVerificationMembership:
      return print_kind_keyword_membership(ctx, static_cast<const Membership&>(element), previous, "verify", "requirement");
    case Types::FramedConcernMembership:
      return print_kind_keyword_membership(ctx, static_cast<const Membership&>(element), previous, "frame", "concern");
    case Types::ViewRenderingMembership:
      return print_kind_keyword_membership(ctx, static_cast<const Membership&>(element), previous, "render", "rendering");
    case Types::RequirementConstraintMembership: {
      const bool requirement = element.get_header(header::requirement_constraint_kind) != 0;
      return print_kind_keyword_membership(ctx, static_cast<const Membership&>(element), previous,
                                           requirement ? "require" : "assume", "constraint");
    }
    case Types::ReturnParameterMembership: {
      const auto& membership = static_cast<const Membership&>(element);
      const Element* member = membership.member_element();
      CommandRef<> printed = [&] {
        if (auto reference =
                print_reference(membership, ReferenceSite{member, reference_node(membership, "target"), "target"}, ctx))
          return *reference;
        if (member == nullptr) throw std::bad_optional_access();
        return print_child(*member, ctx, previous);
      }();
      return print_keyword_member(ctx, "return", membership, printed);
    }
    case Types::SatisfyRequirementUsage: return print_satisfy_requirement_usage(ctx, cast<Usage>(element));
    case Types::AssertConstraintUsage: {
      const bool negated = element.get_header(header::is_negated) != 0;
      return print_referencing_usage(ctx, negated ? "assert not constraint" : "assert constraint", "constraint",
                                     cast<Usage>(element), FeatureDeclarationOptions::Tail::None, std::nullopt,
                                     keywords.constraint, false, false);
    }
    case Types::IncludeUseCaseUsage: {
      const auto& option = keywords.ref.include_use_case;
      const bool omit = option.fallback == conf::AlwaysNever::never && !(option.preserve && element.cst_node());
      return print_referencing_usage(ctx, "include use case", "use case", cast<Usage>(element),
                                     FeatureDeclarationOptions::Tail::FeatureValue, std::nullopt, keywords.use_case,
                                     omit, false);
    }
    case Types::MembershipExpose: return print_membership_import(ctx, "expose", cast<Import>(element));
    case Types::NamespaceExpose: return print_namespace_import(ctx, "expose", cast<Import>(element));
    default: return std::nullopt;
  }
}

}  // namespace radude::sysml::printers
