#include "radude/basic_parser/ast_builder.hpp"

#include "radude/basic_parser/ast_node.hpp"

#include <radude/core/contracts.hpp>
#include <radude/core/fuzzy_match.hpp>

#include <algorithm>

namespace radude {
namespace {

bool is_leaf(const tree_sitter::Node& n) { return n.descendant_count() == 1; }

std::optional<tree_sitter::Node> last_leaf(tree_sitter::Node n) {
    while (n.child_count() > 0) n = *n.child(n.child_count() - 1);
    return n;
}

std::optional<tree_sitter::Node> first_leaf(tree_sitter::Node n) {
    while (n.child_count() > 0) n = *n.child(0);
    return n;
}

/// The source of every diagnostic the builder makes, interned once.
const StringID& radude_source() {
    static const StringID source("radude");
    return source;
}

bool same(const tree_sitter::Node& a, const tree_sitter::Node& b) { return a.id() == b.id(); }

/// The nearest non-extra leaf before (or after) `x` inside `root`.
std::optional<tree_sitter::Node> neighbour_leaf(tree_sitter::Node x, const tree_sitter::Node& root, bool before) {
    tree_sitter::Node node = x;
    for (;;) {
        auto sibling = before ? node.prev_sibling() : node.next_sibling();
        while (!sibling) {
            if (same(node, root)) return std::nullopt;
            auto parent = node.parent();
            if (!parent) return std::nullopt;
            node = *parent;
            if (same(node, root)) return std::nullopt;
            sibling = before ? node.prev_sibling() : node.next_sibling();
        }
        auto leaf = before ? last_leaf(*sibling) : first_leaf(*sibling);
        if (!leaf->is_extra()) return leaf;
        node = *leaf;
    }
}

} // namespace

std::string_view to_string(CommentKind kind) noexcept {
    switch (kind) {
    case CommentKind::Leading: return "leading";
    case CommentKind::Inner: return "inner";
    case CommentKind::Trailing: return "trailing";
    }
    return "unknown";
}

SourceFileBuilder::SourceFileBuilder(const LanguageTables& tables) : tables_(&tables) {
    parser_.set_language(tables.language.get());
}

SourceFileBuilder::~SourceFileBuilder() { release_text(); }

void SourceFileBuilder::release_text() {
    if (held_text_) held_text_->mutex().unlock();
    held_text_.reset();
    text_ = nullptr;
}

const char* NoSyntaxTree::what() const noexcept {
    return "The parser gave no syntax tree (no language set, or the parse was cancelled)";
}

namespace {

// The tree of a fresh parse of `text`, stored in it.
const tree_sitter::Tree& parsed_tree(TextDocument& text, tree_sitter::Parser& parser) {
    const auto* tree = text.parse(parser);
    if (!tree) throw NoSyntaxTree();
    return *tree;
}

} // namespace

void SourceFileBuilder::parse(BasicDocument& document, tree_sitter::Parser& parser) {
    shared_text_document_t text = document.text_document();
    RADUDE_POSTCONDITION(text != nullptr);
    auto guard = text->lock();
    const auto version = static_cast<std::uint32_t>(guard->version());
    if (auto* tables = document.parse_result()) {
        // A new text version invalidates what semantic analysis counted.
        if (tables->source_version != version) document.reset_sema_version();
        const tree_sitter::Tree& tree = parsed_tree(*guard, parser);
        tables->clear();
        tables->tree = tree;
        tables->source_version = version;
        return;
    }
    const tree_sitter::Tree& tree = parsed_tree(*guard, parser);
    document.reset_sema_version();
    document.emplace_parse_result(tree, version);
}

void SourceFileBuilder::begin(Ref<BasicDocument> document, TextDocument* text, SourceFileBuildOptions options) {
    release_text();
    if (text) {
        text_ = text;
    } else if (auto own = document->text_document()) {
        own->mutex().lock();
        held_text_ = std::move(own);
        text_ = &held_text_->document();
    }
    if (text_) {
        auto* tables = document->parse_result();
        const auto version = static_cast<std::uint32_t>(text_->version());
        if (!tables || tables->source_version != version) {
            tables = &document->emplace_parse_result(parsed_tree(*text_, parser_), version);
        }
    }
    reverse_batch();
    batch_parent_ = nullptr;
    if (const auto* tables = document->parse_result()) {
        auto& root = const_cast<BasicAstNode&>(document->root_node());
        const auto cst = tables->tree.root_node();
        if (!is_leaf(cst)) frames_.push_back({nullptr, &root, cst, std::nullopt});
        batch_start_ = frames_.size();
        if (cst.is_error()) error_root_ = cst;
    }
    options_ = std::move(options);
    syntax_errors_ = 0;
    file_name_ = document->url().path();
    document_ = OptionalRef<BasicDocument>::adopt(document.release());
}

void SourceFileBuilder::reverse_batch() {
    std::reverse(frames_.begin() + static_cast<std::ptrdiff_t>(batch_start_), frames_.end());
    batch_start_ = frames_.size();
}

std::optional<BuildFrame> SourceFileBuilder::next_node() {
    while (!frames_.empty()) {
        reverse_batch();
        BuildFrame frame = frames_.back();
        frames_.pop_back();
        batch_start_ = frames_.size();
        batch_parent_ = nullptr;
        if (!frame.cst.is_error()) return frame;
        // An ERROR node is walked through: its children are built under the
        // ERROR frame's node.
        for (const auto& child : children(frame.cst, frame.parent)) push(frame.node, child);
    }
    // When the parser could fit no part of the file into the grammar's
    // structure (an unclosed body, for instance), the root itself is the
    // ERROR node and its children may hold no error of their own: the file
    // must still not pass as valid.
    if (error_root_) {
        const auto root = *error_root_;
        error_root_.reset();
        if (syntax_errors_ == 0)
            report_expected("Unexpected EOF", DocumentSegment::from_cst_end(root), root.next_parse_state());
    }
    return std::nullopt;
}

void SourceFileBuilder::push(BasicAstNode* parent, const BuildChild& child, BasicAstNode* node) {
    if (is_leaf(child.node)) return;
    if (parent != batch_parent_ || batch_start_ == frames_.size()) {
        reverse_batch();
        batch_parent_ = parent;
    }
    frames_.push_back({parent, node, child.node, child.field});
}

void SourceFileBuilder::push_batch(std::span<const BuildFrame> frames) {
    reverse_batch();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) frames_.push_back(*it);
    batch_start_ = frames_.size();
}

