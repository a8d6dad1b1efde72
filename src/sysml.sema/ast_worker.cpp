// The semantic worker's command loop: element states, prerequisites,
// transform scheduling and segment-by-segment reference resolution.

#include "radude/sysml.sema/ast_worker.hpp"

#include "radude/sysml.sema/evaluation.hpp"
#include "radude/sysml.sema/expression_post.hpp"
#include "radude/sysml.sema/multiplicity_bounds.hpp"
#include "radude/sysml.sema/post_transformations.hpp"
#include "radude/sysml.sema/result_typing.hpp"
#include "radude/sysml.sema/sema_dispatch.hpp"
#include "radude/sysml.sema/sema_reset.hpp"
#include "radude/sysml.sema/value_typing.hpp"

#include <radude/sysml.model/paths.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <boost/unordered/unordered_flat_map.hpp>

#include <fmt/format.h>

#include <array>
#include <optional>
#include <vector>

namespace radude::sysml {

using namespace sema;

namespace {

/// A command as contract failures print it: its kind and its element.
std::string command_text(const sema::ElementPayload& command) {
    const auto kind = kind_name(command.kind);
    return fmt::format("{{ .type = {}, .node = {}, }}", kind.empty() ? std::string_view("unknown") : kind,
                       command.element != nullptr ? format_element_path(*command.element) : std::string("null"));
}

template <class T>
bool kind_is(Types kind) noexcept {
    return detail::in_row(ClassInfo<T>::row, kind);
}

bool is_metadata_kind(const Element* element) {
    return element != nullptr && is_any<MetadataFeature, Metaclass, MetadataUsage, MetadataDefinition>(*element);
}

bool is_import_or_expose(Types kind) {
    return kind_is<Import>(kind);
}

/// Relationships whose targets shape the lookups of their owners: the
/// targets are wanted searchable, not just found.
bool is_structural(Types kind) {
    switch (kind) {
    case Types::Specialization:
    case Types::Subclassification:
    case Types::Subsetting:
    case Types::Redefinition:
    case Types::FeatureTyping:
    case Types::FeatureChaining:
    case Types::ReferenceSubsetting:
    case Types::Conjugation:
    case Types::PortConjugation:
    case Types::ConjugatedPortTyping:
    case Types::CrossSubsetting: return true;
    default: return false;
    }
}

/// Relationships connecting two types (the end mode of an owned one
/// drops to in-order).
bool is_type_ends(Types kind) {
    switch (kind) {
    case Types::Specialization:
    case Types::Subclassification:
    case Types::Subsetting:
    case Types::Redefinition:
    case Types::FeatureTyping:
    case Types::TypeFeaturing:
    case Types::FeatureInverting:
    case Types::ReferenceSubsetting:
    case Types::Conjugation:
    case Types::Disjoining:
    case Types::ConjugatedPortTyping:
    case Types::CrossSubsetting: return true;
    default: return false;
    }
}

/// Holders whose found element must be processed before it is applied.
bool holder_needs_target(Types kind) {
    switch (kind) {
    case Types::NamespaceImport:
    case Types::Specialization:
    case Types::Subclassification:
    case Types::Subsetting:
    case Types::Redefinition:
    case Types::FeatureTyping:
    case Types::FeatureChaining:
    case Types::ReferenceSubsetting:
    case Types::Conjugation:
    case Types::MetadataAccessExpression:
    case Types::PortConjugation:
    case Types::NamespaceExpose:
    case Types::ConjugatedPortTyping:
    case Types::CrossSubsetting: return true;
    default: return false;
    }
}

bool is_navigating_expression(const Element* element) {
    return element != nullptr &&
           is_any<FeatureReferenceExpression, InvocationExpression, OperatorExpression, SelectExpression,
                  CollectExpression, FeatureChainExpression, TriggerInvocationExpression, IndexExpression>(*element);
}

/// Forwards a linker diagnostic to the sema reporter with the position of
/// the document being linked.
struct Forward {
    SemaReporter reporter;
    std::uint32_t position = 0;

