// The SysML linker: where a lookup starts, the order of scopes, the global
// fallback, and applying a finished reference.

#include "radude/sysml.sema/linker.hpp"

#include "radude/sysml.sema/feature_names.hpp"

#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.model/redefinition_map.hpp>
#include <radude/sysml.model/references.hpp>
#include <radude/sysml.model/related_elements.hpp>

#include <radude/sysml.interpreter/compiler.hpp>
#include <radude/sysml.interpreter/context.hpp>

#include <fmt/format.h>

namespace radude::sysml {

namespace {

constexpr std::uint8_t kGlobalFlag = 1;

std::string_view kind_text(Types kind) {
    const auto text = kind_name(kind);
    return text.empty() ? std::string_view("unknown") : text;
}

std::string not_found(Types expected, const StringID& name) {
    return fmt::format("No {} named '{}' found.", kind_text(expected), name.view());
}

const ReferenceEntry* entry_of(const BasicDocument& document, ReferenceID reference) {
    const auto* tables = document.parse_result();
    if (tables == nullptr || reference.raw >= tables->references.size()) return nullptr;
    return &tables->references[reference.raw];
}

bool is_global(const ReferenceEntry& entry) noexcept { return (entry.detail.high & kGlobalFlag) != 0; }

bool matches_regular_name(const Membership& membership, const StringID& name) {
    auto regular = member_name(membership);
    return regular && *regular == name;
}

/// The redefinition a lookup belongs to: the relationship itself, or the
/// redefinition that owns the chain a feature chaining belongs to.
Relationship* redefinition_of(Element& scope) {
    if (scope.type_id() == Types::Redefinition) return static_cast<Relationship*>(&scope);
    if (scope.type_id() != Types::FeatureChaining) return nullptr;
    Element* chain = scope.parent();
    Element* owner = chain != nullptr ? chain->parent() : nullptr;
    if (owner != nullptr && owner->type_id() == Types::Redefinition) return static_cast<Relationship*>(owner);
    return nullptr;
}

/// After a feature reference or a chain's target resolves, the expression
/// is typed by the feature it names, so that chains through it can be
/// searched inside that feature.
void type_expression_by_target(Element& scope, Element* member) {
    auto* membership = as<Membership>(&scope);
    if (membership == nullptr || member == nullptr || is<OwningMembership>(*membership)) return;
    auto* expression = as<Expression>(membership->parent());
    if (expression == nullptr) return;
    if (!is_any<FeatureReferenceExpression, FeatureChainExpression>(*expression)) return;
    if (auto* type = as<Type>(member)) expression->set_result_typing(ResultTyping::make(type).word);
}

/// An invocation or constructor specialises the type it instantiates (a
/// typing, or a subsetting of an invoked feature), so that its named
/// arguments are looked up among that type's features.
void specialise_instantiated_type(Membership& membership, Element& target) {
    auto* expression = as<Expression>(membership.parent());
    if (expression == nullptr || is<OwningMembership>(membership)) return;
    const Types kind = expression->type_id();
    if (kind != Types::InvocationExpression && kind != Types::ConstructorExpression) return;
    auto* type = as<Type>(&target);
    if (type == nullptr || is_placeholder(*type) || type == expression) return;
    auto& list = expression->heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.element_at(i) == type) return;
    const Types relationship = is<Feature>(*type) ? Types::Subsetting : Types::FeatureTyping;
    auto created = detail::RelatedElements::create_owned_relationship(
        {expression, &list}, {type, std::nullopt, relationship, detail::Ownership::Referenced});
    created.relationship->set_is_implied(true);
    created.relationship->set_sema_state(SemaState::Scoped);
    created.relationship->set_header(header::added_by_analysis, 1);
}

}  // namespace

Types expected_kind(const ReferenceEntry& entry) noexcept {
    return entry.resolution_flag < kind_count ? static_cast<Types>(entry.resolution_flag) : Types::Element;
}

/// Evaluates the filter conditions of an import on a candidate and keeps
/// the evaluator's problems for the plan being made.
class Linker::Filter final : public FilterEvaluator {
public:
    explicit Filter(const vm::LibraryCache& library) : context_(library) {}

    /// Where problems go; none: they are dropped.
    std::vector<FilterReport>* reports = nullptr;

    bool passes(const Element& candidate, std::span<const Expression* const> conditions) override {
        vm::Filters filters{&context_, conditions};
        return vm::evaluate_filter_expression(compiler_, candidate, filters, vm::FilterSink{&Filter::report, this});
    }

private:
    static bool names_a_type(const Element& innermost) {
        const auto* expression = as<OperatorExpression>(&innermost);
        if (expression == nullptr) return false;
        switch (expression->explicit_operator()) {
        case Operator::IsType:
        case Operator::HasType:
        case Operator::At:
        case Operator::As:
        case Operator::Meta: return true;
        default: return false;
        }
    }

