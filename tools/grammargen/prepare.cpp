// Turns the rule trees of an InputGrammar into a lexical grammar (one entry
// per distinct token) and a syntax grammar of flat productions: choices and
// sequences are multiplied out, repetitions become hidden auxiliary rules,
// inline rules are substituted, and fields, aliases and precedences are
// attached to the production steps they cover.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "grammar.h"

namespace grammargen {

std::string PreparedGrammar::symbol_name(Symbol s) const {
  if (s == kEndSymbol) return "end";
  if (is_terminal(s)) return tokens[s.index()].name;
  return variable(s).name;
}

VarKind PreparedGrammar::symbol_kind(Symbol s) const {
  if (s == kEndSymbol) return VarKind::Hidden;
  if (is_terminal(s)) return tokens[s.index()].kind;
  return variable(s).kind;
}

namespace {

// Inline rules expanded inside one another deeper than this form a cycle.
constexpr int kMaxInlineDepth = 64;

bool is_token_rule(const Rule &r) {
  return r.kind == Rule::String || r.kind == Rule::Pattern || r.kind == Rule::Token ||
         r.kind == Rule::ImmediateToken;
}

VarKind named_kind(const std::string &name) { return name.starts_with("_") ? VarKind::Hidden : VarKind::Named; }

// What a rule tree's context adds to every step created inside it.
struct StepContext {
  std::string field;
  std::string alias;
  bool alias_named = false;
  bool has_alias = false;
  Precedence prec;
  bool has_prec = false;
  Assoc assoc = Assoc::None;
  int reserved_set = 0;
};

struct Alternative {
  std::vector<Step> steps;
  int dynamic_precedence = 0;
};

class Preparer {
 public:
  explicit Preparer(const InputGrammar &in) : in_(in) {}

  PreparedGrammar run() {
    out_.name = in_.name;
    if (in_.has_externals) throw GrammarError("external tokens are not supported");
    if (in_.rules.empty()) throw GrammarError("the grammar has no rules");
    for (size_t i = 0; i < in_.rules.size(); ++i) rule_index_[in_.rules[i].first] = i;
    for (auto &[name, rule] : in_.rules) check_symbols(rule, name);
    classify_token_rules();
    collect_tokens();
    assign_variables();
    for (size_t i = 0; i < in_.rules.size(); ++i) {
      if (provisional_of_rule_[i] < 0) continue;
      current_rule_ = in_.rules[i].first;
      token_counter_ = 0;
      int var = provisional_of_rule_[i];
      const Rule &rule = in_.rules[i].second;
      if (rule.kind == Rule::Repeat1 && vars_[var].kind == VarKind::Hidden && !vars_[var].supertype &&
          !is_inline_[var]) {
        become_repetition(var, rule.content());
        continue;
      }
      for (auto &alt : flatten(rule, {})) add_production(var, std::move(alt));
    }
    finish();
    return std::move(out_);
  }

 private:
  void check_symbols(const Rule &r, const std::string &where) {
    if (r.kind == Rule::Symbol && !rule_index_.count(r.value))
      throw GrammarError("Undefined symbol '" + r.value + "' in rule '" + where + "'");
    for (auto &m : r.members) check_symbols(m, where);
  }

  // -- Tokens --------------------------------------------------------------

  static const Rule &strip_prec(const Rule &r, int &prec) {
    const Rule *p = &r;
    while (p->kind == Rule::Prec || p->kind == Rule::PrecLeft || p->kind == Rule::PrecRight) {
      if (!p->prec.is_name && prec == 0) prec = p->prec.value;
      p = &p->content();
    }
    return *p;
  }

  LexicalVariable make_token(const Rule &r, const std::string &name, VarKind kind) {
    LexicalVariable t;
    t.name = name;
    t.kind = kind;
    const Rule *content = &r;
    if (r.kind == Rule::Token || r.kind == Rule::ImmediateToken) {
      t.immediate = r.kind == Rule::ImmediateToken;
      content = &r.content();
    }
    int prec = 0;
    const Rule &inner = strip_prec(*content, prec);
    t.precedence = prec;
    t.is_string = inner.kind == Rule::String;
    t.rule = *content;
    return t;
  }