    static void report(void* self, std::uint32_t, DiagnosticArgs&& args, fmt::string_view format,
                       fmt::format_args arguments) {
        auto& forward = *static_cast<Forward*>(self);
        if (forward.reporter.function != nullptr)
            forward.reporter(forward.position, std::move(args), format, arguments);
    }
};

std::uint64_t reference_key(std::uint32_t document, std::uint32_t reference) {
    return (static_cast<std::uint64_t>(document) << 32) | reference;
}

/// A reference on its way: the memberships of the segments found so far
/// and what its filter conditions reported.
struct InFlight {
    std::vector<Membership*> segments;
    std::vector<FilterReport> filter_reports;
};

}  // namespace

class AstWorker::Impl final : public Worker {
public:
    CommandStack commands;
    boost::unordered_flat_map<const GeneratedDocument*, std::uint32_t> document_indices;
    RunContext context;
    vm::LibraryCache library{};
    std::optional<std::stop_token> stop;
    std::span<GeneratedDocument* const> documents;
    std::uint32_t current_document = 0;

    /// The unresolved references of the run by the element holding them.
    boost::unordered_flat_map<const Element*, std::vector<std::pair<std::uint32_t, std::uint32_t>>> held;
    boost::unordered_flat_map<std::uint64_t, InFlight> in_flight;
    /// Lookups put off until everything else is done.
    std::vector<Command> deferred;
    Statistics statistics;

    void enqueue_element(Element& element, std::uint32_t hint) override {
        if (auto index = document_index_of(element, hint)) enqueue_with_owners(element, *index, kModeOnDemand, 1);
    }

    void run(const RunContext& run_context, std::span<GeneratedDocument* const> run_documents, std::stop_token token) {
        context = run_context;
        documents = run_documents;
        if (token.stop_possible()) stop = std::move(token);
        library = evaluation_library(context.cache);
        Linker& linker = *context.linker;
        linker.set_evaluation_library(&library);
        struct Cleanup {
            Impl& impl;
            ~Cleanup() {
                impl.document_indices.clear();
                impl.stop.reset();
                impl.commands.clear();
                impl.deferred.clear();
                impl.held.clear();
                impl.in_flight.clear();
                impl.context.linker->collect_filter_reports(nullptr);
                impl.context.linker->set_filters_final(false);
                impl.context.linker->set_resolving(nullptr);
                impl.context.linker->set_evaluation_library(nullptr);
                impl.documents = {};
            }
        } cleanup{*this};
        statistics = {};
        seed_documents();
        seed_standard_library();
        if (!execute_commands() || (seed_error_regions(), !execute_commands())) {
            // Elements left half-way (active, transformed but not scoped)
            // could not be taken up by a later run: the documents go back
            // to what the builder made, and the next run starts afresh.
            for (GeneratedDocument* document : documents) sema_reset(*document);
            return;
        }
        finish();
    }

    [[nodiscard]] bool stop_requested() const { return stop && stop->stop_requested(); }

    // ------------------------------------------------------------ seeding

    void seed_documents() {
        for (std::uint32_t d = 0; d < documents.size(); ++d) document_indices.try_emplace(documents[d], d);
        for (std::uint32_t d = 0; d < documents.size(); ++d) {
            const auto* tables = documents[d]->parse_result();
            if (tables == nullptr) continue;
            for (std::uint32_t r = 0; r < tables->references.size(); ++r) {
                const auto& entry = tables->references[r];
                if (entry.link_state == 0 && entry.scope != nullptr)
                    held[static_cast<const Element*>(entry.scope)].push_back({d, r});
            }
        }
        for (std::uint32_t d = static_cast<std::uint32_t>(documents.size()); d-- > 0;) {
            Namespace* root = documents[d]->root();
            if (root == nullptr) continue;
            commands.push(ProcessElement{{root->type_id(), root, d, kModeInOrder, 0}});
        }
    }

    void seed_library_handle(Element* element) {
        if (element == nullptr || element->sema_state() != SemaState::None) return;
        auto found = document_indices.find(&element->document_ref());
        if (found == document_indices.end()) return;
        enqueue_with_owners(*element, found->second, kModeOnDemand, 0);
    }

    void seed_standard_library() {
        if (context.cache == nullptr) return;
        bool library_documents = false;
        for (GeneratedDocument* document : documents)
            library_documents |= document->document_tier() == DocumentTier::StandardLibrary;
        if (!library_documents) return;
        const stdlib::Cached& cache = *context.cache;
        for (std::size_t k = kind_count; k-- > 0;) seed_library_handle(cache.metaclass_for(static_cast<Types>(k)));
        using N = stdlib::Named;
        for (N named : {N::metadata_annotated_element, N::metaobject, N::tensor_measurement_reference,
                        N::tensor_quantity_value, N::array_dimensions, N::array, N::collection_elements,
                        N::ordered_collection, N::positive, N::natural, N::integer, N::rational, N::string, N::boolean,
                        N::self_reference, N::anything})
            seed_library_handle(cache.named(named));
        for (std::size_t s = stdlib::implicit_supertype_count; s-- > 0;) seed_library_handle(cache.implicit_supertype(s));
    }

