// LR(1) item-set construction with state merging, and conflict resolution.
//
// States are canonical LR(1) item sets, but a new item set is merged into an
// existing state with the same core whenever the merge adds no new conflict:
// no new reduce/reduce overlap, no lookahead that meets a shift in only one
// of the two, and no admissible token that could change how the other
// state's tokens are lexed. The result stays close to LALR size while
// parsing exactly as the canonical automaton does on valid input. States
// that only reduce one child to a hidden symbol are then skipped over.
#include "parse_table.h"
#include "term_set.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <set>
#include <unordered_map>

namespace grammargen {

namespace {

// An LR item packs its production and its position in one word: the low
// bits hold the position, so a production may have at most
// kMaxProductionLength steps.
using Item = uint32_t;
constexpr int kItemPositionBits = 8;
constexpr Item kItemPositionMask = (Item(1) << kItemPositionBits) - 1;
constexpr size_t kMaxProductionLength = 250;
static_assert(kMaxProductionLength < kItemPositionMask, "an item's position must fit its bits");
Item make_item(int prod, int pos) { return Item(prod) << kItemPositionBits | Item(pos); }
int item_prod(Item i) { return int(i >> kItemPositionBits); }
int item_pos(Item i) { return int(i & kItemPositionMask); }

// How far conflict reports follow a hidden repetition back to the rules
// that use it.
constexpr int kMaxRepetitionDepth = 8;
// At most this many rounds of exact then compatible merging.
constexpr int kMergeRounds = 4;

using Kernel = std::vector<std::pair<Item, TermSet>>;

struct LrState {
  Kernel kernel;
  std::map<Symbol, int> next;
  std::vector<Symbol> path;
};

// One state of the table while states are merged: its actions and gotos,
// the terminals it has actions on (in order), and its reserved-word context.
struct WorkState {
  ParseState parse;
  std::vector<Symbol> valid;
  int context = 0;
};

// The states being merged, indexed densely, and which of them is the start.
struct StateTable {
  std::vector<WorkState> states;
  int start = 0;
};

std::vector<Symbol> action_symbols(const ParseState &ps) {
  std::vector<Symbol> out;
  out.reserve(ps.actions.size());
  for (auto &[sym, acts] : ps.actions) out.push_back(sym);
  return out;
}

// Renumbers a state's shift targets and gotos through `number`.
void retarget(ParseState &ps, const std::vector<int> &number) {
  for (auto &[sym, acts] : ps.actions)
    for (auto &a : acts)
      if (a.kind == ParseAction::Shift) a.state = number[a.state];
  for (auto &[sym, target] : ps.gotos) target = number[target];
}

// The states the start leads to, breadth first (each state's shift
// targets in terminal order, then its gotos), the start first.
std::vector<int> breadth_first(const StateTable &table) {
  std::vector<int> order{table.start};
  std::vector<char> seen(table.states.size(), 0);
  seen[table.start] = 1;
  auto visit = [&](int target) {
    if (!seen[target]) {
      seen[target] = 1;
      order.push_back(target);
    }
  };
  for (size_t i = 0; i < order.size(); ++i) {
    const ParseState &ps = table.states[order[i]].parse;
    for (auto &[sym, acts] : ps.actions)
      for (auto &a : acts)
        if (a.kind == ParseAction::Shift) visit(a.state);
    for (auto &[sym, target] : ps.gotos) visit(target);
  }
  return order;
}

class Builder {
 public:
  Builder(const PreparedGrammar &g, LexBuilder &lex) : g_(g), lex_(lex) {
    T_ = g.token_count();
    marker_ = T_;
    lookahead_words_ = TermSet::words_for(T_ + 1);
    prods_ = g.productions;
    Production start;
    start.lhs = Symbol(g.symbol_count());  // the augmented start symbol
    start.steps.push_back(Step::of(g.nonterminal(0)));
    start_prod_ = int(prods_.size());
    prods_.push_back(start);
    for (auto &p : prods_)
      if (p.steps.size() > kMaxProductionLength) throw GrammarError("a production of rule '" + name(p.lhs) + "' is too long");
    compute_first();
    compute_templates();
    // How the runtime sees a reduction: symbol, child count, dynamic
    // precedence, and the aliases and fields of the production.
    std::map<std::string, int> keys;
    for (auto &p : prods_) {
      std::string k = std::to_string(p.lhs) + "/" + std::to_string(p.steps.size()) + "/" +
                      std::to_string(p.dynamic_precedence);
      for (auto &st : p.steps) k += "|" + st.alias + (st.alias_named ? "!" : "") + ":" + st.field;
      reduce_key_.push_back(keys.emplace(k, int(keys.size())).first->second);
    }
    compute_unit_productions();
  }