  // Finds or creates the token for a token-valued rule tree inside `rule_name`.
  Symbol intern_token(const Rule &r) {
    std::string key = token_key(r);  // token('x') is the string 'x'
    if (auto it = token_by_key_.find(key); it != token_by_key_.end()) return it->second;
    int prec = 0;
    const Rule &body = (r.kind == Rule::Token || r.kind == Rule::ImmediateToken) ? r.content() : r;
    const Rule &inner = strip_prec(body, prec);
    LexicalVariable t;
    if (inner.kind == Rule::String) {
      t = make_token(r, inner.value, VarKind::Anonymous);
    } else {
      t = make_token(r, current_rule_ + "_token" + std::to_string(++token_counter_), VarKind::Auxiliary);
    }
    Symbol s = Symbol(out_.tokens.size());
    out_.tokens.push_back(std::move(t));
    token_by_key_[key] = s;
    return s;
  }

  // A rule whose whole body is a token becomes that token, named after the
  // rule; unless the same token is also written inside other rules, where
  // the rule stays a rule over the anonymous token.
  void count_token_uses(const Rule &r, std::map<std::string, int> &uses) {
    if (is_token_rule(r)) {
      ++uses[token_key(r)];
      return;
    }
    for (auto &m : r.members) count_token_uses(m, uses);
  }
  static std::string token_key(const Rule &r) { return r.kind == Rule::Token ? r.content().key() : r.key(); }

  void classify_token_rules() {
    std::map<std::string, int> uses;
    for (auto &[name, rule] : in_.rules)
      if (!is_token_rule(rule)) count_token_uses(rule, uses);
    is_token_rule_.assign(in_.rules.size(), false);
    for (size_t i = 0; i < in_.rules.size(); ++i) {
      const Rule &rule = in_.rules[i].second;
      is_token_rule_[i] = is_token_rule(rule) && (uses.count(token_key(rule)) == 0 || in_.rules[i].first == in_.word);
    }
  }

  void collect_tokens_in(const Rule &r) {
    if (is_token_rule(r)) {
      intern_token(r);
      return;
    }
    for (auto &m : r.members) collect_tokens_in(m);
  }

  void collect_tokens() {
    LexicalVariable end;
    end.name = "end";
    end.kind = VarKind::Hidden;
    out_.tokens.push_back(end);
    token_rule_symbol_.assign(in_.rules.size(), -1);
    auto add_token_rule = [&](size_t i) {
      auto &[name, rule] = in_.rules[i];
      Symbol s = Symbol(out_.tokens.size());
      out_.tokens.push_back(make_token(rule, name, named_kind(name)));
      token_rule_symbol_[i] = int(s.index());
    };
    if (!in_.word.empty()) {
      size_t w = rule_index_.at(in_.word);
      if (!is_token_rule(in_.rules[w].second))
        throw GrammarError("The word token '" + in_.word + "' is not a token: rule '" + in_.word +
                           "' must be a string, a pattern or a token(...)");
      add_token_rule(w);
    }
    for (size_t i = 0; i < in_.rules.size(); ++i) {
      auto &[name, rule] = in_.rules[i];
      current_rule_ = name;
      token_counter_ = 0;
      if (is_token_rule_[i]) {
        if (token_rule_symbol_[i] < 0) add_token_rule(i);
      } else {
        collect_tokens_in(rule);
      }
    }
    for (auto &[name, words] : in_.reserved)
      for (auto &w : words) {
        current_rule_ = name;
        if (is_token_rule(w)) intern_token(w);
      }
  }

  // -- Variables -------------------------------------------------------------

  void assign_variables() {
    provisional_of_rule_.assign(in_.rules.size(), -1);
    std::set<std::string> inlined(in_.inline_rules.begin(), in_.inline_rules.end());
    std::set<std::string> supertypes(in_.supertypes.begin(), in_.supertypes.end());
    for (size_t i = 0; i < in_.rules.size(); ++i) {
      if (token_rule_symbol_[i] >= 0) continue;
      auto &name = in_.rules[i].first;
      provisional_of_rule_[i] = int(vars_.size());
      // Supertypes never appear as nodes of their own.
      bool super = supertypes.count(name) > 0;
      SyntaxVariable v{name, super ? VarKind::Hidden : named_kind(name), "", super};
      vars_.push_back(v);
      is_inline_.push_back(inlined.count(name) > 0);
    }
    for (auto &n : in_.inline_rules)
      if (!rule_index_.count(n)) throw GrammarError("Undefined symbol '" + n + "' in inline");
    for (auto &n : in_.supertypes)
      if (!rule_index_.count(n)) throw GrammarError("Undefined symbol '" + n + "' in supertypes");
    if (provisional_of_rule_[0] < 0) throw GrammarError("the first rule '" + in_.rules[0].first + "' must not be a token");
  }