void SourceFileBuilder::finish() {
    if (document_) {
        if (auto* tables = document_->parse_result()) {
            for (std::uint32_t i = 0; i < tables->references.size(); ++i) {
                tables->node_index.try_emplace(tables->references[i].syntax_node.id(), node_index::of_reference({i}));
            }
            if (options_.attach_comments) {
                for (const auto& p : pending_) attach(p);
            }
            document_->set_build_state(BuildState::Parsed);
        }
    }
    release_text();
    options_ = {};
    frames_.clear();
    pending_.clear();
    batch_start_ = 0;
    batch_parent_ = nullptr;
    error_root_.reset();
    document_.reset();
}

std::vector<BuildChild> SourceFileBuilder::children(const tree_sitter::Node& cst, BasicAstNode* parent) {
    const TSSymbol name_token = tables_->name_token.value;
    std::vector<BuildChild> out;
    tree_sitter::TreeCursor cursor(cst);
    if (!cursor.goto_first_child()) return out;
    const auto& special = tables_->special;
    const bool attach = options_.attach_comments;
    std::vector<PendingComment> waiting;
    tree_sitter::Node previous, current, last_typed;
    auto fill = [&](tree_sitter::Node PendingComment::*slot, const tree_sitter::Node& t) {
        for (auto it = waiting.rbegin(); it != waiting.rend() && ((*it).*slot).is_null(); ++it) (*it).*slot = t;
    };
    const bool root_affixed = [&] {
        if (parent) return false;
        auto type = symbol_type(cst);
        return type && type->affixed;
    }();
    do {
        const auto t = cursor.current_node();
        if (attach) fill(&PendingComment::next, t);
        if (t.is_missing()) {
            report_missing_node(t, parent, cst);
        } else if (t.is_error() || t.symbol() == special.error_token()) {
            if (document_) {
                if (auto* tables = document_->parse_result()) tables->error_nodes.push_back(t);
            }
            report_error_node(t, parent, cst);
        } else if (t.is_extra()) {
            if (attach && (t.symbol() == special.single_line_note() || t.symbol() == special.multi_line_note())) {
                waiting.push_back({cst, parent, t, previous, current, last_typed, {}, {}, {}});
            }
            previous = t;
            continue;
        } else {
            if (attach) fill(&PendingComment::next_non_extra, t);
            auto field = cursor.current_field_id();
            if (t.is_named() || field) {
                const bool typed = symbol_type(t).has_value() || (root_affixed && t.symbol().value == name_token);
                if (attach && typed) {
                    for (auto& c : waiting) {
                        c.owner = t;
                        pending_.push_back(c);
                    }
                    waiting.clear();
                }
                if (typed) last_typed = t;
                out.push_back({t, field});
            }
        }
        current = t;
        previous = t;
    } while (cursor.goto_next_sibling());
    // Comments after the last child go to the builder without an owner.
    pending_.insert(pending_.end(), waiting.begin(), waiting.end());
    return out;
}