    /// References that no element of the trees led to (inside syntax
    /// errors, for example) are resolved in a second pass, in source order.
    void seed_error_regions() {
        const auto mark = commands.size();
        for (std::uint32_t d = 0; d < documents.size(); ++d) {
            const auto* tables = documents[d]->parse_result();
            if (tables == nullptr) continue;
            for (std::uint32_t r = 0; r < tables->references.size(); ++r) {
                const auto& entry = tables->references[r];
                if (entry.link_state != 0 || entry.scope == nullptr || entry.first_segment == entry.end_segment)
                    continue;
                push_resolve_reference(*static_cast<Element*>(entry.scope), d, r, kModeInOrder);
            }
        }
        commands.reverse_from(mark);
    }

    /// What nothing else settled: operator expressions typed innermost
    /// first, then the multiplicity bounds.
    void finish() {
        std::vector<Expression*> untyped;
        for (GeneratedDocument* document : documents)
            document->for_each_of_subtype(Types::Expression, [&](Element& e) {
                auto& expression = static_cast<Expression&>(e);
                if (expression.result_typing() == 0) untyped.push_back(&expression);
            });
        for (bool typed = true; typed && !untyped.empty();) {
            typed = false;
            for (auto it = untyped.rbegin(); it != untyped.rend(); ++it)
                typed |= type_expression(**it, context.cache, true);
            std::erase_if(untyped, [](Expression* expression) { return expression->result_typing() != 0; });
        }
        // What a resolved document still lacks: featuring types, variants,
        // flow and succession ends, transitions, loop variables, cross
        // features, time variance; then the evaluability of expressions.
        if (context.cache != nullptr)
            for (std::uint32_t d = 0; d < documents.size(); ++d)
                add_document_post_transformations(*documents[d], *context.cache, document_diagnostics(context.reporter, d));
        post_transform_expressions(documents, context.cache);
        ModelBoundsEvaluator evaluator(library);
        for (GeneratedDocument* document : documents) evaluate_document_bounds(*document, evaluator);
    }

    // ------------------------------------------------------------ scheduling

    std::optional<std::uint32_t> document_index_of(const Element& element, std::uint32_t hint) const {
        const GeneratedDocument* document = &element.document_ref();
        if (hint < documents.size() && documents[hint] == document) return hint;
        if (current_document < documents.size() && documents[current_document] == document) return current_document;
        auto found = document_indices.find(document);
        if (found == document_indices.end()) return std::nullopt;
        return found->second;
    }

    void enqueue_with_owners(Element& start, std::uint32_t index, std::uint8_t mode, std::uint8_t cross) {
        Element* element = &start;
        if (mode == kModeWhole) {
            commands.push(ProcessElement{{element->type_id(), element, index, kModeWhole, cross}});
            element = element->parent();
            mode = kModeParent;
            if (element == nullptr) return;
        }
        switch (element->sema_state()) {
        case SemaState::None: commands.push(ActivateElement{{element->type_id(), element, index, mode, cross}}); break;
        case SemaState::Resolved: commands.push(ResolveElement{{element->type_id(), element, index, mode, 0}}); break;
        default: return;
        }
        for (Element* parent = element->parent(); parent != nullptr; parent = parent->parent()) {
            const auto state = parent->sema_state();
            if (state == SemaState::Resolved)
                commands.push(ResolveElement{{parent->type_id(), parent, index, kModeParent, 0}});
            else if (state == SemaState::None)
                commands.push(ActivateElement{{parent->type_id(), parent, index, kModeParent, cross}});
            else
                break;
        }
    }

    /// The mode of a prerequisite: the command's own, or whole for metadata.
    static std::uint8_t mode_for(std::uint8_t mode, const Element* related) {
        if (mode != 0) return mode;
        return is_metadata_kind(related) ? kModeWhole : kModeInOrder;
    }

    void push_process(Relationship* relationship, std::uint32_t index, std::uint8_t mode) {
        if (relationship == nullptr) return;
        commands.push(ProcessElement{{relationship->type_id(), relationship, index, mode, 1}});
    }

    void push_list(const GenericRelatedElements& list, const ElementPayload& c, bool skip_cross) {
        auto kinds = list.relationship_types();
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            if (skip_cross && kinds[i] == Types::CrossSubsetting) continue;
            push_process(list.relationship_at(i), c.document_index, mode_for(c.mode, list.element_at(i)));
        }
    }