  // Productions whose reduction leaves no trace the runtime shows: one
  // child, no alias, field or dynamic precedence, for a hidden symbol that
  // is neither the start rule, a supertype, an extra, nor aliased anywhere.
  // A hidden child with fields gives the production a field map. When the
  // child is a visible node with fields of its own and the hidden symbol
  // passes fields up to its parents, those parents' field lookups would
  // reach the child's fields without the hidden node in between: kept too.
  void compute_unit_productions() {
    const size_t n = g_.variables.size();
    std::vector<char> hidden(n, 0);
    for (size_t v = 1; v < n; ++v) {
      auto k = g_.variables[v].kind;
      hidden[v] = (k == VarKind::Hidden || k == VarKind::Auxiliary) && !g_.variables[v].supertype;
    }
    for (Symbol s : g_.supertypes) hidden[nt_index(s)] = 0;
    for (Symbol s : g_.extra_symbols)
      if (is_nt(s)) hidden[nt_index(s)] = 0;
    for (auto &p : prods_)
      for (auto &st : p.steps)
        if (!st.alias.empty() && is_nt(st.symbol)) hidden[nt_index(st.symbol)] = 0;
    // Which non-terminals carry fields, directly or through hidden children.
    std::vector<char> fields_below(n, 0);
    for (auto &p : g_.productions)
      for (auto &st : p.steps)
        if (!st.field.empty()) fields_below[nt_index(p.lhs)] = 1;
    auto inherits = [&](const Step &st) {
      if (!is_nt(st.symbol) || !st.alias.empty()) return false;
      auto k = g_.variable(st.symbol).kind;
      return k == VarKind::Hidden || k == VarKind::Auxiliary;
    };
    for (bool changed = true; changed;) {
      changed = false;
      for (auto &p : g_.productions)
        for (auto &st : p.steps)
          if (inherits(st) && fields_below[nt_index(st.symbol)] && !fields_below[nt_index(p.lhs)])
            fields_below[nt_index(p.lhs)] = changed = true;
    }
    unit_production_.assign(prods_.size(), 0);
    for (size_t i = 0; i < g_.productions.size(); ++i) {
      auto &p = g_.productions[i];
      if (p.steps.size() != 1 || p.dynamic_precedence != 0 || !hidden[nt_index(p.lhs)]) continue;
      const Step &st = p.steps[0];
      if (!st.alias.empty() || !st.field.empty()) continue;
      if (is_nt(st.symbol) && fields_below[nt_index(st.symbol)] &&
          (inherits(st) || fields_below[nt_index(p.lhs)]))
        continue;
      unit_production_[i] = 1;
    }
  }

  ParseTable run() {
    Kernel k0;
    TermSet end(T_ + 1);
    end.set(kEndSymbol);
    k0.emplace_back(make_item(start_prod_, 0), end);
    int s0 = add_kernel(std::move(k0), {});
    while (!queue_.empty()) {
      int id = queue_.front();
      queue_.pop_front();
      queued_[id] = false;
      process(id);
    }
    return emit(s0);
  }

 private:
  std::string name(Symbol s) const {
    if (s == g_.symbol_count()) return "(start)";
    return g_.symbol_name(s);
  }
  bool is_nt(Symbol s) const { return !g_.is_terminal(s); }
  size_t nt_index(Symbol s) const { return s - T_; }

  void compute_first() {
    size_t n = g_.variables.size() + 1;
    nullable_.assign(n, false);
    first_.assign(n, TermSet(T_ + 1));
    for (bool changed = true; changed;) {
      changed = false;
      for (auto &p : prods_) {
        size_t l = nt_index(p.lhs);
        bool all_null = true;
        for (auto &st : p.steps) {
          if (!is_nt(st.symbol)) {
            if (!first_[l].test(st.symbol)) { first_[l].set(st.symbol); changed = true; }
            all_null = false;
            break;
          }
          changed |= first_[l].merge(first_[nt_index(st.symbol)]);
          if (!nullable_[nt_index(st.symbol)]) { all_null = false; break; }
        }
        if (all_null && !nullable_[l]) { nullable_[l] = true; changed = true; }
      }
    }
    suffix_first_.resize(prods_.size());
    suffix_null_.resize(prods_.size());
    for (size_t p = 0; p < prods_.size(); ++p) {
      auto &steps = prods_[p].steps;
      suffix_first_[p].assign(steps.size() + 1, TermSet(T_ + 1));
      suffix_null_[p].assign(steps.size() + 1, true);
      for (size_t i = steps.size(); i-- > 0;) {
        Symbol s = steps[i].symbol;
        if (!is_nt(s)) {
          suffix_first_[p][i].set(s);
          suffix_null_[p][i] = false;
        } else {
          suffix_first_[p][i] = first_[nt_index(s)];
          if (nullable_[nt_index(s)]) {
            suffix_first_[p][i].merge(suffix_first_[p][i + 1]);
            suffix_null_[p][i] = suffix_null_[p][i + 1];
          } else {
            suffix_null_[p][i] = false;
          }
        }
      }
    }
  }

  const std::vector<int> &productions_of(Symbol nt) const { return g_.productions_of[nt_index(nt)]; }

  // For each non-terminal B, the items of B's closure with their lookaheads;
  // the marker bit stands for "whatever follows B".
  void compute_templates() {
    templates_.resize(g_.variables.size());
    for (size_t b = 0; b < g_.variables.size(); ++b) {
      std::unordered_map<Item, size_t> index;
      std::vector<std::pair<Item, TermSet>> items;
      std::vector<size_t> work;
      TermSet m(T_ + 1);
      m.set(marker_);
      auto add = [&](Item it, const TermSet &la) {
        auto [pos, fresh] = index.try_emplace(it, items.size());
        if (fresh) {
          items.emplace_back(it, la);
          work.push_back(pos->second);
        } else if (items[pos->second].second.merge(la)) {
          work.push_back(pos->second);
        }
      };
      for (int p : g_.productions_of[b]) add(make_item(p, 0), m);
      while (!work.empty()) {
        size_t i = work.back();
        work.pop_back();
        Item it = items[i].first;
        TermSet la = items[i].second;
        auto &steps = prods_[item_prod(it)].steps;
        int pos = item_pos(it);
        if (pos >= int(steps.size()) || !is_nt(steps[pos].symbol)) continue;
        TermSet follow = suffix_first_[item_prod(it)][pos + 1];
        if (suffix_null_[item_prod(it)][pos + 1]) follow.merge(la);
        for (int q : productions_of(steps[pos].symbol)) add(make_item(q, 0), follow);
      }
      templates_[b] = std::move(items);
    }
  }