    static void report(void* data, const Element& element, DiagnosticArgs&& args,
                       std::span<const Element* const> trace, fmt::string_view format, fmt::format_args arguments) {
        auto& self = *static_cast<Filter*>(data);
        if (self.reports == nullptr) return;
        // The evaluator's own message becomes the first related information,
        // at the place the problem arose.
        DiagnosticRelatedInformation info;
        info.uri = element.document_ref().url();
        info.segment = resolve_segment(args.segment);
        info.message = fmt::vformat(format, arguments);
        args.related_information.insert(args.related_information.begin(), std::move(info));
        FilterReport out;
        if (!trace.empty() && trace.back() != nullptr && names_a_type(*trace.back())) {
            // A type named by the condition may be hidden by the very filter
            // being evaluated.
            args.code = std::string_view("filter-reference");
            args.severity = DiagnosticSeverity::Warning;
            out.message = "Filter expression potentially references a name that is filtered by the expression";
        } else {
            out.message = "Invalid filter expression encountered while attempting to resolve a name";
        }
        out.args = std::move(args);
        for (const FilterReport& earlier : *self.reports)
            if (earlier.message == out.message && earlier.args.related_information.front().message ==
                                                      out.args.related_information.front().message)
                return;
        self.reports->push_back(std::move(out));
    }

    vm::Context context_;
    vm::Compiler compiler_;
};

Linker::Linker(std::shared_ptr<StaticIndex> index) : index_(std::move(index)) {}

Linker::~Linker() = default;

void Linker::set_evaluation_library(const vm::LibraryCache* library) {
    query_.set_filter_evaluator(nullptr);
    filter_.reset();
    if (library == nullptr) return;
    filter_ = std::make_unique<Filter>(*library);
    query_.set_filter_evaluator(filter_.get());
}

void Linker::collect_filter_reports(std::vector<FilterReport>* reports) noexcept {
    if (filter_ != nullptr) filter_->reports = reports;
}

SegmentLookup Linker::accept(Membership& found, const StringID& name, bool last, bool incomplete, Types expected) {
    SegmentLookup result;
    result.incomplete = incomplete;
    Element* member = found.member_element();
    if (member != nullptr && is_placeholder(*member)) {
        // An alias whose own target is not resolved (yet).
        result.incomplete = true;
        result.error = not_found(last ? expected : Types::Namespace, name);
        result.unresolved_alias = &found;
        return result;
    }
    if (!last) {
        if (member == nullptr || !is<Namespace>(*member)) {
            Element& shown = member != nullptr ? *member : static_cast<Element&>(found);
            result.error = fmt::format("Expected {} element but found {} ({})", kind_text(Types::Namespace),
                                       name.view(), kind_text(shown.type_id()));
            return result;
        }
    }
    result.found = &found;
    return result;
}

SegmentLookup Linker::lookup_global(const StringID& name, bool last, Types expected) {
    const IndexedSymbol* first = nullptr;
    IndexedSymbol copy;
    if (index_) {
        index_->visit_while(name, [&](const IndexedSymbol& symbol) {
            copy = symbol;
            first = &copy;
            return false;
        });
    }
    if (first != nullptr)
        if (auto* membership = as<Membership>(static_cast<Element*>(first->node)))
            return accept(*membership, name, last, query_.incomplete(), expected);
    SegmentLookup result;
    result.incomplete = query_.incomplete();
    result.error = not_found(last ? expected : Types::Namespace, name);
    return result;
}

SegmentLookup Linker::lookup_first(GeneratedDocument& document, ReferenceID reference) {
    const ReferenceEntry* entry = entry_of(document, reference);
    if (entry == nullptr) throw std::bad_optional_access();
    const auto& segment = document.parse_result()->segments.at(entry->first_segment.raw);
    const StringID& name = segment.name;
    const bool last = entry->end_segment.raw - entry->first_segment.raw == 1;
    const Types expected = expected_kind(*entry);
    query_.reset(name);
    if (is_global(*entry)) return lookup_global(name, last, expected);

    auto& owner = *static_cast<Element*>(entry->scope);
    const ReferenceScope scope = sysml::reference_scope(owner);
    if (scope.is_member_lookup()) {
        auto* ns = as<Namespace>(scope.scope);
        SegmentLookup result;
        if (ns == nullptr || is_placeholder(*ns)) {
            // The scope is the type of an expression or an earlier chained
            // feature that is not known yet.
            result.incomplete = true;
            result.error = not_found(last ? expected : Types::Namespace, name);
            return result;
        }
        if (Membership* found = query_.search(*ns, Visibility::Public, owner.type_id() == Types::Redefinition))
            return accept(*found, name, last, query_.incomplete(), expected);
        result.incomplete = query_.incomplete();
        result.error = not_found(last ? expected : Types::Namespace, name);
        return result;
    }

    const Namespace* current = as<Namespace>(scope.scope);
    if (Relationship* redefinition = redefinition_of(owner)) {
        // The redefined feature is inherited: search the general types of the
        // redefining feature's type, then around that type, never the type's
        // own members (among them the redefining feature).
        auto* feature = as<Feature>(redefinition->parent());
        Namespace* owning = feature != nullptr ? owning_namespace_of(*feature) : nullptr;
        if (auto* type = as<Type>(owning)) {
            if (Membership* found = query_.search_general_types(*type, Visibility::Inherited))
                return accept(*found, name, last, query_.incomplete(), expected);
            current = owning_namespace_of(*type);
        }
    }
    for (; current != nullptr; current = owning_namespace_of(*current)) {
        if (Membership* found = query_.search(*current, Visibility::All))
            return accept(*found, name, last, query_.incomplete(), expected);
    }
    return lookup_global(name, last, expected);
}