    void process_element(const ElementPayload& c) {
        Element& element = *c.element;
        if (element.sema_state() == SemaState::Cached) return;
        commands.push(ResolveElementPost{{c.kind, c.element, c.document_index, 0, 0}});
        const std::uint8_t child_mode = c.mode == kModeParent ? kModeInOrder : c.mode;
        commands.push(EnqueueChildren{{c.kind, c.element, c.document_index, child_mode, 0}});
        if (element.sema_state() == SemaState::Resolved || c.mode == kModeInOrder)
            commands.push(ResolveElement{{c.kind, c.element, c.document_index, kModeInOrder, 0}});
        activate_element({c.kind, c.element, c.document_index, c.mode, 1});
    }

    void activate_element(const ElementPayload& c) {
        Element& element = *c.element;
        const auto state = element.sema_state();
        if (state != SemaState::None) {
            if (state == SemaState::Resolved && c.mode != 0) resolve_element(c);
            return;
        }
        element.set_sema_state(SemaState::Active);
        const auto mark = commands.size();
        auto* ns = as<Namespace>(&element);
        if (ns != nullptr) {
            auto* type = as<Type>(ns);
            if (type != nullptr) {
                push_list(type->heritage(), c, c.with_cross_subsetting == 0);
                push_list(type->type_relationships(), c, false);
            }
            const auto& owned = ns->owned_relationship_list();
            for (std::uint32_t i = 0; i < owned.size(); ++i) {
                Relationship* relationship = owned.relationship_at(i);
                if (relationship != nullptr && is<Import>(*relationship))
                    push_process(relationship, c.document_index, mode_for(c.mode, owned.element_at(i)));
            }
            if (type != nullptr) {
                for (const GenericRelatedElements* list : std::array<const GenericRelatedElements*, 2>{&ns->prefixes(), &owned})
                    for (std::uint32_t i = 0; i < list->size(); ++i) {
                        Relationship* relationship = list->relationship_at(i);
                        if (relationship != nullptr && is<OwningMembership>(*relationship) &&
                            is_metadata_kind(list->element_at(i)))
                            push_process(relationship, c.document_index, kModeWhole);
                    }
                if (type->multiplicity() != nullptr)
                    push_process(type->multiplicity_member(), c.document_index, kModeWhole);
                // A feature typed by its value needs the value's result type
                // before its own transform.
                if (auto* feature = as<Feature>(type); feature != nullptr && sema::needs_type_from_value(*feature))
                    push_process(feature->feature_value_member(), c.document_index, kModeWhole);
                // An invocation's arguments are named after the features of
                // what it invokes: that reference comes first.
                if (is_any<InvocationExpression, ConstructorExpression>(*type))
                    for (std::uint32_t i = 0; i < owned.size(); ++i)
                        if (Relationship* membership = owned.relationship_at(i);
                            membership != nullptr && membership->type_id() == Types::Membership)
                            push_process(membership, c.document_index, mode_for(c.mode, owned.element_at(i)));
                // A transition's kind of implicit supertype depends on its
                // source.
                if (auto* transition = as<TransitionUsage>(type))
                    push_process(transition->source_member(), c.document_index, kModeWhole);
            }
            commands.push(ScheduleTransform{c});
        }
        commands.reverse_from(mark);
        auto found = held.find(&element);
        if (found == held.end()) {
            if (ns == nullptr) schedule_transform(c);
            return;
        }
        if (ns == nullptr) commands.push(ScheduleTransform{c});
        std::uint8_t end_mode = c.mode;
        if (end_mode == 0 && is_structural(c.kind)) end_mode = kModeOnDemand;
        if (is_type_ends(c.kind) && is<OwningMembership>(element.parent())) end_mode = 0;
        const auto references_mark = commands.size();
        for (auto [document, reference] : found->second) push_resolve_reference(element, document, reference, end_mode);
        commands.reverse_from(references_mark);
        if (Element* parent = element.parent()) enqueue_with_owners(*parent, c.document_index, kModeInOrder, 1);
    }

    void push_resolve_reference(Element& holder, std::uint32_t document, std::uint32_t reference,
                                std::uint8_t end_mode) {
        const auto* tables = documents[document]->parse_result();
        const auto& entry = tables->references.at(reference);
        if (entry.link_state != 0 || entry.first_segment == entry.end_segment) return;
        ResolveReference command;
        command.scope = &holder;
        command.segment_name = tables->segments.at(entry.first_segment.raw).name;
        command.scope_kind = holder.type_id();
        command.end_mode = end_mode;
        command.reference_index = reference;
        command.segment_index = entry.first_segment.raw;
        command.document_index = document;
        commands.push(std::move(command));
    }