std::optional<std::uint64_t> SourceFileBuilder::comment_target(AstComment& comment,
                                                               const CommentCandidates& candidates,
                                                               const PendingComment& pending) {
    comment.kind = CommentKind::Inner;
    const bool has_before = !pending.last_typed.is_null();
    const bool has_owner = !pending.owner.is_null();
    auto after = [&] {
        comment.kind = CommentKind::Leading;
        return candidates.after;
    };
    auto before = [&] {
        // Right after an opening brace the comment belongs to the enclosing node.
        if (!pending.current.is_null() && pending.current.symbol() == tables_->special.opening_brace()) {
            comment.kind = CommentKind::Inner;
            return candidates.enclosing;
        }
        comment.kind = CommentKind::Trailing;
        return candidates.before;
    };
    if (comment.line_relation == 2 && has_before && has_owner) {
        return pending.next_non_extra.id() == pending.owner.id() ? after() : before();
    }
    if (comment.line_relation == 1) {
        if (has_owner) return after();
        if (!has_before) return candidates.enclosing;
        return before();
    }
    if (!has_before) return has_owner ? after() : candidates.enclosing;
    return before();
}

void SourceFileBuilder::attach(const PendingComment& p) {
    auto& document = *document_;
    auto lookup = [&](const tree_sitter::Node& n) -> std::optional<std::uint64_t> {
        if (n.is_null()) return std::nullopt;
        return document.node_entry(n);
    };
    CommentCandidates candidates{lookup(p.last_typed), lookup(p.container), lookup(p.owner)};
    AstComment comment;
    comment.previous = p.previous;
    comment.comment = p.comment;
    comment.next = p.next;
    comment.block = p.comment.symbol() == tables_->special.multi_line_note();
    if (!p.next_non_extra.is_null() && p.next_non_extra.start_point().row == p.comment.end_point().row) {
        comment.line_relation = 2;
    } else if (!p.current.is_null() && p.comment.start_point().row == p.current.end_point().row) {
        comment.line_relation = 0;
    } else {
        comment.line_relation = 1;
    }
    comment.text = std::pmr::string(node_text(p.comment));
    auto node_of = [](const std::optional<std::uint64_t>& w) { return w ? node_index::node(*w) : nullptr; };
    comment.before = node_of(candidates.before);
    comment.enclosing = p.parent ? p.parent : node_of(candidates.enclosing);
    comment.after = node_of(candidates.after);

    const auto target = comment_target(comment, candidates, p);
    // A store's first block comes from the document's memory resource; it
    // grows from the resource it recorded.
    auto store_in = [&](CommentStore& store) {
        store.push_back(store.capacity() == 0 ? &document.memory_resource() : nullptr, std::move(comment));
    };
    auto* tables = document.parse_result();
    if (!target) {
        DiagnosticArgs args;
        args.segment = DocumentSegment::from_cst(p.comment);
        args.code = std::string_view("comment");
        args.severity = DiagnosticSeverity::Warning;
        args.source = radude_source();
        report(std::move(args), "Could not attach comment to a symbol");
    } else if (auto* node = node_index::node(*target)) {
        store_in(node->comment_store());
    } else if (node_index::tag(*target) == 1) {
        store_in(tables->references[*node_index::id(*target)].comments);
    } else {
        const auto segment = *node_index::id(*target);
        const auto reference = tables->segments[segment].reference;
        auto& entry = tables->references[reference.raw];
        if (comment.kind != CommentKind::Inner && comment.label.view().empty()) {
            comment.label = StringID(fmt::format("{}-{}", to_string(comment.kind), segment - entry.first_segment.raw));
        }
        store_in(entry.comments);
    }
}