SegmentLookup Linker::lookup_next(const Membership& previous, const StringID& name, bool last, Types expected) {
    SegmentLookup result;
    Element* element = previous.member_element();
    if (element == nullptr || is_placeholder(*element)) {
        result.incomplete = element != nullptr;
        result.error = fmt::format("Cannot resolve reference to '{}' in a non-namespace scope ({}).", name.view(),
                                   kind_text(previous.type_id()));
        return result;
    }
    auto* ns = as<Namespace>(element);
    if (ns == nullptr) {
        result.error = fmt::format("Cannot resolve reference to '{}' in a non-namespace scope ({}).", name.view(),
                                   kind_text(element->type_id()));
        return result;
    }
    query_.reset(name);
    if (Membership* found = query_.search(*ns, Visibility::Public))
        return accept(*found, name, last, query_.incomplete(), Types::Namespace);
    result.incomplete = query_.incomplete();
    result.error = not_found(last ? expected : Types::Namespace, name);
    return result;
}

Linker::Plan Linker::plan(GeneratedDocument& document, ReferenceID reference, bool accept_incomplete) {
    Plan plan;
    struct Collect {
        Filter* filter;
        ScopeQuery& query;
        ~Collect() {
            if (filter != nullptr) filter->reports = nullptr;
            query.set_resolving(nullptr);
        }
    } collect{filter_.get(), query_};
    if (filter_ != nullptr) filter_->reports = &plan.filter_reports;
    const ReferenceEntry* entry = entry_of(document, reference);
    if (entry == nullptr || entry->first_segment == entry->end_segment) return plan;
    query_.set_resolving(static_cast<const Element*>(entry->scope));
    const auto& segments = document.parse_result()->segments;
    const Types expected = expected_kind(*entry);
    SegmentLookup step = lookup_first(document, reference);
    for (std::uint32_t i = entry->first_segment.raw;;) {
        plan.incomplete = plan.incomplete || step.incomplete;
        if (step.found == nullptr) {
            plan.state = step.incomplete && !accept_incomplete ? Plan::State::Postponed : Plan::State::Failed;
            plan.error = std::move(step.error);
            return plan;
        }
        if (step.incomplete && !accept_incomplete) {
            plan.state = Plan::State::Postponed;
            return plan;
        }
        plan.segments.push_back(step.found);
        if (++i == entry->end_segment.raw) break;
        step = lookup_next(*step.found, segments[i].name, i + 1 == entry->end_segment.raw, expected);
    }
    plan.state = Plan::State::Resolved;
    return plan;
}

std::optional<BasicAstNode*> Linker::link_planned(void* reporter, LinkReportFunction report,
                                                  GeneratedDocument& document, ReferenceID reference,
                                                  const Plan& plan) {
    planned_ = &plan;
    struct Clear {
        const Plan** slot;
        ~Clear() { *slot = nullptr; }
    } clear{&planned_};
    auto linked = link_reference(reporter, report, document, reference);
    const ReferenceEntry* entry = entry_of(document, reference);
    if (plan.filter_reports.empty() || entry == nullptr || report == nullptr) return linked;
    const auto* segment = document.reference_segment(entry->first_segment);
    if (!segment) throw std::bad_optional_access();
    for (const FilterReport& filter_report : plan.filter_reports) {
        DiagnosticArgs args = filter_report.args;
        args.segment = DocumentSegment::from_cst(segment->syntax_node);
        report(reporter, reference.raw, std::move(args), "{}", fmt::make_format_args(filter_report.message));
    }
    return linked;
}