    SemaContext make_context(std::uint32_t index) {
        current_document = index;
        SemaContext out;
        out.cache = context.cache;
        out.linker = context.linker;
        out.library = &library;
        out.worker = this;
        out.reporter = context.reporter;
        out.document_index = index;
        out.index = context.linker->index();
        return out;
    }

    void schedule_transform(const ElementPayload& c) {
        if (c.mode != 0) commands.push(ResolveElement{c});
        commands.push(TransformElement{c});
        const auto height = commands.size();
        auto sema_context = make_context(c.document_index);
        prepare_feature(*c.element, sema_context);
        commands.reverse_from(height);
        if (auto* type = as<Type>(c.element)) {
            const auto& list = type->heritage();
            for (std::uint32_t i = list.size(); i-- > 0;) {
                Relationship* relationship = list.relationship_at(i);
                if (relationship == nullptr || !relationship->is_implied()) break;
                Element* target = list.element_at(i);
                if (target == nullptr || is_placeholder(*target)) continue;
                const auto state = target->sema_state();
                if (state == SemaState::None || state == SemaState::Resolved)
                    enqueue_element(*target, c.document_index);
            }
        }
        if (commands.size() != height) return;
        auto transform_command = commands.pop();
        transform_element(std::get<TransformElement>(transform_command));
        if (c.mode != 0) {
            auto resolve_command = commands.pop();
            resolve_element(std::get<ResolveElement>(resolve_command));
        }
    }

    void transform_element(const ElementPayload& c) {
        const ElementPayload& command = c;
        RADUDE_PRECONDITION(command.element->sema_state() >= SemaState::Active, "Transform too early on {} ({})!",
                            command_text(command), sema_state_name(command.element->sema_state()));
        const auto state = c.element->sema_state();
        if (state != SemaState::Active) return;
        auto sema_context = make_context(c.document_index);
        transform(*c.element, sema_context);
        c.element->set_sema_state(SemaState::Resolved);
    }

    void resolve_element(const ElementPayload& c) {
        const ElementPayload& command = c;
        RADUDE_PRECONDITION(command.element->sema_state() >= SemaState::Resolved, "Scope resolve too early on {} ({})!",
                            command_text(command), sema_state_name(command.element->sema_state()));
        const auto state = c.element->sema_state();
        if (state != SemaState::Resolved) return;
        c.element->set_sema_state(SemaState::Scoped);
        auto* type = as<Type>(c.element);
        if (type == nullptr) return;
        // Features that name themselves after what they redefine, and
        // redefining features, shape what the scope shows: they are done
        // before anything searches it.
        const auto mark = commands.size();
        const auto& owned = type->owned_relationship_list();
        for (std::uint32_t i = 0; i < owned.size(); ++i) {
            Relationship* membership = owned.relationship_at(i);
            auto* feature = as<Feature>(owned.element_at(i));
            if (membership == nullptr || feature == nullptr || !is<OwningMembership>(*membership)) continue;
            if (feature->parent() != membership || feature->sema_state() != SemaState::None) continue;
            bool wanted = c.mode == kModeWhole;
            const auto& heritage = feature->heritage();
            if (!wanted) {
                auto kinds = heritage.relationship_types();
                for (std::uint32_t h = 0; h < kinds.size() && !wanted; ++h)
                    wanted = kinds[h] == Types::Redefinition && !heritage.relationship_at(h)->is_implied();
            }
            if (!wanted) wanted = !feature->declared_name() && !feature->declared_short_name() && !heritage.empty();
            if (!wanted) continue;
            commands.push(ActivateElement{{feature->type_id(), feature, c.document_index, 0, 0}});
            commands.push(ActivateElement{{membership->type_id(), membership, c.document_index, 0, 0}});
        }
        commands.reverse_from(mark);
    }