  std::vector<std::pair<Item, TermSet>> closure(const Kernel &kernel) const {
    std::unordered_map<Item, size_t> index;
    std::vector<std::pair<Item, TermSet>> items;
    auto add = [&](Item it, const TermSet &la) {
      auto [pos, fresh] = index.try_emplace(it, items.size());
      if (fresh) items.emplace_back(it, la);
      else items[pos->second].second.merge(la);
    };
    for (auto &[it, la] : kernel) add(it, la);
    for (auto &[it, la] : kernel) {
      auto &steps = prods_[item_prod(it)].steps;
      int pos = item_pos(it);
      if (pos >= int(steps.size()) || !is_nt(steps[pos].symbol)) continue;
      TermSet follow = suffix_first_[item_prod(it)][pos + 1];
      if (suffix_null_[item_prod(it)][pos + 1]) follow.merge(la);
      for (auto &[t_it, t_la] : templates_[nt_index(steps[pos].symbol)]) {
        TermSet l = t_la;
        if (l.test(marker_)) {
          l.reset(marker_);
          l.merge(follow);
        }
        add(t_it, l);
      }
    }
    return items;
  }

  static std::vector<Item> core_of(const Kernel &k) {
    std::vector<Item> c;
    for (auto &e : k) c.push_back(e.first);
    return c;
  }

  int add_kernel(Kernel kernel, std::vector<Symbol> path) {
    std::sort(kernel.begin(), kernel.end(), [](auto &x, auto &y) { return x.first < y.first; });
    std::string key;
    key.reserve(kernel.size() * (sizeof(Item) + lookahead_words_ * sizeof(uint64_t)));
    for (auto &[it, la] : kernel) {
      key.append(reinterpret_cast<const char *>(&it), sizeof it);
      key.append(reinterpret_cast<const char *>(la.w.data()), la.w.size() * sizeof(uint64_t));
    }
    auto [pos, fresh] = by_key_.try_emplace(std::move(key), int(states_.size()));
    if (!fresh) return pos->second;
    int id = int(states_.size());
    states_.push_back(LrState{std::move(kernel), {}, std::move(path)});
    queued_.push_back(false);
    enqueue(id);
    return id;
  }

  void enqueue(int id) {
    if (!queued_[id]) {
      queued_[id] = true;
      queue_.push_back(id);
    }
  }

  void process(int id) {
    auto items = closure(states_[id].kernel);
    std::map<Symbol, Kernel> succ;
    for (auto &[it, la] : items) {
      auto &steps = prods_[item_prod(it)].steps;
      int pos = item_pos(it);
      if (pos >= int(steps.size())) continue;
      succ[steps[pos].symbol].emplace_back(make_item(item_prod(it), pos + 1), la);
    }
    for (auto &[sym, kernel] : succ) {
      std::vector<Symbol> path = states_[id].path;
      path.push_back(sym);
      int target = add_kernel(std::move(kernel), std::move(path));
      states_[id].next[sym] = target;
    }
  }

  // ---- Conflict resolution ------------------------------------------------

  int compare_prec(const Precedence &a, const Precedence &b) const {
    if (!a.is_name && !b.is_name) return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
    if (a.is_name && b.is_name) {
      if (a.name == b.name) return 0;
      for (auto &order : g_.precedence_orders) {
        int ia = -1, ib = -1;
        for (size_t i = 0; i < order.size(); ++i) {
          if (order[i].name == a.name) ia = int(i);
          if (order[i].name == b.name) ib = int(i);
        }
        if (ia >= 0 && ib >= 0) return ia < ib ? 1 : -1;
      }
    }
    return 0;
  }

  bool is_repeat_pair(int p) const {
    auto &pr = prods_[p];
    return pr.lhs != g_.symbol_count() && g_.variable(pr.lhs).kind == VarKind::Auxiliary && pr.steps.size() == 2 &&
           pr.steps[0].symbol == pr.lhs && pr.steps[1].symbol == pr.lhs;
  }

  const Precedence &prod_prec(int p) const {
    static const Precedence none;
    auto &steps = prods_[p].steps;
    return steps.empty() ? none : steps.back().prec;
  }
  Assoc prod_assoc(int p) const {
    auto &steps = prods_[p].steps;
    return steps.empty() ? Assoc::None : steps.back().assoc;
  }