  // Provisional symbols: tokens keep their ids; variable i is token_count + i.
  Symbol symbol_of_rule(const std::string &name) {
    size_t i = rule_index_.at(name);
    if (token_rule_symbol_[i] >= 0) return Symbol(token_rule_symbol_[i]);
    return Symbol(out_.tokens.size() + provisional_of_rule_[i]);
  }

  int reserved_set_id(const std::string &name) {
    for (size_t i = 0; i < in_.reserved.size(); ++i)
      if (in_.reserved[i].first == name) return int(i) + 1;
    throw GrammarError("Undefined reserved word set '" + name + "' in rule '" + current_rule_ + "'");
  }

  Step make_step(Symbol s, const StepContext &ctx) {
    Step st;
    st.symbol = s;
    st.field = ctx.field;
    if (ctx.has_alias) {
      st.alias = ctx.alias;
      st.alias_named = ctx.alias_named;
    }
    st.prec = ctx.prec;
    st.assoc = ctx.assoc;
    st.reserved_set = ctx.reserved_set;
    return st;
  }

  std::vector<Alternative> flatten(const Rule &r, StepContext ctx) {
    switch (r.kind) {
      case Rule::Blank: return {Alternative{}};
      case Rule::Symbol: return {Alternative{{make_step(symbol_of_rule(r.value), ctx)}}};
      case Rule::String:
      case Rule::Pattern:
      case Rule::Token:
      case Rule::ImmediateToken: return {Alternative{{make_step(intern_token(r), ctx)}}};
      case Rule::Seq: {
        std::vector<Alternative> acc{Alternative{}};
        for (auto &m : r.members) {
          auto parts = flatten(m, ctx);
          std::vector<Alternative> next;
          next.reserve(acc.size() * parts.size());
          for (auto &a : acc)
            for (auto &p : parts) {
              Alternative c = a;
              c.steps.insert(c.steps.end(), p.steps.begin(), p.steps.end());
              c.dynamic_precedence = pick_dynamic(c.dynamic_precedence, p.dynamic_precedence);
              next.push_back(std::move(c));
            }
          acc = std::move(next);
        }
        return acc;
      }
      case Rule::Choice: {
        std::vector<Alternative> out;
        for (auto &m : r.members)
          for (auto &a : flatten(m, ctx)) out.push_back(std::move(a));
        return out;
      }
      case Rule::Repeat:
      case Rule::Repeat1: {
        Symbol aux = repeat_symbol(r.content());
        std::vector<Alternative> out{Alternative{{make_step(aux, ctx)}}};
        if (r.kind == Rule::Repeat) out.push_back(Alternative{});
        return out;
      }
      case Rule::Field: ctx.field = r.value; return flatten(r.content(), ctx);
      case Rule::Alias:
        ctx.has_alias = true;
        ctx.alias = r.value;
        ctx.alias_named = r.named;
        return flatten(r.content(), ctx);
      case Rule::Prec:
      case Rule::PrecLeft:
      case Rule::PrecRight:
        ctx.prec = r.prec;
        ctx.has_prec = true;
        ctx.assoc = r.kind == Rule::PrecLeft ? Assoc::Left : r.kind == Rule::PrecRight ? Assoc::Right : Assoc::None;
        return flatten(r.content(), ctx);
      case Rule::PrecDynamic: {
        auto alts = flatten(r.content(), ctx);
        for (auto &a : alts) a.dynamic_precedence = pick_dynamic(a.dynamic_precedence, r.prec.value);
        return alts;
      }
      case Rule::Reserved: ctx.reserved_set = reserved_set_id(r.value); return flatten(r.content(), ctx);
    }
    return {};
  }

  static int pick_dynamic(int a, int b) { return std::abs(b) > std::abs(a) ? b : a; }

  // repeat(x) becomes the hidden rule  R -> R R | x  (shared by equal repeats).
  Symbol repeat_symbol(const Rule &content) {
    std::string key = content.key();
    if (auto it = repeat_by_key_.find(key); it != repeat_by_key_.end()) return it->second;
    int var = int(vars_.size());
    int n = ++repeat_counter_[current_rule_];
    vars_.push_back(SyntaxVariable{current_rule_ + "_repeat" + std::to_string(n), VarKind::Auxiliary, current_rule_});
    is_inline_.push_back(false);
    Symbol self = Symbol(out_.tokens.size() + var);
    repeat_by_key_[key] = self;
    std::string saved = current_rule_;
    // The binary form R -> R R keeps aliases and fields out of the nodes the
    // runtime rebalances.
    Alternative pair;
    pair.steps = {Step::of(self), Step::of(self)};
    add_production(var, std::move(pair));
    for (auto &alt : flatten(content, {})) add_production(var, std::move(alt));
    current_rule_ = saved;
    return self;
  }