std::string_view SourceFileBuilder::node_text(const tree_sitter::Node& node) const {
    return text_ ? node.text(text_->text()) : std::string_view();
}

std::optional<SymbolType> SourceFileBuilder::symbol_type(const tree_sitter::Node& node) const {
    auto it = tables_->symbol_types.find(node.symbol());
    if (it == tables_->symbol_types.end()) return std::nullopt;
    return it->second;
}

void SourceFileBuilder::set_and_index(BasicAstNode& node, const tree_sitter::Node& cst) {
    node.set_cst_node(cst);
    if (!document_) return;
    if (auto* tables = document_->parse_result()) tables->node_index[cst.id()] = node_index::of_node(&node);
}

ReferenceID SourceFileBuilder::add_reference(BasicAstNode& scope, const BuildChild& syntax,
                                             std::uint8_t resolution_flag, ReferenceMetadata detail, bool flag) {
    auto* tables = document_->parse_result();
    RADUDE_PRECONDITION(tables != nullptr);
    const ReferenceSegmentID next{static_cast<std::uint32_t>(tables->segments.size())};
    ReferenceEntry entry;
    entry.scope = &scope;
    entry.first_segment = next;
    entry.end_segment = next;
    entry.scope_kind = scope.type();
    entry.resolution_flag = resolution_flag;
    entry.field = syntax.field;
    entry.flag = flag;
    entry.syntax_node = syntax.node;
    entry.detail = detail;
    tables->references.push_back(std::move(entry));
    return {static_cast<std::uint32_t>(tables->references.size() - 1)};
}

ReferenceSegmentID SourceFileBuilder::add_reference_segment(ReferenceID reference, StringID name,
                                                            const tree_sitter::Node& cst) {
    auto* tables = document_->parse_result();
    RADUDE_PRECONDITION(reference.raw == tables->references.size() - 1,
                        "Can only add reference segments to the last reference: {} is not {}", reference,
                        ReferenceID{static_cast<std::uint32_t>(tables->references.size() - 1)});
    const ReferenceSegmentID id{static_cast<std::uint32_t>(tables->segments.size())};
    tables->segments.push_back({nullptr, nullptr, ReferenceLink{}, std::move(name), cst, reference});
    tables->references.back().end_segment.raw += 1;
    tables->node_index.try_emplace(cst.id(), node_index::of_segment(id));
    return id;
}

void SourceFileBuilder::vreport(DiagnosticArgs&& args, fmt::string_view format, fmt::format_args arguments) {
    const DiagnosticContext context{text_ ? text_->text() : std::string_view(), file_name_, {}};
    if (options_.reporter) {
        options_.reporter(context, std::move(args), format, arguments);
    } else {
        stdout_reporter()(context, std::move(args), format, arguments);
    }
}

void SourceFileBuilder::syntax_error(const DocumentSegment& segment, std::string message) {
    ++syntax_errors_;
    DiagnosticArgs args;
    args.segment = segment;
    args.code = std::string_view("syntax-error");
    args.severity = DiagnosticSeverity::Error;
    args.source = radude_source();
    report(std::move(args), "{}", message);
}

