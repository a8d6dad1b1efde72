// Statements of action-like bodies.
#include <radude/sysml.printer/action_body_joiner.hpp>

#include "printers/printers.hpp"

#include <radude/basic_parser/document.hpp>

namespace radude::sysml {

namespace {

const Element* first_target(const Element& relationship) {
  const auto end = cast<Relationship>(relationship).target();
  return end.empty() ? nullptr : end[0];
}

const Element* owned_reference_subsetting(const Element* end) {
  const Element* feature = end ? cast<Membership>(*end).member_element() : nullptr;
  if (feature == nullptr || !is<Type>(feature)) return nullptr;
  for (const Element* relationship : cast<Type>(*feature).heritage().relationships())
    if (relationship && relationship->type_id() == Types::ReferenceSubsetting) return relationship;
  return nullptr;
}

std::span<Element* const> ends_of(const Element& succession) {
  const auto ends = cast<ConnectorAsUsage>(succession).declared_ends().relationships();
  if (ends.empty() || ends.front()->type_id() != Types::EndFeatureMembership) return {};
  return ends;
}

// The name by which a relationship refers to its target.
std::optional<StringID> referring_name(const Element& relationship) {
  const Element* target = first_target(relationship);
  if (const auto node = reference_node(relationship, "target")) {
    const BasicDocument& document = relationship.document();
    const auto word = document.node_entry(*node);
    if (!word || node_index::tag(*word) != 1) return std::nullopt;
    const SyntaxTables& tables = *document.parse_result();
    const ReferenceEntry& entry = tables.references[*node_index::id(*word)];
    if (entry.end_segment.raw == entry.first_segment.raw) return std::nullopt;
    const auto* resolved = static_cast<const Element*>(entry.target);
    if (resolved && resolved != target) return std::nullopt;
    return tables.segments[entry.end_segment.raw - 1].name;
  }
  if (target == nullptr) return std::nullopt;
  if (auto name = target->declared_name()) return name;
  return target->declared_short_name();
}

}  // namespace

ActionBodyJoiner::ActionBodyJoiner(std::span<Element* const> preceding) {
  for (const Element* element : preceding)
    if (element) skip(*element);
}

void ActionBodyJoiner::append_names(const Element& element) {
  if (auto name = element.declared_name()) names_.push_back(*name);
  if (auto short_name = element.declared_short_name()) names_.push_back(*short_name);
}

bool ActionBodyJoiner::find_source(const Element& relationship) {
  if (blocks_.empty()) return false;
  const auto name = referring_name(relationship);
  const auto found = name && !name->view().empty() ? std::find(names_.begin(), names_.end(), *name) : names_.end();
  if (found == names_.end()) {
    names_.clear();
    blocks_.clear();
    return false;
  }
  const auto index = static_cast<std::uint32_t>(found - names_.begin());
  auto block = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.start > index; });
  if (block != blocks_.end()) {
    names_.erase(names_.begin() + block->start, names_.end());
    blocks_.erase(block, blocks_.end());
  }
  if (blocks_.empty()) return false;
  const Block& enclosing = blocks_.back();
  return index - enclosing.start >= enclosing.own_names;
}

void ActionBodyJoiner::remember_target(const Element& succession) {
  const auto ends = ends_of(succession);
  if (ends.empty()) return;
  if (const Element* subsetting = owned_reference_subsetting(ends.back()))
    if (auto name = referring_name(*subsetting)) names_.push_back(*name);
}

std::optional<pprinter::CommandRef<>> ActionBodyJoiner::push(const Element& element,
                                                              std::optional<pprinter::CommandRef<>> command) {
  std::int32_t previous_count = fed_++;
  const Element* member = &element;
  if (const auto* owning = as<OwningMembership>(&element))
    if (const Element* owned = owning->member_element()) member = owned;
  const bool cont = continue_pending_;
  continue_pending_ = false;

  std::uint32_t extra = 0;
  if (awaiting_target_) {
    if (command) {
      pprinter::Doc doc = command->doc();
      const pprinter::CommandRef<> then = pending_then_ ? *pending_then_ : doc.empty();
      command = doc.concat({then, doc.group(doc.indent(doc.line())), *command});
    }
    pending_then_.reset();
    awaiting_target_ = false;
    if (member->type_id() != Types::ForkNode && member->type_id() != Types::DecisionNode) append_names(*member);
    extra = last_continued() ? 1 : 0;
    --previous_count;
  } else if (member->type_id() == Types::SuccessionAsUsage) {
    switch (printers::succession_as_usage_form(*member, last_)) {
      case 2: {
        const auto ends = ends_of(*member);
        const Element* subsetting = ends.empty() ? nullptr : owned_reference_subsetting(ends.front());
        if (subsetting == nullptr) {
          names_.clear();
          blocks_.clear();
        } else {
          extra = find_source(*subsetting) ? 1 : 0;
        }
        continue_pending_ = false;
        remember_target(*member);
        break;
      }
      case 1:
        continue_pending_ = true;
        awaiting_target_ = true;
        pending_then_ = command;
        last_ = &element;
        return std::nullopt;
      default:
        continue_pending_ = false;
        remember_target(*member);
        extra = last_continued() ? 1 : 0;
        break;
    }
  } else if (const auto* transition = as<TransitionUsage>(member)) {
    const Relationship* source = transition->source_member();
    extra = source && is_not_implied(*source) && find_source(*source) ? 1 : 0;
    if (const Element* succession = transition->succession()) remember_target(*succession);
  } else {
    names_.clear();
    blocks_.clear();
  }

  if (command && previous_count != 0) {
    pprinter::Doc doc = command->doc();
    pprinter::CommandRef<> statement = doc.concat({doc.hard_line(), *command});
    const std::size_t levels = extra + blocks_.size();
    for (std::size_t i = 0; i < levels; ++i) statement = doc.indent(statement);
    command = statement;
  }

  if (member->type_id() == Types::ForkNode || member->type_id() == Types::DecisionNode) {
    Block block{static_cast<std::uint32_t>(names_.size()), 0, false};
    const std::size_t before = names_.size();
    append_names(*member);
    block.own_names = static_cast<std::uint8_t>(names_.size() - before);
    blocks_.push_back(block);
    continue_pending_ = false;
  } else if (cont && !blocks_.empty()) {
    blocks_.back().continued = true;
  }
  last_ = &element;
  return command;
}

pprinter::CommandRef<> ActionBodyJoiner::join(const Element& element, const pprinter::CommandRef<>& command) {
  if (auto joined = push(element, command)) return *joined;
  return command.doc().empty_text();
}

}  // namespace radude::sysml