    void enqueue_children(const ElementPayload& c) {
        const ElementPayload& command = c;
        RADUDE_PRECONDITION(command.element->sema_state() >= SemaState::Scoped, "EnqueueChildren too early on {} ({})!",
                            command_text(command), sema_state_name(command.element->sema_state()));
        const auto state = c.element->sema_state();
        std::vector<Element*> children;
        detail::collect_owned(*c.element, children);
        const auto mark = commands.size();
        for (Element* child : children) {
            if (child == nullptr || static_cast<std::size_t>(child->type_id()) >= kind_count) continue;
            const std::uint8_t mode = c.mode == 0 && is_metadata_kind(child) ? kModeWhole : c.mode;
            commands.push(ProcessElement{{child->type_id(), child, c.document_index, mode, 0}});
        }
        commands.reverse_from(mark);
        if (auto* type = as<Type>(c.element)) {
            const auto& owned = type->owned_relationship_list();
            for (std::uint32_t i = owned.size(); i-- > 0;) {
                Relationship* membership = owned.relationship_at(i);
                auto* feature = as<Feature>(owned.element_at(i));
                if (membership == nullptr || feature == nullptr || !is<FeatureMembership>(*membership)) continue;
                if (feature->parent() != membership || !feature->is_end()) continue;
                commands.push(ActivateElement{{feature->type_id(), feature, c.document_index, 0, 1}});
                commands.push(ActivateElement{{membership->type_id(), membership, c.document_index, 0, 1}});
            }
        }
        push_connector_ends(c);
    }

    /// A connector's declared ends are activated before its other children.
    /// A connection usage's list may hold messages instead: only a list of
    /// ends counts.
    void push_connector_ends(const ElementPayload& c) {
        const GenericRelatedElements* ends = nullptr;
        bool whole = false;
        if (auto* connector = as<Connector>(c.element)) {
            ends = &connector->declared_ends();
            whole = true;
        } else if (auto* usage = as<ConnectorAsUsage>(c.element)) {
            ends = &usage->declared_ends();
        }
        if (ends == nullptr || ends->empty()) return;
        if (!whole && ends->relationship_types()[0] != Types::EndFeatureMembership) return;
        for (std::uint32_t i = ends->size(); i-- > 0;) {
            Element* end = ends->element_at(i);
            Relationship* relationship = ends->relationship_at(i);
            if (end != nullptr && static_cast<std::size_t>(end->type_id()) < kind_count)
                commands.push(ActivateElement{{end->type_id(), end, c.document_index, 0, 1}});
            if (relationship != nullptr)
                commands.push(ActivateElement{{relationship->type_id(), relationship, c.document_index, 0, 1}});
        }
    }

    /// Every element ends cached once its children are done; kinds with a
    /// post transformation run it first.
    void resolve_element_post(const ElementPayload& c) {
        const ElementPayload& command = c;
        RADUDE_PRECONDITION(command.element->sema_state() >= SemaState::Scoped, "Post transform too early to {} ({})!",
                            command_text(command), sema_state_name(command.element->sema_state()));
        const auto state = c.element->sema_state();
        if (state != SemaState::Scoped) return;
        if (has_post_transform(c.kind)) {
            auto sema_context = make_context(c.document_index);
            post_transform(*c.element, sema_context);
        }
        c.element->set_sema_state(SemaState::Cached);
    }

    // ------------------------------------------------------------ references

    void resolve_reference(ResolveReference& c, bool first) {
        GeneratedDocument& document = *documents[c.document_index];
        const auto* tables = document.parse_result();
        const auto& entry = tables->references.at(c.reference_index);
        if (first && entry.link_state != 0) return;
        auto& flight = in_flight[reference_key(c.document_index, c.reference_index)];
        if (first) flight.segments.clear();
        const bool last = c.segment_index + 1 == entry.end_segment.raw;
        SegmentLookup lookup;
        context.linker->collect_filter_reports(&flight.filter_reports);
        // A filter condition that holds this very reference names what its
        // own filter decides on: it is judged as it stands.
        context.linker->set_resolving(static_cast<const Element*>(entry.scope));
        if (first) {
            lookup = context.linker->lookup_first(document, ReferenceID{c.reference_index});
        } else {
            auto* previous = as<Membership>(c.scope);
            RADUDE_PRECONDITION(previous != nullptr);
            lookup = context.linker->lookup_next(*previous, c.segment_name, last, expected_kind(entry));
        }
        context.linker->collect_filter_reports(nullptr);
        context.linker->set_resolving(nullptr);
        complete_segment(c, first, last, entry, std::move(lookup));
    }

    void retry(const ResolveReference& c, bool first) {
        if (first) {
            commands.push(c);
        } else {
            ResolveReferenceSegment again;
            static_cast<SegmentPayload&>(again) = c;
            commands.push(std::move(again));
        }
    }