// ---------------------------------------------------------------- syntax errors

void SourceFileBuilder::report_missing_node(const tree_sitter::Node& missing, BasicAstNode*,
                                            const tree_sitter::Node&) {
    if (missing.symbol() == tables_->name_token) {
        syntax_error(DocumentSegment::from_cst(missing), "Expected a token. Did you forget an identifier?");
        return;
    }
    auto name = tables_->language.symbol_name(missing.symbol());
    syntax_error(DocumentSegment::from_cst(missing),
                 fmt::format("Expected a token. Did you forget '{}'?", name ? *name : std::string_view("UNKNOWN")));
}

void SourceFileBuilder::report_expected(std::string message, const DocumentSegment& segment,
                                        tree_sitter::StateId state) {
    if (state.value == 0 || state.value == 1) {
        syntax_error(segment, fmt::format("{}.", message));
        return;
    }
    std::string list = "[";
    bool first = true;
    if (state.value < tables_->language.state_count()) {
        if (auto it = tables_->language.lookahead_iterator(state)) {
            while (it->next()) {
                const auto name = it->current_symbol_name();
                if (name.starts_with("_")) continue;
                if (!first) list += ", ";
                first = false;
                list += fmt::format("{:?}", name);
            }
        }
    }
    list += "]";
    syntax_error(segment, fmt::format("{}, expected one of {}.", message, list));
}

void SourceFileBuilder::report_unexpected(const tree_sitter::Node& node, tree_sitter::StateId state) {
    const TSSymbol name_token = tables_->name_token.value;
    std::string message;
    if (node.symbol().value == name_token) {
        message = "Unexpected identifier";
    } else {
        auto name = tables_->language.symbol_name(node.symbol());
        message = fmt::format("Unexpected reserved keyword '{}'", name ? *name : std::string_view("<unknown>"));
    }
    const auto at = node.child_count() > 0 ? *node.child(0) : node;
    report_expected(std::move(message), DocumentSegment::from_cst(at), state);
}

std::optional<std::string_view> SourceFileBuilder::closest_keyword(std::string_view text) const {
    const auto& keywords = tables_->keywords;
    if (text.empty() || keywords.empty()) return std::nullopt;
    const std::span<const std::string_view> candidates(&*keywords.begin(), keywords.size());
    const auto best = best_fuzzy_match(text, candidates, 1);
    if (best.match.covered != text.size()) return std::nullopt;
    return best.candidate;
}