  // The rules an item stands for in conflict reports: its own rule, or for a
  // hidden repetition rule, the rules that use the repetition at this point
  // (found by walking back to the states where the repetition started).
  void conflict_symbols(int state, Item it, std::vector<Symbol> &out, int depth = 0) {
    Symbol lhs = prods_[item_prod(it)].lhs;
    if (lhs == g_.symbol_count() || g_.variable(lhs).kind != VarKind::Auxiliary || depth > kMaxRepetitionDepth) {
      out.push_back(lhs);
      return;
    }
    if (preds_.empty()) {
      preds_.resize(states_.size());
      for (size_t s = 0; s < states_.size(); ++s)
        for (auto &[sym, target] : states_[s].next) preds_[target].emplace_back(int(s), sym);
    }
    std::set<int> current{state};
    auto &steps = prods_[item_prod(it)].steps;
    for (int i = item_pos(it); i-- > 0;) {
      std::set<int> prev;
      for (int s : current)
        for (auto &[p, sym] : preds_[s])
          if (sym == steps[i].symbol) prev.insert(p);
      current = std::move(prev);
    }
    size_t before = out.size();
    for (int s : current)
      for (auto &[pit, la] : closure(states_[s].kernel)) {
        auto &psteps = prods_[item_prod(pit)].steps;
        int pos = item_pos(pit);
        if (pos < int(psteps.size()) && psteps[pos].symbol == lhs && prods_[item_prod(pit)].lhs != lhs)
          conflict_symbols(s, pit, out, depth + 1);
      }
    if (out.size() == before) out.push_back(lhs);
  }

  std::string item_text(Item it) const {
    auto &p = prods_[item_prod(it)];
    std::string s = "(" + name(p.lhs);
    for (size_t i = 0; i <= p.steps.size(); ++i) {
      if (int(i) == item_pos(it)) s += "  •";
      if (i < p.steps.size()) s += "  " + display(p.steps[i].symbol);
    }
    return s + ")";
  }
  std::string display(Symbol s) const {
    if (g_.is_terminal(s) && g_.tokens[s].kind == VarKind::Anonymous) return "'" + g_.tokens[s].name + "'";
    return name(s);
  }

  // The items of a state that can shift terminal `t` next (past their first
  // step): those whose next symbol is `t` or a non-terminal that can begin
  // with it. Shift precedence, repetition shifts and conflict reports all
  // look at these.
  std::vector<Item> items_shifting(const std::vector<std::pair<Item, TermSet>> &items, Symbol t) const {
    std::vector<Item> out;
    for (auto &[it, la] : items) {
      auto &steps = prods_[item_prod(it)].steps;
      int pos = item_pos(it);
      if (pos >= int(steps.size()) || pos == 0) continue;
      Symbol next = steps[pos].symbol;
      if (next == t || (is_nt(next) && first_[nt_index(next)].test(t))) out.push_back(it);
    }
    return out;
  }

  void resolve(int id, const std::vector<std::pair<Item, TermSet>> &items, ParseState &out) {
    // Reductions per lookahead.
    std::map<Symbol, std::vector<int>> reduces;
    for (auto &[it, la] : items) {
      if (item_pos(it) < int(prods_[item_prod(it)].steps.size())) continue;
      la.each([&](size_t t) { reduces[Symbol(t)].push_back(item_prod(it)); });
    }
    std::set<Symbol> terminals;
    for (auto &[t, _] : reduces) terminals.insert(t);
    for (auto &[sym, target] : states_[id].next)
      if (!is_nt(sym)) terminals.insert(sym);
    for (Symbol t : terminals) {
      std::vector<ParseAction> actions;
      auto shift_it = states_[id].next.find(t);
      bool has_shift = shift_it != states_[id].next.end();
      std::vector<int> rs = reduces.count(t) ? reduces[t] : std::vector<int>{};
      std::sort(rs.begin(), rs.end());
      rs.erase(std::unique(rs.begin(), rs.end()), rs.end());
      // Among reductions, the higher precedence wins.
      if (rs.size() > 1) {
        std::vector<int> best{rs[0]};
        for (size_t i = 1; i < rs.size(); ++i) {
          int c = compare_prec(prod_prec(rs[i]), prod_prec(best[0]));
          if (c > 0) best = {rs[i]};
          else if (c == 0) best.push_back(rs[i]);
        }
        rs = best;
      }
      // Only a shift beside a reduction needs the items behind the shift.
      const std::vector<Item> shifting = has_shift && !rs.empty() ? items_shifting(items, t) : std::vector<Item>{};
      // Continuing a repetition R -> R R: the reduce comes first and the
      // shift is kept, marked, beside it.
      if (has_shift && rs.size() == 1 && is_repeat_pair(rs[0])) {
        Symbol rep = prods_[rs[0]].lhs;
        bool only_repeat = std::all_of(shifting.begin(), shifting.end(),
                                       [&](Item it) { return prods_[item_prod(it)].lhs == rep; });
        if (only_repeat) {
          ParseAction shift{ParseAction::Shift, shift_it->second};
          shift.repetition = true;
          out.actions[t] = {ParseAction{ParseAction::Reduce, 0, rs[0]}, shift};
          continue;
        }
      }
      if (has_shift && !rs.empty()) {
        // The shift's precedence spans those of the steps just before `t`.
        Precedence lo, hi;
        for (size_t i = 0; i < shifting.size(); ++i) {
          const Precedence &p = prods_[item_prod(shifting[i])].steps[item_pos(shifting[i]) - 1].prec;
          if (i == 0) {
            lo = hi = p;
          } else {
            if (compare_prec(p, lo) < 0) lo = p;
            if (compare_prec(p, hi) > 0) hi = p;
          }
        }
        const Precedence &rp = prod_prec(rs[0]);
        if (compare_prec(rp, hi) > 0) {
          has_shift = false;
        } else if (compare_prec(rp, lo) < 0) {
          rs.clear();
        } else if (compare_prec(rp, lo) == 0 && compare_prec(rp, hi) == 0) {
          Assoc assoc = prod_assoc(rs[0]);
          bool same = true;
          for (int r : rs) same &= prod_assoc(r) == assoc;
          if (same && assoc == Assoc::Left) has_shift = false;
          else if (same && assoc == Assoc::Right) rs.clear();
        }
      }
      if (has_shift + rs.size() > 1) check_declared(id, t, rs, has_shift ? shifting : std::vector<Item>{});
      for (int r : rs) {
        if (r == start_prod_) actions.push_back(ParseAction{ParseAction::Accept});
        else actions.push_back(ParseAction{ParseAction::Reduce, 0, r});
      }
      if (has_shift) actions.push_back(ParseAction{ParseAction::Shift, shift_it->second});
      if (!actions.empty()) out.actions[t] = std::move(actions);
    }
    for (auto &[sym, target] : states_[id].next)
      if (is_nt(sym)) out.gotos[sym] = target;
  }