    void fail(const SegmentPayload& c, std::string error) {
        const auto key = reference_key(c.document_index, c.reference_index);
        Linker::Plan plan;
        plan.state = Linker::Plan::State::Failed;
        plan.error = std::move(error);
        if (auto found = in_flight.find(key); found != in_flight.end()) {
            plan.segments = std::move(found->second.segments);
            plan.filter_reports = std::move(found->second.filter_reports);
            in_flight.erase(found);
        }
        Forward forward{context.reporter, c.document_index};
        context.linker->link_planned(&forward, &Forward::report, *documents[c.document_index],
                                     ReferenceID{c.reference_index}, plan);
        ++statistics.failed;
    }

    /// A reference led to an element that is not complete and that this
    /// run cannot complete: its document belongs to no document of the run.
    void report_outside_run(const SegmentPayload& c, const Element& element) {
        if (context.reporter.function == nullptr) return;
        const auto& segment = documents[c.document_index]->parse_result()->segments.at(c.segment_index);
        DiagnosticArgs args;
        args.segment = DocumentSegment::from_cst(segment.syntax_node);
        args.code = std::string_view("internal-error");
        args.severity = DiagnosticSeverity::Error;
        args.source = StringID("radude");
        context.reporter.report(c.document_index, std::move(args),
                                "Reference was resolved to an incomplete element that is not a part of this "
                                "AstWorker - {} in {}",
                                element, std::string_view(element.document_ref().url().buffer()));
    }

    void complete_segment(ResolveReference& c, bool first, bool last, const ReferenceEntry& entry,
                          SegmentLookup lookup) {
        if (lookup.found == nullptr) {
            // An alias whose own reference is still open: resolve that
            // first, then look again. An alias already on its way (a cycle
            // of aliases) gives nothing new to wait for.
            if (Membership* alias = lookup.unresolved_alias;
                alias != nullptr && alias->sema_state() < SemaState::Scoped) {
                if (auto index = document_index_of(*alias, c.document_index)) {
                    retry(c, first);
                    const auto height = commands.size();
                    enqueue_with_owners(*alias, *index, kModeOnDemand, 0);
                    if (commands.size() != height) return;
                    (void)commands.pop();
                }
            }
            // A name not found may still appear once the rest of the run
            // is done (a member named after what it redefines, an
            // inherited feature): one more try at the end.
            if (c.deferred == 0) {
                c.deferred = 1;
                if (first) {
                    deferred.emplace_back(c);
                } else {
                    ResolveReferenceSegment later;
                    static_cast<SegmentPayload&>(later) = c;
                    deferred.emplace_back(std::move(later));
                }
                return;
            }
            fail(c, std::move(lookup.error));
            return;
        }
        in_flight[reference_key(c.document_index, c.reference_index)].segments.push_back(lookup.found);
        if (!last) {
            ResolveReferenceSegment next;
            static_cast<SegmentPayload&>(next) = c;
            next.scope = lookup.found;
            next.scope_kind = lookup.found->type_id();
            next.segment_index = c.segment_index + 1;
            next.segment_name = documents[c.document_index]->parse_result()->segments.at(next.segment_index).name;
            next.deferred = 0;
            commands.push(std::move(next));
        }
        Membership& found_membership = *lookup.found;
        Element* found_element = &found_membership;
        if (Element* member = found_membership.member_element();
            member != nullptr &&
            !(found_membership.type_id() == Types::Membership && found_membership.sema_state() < SemaState::Scoped))
            found_element = member;
        const auto found_state = is_placeholder(*found_element) ? SemaState::None : found_element->sema_state();
        const auto* holder = static_cast<const Element*>(entry.scope);
        const Types holder_kind = holder->type_id();

        bool apply_pending = false;
        ApplyReference apply{found_element, found_element->type_id(), holder_kind == Types::Redefinition,
                             c.reference_index, c.document_index};
        if (last) {
            if (found_state > SemaState::Resolved) {
                apply_reference(apply);
                return;
            }
            apply_pending = true;
        } else if (found_state > SemaState::Resolved) {
            return;
        }
        const auto index =
            is_placeholder(*found_element) ? std::nullopt : document_index_of(*found_element, c.document_index);
        if (!index && !is_placeholder(*found_element)) report_outside_run(c, *found_element);
        if ((found_state == SemaState::None || found_state == SemaState::Resolved) && index) {
            const bool must = c.end_mode >= kModeOnDemand || !last || holder_needs_target(holder_kind) ||
                              (holder_kind == Types::Membership && is_navigating_expression(holder->parent()));
            if (must) {
                if (apply_pending && found_element->type_id() == Types::Membership) {
                    commands.push(apply);
                    apply_pending = false;
                }
                std::uint8_t mode = c.end_mode;
                // A feature navigated through is searched next: its scope
                // must be complete.
                if (mode < kModeOnDemand && holder_kind == Types::Membership &&
                    is_navigating_expression(holder->parent()))
                    mode = kModeOnDemand;
                std::uint8_t cross = 0;
                if (!is_import_or_expose(c.scope_kind)) {
                    if (holder_kind == Types::FeatureTyping && is_any<MetadataDefinition, Metaclass>(*found_element))
                        mode = kModeWhole;
                    cross = 1;
                } else if (last) {
                    Element* package = c.scope->parent();
                    if (package != nullptr && is_any<Package, LibraryPackage>(*package)) {
                        Element* above = package->parent();
                        bool filtered = above != nullptr && is<Import>(*above);
                        if (!filtered) {
                            const auto& owned = static_cast<Namespace*>(package)->owned_relationship_list();
                            for (std::uint32_t i = 0; i < owned.size() && !filtered; ++i)
                                filtered = owned.relationship_at(i) != nullptr &&
                                           owned.relationship_at(i)->type_id() == Types::ElementFilterMembership;
                        }
                        if (filtered) {
                            mode = kModeWhole;
                            cross = 1;
                        }
                    }
                }
                if (found_element == &found_membership) {
                    if (Element* member = found_membership.member_element();
                        member != nullptr && !is_placeholder(*member) &&
                        (member->sema_state() == SemaState::None || member->sema_state() == SemaState::Resolved))
                        if (auto member_index = document_index_of(*member, c.document_index))
                            enqueue_with_owners(*member, *member_index, mode, cross);
                }
                enqueue_with_owners(*found_element, *index, mode, cross);
            }
        }
        if (apply_pending) apply_reference(apply);
    }