void SourceFileBuilder::report_error_node(const tree_sitter::Node& error, BasicAstNode* parent,
                                          const tree_sitter::Node& root) {
    const TSSymbol name_token = tables_->name_token.value;
    const auto count = error.child_count();
    // 1. Nothing but errors inside.
    bool only_errors = true;
    for (std::uint32_t i = 0; i < count && only_errors; ++i) only_errors = error.child(i)->is_error();
    if (count == 0 || only_errors) {
        if (count > 0 && error.descendant_count() > 2) {
            for (std::uint32_t i = 0; i < count; ++i) {
                const auto c = *error.child(i);
                syntax_error(DocumentSegment::from_cst(c), fmt::format("Unexpected token '{}'.", node_text(c)));
            }
        } else {
            syntax_error(DocumentSegment::from_cst(error), fmt::format("Unexpected token '{}'.", node_text(error)));
        }
        return;
    }
    // 2. A single misplaced word: maybe a misspelt keyword.
    if (error.descendant_count() == 2 && error.child(0)->symbol().value == name_token) {
        const auto token = *error.child(0);
        auto is_name = [name_token](const std::optional<tree_sitter::Node>& n) {
            return n && n->symbol().value == name_token;
        };
        auto previous = neighbour_leaf(error, root, true);
        auto next = neighbour_leaf(error, root, false);
        std::optional<tree_sitter::Node> word = is_name(previous) ? previous : is_name(next) ? next : std::nullopt;
        if (!word) {
            report_unexpected(token, next ? next->next_parse_state() : root.next_parse_state());
            return;
        }
        if (auto keyword = closest_keyword(node_text(*word))) {
            syntax_error(DocumentSegment::from_cst(*word), fmt::format("Unexpected identifier, did you mean '{}'?", *keyword));
        } else if (auto own = closest_keyword(node_text(error))) {
            syntax_error(DocumentSegment::from_cst(error), fmt::format("Unexpected identifier, did you mean '{}'?", *own));
        } else {
            report_unexpected(token, word->next_parse_state());
        }
        return;
    }
    // 3. Fallback.
    bool reported = false;
    tree_sitter::TreeCursor cursor(error);
    bool any_named = false;
    if (cursor.goto_first_child()) {
        do {
            any_named = any_named || cursor.current_node().is_named() || cursor.current_field_id().has_value();
        } while (cursor.goto_next_sibling());
    }
    if (!any_named) {
        const auto leaf = *first_leaf(error);
        report_unexpected(leaf, leaf.parse_state());
        reported = true;
    } else {
        int names = 0;
        std::optional<tree_sitter::Node> stop;
        cursor.reset(error);
        cursor.goto_first_child();
        do {
            const auto c = cursor.current_node();
            if (c.symbol().value == name_token) ++names;
            if (c.is_named() && !cursor.current_field_id() && is_leaf(c)) {
                stop = c;
                break;
            }
        } while (cursor.goto_next_sibling());
        if (stop) {
            auto previous = neighbour_leaf(*stop, error, true);
            if (previous && previous->symbol().value == name_token && tables_->keywords.contains(node_text(*previous))) {
                syntax_error(DocumentSegment::from_cst(*previous),
                             fmt::format("Unexpected keyword '{}', expected identifier.", node_text(*previous)));
                reported = true;
            } else if (!(names == 1 && stop->symbol().value == name_token && stop->end_byte() == error.end_byte())) {
                report_unexpected(*stop, previous ? previous->next_parse_state() : stop->parse_state());
                reported = true;
            }
        }
    }
    if (!reported) {
        if (auto next = neighbour_leaf(error, root, false)) {
            report_unexpected(*next, next->parse_state());
        } else {
            report_expected("Unexpected EOF", DocumentSegment::from_cst_end(error), error.next_parse_state());
        }
    }
    push(parent, {error, std::nullopt});
}

// ---------------------------------------------------------------- literals

namespace {

template <class T>
T literal(SourceFileBuilder& builder, const tree_sitter::Node& node, const ConversionResult<T>& result,
          std::string_view type_name) {
    const auto text = builder.node_text(node);
    DiagnosticArgs args;
    args.segment = DocumentSegment::from_cst(node);
    args.source = radude_source();
    if (const auto* value = std::get_if<ConvertedValue<T>>(&result)) {
        if (value->truncated) {
            args.code = std::string_view("truncation-warning");
            args.severity = DiagnosticSeverity::Warning;
            builder.report(std::move(args), "{:?} does not fit into {}, value is truncated to {}", text, type_name,
                           value->value);
        }
        return value->value;
    }
    args.code = std::string_view("syntax-error");
    args.severity = DiagnosticSeverity::Error;
    builder.report(std::move(args), "Failed to parse {:?} as {}: {}", text, type_name,
                   std::get<std::string_view>(result));
    return T{};
}

} // namespace

std::uint64_t SourceFileBuilder::to_uint64(const tree_sitter::Node& node) {
    return literal(*this, node, convert_uint64(node_text(node)), "64bit unsigned integer");
}

std::int64_t SourceFileBuilder::to_int64(const tree_sitter::Node& node) {
    return literal(*this, node, convert_int64(node_text(node)), "64bit integer");
}

double SourceFileBuilder::to_double(const tree_sitter::Node& node, std::chars_format format) {
    return literal(*this, node, convert_double(node_text(node), format), "double");
}

bool SourceFileBuilder::to_bool(const tree_sitter::Node& node, BoolCase mode) {
    return literal(*this, node, convert_bool(node_text(node), mode), "boolean");
}

} // namespace radude
