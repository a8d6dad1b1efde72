#pragma once
// The printer's choices for writing KerML and SysML text, read from the TOML
// table "format" (after its layout keys, see config.hpp). Every field always
// holds a value, initially its default; a field named after a reserved word
// takes a trailing underscore.

#include <radude/sysml.conf/enum_spellings.hpp>
#include <radude/sysml.conf/toml.hpp>

namespace radude::sysml::conf {

RADUDE_CONF_ENUM(AlwaysNever, (always, never), ("always", "never"));
RADUDE_CONF_ENUM(OptionalKw, (always, as_needed), ("always", "as-needed"));
RADUDE_CONF_ENUM(OptionalToken, (never, always, on_break), ("never", "always", "on-break"));
RADUDE_CONF_ENUM(MultiOrder, (ordered, nonunique), ("ordered", "nonunique"));
RADUDE_CONF_ENUM(OptionalKwToken, (token, keyword, none), ("token", "keyword", "none"));
RADUDE_CONF_ENUM(KwToken, (token, keyword), ("token", "keyword"));
RADUDE_CONF_ENUM(MultiPlacement, (first, first_specialization, last), ("first", "first-specialization", "last"));
RADUDE_CONF_ENUM(OperatorBreak, (before, after), ("before", "after"));
RADUDE_CONF_ENUM(FloatFormat, (none, exp, prec), ("none", "exp", "prec"));
RADUDE_CONF_ENUM(NullFormat, (null, brackets), ("null", "brackets"));

/// Reads an enumeration by its spelling (exact, case-sensitive); a text that
/// is none of them is an error listing every spelling in value order.
template <SpelledEnum E>
toml::Status read_enum(const ::toml::node& node, E& out) {
  auto index = toml::read_enum_index(node, spellings<E>());
  if (!index) return radude::unexpected(index.error());
  out = static_cast<E>(*index);
  return {};
}

/// A choice that can follow the source text: `fallback` applies to elements
/// without source text, or everywhere when `preserve` is false.
template <class T>
struct FormatPreserved {
  T fallback;
  bool preserve = true;
};

/// Reads a `FormatPreserved` from its table: "fallback" (a spelling of T),
/// then "preserve" (a boolean); an absent key keeps its value. A value that
/// is not a table is a type error.
template <class T>
toml::Status read_format_preserved(const ::toml::node& node, FormatPreserved<T>& out) {
  const auto* table = node.as_table();
  if (table == nullptr) return radude::unexpected(toml::type_error(::toml::node_type::table, node.type(), node));
  if (auto fallback = toml::lookup(*table, "fallback", ::toml::node_type::string); !fallback) {
    return radude::unexpected(fallback.error());
  } else if (*fallback != nullptr) {
    if (auto status = read_enum(**fallback, out.fallback); !status) return status;
  }
  if (auto preserve = toml::lookup(*table, "preserve", ::toml::node_type::boolean); !preserve) {
    return radude::unexpected(preserve.error());
  } else if (*preserve != nullptr) {
    return toml::read(**preserve, out.preserve);
  }
  return {};
}

struct CommaOptions {
  OptionalToken sequence_expression = OptionalToken::on_break;
};

struct BinaryEndsFormat {
  FormatPreserved<AlwaysNever> allocation{AlwaysNever::always};
  FormatPreserved<AlwaysNever> connector{AlwaysNever::always};
  FormatPreserved<AlwaysNever> succession{AlwaysNever::always};
  FormatPreserved<AlwaysNever> connection{AlwaysNever::always};
  FormatPreserved<AlwaysNever> interface{AlwaysNever::always};
};

struct MergeOptions {
  bool disjoining = false;
  bool unioning = false;
  bool intersecting = false;
  bool differencing = false;
  bool feature_chaining = false;
  bool type_featuring = false;
};

struct DeclFormat {
  MultiPlacement multiplicity_placement = MultiPlacement::first_specialization;
  FormatPreserved<MultiOrder> ordered_nonunique{MultiOrder::ordered};
  MergeOptions merge;
};

struct WhileLoopParentheses {
  OptionalToken condition = OptionalToken::on_break;
  OptionalToken until = OptionalToken::on_break;
};

struct ParenthesesFormat {
  WhileLoopParentheses while_loop;
  OptionalToken if_ = OptionalToken::on_break;
  OptionalToken transition_guard = OptionalToken::on_break;
  OptionalToken filter = OptionalToken::on_break;
};

struct BreakOptions {
  OptionalKw language = OptionalKw::as_needed;
  OptionalKw about = OptionalKw::as_needed;
  OperatorBreak operator_ = OperatorBreak::after;
  bool force_bodies = false;
};

struct SynthOptions {
  FloatFormat literal_real = FloatFormat::none;
};

struct SpecializationKeyword {
  FormatPreserved<OptionalKw> specialization{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> subclassification{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> feature_typing{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> subsetting{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> redefinition{OptionalKw::as_needed};
};

struct FeatureKeyword {
  FormatPreserved<OptionalKw> feature{OptionalKw::as_needed};
  FormatPreserved<AlwaysNever> metadata{AlwaysNever::always};
};

struct FromKeyword {
  FormatPreserved<OptionalKw> dependency{OptionalKw::always};
  FormatPreserved<OptionalKw> flow{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> succession_flow{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> flow_usage{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> succession_flow_usage{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> connector{OptionalKw::as_needed};
};

struct RefKeyword {
  FormatPreserved<AlwaysNever> metadata{AlwaysNever::always};
  FormatPreserved<OptionalKw> reference{OptionalKw::as_needed};
  FormatPreserved<AlwaysNever> attribute{AlwaysNever::always};
  FormatPreserved<AlwaysNever> event_occurrence{AlwaysNever::always};
  FormatPreserved<AlwaysNever> port{AlwaysNever::always};
  FormatPreserved<AlwaysNever> connection{AlwaysNever::always};
  FormatPreserved<AlwaysNever> connector{AlwaysNever::always};
  FormatPreserved<AlwaysNever> exhibit_state{AlwaysNever::always};
  FormatPreserved<AlwaysNever> include_use_case{AlwaysNever::always};
  FormatPreserved<AlwaysNever> perform_action{AlwaysNever::always};
};

struct OfKeyword {
  FormatPreserved<OptionalKw> binding_connector{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> type_featuring{OptionalKw::as_needed};
};

struct FirstKeyword {
  FormatPreserved<OptionalKw> succession{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> transition{OptionalKw::as_needed};
};

struct OccurrenceKeyword {
  FormatPreserved<OptionalKw> occurrence{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> event_occurrence{OptionalKw::as_needed};
};

struct ActionKeyword {
  FormatPreserved<OptionalKw> perform_action{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> action_node{OptionalKw::as_needed};
};

struct RedefinesKeyword {
  FormatPreserved<KwToken> feature{KwToken::token};
  FormatPreserved<OptionalKwToken> metadata_body{OptionalKwToken::none};
};

struct KeywordOptions {
  FormatPreserved<OptionalKw> comment{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> rep{OptionalKw::as_needed};
  SpecializationKeyword specialization;
  FeatureKeyword feature;
  FormatPreserved<AlwaysNever> public_{AlwaysNever::never};
  FormatPreserved<OptionalKw> conjugation{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> disjoining{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> inverting{OptionalKw::as_needed};
  FromKeyword from_;
  FormatPreserved<AlwaysNever> true_{AlwaysNever::always};
  FormatPreserved<KwToken> metadata{KwToken::token};
  RefKeyword ref;
  OfKeyword of;
  FirstKeyword first;
  FormatPreserved<AlwaysNever> enum_{AlwaysNever::always};
  OccurrenceKeyword occurrence;
  FormatPreserved<OptionalKw> binding{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> succession{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> constraint{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> state{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> use_case{OptionalKw::as_needed};
  ActionKeyword action;
  FormatPreserved<OptionalKw> requirement{OptionalKw::as_needed};
  FormatPreserved<AlwaysNever> assert_{AlwaysNever::always};
  FormatPreserved<OptionalKw> allocation{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> connection{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> connect{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> transition{OptionalKw::as_needed};
  FormatPreserved<OptionalKw> concern{OptionalKw::as_needed};
  FormatPreserved<AlwaysNever> port{AlwaysNever::always};
  FormatPreserved<NullFormat> null{NullFormat::null};
  FormatPreserved<KwToken> specializes{KwToken::token};
  FormatPreserved<KwToken> conjugates{KwToken::token};
  FormatPreserved<KwToken> subsets{KwToken::token};
  RedefinesKeyword redefines;
  FormatPreserved<KwToken> references{KwToken::token};
  FormatPreserved<KwToken> crosses{KwToken::token};
  FormatPreserved<KwToken> typed_by{KwToken::token};
  FormatPreserved<KwToken> defined_by{KwToken::token};
  FormatPreserved<OptionalKw> equals{OptionalKw::as_needed};
};

struct FormatOptions {
  bool strip_unnecessary_quotes = true;
  CommaOptions trailing_comma;
  KeywordOptions keywords;
  BinaryEndsFormat binary;
  DeclFormat decl;
  ParenthesesFormat parentheses;
  BreakOptions breaks;
  SynthOptions synth;
  bool markdown = true;
  FormatPreserved<AlwaysNever> empty_brackets{AlwaysNever::never};
  bool package_closing_note = true;
};

// Readers of one record from the table that holds its keys. Keys are read in
// the order of the record's fields; the first failing key ends the read.
toml::Status read_format_options(const ::toml::table& table, FormatOptions& options);
toml::Status read_keyword_options(const ::toml::table& table, KeywordOptions& options);
toml::Status read_fields(const ::toml::table& table, CommaOptions& record);
toml::Status read_fields(const ::toml::table& table, BinaryEndsFormat& record);
toml::Status read_fields(const ::toml::table& table, DeclFormat& record);
toml::Status read_fields(const ::toml::table& table, MergeOptions& record);
toml::Status read_fields(const ::toml::table& table, ParenthesesFormat& record);
toml::Status read_fields(const ::toml::table& table, WhileLoopParentheses& record);
toml::Status read_fields(const ::toml::table& table, BreakOptions& record);
toml::Status read_fields(const ::toml::table& table, SynthOptions& record);
toml::Status read_fields(const ::toml::table& table, KeywordOptions& record);
toml::Status read_fields(const ::toml::table& table, SpecializationKeyword& record);
toml::Status read_fields(const ::toml::table& table, FeatureKeyword& record);
toml::Status read_fields(const ::toml::table& table, FromKeyword& record);
toml::Status read_fields(const ::toml::table& table, RefKeyword& record);
toml::Status read_fields(const ::toml::table& table, OfKeyword& record);
toml::Status read_fields(const ::toml::table& table, FirstKeyword& record);
toml::Status read_fields(const ::toml::table& table, OccurrenceKeyword& record);
toml::Status read_fields(const ::toml::table& table, ActionKeyword& record);
toml::Status read_fields(const ::toml::table& table, RedefinesKeyword& record);

}  // namespace radude::sysml::conf
