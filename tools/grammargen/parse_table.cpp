// LR(1) item-set construction with state merging, and conflict resolution.
//
// States are canonical LR(1) item sets, but a new item set is merged into an
// existing state with the same core whenever the merge adds no new conflict:
// no new reduce/reduce overlap, no lookahead that meets a shift in only one
// of the two, and no admissible token that could change how the other
// state's tokens are lexed. The result stays close to LALR size while
// parsing exactly as the canonical automaton does on valid input.
#include "parse_table.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <set>
#include <unordered_map>

namespace grammargen {

namespace {

struct TermSet {
  std::vector<uint64_t> w;
  explicit TermSet(size_t bits = 0) : w((bits + 63) / 64, 0) {}
  void set(size_t i) { w[i / 64] |= uint64_t(1) << (i % 64); }
  bool test(size_t i) const { return (w[i / 64] >> (i % 64)) & 1; }
  void reset(size_t i) { w[i / 64] &= ~(uint64_t(1) << (i % 64)); }
  bool merge(const TermSet &o) {
    bool changed = false;
    for (size_t i = 0; i < w.size(); ++i) {
      uint64_t n = w[i] | o.w[i];
      changed |= n != w[i];
      w[i] = n;
    }
    return changed;
  }
  bool any() const {
    for (auto x : w) if (x) return true;
    return false;
  }
  bool operator==(const TermSet &) const = default;
  TermSet operator&(const TermSet &o) const {
    TermSet r = *this;
    for (size_t i = 0; i < w.size(); ++i) r.w[i] &= o.w[i];
    return r;
  }
  TermSet operator^(const TermSet &o) const {
    TermSet r = *this;
    for (size_t i = 0; i < w.size(); ++i) r.w[i] ^= o.w[i];
    return r;
  }
  template <class F> void each(F f) const {
    for (size_t i = 0; i < w.size(); ++i)
      for (uint64_t x = w[i]; x; x &= x - 1) f(i * 64 + __builtin_ctzll(x));
  }
};

using Item = uint32_t;  // production << 8 | position
Item make_item(int prod, int pos) { return Item(prod) << 8 | Item(pos); }
int item_prod(Item i) { return int(i >> 8); }
int item_pos(Item i) { return int(i & 0xFF); }

using Kernel = std::vector<std::pair<Item, TermSet>>;

struct LrState {
  Kernel kernel;
  std::map<Symbol, int> next;
  std::vector<Symbol> path;
};

class Builder {
 public:
  Builder(const PreparedGrammar &g, LexBuilder &lex) : g_(g), lex_(lex) {
    T_ = g.token_count();
    marker_ = T_;
    prods_ = g.productions;
    Production start;
    start.lhs = Symbol(g.symbol_count());  // the augmented start symbol
    start.steps.push_back(Step{g.nonterminal(0)});
    start_prod_ = int(prods_.size());
    prods_.push_back(start);
    for (auto &p : prods_)
      if (p.steps.size() > 250) throw GrammarError("a production of rule '" + name(p.lhs) + "' is too long");
    compute_first();
    compute_templates();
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

  // Summary of an item set used for the merge test.
  struct Summary {
    std::vector<std::pair<Item, TermSet>> completed;
    TermSet shifts;
    TermSet valid;
  };
  Summary summarize(const Kernel &k) const {
    Summary s{{}, TermSet(T_ + 1), TermSet(T_ + 1)};
    for (auto &[it, la] : closure(k)) {
      auto &steps = prods_[item_prod(it)].steps;
      int pos = item_pos(it);
      if (pos >= int(steps.size())) {
        s.completed.emplace_back(it, la);
        s.valid.merge(la);
      } else if (!is_nt(steps[pos].symbol)) {
        s.shifts.set(steps[pos].symbol);
        s.valid.set(steps[pos].symbol);
      }
    }
    std::sort(s.completed.begin(), s.completed.end(), [](auto &a, auto &b) { return a.first < b.first; });
    return s;
  }

  Symbol lexed_as(Symbol t) const {
    if (lex_.is_keyword(t) && g_.word_token) return *g_.word_token;
    return t;
  }

  bool lexically_safe(const TermSet &added, const TermSet &existing) const {
    bool ok = true;
    added.each([&](size_t t) {
      if (!ok || t == kEndSymbol || existing.test(t)) return;
      Symbol a = lexed_as(Symbol(t));
      if (a != t && existing.test(a)) { ok = false; return; }  // a keyword where the word token is lexed
      existing.each([&](size_t u) {
        if (!ok || u == kEndSymbol) return;
        Symbol b = lexed_as(Symbol(u));
        if (a != b && lex_.tokens_conflict(a, b)) ok = false;
      });
    });
    return ok;
  }

  bool compatible(const Summary &a, const Summary &b) const {
    if (a.completed.size() != b.completed.size()) return false;
    size_t n = a.completed.size();
    for (size_t i = 0; i < n; ++i) {
      if (((a.completed[i].second ^ b.completed[i].second) & a.shifts).any()) return false;
      for (size_t j = i + 1; j < n; ++j) {
        const auto &ai = a.completed[i].second, &aj = a.completed[j].second;
        const auto &bi = b.completed[i].second, &bj = b.completed[j].second;
        TermSet mixed = ai & bj;
        mixed.merge(bi & aj);
        if (!mixed.any()) continue;
        TermSet old = ai & aj;
        old.merge(bi & bj);
        if (((mixed ^ old) & mixed).any()) return false;
      }
    }
    TermSet va = a.valid, vb = b.valid;
    return lexically_safe(vb, va) && lexically_safe(va, vb);
  }

  int add_kernel(Kernel kernel, std::vector<Symbol> path) {
    std::sort(kernel.begin(), kernel.end(), [](auto &a, auto &b) { return a.first < b.first; });
    auto core = core_of(kernel);
    auto &candidates = by_core_[core];
    Summary incoming;
    bool summarized = false;
    for (int id : candidates) {
      if (!summarized) { incoming = summarize(kernel); summarized = true; }
      if (!compatible(summary(id), incoming)) continue;
      bool changed = false;
      for (size_t i = 0; i < kernel.size(); ++i) changed |= states_[id].kernel[i].second.merge(kernel[i].second);
      if (changed) {
        summaries_.erase(id);
        enqueue(id);
      }
      return id;
    }
    int id = int(states_.size());
    states_.push_back(LrState{std::move(kernel), {}, std::move(path)});
    queued_.push_back(false);
    candidates.push_back(id);
    enqueue(id);
    return id;
  }

  const Summary &summary(int id) {
    auto it = summaries_.find(id);
    if (it == summaries_.end()) it = summaries_.emplace(id, summarize(states_[id].kernel)).first;
    return it->second;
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

  const Precedence &prod_prec(int p) const {
    static const Precedence none;
    auto &steps = prods_[p].steps;
    return steps.empty() ? none : steps.back().prec;
  }
  int prod_assoc(int p) const {
    auto &steps = prods_[p].steps;
    return steps.empty() ? 0 : steps.back().assoc;
  }

  // The rules an item stands for in conflict reports: its own rule, or for a
  // hidden repetition rule, the rules that use the repetition at this point
  // (found by walking back to the states where the repetition started).
  void conflict_symbols(int state, Item it, std::vector<Symbol> &out, int depth = 0) {
    Symbol lhs = prods_[item_prod(it)].lhs;
    if (lhs == g_.symbol_count() || g_.variable(lhs).kind != VarKind::Auxiliary || depth > 8) {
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
      std::vector<Item> shift_items;
      if (has_shift && !rs.empty()) {
        bool any = false;
        Precedence lo, hi;
        for (auto &[it, la] : items) {
          auto &steps = prods_[item_prod(it)].steps;
          int pos = item_pos(it);
          if (pos >= int(steps.size()) || pos == 0) continue;
          Symbol next = steps[pos].symbol;
          if (next != t && !(is_nt(next) && first_[nt_index(next)].test(t))) continue;
          shift_items.push_back(it);
          const Precedence &p = steps[pos - 1].prec;
          if (!any) { lo = hi = p; any = true; }
          else {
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
          int assoc = prod_assoc(rs[0]);
          bool same = true;
          for (int r : rs) same &= prod_assoc(r) == assoc;
          if (same && assoc == 1) has_shift = false;
          else if (same && assoc == 2) rs.clear();
        }
      }
      if (has_shift + rs.size() > 1) check_declared(id, t, items, rs, has_shift);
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

  void check_declared(int id, Symbol t, const std::vector<std::pair<Item, TermSet>> &items,
                      const std::vector<int> &rs, bool has_shift) {
    std::vector<Symbol> syms;
    std::vector<Item> involved;
    for (int r : rs) {
      conflict_symbols(id, make_item(r, int(prods_[r].steps.size())), syms);
      involved.push_back(make_item(r, int(prods_[r].steps.size())));
    }
    if (has_shift) {
      for (auto &[it, la] : items) {
        auto &steps = prods_[item_prod(it)].steps;
        int pos = item_pos(it);
        if (pos >= int(steps.size()) || pos == 0) continue;
        Symbol next = steps[pos].symbol;
        if (next != t && !(is_nt(next) && first_[nt_index(next)].test(t))) continue;
        conflict_symbols(id, it, syms);
        involved.push_back(it);
      }
    }
    std::sort(syms.begin(), syms.end());
    syms.erase(std::unique(syms.begin(), syms.end()), syms.end());
    for (auto &declared : g_.expected_conflicts)
      if (std::includes(declared.begin(), declared.end(), syms.begin(), syms.end())) return;
    std::ostringstream msg;
    msg << "Unresolved conflict for symbol sequence:\n\n ";
    for (Symbol s : states_[id].path) msg << " " << display(s);
    msg << "  •  " << display(t) << "  …\n\nPossible interpretations:\n\n";
    int n = 0;
    for (Item it : involved) msg << "  " << ++n << ":  " << item_text(it) << "\n";
    if (std::getenv("GRAMMARGEN_DEBUG"))
      for (auto &[it, la] : states_[id].kernel) msg << "    kernel " << item_text(it) << "\n";
    msg << "\nPossible resolutions:\n\n";
    n = 0;
    for (Symbol s : syms) msg << "  " << ++n << ":  Specify a higher precedence in `" << name(s) << "` than in the other rules.\n";
    msg << "  " << ++n << ":  Add a conflict for these rules:";
    for (Symbol s : syms) msg << " `" << name(s) << "`";
    msg << "\n";
    throw GrammarError(msg.str());
  }

  ParseTable emit(int start) {
    // Keep the reachable states, numbered breadth first after the error state.
    std::vector<int> order{start}, number(states_.size(), -1);
    number[start] = 1;
    for (size_t i = 0; i < order.size(); ++i)
      for (auto &[sym, target] : states_[order[i]].next)
        if (number[target] < 0) {
          number[target] = int(order.size()) + 1;
          order.push_back(target);
        }
    ParseTable table;
    table.states.resize(order.size() + 1);
    table.reserved_sets.push_back({});
    std::map<std::vector<Item>, int> cores;
    // Error-recovery state: every terminal recovers.
    std::vector<Symbol> all;
    for (Symbol t = 0; t < T_; ++t) all.push_back(t);
    for (Symbol t = 0; t < T_; ++t) table.states[0].actions[t] = {ParseAction{ParseAction::Recover}};
    for (Symbol e : g_.extra_symbols) table.states[0].actions[e] = {ParseAction{ParseAction::ShiftExtra}};
    table.states[0].lex_state = lex_.start_state_for(all);
    table.states[0].core = 0;
    cores[{}] = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      int id = order[i];
      ParseState &ps = table.states[i + 1];
      auto items = closure(states_[id].kernel);
      resolve(id, items, ps);
      for (auto &[sym, acts] : ps.actions)
        for (auto &a : acts)
          if (a.kind == ParseAction::Shift) a.state = number[a.state];
      for (auto &[sym, target] : ps.gotos) target = number[target];
      for (Symbol e : g_.extra_symbols)
        if (!ps.actions.count(e)) ps.actions[e] = {ParseAction{ParseAction::ShiftExtra}};
      std::vector<Symbol> valid;
      for (auto &[sym, acts] : ps.actions) valid.push_back(sym);
      ps.lex_state = lex_.start_state_for(valid);
      auto core = core_of(states_[id].kernel);
      ps.core = cores.emplace(core, int(i + 1)).first->second;
      ps.reserved_set = reserved_set_for(items, valid, table);
    }
    return table;
  }

  int reserved_set_for(const std::vector<std::pair<Item, TermSet>> &items, const std::vector<Symbol> &valid,
                       ParseTable &table) const {
    if (g_.reserved_sets.empty() || !g_.word_token) return 0;
    bool lexes_word = false;
    for (Symbol t : valid) lexes_word |= t == *g_.word_token || lex_.is_keyword(t);
    if (!lexes_word) return 0;
    int context = 0;
    for (auto &[it, la] : items) {
      auto &steps = prods_[item_prod(it)].steps;
      int pos = item_pos(it);
      if (pos < int(steps.size()) && steps[pos].reserved_set > 0) {
        context = steps[pos].reserved_set - 1;
        break;
      }
    }
    std::vector<Symbol> words;
    for (Symbol w : g_.reserved_sets[context].second)
      if (!std::binary_search(valid.begin(), valid.end(), w)) words.push_back(w);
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
  std::deque<int> queue_;
  std::map<std::vector<Item>, std::vector<int>> by_core_;
  std::unordered_map<int, Summary> summaries_;
  std::vector<std::vector<std::pair<int, Symbol>>> preds_;
};

}  // namespace

ParseTable build_parse_table(const PreparedGrammar &grammar, LexBuilder &lexer) {
  return Builder(grammar, lexer).run();
}

}  // namespace grammargen