ResolutionResult Linker::answer(const SegmentLookup& lookup, const LinkContext& context) {
    if (lookup.found == nullptr) {
        report_error(context, "{}", lookup.error);
        return std::nullopt;
    }
    const bool regular = matches_regular_name(*lookup.found, context.key->name);
    ReferenceMetadata metadata{0xFFFFFFFFu, static_cast<std::uint16_t>(1u | (regular ? 1u << 8 : 0u)), 0};
    return Resolution{lookup.found, metadata};
}

ResolutionResult Linker::resolve_first(std::uint8_t, BasicAstNode&, const LinkContext& context) {
    auto& document = static_cast<GeneratedDocument&>(*context.document);
    if (planned_ != nullptr) {
        if (!planned_->segments.empty()) return answer({planned_->segments.front(), false, {}}, context);
        return answer({nullptr, false, planned_->error}, context);
    }
    return answer(lookup_first(document, context.key->reference), context);
}

ResolutionResult Linker::resolve_next(std::uint8_t, BasicAstNode& previous, const LinkContext& context) {
    const ReferenceEntry* entry = entry_of(*context.document, context.key->reference);
    if (entry == nullptr) throw std::bad_optional_access();
    const std::uint32_t index = context.key->segment.raw - entry->first_segment.raw;
    if (planned_ != nullptr) {
        if (index < planned_->segments.size()) return answer({planned_->segments[index], false, {}}, context);
        return answer({nullptr, false, planned_->error}, context);
    }
    auto* membership = as<Membership>(static_cast<Element*>(&previous));
    if (membership == nullptr) {
        SegmentLookup failed;
        failed.error = fmt::format("Cannot resolve reference to '{}' in a non-namespace scope ({}).",
                                   context.key->name.view(), kind_text(static_cast<Element&>(previous).type_id()));
        return answer(failed, context);
    }
    const bool last = context.key->segment.raw + 1 == entry->end_segment.raw;
    return answer(lookup_next(*membership, context.key->name, last, expected_kind(*entry)), context);
}

ResolutionResult Linker::resolve_final(KindAndNode scope, KindAndNode last, std::uint64_t, ReferenceID reference,
                                       const LinkContext& context) {
    auto& owner = *static_cast<Element*>(scope.second);
    auto* found = as<Membership>(static_cast<Element*>(last.second));
    const ReferenceEntry* entry = entry_of(*context.document, reference);
    if (entry == nullptr || found == nullptr) return std::nullopt;
    ReferenceDetails details;
    details.reference_id = reference.raw;
    details.end = (entry->detail.middle & 0xFF) == 0 ? ReferenceEnd::Source : ReferenceEnd::Target;
    details.name = matches_regular_name(*found, context.key->name) ? NameID::Regular : NameID::Short;
    details.is_global = is_global(*entry);
    const ReferenceMetadata metadata = ReferenceMetadata::unpack(details.packed());

    if (auto* membership = as<Membership>(&owner)) {
        Element* member = found->member_element();
        if (member == nullptr) {
            report_error(context, "No {} named '{}' found.", kind_text(expected_kind(*entry)), context.key->name.view());
            return std::nullopt;
        }
        auto stored = set_reference_on(*membership, *member, std::nullopt, details);
        if (const auto* wrong = std::get_if<WrongKind>(&stored)) {
            report_error(context, "{}", format_reference_error(*wrong));
            return std::nullopt;
        }
        type_expression_by_target(owner, member);
        specialise_instantiated_type(*membership, *member);
        return Resolution{member, metadata};
    }
    auto* relationship = as<Relationship>(&owner);
    if (relationship == nullptr) {
        // Only relationships and memberships have ends a reference can fill.
        report_error(context, "Internal error: applying reference to a type that cannot hold references: {}!",
                     kind_text(owner.type_id()));
        return std::nullopt;
    }
    auto applied = apply_reference_to(*relationship, *found, std::nullopt, details);
    if (!applied.ok()) {
        // A refused end is a fault of the analysis, not of the model text.
        if (applied.already_set() != nullptr)
            report_error(context, "Internal error: {}", format_reference_error(applied));
        else
            report_error(context, "{}", format_reference_error(applied));
        return std::nullopt;
    }
    // The relationship a chain belongs to names its feature like a direct reference.
    Relationship* named_by = relationship;
    if (owner.type_id() == Types::FeatureChaining)
        if (Element* chain = relationship->parent()) named_by = as<Relationship>(chain->parent());
    if (named_by != nullptr) {
        if (named_by->type_id() == Types::Redefinition) register_redefinition(*named_by);
        if (named_by->type_id() == Types::Redefinition || named_by->type_id() == Types::ReferenceSubsetting)
            if (auto* feature = as<Feature>(named_by->parent())) name_from_naming_source(*feature);
    }
    return Resolution{applied.success()->element, metadata};
}

}  // namespace radude::sysml