  // A hidden rule that is one repetition is itself the rule R -> R R | x,
  // rather than a rule over a separate repetition: one reduction less for
  // every run of x.
  void become_repetition(int var, const Rule &content) {
    vars_[var].kind = VarKind::Auxiliary;
    Symbol self = Symbol(out_.tokens.size() + var);
    repeat_by_key_.try_emplace(content.key(), self);
    Alternative pair;
    pair.steps = {Step::of(self), Step::of(self)};
    add_production(var, std::move(pair));
    for (auto &alt : flatten(content, {})) add_production(var, std::move(alt));
  }

  void add_production(int var, Alternative alt) {
    if (alt.steps.empty() && var != provisional_of_rule_[0] && vars_[var].kind == VarKind::Auxiliary)
      return;
    raw_.push_back(RawProduction{var, std::move(alt.steps), alt.dynamic_precedence});
  }

  // -- Inlining and final numbering ------------------------------------------

  struct RawProduction {
    int var;
    std::vector<Step> steps;
    int dynamic_precedence;
  };

  bool is_inline_symbol(Symbol s) const {
    return s.index() >= out_.tokens.size() && is_inline_[s.index() - out_.tokens.size()];
  }

  std::vector<RawProduction> expand_inline(const RawProduction &p, int depth) {
    if (depth > kMaxInlineDepth) throw GrammarError("inline rules refer to each other in a cycle");
    for (size_t i = 0; i < p.steps.size(); ++i) {
      if (!is_inline_symbol(p.steps[i].symbol)) continue;
      const Step outer = p.steps[i];
      int var = int(outer.symbol.index() - out_.tokens.size());
      std::vector<RawProduction> out;
      for (auto &q : raw_) {
        if (q.var != var) continue;
        RawProduction r{p.var, {}, pick_dynamic(p.dynamic_precedence, q.dynamic_precedence)};
        r.steps.assign(p.steps.begin(), p.steps.begin() + i);
        for (Step s : q.steps) {
          if (!outer.field.empty()) s.field = outer.field;
          if (!outer.alias.empty()) {
            s.alias = outer.alias;
            s.alias_named = outer.alias_named;
          }
          if (s.prec.is_none() && !outer.prec.is_none()) s.prec = outer.prec;
          if (s.assoc == Assoc::None) s.assoc = outer.assoc;
          if (s.reserved_set == 0) s.reserved_set = outer.reserved_set;
          r.steps.push_back(s);
        }
        r.steps.insert(r.steps.end(), p.steps.begin() + i + 1, p.steps.end());
        for (auto &e : expand_inline(r, depth + 1)) out.push_back(std::move(e));
      }
      return out;
    }
    return {p};
  }