  // Throws the conflict report unless the grammar declares a conflict
  // among the rules behind the reductions `rs` and the shifting items.
  void check_declared(int id, Symbol t, const std::vector<int> &rs, const std::vector<Item> &shifting) {
    std::vector<Symbol> syms;
    std::vector<Item> involved;
    for (int r : rs) {
      conflict_symbols(id, make_item(r, int(prods_[r].steps.size())), syms);
      involved.push_back(make_item(r, int(prods_[r].steps.size())));
    }
    for (Item it : shifting) {
      conflict_symbols(id, it, syms);
      involved.push_back(it);
    }
    std::sort(syms.begin(), syms.end());
    syms.erase(std::unique(syms.begin(), syms.end()), syms.end());
    for (auto &declared : g_.expected_conflicts)
      if (std::includes(declared.begin(), declared.end(), syms.begin(), syms.end())) return;
    std::ostringstream msg;
    msg << "Unresolved conflict for symbol sequence:\n\n";
    for (Symbol s : states_[id].path) msg << "  " << display(s);
    msg << "  •  " << display(t) << "  …\n\nPossible interpretations:\n\n";
    int n = 0;
    for (Item it : involved) msg << "  " << ++n << ":  " << item_text(it) << "\n";
    msg << "\nPossible resolutions:\n\n";
    n = 0;
    for (Symbol s : syms) msg << "  " << ++n << ":  Specify a higher precedence in `" << name(s) << "` than in the other rules.\n";
    msg << "  " << ++n << ":  Add a conflict for these rules:";
    for (Symbol s : syms) msg << " `" << name(s) << "`";
    msg << "\n";
    throw GrammarError(msg.str());
  }

  // ---- From item sets to the emitted table ---------------------------------

  // The table is made in steps over one state table: resolve the reachable
  // item sets into states, learn which tokens could take text from which,
  // merge states that behave alike, skip invisible unit reductions (and
  // merge again), then number the states breadth first.
  ParseTable emit(int start) {
    StateTable table = resolve_reachable(start);
    compute_lexical_blocks(table);
    merge_rounds(table);
    if (eliminate_unit_reductions(table)) merge_rounds(table);
    return number_states(table);
  }

  // Resolves every item set reachable from `start` into a state, numbered in
  // the order they are reached (`start` first). Extras shift wherever they
  // have no other action; states with equal item cores share a core id.
  // The item sets are no longer needed afterwards.
  StateTable resolve_reachable(int start) {
    std::vector<int> reachable{start};
    std::vector<int> dense(states_.size(), -1);
    dense[start] = 0;
    for (size_t i = 0; i < reachable.size(); ++i)
      for (auto &[sym, target] : states_[reachable[i]].next)
        if (dense[target] < 0) {
          dense[target] = int(reachable.size());
          reachable.push_back(target);
        }
    StateTable table;
    table.states.resize(reachable.size());
    std::map<std::vector<Item>, int> cores;
    for (size_t i = 0; i < reachable.size(); ++i) {
      const int id = reachable[i];
      WorkState &ws = table.states[i];
      auto items = closure(states_[id].kernel);
      resolve(id, items, ws.parse);
      for (Symbol e : g_.extra_symbols)
        if (!ws.parse.actions.count(e)) ws.parse.actions[e] = {ParseAction{ParseAction::ShiftExtra}};
      ws.valid = action_symbols(ws.parse);
      ws.parse.core = cores.emplace(core_of(states_[id].kernel), int(cores.size())).first->second;
      ws.context = reserved_context(items);
      retarget(ws.parse, dense);
    }
    states_.clear();
    table.start = 0;
    return table;
  }

