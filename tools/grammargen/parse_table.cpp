// LR(1) item-set construction and conflict resolution, then the emitted
// table.
//
// States are canonical LR(1) item sets. Each reachable one is resolved into
// actions (precedence and associativity settle shift/reduce and
// reduce/reduce conflicts; undeclared ones are reported), the resolved
// states are merged (state_merge.h) while the result still parses exactly
// as the canonical automaton does on valid input, and the merged states are
// numbered breadth first after the error-recovery state.
#include "parse_table.h"
#include "state_merge.h"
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

using Kernel = std::vector<std::pair<Item, TermSet>>;

struct LrState {
  Kernel kernel;
  std::map<Symbol, StateId> next;  // item sets, by their number in `states_`
  std::vector<Symbol> path;
};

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
      std::string k = std::to_string(p.lhs.value) + "/" + std::to_string(p.steps.size()) + "/" +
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
    StateId s0 = add_kernel(std::move(k0), {});
    while (!queue_.empty()) {
      StateId id = queue_.front();
      queue_.pop_front();
      queued_[id.index()] = false;
      process(id);
    }
    return emit(s0);
  }

 private:
  std::string name(Symbol s) const {
    if (s == augmented_start()) return "(start)";
    return g_.symbol_name(s);
  }
  bool is_nt(Symbol s) const { return !g_.is_terminal(s); }
  size_t nt_index(Symbol s) const { return s.index() - T_; }
  // The left side of the start production, one past the grammar's symbols.
  Symbol augmented_start() const { return Symbol(g_.symbol_count()); }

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

  StateId add_kernel(Kernel kernel, std::vector<Symbol> path) {
    std::sort(kernel.begin(), kernel.end(), [](auto &x, auto &y) { return x.first < y.first; });
    std::string key;
    key.reserve(kernel.size() * (sizeof(Item) + lookahead_words_ * sizeof(uint64_t)));
    for (auto &[it, la] : kernel) {
      key.append(reinterpret_cast<const char *>(&it), sizeof it);
      key.append(reinterpret_cast<const char *>(la.w.data()), la.w.size() * sizeof(uint64_t));
    }
    auto [pos, fresh] = by_key_.try_emplace(std::move(key), StateId(states_.size()));
    if (!fresh) return pos->second;
    StateId id(states_.size());
    states_.push_back(LrState{std::move(kernel), {}, std::move(path)});
    queued_.push_back(false);
    enqueue(id);
    return id;
  }

  void enqueue(StateId id) {
    if (!queued_[id.index()]) {
      queued_[id.index()] = true;
      queue_.push_back(id);
    }
  }

  void process(StateId id) {
    auto items = closure(states_[id.index()].kernel);
    std::map<Symbol, Kernel> succ;
    for (auto &[it, la] : items) {
      auto &steps = prods_[item_prod(it)].steps;
      int pos = item_pos(it);
      if (pos >= int(steps.size())) continue;
      succ[steps[pos].symbol].emplace_back(make_item(item_prod(it), pos + 1), la);
    }
    for (auto &[sym, kernel] : succ) {
      std::vector<Symbol> path = states_[id.index()].path;
      path.push_back(sym);
      StateId target = add_kernel(std::move(kernel), std::move(path));
      states_[id.index()].next[sym] = target;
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
    return pr.lhs != augmented_start() && g_.variable(pr.lhs).kind == VarKind::Auxiliary && pr.steps.size() == 2 &&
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
  void conflict_symbols(StateId state, Item it, std::vector<Symbol> &out, int depth = 0) {
    Symbol lhs = prods_[item_prod(it)].lhs;
    if (lhs == augmented_start() || g_.variable(lhs).kind != VarKind::Auxiliary || depth > kMaxRepetitionDepth) {
      out.push_back(lhs);
      return;
    }
    if (preds_.empty()) {
      preds_.resize(states_.size());
      for (size_t s = 0; s < states_.size(); ++s)
        for (auto &[sym, target] : states_[s].next) preds_[target.index()].emplace_back(StateId(s), sym);
    }
    std::set<StateId> current{state};
    auto &steps = prods_[item_prod(it)].steps;
    for (int i = item_pos(it); i-- > 0;) {
      std::set<StateId> prev;
      for (StateId s : current)
        for (auto &[p, sym] : preds_[s.index()])
          if (sym == steps[i].symbol) prev.insert(p);
      current = std::move(prev);
    }
    size_t before = out.size();
    for (StateId s : current)
      for (auto &[pit, la] : closure(states_[s.index()].kernel)) {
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
    if (g_.is_terminal(s) && g_.tokens[s.index()].kind == VarKind::Anonymous) return "'" + g_.tokens[s.index()].name + "'";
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

  void resolve(StateId id, const std::vector<std::pair<Item, TermSet>> &items, ParseState &out) {
    // Reductions per lookahead.
    std::map<Symbol, std::vector<int>> reduces;
    for (auto &[it, la] : items) {
      if (item_pos(it) < int(prods_[item_prod(it)].steps.size())) continue;
      la.each([&](size_t t) { reduces[Symbol(t)].push_back(item_prod(it)); });
    }
    std::set<Symbol> terminals;
    for (auto &[t, _] : reduces) terminals.insert(t);
    const LrState &state = states_[id.index()];
    for (auto &[sym, target] : state.next)
      if (!is_nt(sym)) terminals.insert(sym);
    for (Symbol t : terminals) {
      std::vector<ParseAction> actions;
      auto shift_it = state.next.find(t);
      bool has_shift = shift_it != state.next.end();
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
          out.actions[t] = {ParseAction{ParseAction::Reduce, StateId(), rs[0]}, shift};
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
        else actions.push_back(ParseAction{ParseAction::Reduce, StateId(), r});
      }
      if (has_shift) actions.push_back(ParseAction{ParseAction::Shift, shift_it->second});
      if (!actions.empty()) out.actions[t] = std::move(actions);
    }
    for (auto &[sym, target] : state.next)
      if (is_nt(sym)) out.gotos[sym] = target;
  }

  // Throws the conflict report unless the grammar declares a conflict
  // among the rules behind the reductions `rs` and the shifting items.
  void check_declared(StateId id, Symbol t, const std::vector<int> &rs, const std::vector<Item> &shifting) {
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
    for (Symbol s : states_[id.index()].path) msg << "  " << display(s);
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
  ParseTable emit(StateId start) {
    StateTable table = resolve_reachable(start);
    StateMerger merger(g_, lex_, prods_, reduce_key_, unit_production_);
    merger.learn_lexical_blocks(table);
    merger.merge_rounds(table);
    if (merger.eliminate_unit_reductions(table)) merger.merge_rounds(table);
    return number_states(table);
  }

  // Resolves every item set reachable from `start` into a state, numbered in
  // the order they are reached (`start` first). Extras shift wherever they
  // have no other action; states with equal item cores share a core id.
  // The item sets are no longer needed afterwards.
  StateTable resolve_reachable(StateId start) {
    std::vector<StateId> reachable{start};
    std::vector<int> dense(states_.size(), -1);
    dense[start.index()] = 0;
    for (size_t i = 0; i < reachable.size(); ++i)
      for (auto &[sym, target] : states_[reachable[i].index()].next)
        if (dense[target.index()] < 0) {
          dense[target.index()] = int(reachable.size());
          reachable.push_back(target);
        }
    StateTable table;
    table.states.resize(reachable.size());
    std::map<std::vector<Item>, int> cores;
    for (size_t i = 0; i < reachable.size(); ++i) {
      const StateId id = reachable[i];
      WorkState &ws = table.states[i];
      auto items = closure(states_[id.index()].kernel);
      resolve(id, items, ws.parse);
      for (Symbol e : g_.extra_symbols)
        if (!ws.parse.actions.count(e)) ws.parse.actions[e] = {ParseAction{ParseAction::ShiftExtra}};
      ws.valid = action_symbols(ws.parse);
      ws.parse.core = cores.emplace(core_of(states_[id.index()].kernel), int(cores.size())).first->second;
      ws.context = reserved_context(items);
      retarget(ws.parse, dense);
    }
    states_.clear();
    table.start = StateId(0);
    return table;
  }

  // Error recovery lexes every token except those that can match the
  // empty string: an empty token read where nothing expects it would be
  // skipped without moving on, again and again.
  ParseState error_recovery_state() const {
    ParseState ps;
    std::vector<Symbol> all;
    for (Symbol t : symbols(0, T_))
      if (!lex_.matches_empty(t)) all.push_back(t);
    for (Symbol t : symbols(0, T_)) ps.actions[t] = {ParseAction{ParseAction::Recover}};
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
    const std::vector<StateId> order = breadth_first(work);
    std::vector<int> number(work.states.size(), -1);
    for (size_t i = 0; i < order.size(); ++i) number[order[i].index()] = int(i) + 1;
    table.states.resize(order.size() + 1);
    table.states[0] = error_recovery_state();
    std::vector<std::vector<Symbol>> order_valid;
    order_valid.reserve(order.size());
    for (StateId id : order) order_valid.push_back(work.states[id.index()].valid);
    const std::vector<int> lex_states = lex_.start_states_for(order_valid);
    std::map<int, int> core_number;
    for (size_t i = 0; i < order.size(); ++i) {
      WorkState &ws = work.states[order[i].index()];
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
  std::deque<StateId> queue_;
  std::unordered_map<std::string, StateId> by_key_;
  std::vector<int> reduce_key_;
  std::vector<char> unit_production_;  // by production: its reduction can be skipped
  size_t lookahead_words_ = 0;
  std::vector<std::vector<std::pair<StateId, Symbol>>> preds_;
};

}  // namespace

ParseTable build_parse_table(const PreparedGrammar &grammar, LexBuilder &lexer) {
  return Builder(grammar, lexer).run();
}

}  // namespace grammargen