    void apply_reference(const ApplyReference& c) {
        const auto key = reference_key(c.document_index, c.reference_index);
        auto found = in_flight.find(key);
        if (found == in_flight.end()) return;
        Linker::Plan plan;
        plan.state = Linker::Plan::State::Resolved;
        plan.segments = std::move(found->second.segments);
        plan.filter_reports = std::move(found->second.filter_reports);
        in_flight.erase(found);
        Forward forward{context.reporter, c.document_index};
        const bool linked = context.linker
                                ->link_planned(&forward, &Forward::report, *documents[c.document_index],
                                               ReferenceID{c.reference_index}, plan)
                                .has_value();
        ++(linked ? statistics.resolved : statistics.failed);
    }

    // ------------------------------------------------------------ loop

    /// False when a stop request ended it.
    bool execute_commands() {
        unsigned count = 0;
        while (true) {
            if (commands.empty()) {
                if (deferred.empty()) return true;
                // The last try: nothing more will resolve, so filter
                // conditions are evaluated as they stand.
                context.linker->set_filters_final(true);
                const auto mark = commands.size();
                for (auto& command : deferred) commands.push(std::move(command));
                deferred.clear();
                commands.reverse_from(mark);
            }
            Command command = commands.pop();
            ++statistics.commands;
            std::visit([&](auto& c) { handle(c); }, command);
            if (++count == 10) {
                if (stop_requested()) return false;
                count = 0;
            }
        }
    }

    void handle(EmptyCommand&) {}
    void handle(ResolveReference& c) { resolve_reference(c, true); }
    void handle(ResolveReferenceSegment& c) {
        ResolveReference as_first;
        static_cast<SegmentPayload&>(as_first) = c;
        resolve_reference(as_first, false);
    }
    void handle(ProcessElement& c) { process_element(c); }
    void handle(ActivateElement& c) { activate_element(c); }
    void handle(ScheduleTransform& c) { schedule_transform(c); }
    void handle(TransformElement& c) { transform_element(c); }
    void handle(ResolveElement& c) { resolve_element(c); }
    void handle(ResolveElementPost& c) { resolve_element_post(c); }
    void handle(ApplyReference& c) { apply_reference(c); }
    void handle(EnqueueChildren& c) { enqueue_children(c); }
};

AstWorker::AstWorker() : impl_(std::make_unique<Impl>()) {}

AstWorker::~AstWorker() = default;

AstWorker::Statistics AstWorker::run(const RunContext& context, std::span<GeneratedDocument* const> documents,
                                     std::stop_token stop) {
    RADUDE_PRECONDITION(context.linker != nullptr);
    impl_->run(context, documents, std::move(stop));
    return impl_->statistics;
}

}  // namespace radude::sysml