  // The characters that can start what follows each token anywhere (what
  // is admissible after shifting it, plus the separators), and from them
  // which token, admitted where it was not, could take text from which.
  void compute_lexical_blocks(const StateTable &table) {
    CharSet separators = lex_.separator_first_chars();
    std::vector<std::set<Symbol>> following(T_);
    for (const WorkState &ws : table.states)
      for (auto &[sym, acts] : ws.parse.actions)
        for (auto &a : acts)
          if (a.kind == ParseAction::Shift && !a.repetition) {
            const std::vector<Symbol> &next = table.states[a.state].valid;
            following[sym].insert(next.begin(), next.end());
          }
    for (Symbol e : g_.extra_symbols)
      for (Symbol t = 0; t < T_; ++t) following[t].insert(e);
    std::vector<CharSet> first(T_);
    for (Symbol t = 1; t < T_; ++t) first[t] = lex_.first_chars(lexed_as(t));
    following_first_.assign(T_, separators);
    for (Symbol t = 0; t < T_; ++t)
      for (Symbol f : following[t]) following_first_[t].add(first[f]);
    blocks_.assign(T_ * T_, false);
    for (Symbol a = 1; a < T_; ++a)
      for (Symbol b = 1; b < T_; ++b)
        if (a != b) blocks_[a * T_ + b] = lex_.steals(a, b, &following_first_[b]);
  }

  // Alternates exact and compatible merging until neither merges more (or
  // the round limit is reached).
  void merge_rounds(StateTable &table) {
    for (int round = 0; round < kMergeRounds; ++round) {
      bool exact = merge_equivalent(table);
      bool compatible = merge_compatible(table);
      if (!exact && !compatible) break;
    }
  }

  // Folds each class of states (`cls`, by state) into one state; the first
  // member of a class gives its core and reserved-word context.
  static void collapse(StateTable &table, const std::vector<int> &cls, size_t classes) {
    std::vector<WorkState> next(classes);
    std::vector<bool> filled(classes, false);
    for (size_t id = 0; id < table.states.size(); ++id) {
      WorkState &into = next[cls[id]];
      if (!filled[cls[id]]) {
        filled[cls[id]] = true;
        into.parse.core = table.states[id].parse.core;
        into.context = table.states[id].context;
      }
      ParseState mapped = table.states[id].parse;
      retarget(mapped, cls);
      for (auto &[sym, acts] : mapped.actions) into.parse.actions.emplace(sym, std::move(acts));
      for (auto &[sym, target] : mapped.gotos) into.parse.gotos.emplace(sym, target);
    }
    for (WorkState &ws : next) ws.valid = action_symbols(ws.parse);
    table.start = cls[table.start];
    table.states = std::move(next);
  }

  // Exact merging: states whose actions and gotos agree (shift targets
  // and gotos up to merged states; reductions compared as the runtime
  // sees them) become one, whatever their item cores.
  bool merge_equivalent(StateTable &table) const {
    const size_t m = table.states.size();
    std::vector<int> cls(m, 0);
    size_t classes = 0;
    for (bool first = true;; first = false) {
      std::map<std::vector<int>, int> ids;
      std::vector<int> next(m);
      for (size_t id = 0; id < m; ++id) {
        const ParseState &ps = table.states[id].parse;
        std::vector<int> sig{cls[id], table.states[id].context};
        for (auto &[sym, acts] : ps.actions) {
          sig.push_back(sym);
          for (auto &a : acts) {
            sig.push_back(int(a.kind) * 2 + a.repetition);
            sig.push_back(a.kind == ParseAction::Shift ? (first ? 0 : cls[a.state])
                          : a.kind == ParseAction::Reduce ? reduce_key_[a.production] : 0);
          }
          sig.push_back(-1);
        }
        for (auto &[sym, target] : ps.gotos) {
          sig.push_back(sym);
          sig.push_back(first ? 0 : cls[target]);
        }
        next[id] = ids.emplace(std::move(sig), int(ids.size())).first->second;
      }
      bool stable = !first && ids.size() == classes;
      cls = std::move(next);
      classes = ids.size();
      if (stable) break;
    }
    if (classes < m) collapse(table, cls, classes);
    return classes < m;
  }

