// Reads grammar.json into an InputGrammar.
#include "grammar.h"

#include <boost/json.hpp>

namespace grammargen {
namespace json = boost::json;

namespace {

const std::map<std::string, Rule::Kind> kKinds = {
    {"BLANK", Rule::Blank}, {"STRING", Rule::String}, {"PATTERN", Rule::Pattern},
    {"SYMBOL", Rule::Symbol}, {"SEQ", Rule::Seq}, {"CHOICE", Rule::Choice},
    {"REPEAT", Rule::Repeat}, {"REPEAT1", Rule::Repeat1}, {"FIELD", Rule::Field},
    {"ALIAS", Rule::Alias}, {"TOKEN", Rule::Token}, {"IMMEDIATE_TOKEN", Rule::ImmediateToken},
    {"PREC", Rule::Prec}, {"PREC_LEFT", Rule::PrecLeft}, {"PREC_RIGHT", Rule::PrecRight},
    {"PREC_DYNAMIC", Rule::PrecDynamic}, {"RESERVED", Rule::Reserved}};

std::string str(const json::object &o, const char *key) {
  auto *v = o.if_contains(key);
  if (!v || !v->is_string()) throw GrammarError(std::string("grammar.json: missing string '") + key + "'");
  return std::string(v->as_string());
}

Rule read_rule(const json::value &v) {
  if (!v.is_object()) throw GrammarError("grammar.json: a rule must be an object");
  const auto &o = v.as_object();
  std::string type = str(o, "type");
  auto it = kKinds.find(type);
  if (it == kKinds.end()) throw GrammarError("grammar.json: unknown rule type '" + type + "'");
  Rule r;
  r.kind = it->second;
  switch (r.kind) {
    case Rule::String:
    case Rule::Pattern:
      r.value = str(o, "value");
      if (auto *f = o.if_contains("flags"); f && f->is_string()) r.flags = f->as_string();
      break;
    case Rule::Symbol: r.value = str(o, "name"); break;
    case Rule::Seq:
    case Rule::Choice:
      for (auto &m : o.at("members").as_array()) r.members.push_back(read_rule(m));
      break;
    case Rule::Field: r.value = str(o, "name"); break;
    case Rule::Alias:
      r.value = str(o, "value");
      r.named = o.at("named").as_bool();
      break;
    case Rule::Prec:
    case Rule::PrecLeft:
    case Rule::PrecRight:
    case Rule::PrecDynamic: {
      auto &pv = o.at("value");
      if (pv.is_string()) {
        r.prec.is_name = true;
        r.prec.name = pv.as_string();
      } else {
        r.prec.value = int(pv.to_number<double>());
      }
      break;
    }
    case Rule::Reserved: r.value = str(o, "context_name"); break;
    default: break;
  }
  if (auto *c = o.if_contains("content")) r.members.push_back(read_rule(*c));
  return r;
}

std::vector<std::string> names(const json::value *v) {
  std::vector<std::string> out;
  if (!v || !v->is_array()) return out;
  for (auto &e : v->as_array()) {
    if (e.is_string()) out.emplace_back(e.as_string());
    else out.push_back(str(e.as_object(), "name"));
  }
  return out;
}

}  // namespace

std::string Rule::key() const {
  std::string k = std::to_string(int(kind)) + "(" + value + "|" + flags + (named ? "|n" : "") +
                  (prec.is_name ? "|" + prec.name : "|" + std::to_string(prec.value));
  for (auto &m : members) k += "," + m.key();
  return k + ")";
}

InputGrammar read_grammar_json(const std::string &text) {
  json::value root;
  try {
    root = json::parse(text);
  } catch (const std::exception &e) {
    throw GrammarError(std::string("grammar.json: invalid JSON: ") + e.what());
  }
  const auto &o = root.as_object();
  InputGrammar g;
  g.name = str(o, "name");
  if (auto *w = o.if_contains("word"); w && w->is_string()) g.word = w->as_string();
  for (auto &[name, rule] : o.at("rules").as_object()) g.rules.emplace_back(name, read_rule(rule));
  if (auto *e = o.if_contains("extras"); e && e->is_array()) {
    for (auto &r : e->as_array()) g.extras.push_back(read_rule(r));
  } else {
    Rule space;
    space.kind = Rule::Pattern;
    space.value = "\\s";
    g.extras.push_back(space);
  }
  if (auto *c = o.if_contains("conflicts"); c && c->is_array())
    for (auto &set : c->as_array()) g.conflicts.push_back(names(&set));
  if (auto *p = o.if_contains("precedences"); p && p->is_array()) {
    for (auto &level : p->as_array()) {
      std::vector<Rule> entries;
      for (auto &e : level.as_array()) entries.push_back(read_rule(e));
      g.precedences.push_back(std::move(entries));
    }
  }
  g.inline_rules = names(o.if_contains("inline"));
  g.supertypes = names(o.if_contains("supertypes"));
  if (auto *ex = o.if_contains("externals"); ex && ex->is_array() && !ex->as_array().empty())
    g.has_externals = true;
  if (auto *rs = o.if_contains("reserved"); rs && rs->is_object()) {
    for (auto &[name, list] : rs->as_object()) {
      std::vector<Rule> words;
      for (auto &r : list.as_array()) words.push_back(read_rule(r));
      g.reserved.emplace_back(name, std::move(words));
    }
  }
  return g;
}

}  // namespace grammargen