  void finish() {
    const size_t token_count = out_.tokens.size();
    // Rules the start rule never reaches are left out.
    std::vector<bool> reached(vars_.size(), false);
    std::vector<int> work{0};
    reached[0] = true;
    while (!work.empty()) {
      int v = work.back();
      work.pop_back();
      for (auto &p : raw_)
        if (p.var == v)
          for (auto &st : p.steps)
            if (st.symbol.index() >= token_count && !reached[st.symbol.index() - token_count]) {
              reached[st.symbol.index() - token_count] = true;
              work.push_back(int(st.symbol.index() - token_count));
            }
    }
    // Final numbering drops inline and unreached rules.
    std::vector<int> final_index(vars_.size(), -1);
    for (size_t i = 0; i < vars_.size(); ++i) {
      if (is_inline_[i] || !reached[i]) continue;
      final_index[i] = int(out_.variables.size());
      out_.variables.push_back(vars_[i]);
    }
    auto dropped = [&](Symbol s) { return s.index() >= token_count && final_index[s.index() - token_count] < 0; };
    auto remap = [&](Symbol s) -> Symbol {
      if (s.index() < token_count) return s;
      int f = final_index[s.index() - token_count];
      if (f < 0) throw GrammarError("inline rule '" + vars_[s.index() - token_count].name + "' left in a production");
      return Symbol(token_count + f);
    };
    out_.productions_of.assign(out_.variables.size(), {});
    std::set<std::pair<int, std::string>> seen;
    for (auto &p : raw_) {
      if (is_inline_[p.var] || !reached[p.var]) continue;
      for (auto &e : expand_inline(p, 0)) {
        Production prod;
        prod.lhs = remap(Symbol(token_count + e.var));
        for (auto &s : e.steps) {
          Step st = s;
          st.symbol = remap(s.symbol);
          prod.steps.push_back(st);
        }
        prod.dynamic_precedence = e.dynamic_precedence;
        int lhs_index = int(out_.variable_index(prod.lhs));
        bool duplicate = false;
        for (int q : out_.productions_of[lhs_index])
          duplicate |= out_.productions[q].steps == prod.steps &&
                       out_.productions[q].dynamic_precedence == prod.dynamic_precedence;
        if (duplicate) continue;
        out_.productions_of[lhs_index].push_back(int(out_.productions.size()));
        out_.productions.push_back(std::move(prod));
      }
    }
    for (size_t i = 1; i < out_.variables.size(); ++i) {
      if (out_.variables[i].kind == VarKind::Auxiliary) continue;
      for (int p : out_.productions_of[i])
        if (out_.productions[p].steps.empty())
          throw GrammarError("The rule '" + out_.variables[i].name +
                             "' matches the empty string; only the start rule may");
    }
    for (size_t i = 0; i < out_.variables.size(); ++i)
      if (out_.productions_of[i].empty())
        throw GrammarError("Rule '" + out_.variables[i].name + "' has no productions");

    // Extras.
    for (auto &e : in_.extras) {
      if (e.kind == Rule::Symbol) {
        Symbol s = remap(symbol_of_rule(e.value));
        if (!out_.is_terminal(s))
          throw GrammarError("extra '" + e.value + "' is not a token: only tokens may be extras");
        out_.extra_symbols.push_back(s);
      } else if (e.kind == Rule::String || e.kind == Rule::Pattern) {
        out_.separators.push_back(e);
      } else if (is_token_rule(e)) {
        out_.separators.push_back(e.content());
      } else {
        throw GrammarError("extras must be symbols, strings or patterns");
      }
    }
    if (!in_.word.empty()) out_.word_token = remap(symbol_of_rule(in_.word));
    for (auto &set : in_.conflicts) {
      std::vector<Symbol> syms;
      for (auto &n : set) {
        if (!rule_index_.count(n)) throw GrammarError("Undefined symbol '" + n + "' in conflicts");
        if (dropped(symbol_of_rule(n))) continue;
        syms.push_back(remap(symbol_of_rule(n)));
      }
      std::sort(syms.begin(), syms.end());
      syms.erase(std::unique(syms.begin(), syms.end()), syms.end());
      out_.expected_conflicts.push_back(syms);
    }
    for (auto &level : in_.precedences) {
      std::vector<Precedence> order;
      for (auto &e : level) {
        Precedence p;
        p.is_name = true;
        p.name = e.kind == Rule::Symbol ? "$" + e.value : e.value;
        order.push_back(p);
      }
      out_.precedence_orders.push_back(order);
    }
    for (auto &[name, words] : in_.reserved) {
      std::vector<Symbol> syms;
      current_rule_ = name;
      for (auto &w : words) {
        if (w.kind == Rule::Symbol) syms.push_back(remap(symbol_of_rule(w.value)));
        else if (is_token_rule(w)) syms.push_back(intern_token(w));
        else throw GrammarError("reserved word set '" + name + "' may hold only tokens");
      }
      out_.reserved_sets.emplace_back(name, syms);
    }
    for (auto &n : in_.supertypes) {
      Symbol s = symbol_of_rule(n);
      if (dropped(s)) continue;  // an inlined supertype leaves no node
      out_.supertypes.push_back(remap(s));
    }
  }

  const InputGrammar &in_;
  PreparedGrammar out_;
  std::unordered_map<std::string, size_t> rule_index_;
  std::unordered_map<std::string, Symbol> token_by_key_;
  std::unordered_map<std::string, Symbol> repeat_by_key_;
  std::map<std::string, int> repeat_counter_;
  std::vector<int> token_rule_symbol_;
  std::vector<bool> is_token_rule_;
  std::vector<int> provisional_of_rule_;
  std::vector<SyntaxVariable> vars_;
  std::vector<bool> is_inline_;
  std::vector<RawProduction> raw_;
  std::string current_rule_;
  int token_counter_ = 0;
};

}  // namespace

PreparedGrammar prepare_grammar(const InputGrammar &input) { return Preparer(input).run(); }

}  // namespace grammargen