  // Compatible merging: states start grouped by item core; a group is
  // split until its members agree pairwise: on every terminal both have
  // the same actions (shift targets in the same group) or one has none and
  // may admit that token without changing its lexing; gotos go to the same
  // groups. Merged states act like each original on its valid inputs.
  bool merge_compatible(StateTable &table) const {
    const auto &states = table.states;
    const size_t m = states.size();
    std::vector<int> cls(m);
    for (size_t id = 0; id < m; ++id) cls[id] = states[id].parse.core;

    auto same_actions = [&](const std::vector<ParseAction> &x, const std::vector<ParseAction> &y) {
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].kind != y[i].kind || x[i].repetition != y[i].repetition) return false;
        if (x[i].kind == ParseAction::Reduce && reduce_key_[x[i].production] != reduce_key_[y[i].production])
          return false;
        if (x[i].kind == ParseAction::Shift && cls[x[i].state] != cls[y[i].state]) return false;
      }
      return true;
    };
    // A keyword that joins a state where its word token is admissible
    // takes its own text from the word there. That changes no valid input
    // only if the state's action on the word is the same reductions as
    // the keyword's (the token goes on as the word once it has no action)
    // or the keyword is reserved there anyway.
    auto keyword_joins = [&](Symbol t, const std::vector<ParseAction> &acts, int into) {
      if (!g_.word_token || !lex_.is_keyword(t)) return true;
      auto w = states[into].parse.actions.find(*g_.word_token);
      if (w == states[into].parse.actions.end()) return true;
      if (!g_.reserved_sets.empty()) {
        auto &words = g_.reserved_sets[states[into].context].second;
        if (std::find(words.begin(), words.end(), t) != words.end()) return true;
      }
      if (!same_actions(acts, w->second)) return false;
      for (auto &a : acts)
        if (a.kind != ParseAction::Reduce) return false;
      return true;
    };
    auto compatible = [&](int x, int y) {
      const ParseState &a = states[x].parse, &b = states[y].parse;
      if (states[x].context != states[y].context) return false;
      for (auto &[sym, target] : a.gotos) {
        auto it = b.gotos.find(sym);
        if (it != b.gotos.end() && cls[it->second] != cls[target]) return false;
      }
      auto ia = a.actions.begin(), ib = b.actions.begin();
      while (ia != a.actions.end() || ib != b.actions.end()) {
        if (ib == b.actions.end() || (ia != a.actions.end() && ia->first < ib->first)) {
          if (!can_admit(ia->first, states[y].valid) || !keyword_joins(ia->first, ia->second, y)) return false;
          ++ia;
        } else if (ia == a.actions.end() || ib->first < ia->first) {
          if (!can_admit(ib->first, states[x].valid) || !keyword_joins(ib->first, ib->second, x)) return false;
          ++ib;
        } else {
          if (!same_actions(ia->second, ib->second)) return false;
          ++ia;
          ++ib;
        }
      }
      return true;
    };
    std::map<int, std::vector<int>> groups;
    for (size_t id = 0; id < m; ++id) groups[cls[id]].push_back(int(id));
    for (bool changed = true; changed;) {
      changed = false;
      std::map<int, std::vector<int>> next_groups;
      int next_id = 0;
      std::vector<int> next_cls = cls;
      for (auto &[g, members] : groups) {
        // States with more actions first: they take in the smaller ones.
        std::stable_sort(members.begin(), members.end(), [&](int x, int y) {
          return states[x].parse.actions.size() > states[y].parse.actions.size();
        });
        std::vector<std::vector<int>> parts;
        for (int id : members) {
          bool placed = false;
          for (auto &part : parts) {
            bool ok = true;
            for (int other : part)
              if (!compatible(id, other)) { ok = false; break; }
            if (ok) { part.push_back(id); placed = true; break; }
          }
          if (!placed) parts.push_back({id});
        }
        if (parts.size() > 1) changed = true;
        for (auto &part : parts) {
          for (int id : part) next_cls[id] = next_id;
          next_groups[next_id++] = std::move(part);
        }
      }
      cls = std::move(next_cls);
      groups = std::move(next_groups);
    }
    if (groups.size() < m) collapse(table, cls, groups.size());
    return groups.size() < m;
  }

  // Unit-reduction elimination: a state whose every action reduces one
  // child to the same hidden symbol S (a node the runtime never shows)
  // is skipped: whoever goes to it goes straight to its own goto on S.
  // Such chains of invisible reductions cost parse time and states, and
  // during error recovery the runtime follows only a few of them.
  bool eliminate_unit_reductions(StateTable &table) const {
    const size_t m = table.states.size();
    std::vector<int> unit(m, -1);
    for (size_t id = 0; id < m; ++id) {
      const ParseState &ps = table.states[id].parse;
      if (!ps.gotos.empty() || int(id) == table.start) continue;
      int lhs = -1;
      bool only_units = true;
      for (auto &[t, acts] : ps.actions) {
        if (acts.size() == 1 && acts[0].kind == ParseAction::ShiftExtra) continue;
        if (acts.size() != 1 || acts[0].kind != ParseAction::Reduce || !unit_production_[acts[0].production] ||
            (lhs >= 0 && lhs != prods_[acts[0].production].lhs)) {
          only_units = false;
          break;
        }
        lhs = prods_[acts[0].production].lhs;
      }
      if (only_units && lhs >= 0) unit[id] = lhs;
    }
    bool changed = false;
    for (WorkState &ws : table.states) {
      ParseState &ps = ws.parse;
      auto skip = [&](int target) {
        for (size_t n = 0; n < m && unit[target] >= 0; ++n) {
          auto it = ps.gotos.find(Symbol(unit[target]));
          if (it == ps.gotos.end() || it->second == target) break;
          target = it->second;
        }
        return target;
      };
      std::map<Symbol, int> gotos;
      for (auto &[sym, target] : ps.gotos) gotos[sym] = skip(target);
      for (auto &[sym, acts] : ps.actions)
        for (auto &a : acts)
          if (a.kind == ParseAction::Shift) {
            int to = skip(a.state);
            changed |= to != a.state;
            a.state = to;
          }
      for (auto &[sym, target] : gotos) changed |= ps.gotos[sym] != target;
      ps.gotos = std::move(gotos);
    }
    if (!changed) return false;
    drop_unreachable(table);
    return true;
  }

  // Keeps only the states the start leads to, in breadth-first order with
  // the start first.
  static void drop_unreachable(StateTable &table) {
    const std::vector<int> keep = breadth_first(table);
    std::vector<int> number(table.states.size(), -1);
    for (size_t i = 0; i < keep.size(); ++i) number[keep[i]] = int(i);
    std::vector<WorkState> kept;
    kept.reserve(keep.size());
    for (int id : keep) {
      WorkState ws = std::move(table.states[id]);
      retarget(ws.parse, number);
      kept.push_back(std::move(ws));
    }
    table.states = std::move(kept);
    table.start = 0;
  }

  // Error recovery lexes every token except those that can match the
  // empty string: an empty token read where nothing expects it would be
  // skipped without moving on, again and again.
  ParseState error_recovery_state() const {
    ParseState ps;
    std::vector<Symbol> all;
    for (Symbol t = 0; t < T_; ++t)
      if (!lex_.matches_empty(t)) all.push_back(t);
    for (Symbol t = 0; t < T_; ++t) ps.actions[t] = {ParseAction{ParseAction::Recover}};
    for (Symbol e : g_.extra_symbols) ps.actions[e] = {ParseAction{ParseAction::ShiftExtra}};
    ps.lex_state = lex_.start_state_for(all);
    ps.core = 0;
    return ps;
  }

  // The emitted table: the error-recovery state, then the merged states
  // numbered breadth first from the start, each with its lexer mode, its
  // reserved-word set and its core renumbered in the same order.
  ParseTable number_states(StateTable &work) const {
    ParseTable table;
    table.reserved_sets.push_back({});
    const std::vector<int> order = breadth_first(work);
    std::vector<int> number(work.states.size(), -1);
    for (size_t i = 0; i < order.size(); ++i) number[order[i]] = int(i) + 1;
    table.states.resize(order.size() + 1);
    table.states[0] = error_recovery_state();
    std::vector<std::vector<Symbol>> order_valid;
    order_valid.reserve(order.size());
    for (int id : order) order_valid.push_back(work.states[id].valid);
    const std::vector<int> lex_states = lex_.start_states_for(order_valid);
    std::map<int, int> core_number;
    for (size_t i = 0; i < order.size(); ++i) {
      WorkState &ws = work.states[order[i]];
      ParseState ps = std::move(ws.parse);
      retarget(ps, number);
      ps.lex_state = lex_states[i];
      ps.reserved_set = reserved_set_for(ws.context, table);
      ps.core = core_number.emplace(ps.core, int(i + 1)).first->second;
      table.states[i + 1] = std::move(ps);
    }
    return table;
  }

  // The reserved-word context of a state: the set named by the first item
  // whose next step carries one, else the grammar's first (global) set.
  int reserved_context(const std::vector<std::pair<Item, TermSet>> &items) const {
    for (auto &[it, la] : items) {
      auto &steps = prods_[item_prod(it)].steps;
      int pos = item_pos(it);
      if (pos < int(steps.size()) && steps[pos].reserved_set > 0) return steps[pos].reserved_set - 1;
    }
    return 0;
  }

  // Reserved words of a state: all of its context's words. A keyword with
  // an action in the state is taken as that keyword whether reserved or
  // not, so the valid ones need not be left out; keeping the whole set makes
  // the lexer modes of states that lex alike equal, which the parser needs
  // to reuse tokens of an old tree after an edit.
  int reserved_set_for(int context, ParseTable &table) const {
    if (g_.reserved_sets.empty() || !g_.word_token) return 0;
    const std::vector<Symbol> &words = g_.reserved_sets[context].second;
    if (words.empty()) return 0;
    for (size_t i = 1; i < table.reserved_sets.size(); ++i)
      if (table.reserved_sets[i] == words) return int(i);
    table.reserved_sets.push_back(words);
    return int(table.reserved_sets.size()) - 1;
  }

  // Whether a state that lexes `valid` may also admit `t` without changing
  // how any of its own tokens are lexed.
  bool can_admit(Symbol t, const std::vector<Symbol> &valid) const {
    if (t == kEndSymbol) return true;
    Symbol a = lexed_as(t);
    if (lex_.steals_separator(a) && !std::binary_search(valid.begin(), valid.end(), a)) return false;
    for (Symbol u : valid) {
      if (u == kEndSymbol || u == t) continue;
      Symbol b = lexed_as(u);
      // A keyword and its word token are lexed alike: the keyword's text
      // is the word's unless the keyword has an action. Where the word
      // itself is admissible, the merge checks what the keyword does there.
      if (a == b) continue;
      if (blocks_[a * T_ + b]) return false;
    }
    return true;
  }
  Symbol lexed_as(Symbol t) const {
    if (lex_.is_keyword(t) && g_.word_token) return *g_.word_token;
    return t;
  }

  const PreparedGrammar &g_;
  LexBuilder &lex_;
  size_t T_ = 0, marker_ = 0;
  std::vector<Production> prods_;
  int start_prod_ = 0;
  std::vector<bool> nullable_;
  std::vector<TermSet> first_;
  std::vector<std::vector<TermSet>> suffix_first_;
  std::vector<std::vector<char>> suffix_null_;
  std::vector<std::vector<std::pair<Item, TermSet>>> templates_;
  std::vector<LrState> states_;
  std::vector<bool> queued_;
  std::deque<int> queue_;
  std::unordered_map<std::string, int> by_key_;
  std::vector<int> reduce_key_;
  std::vector<char> unit_production_;  // by production: its reduction can be skipped
  std::vector<CharSet> following_first_;
  std::vector<bool> blocks_;  // [a * T + b]: admitting a may take text from b
  size_t lookahead_words_ = 0;
  std::vector<std::vector<std::pair<int, Symbol>>> preds_;
};

}  // namespace

ParseTable build_parse_table(const PreparedGrammar &grammar, LexBuilder &lexer) {
  return Builder(grammar, lexer).run();
}

}  // namespace grammargen
