// Merging of resolved parse states: exact merging of states that behave
// alike, compatible merging of states of one item core that may admit each
// other's tokens without changing how their own tokens are lexed, and
// skipping of states that only reduce one child to a hidden symbol.
#include "state_merge.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace grammargen {

namespace {

// At most this many rounds of exact then compatible merging.
constexpr int kMergeRounds = 4;

}  // namespace

std::vector<Symbol> action_symbols(const ParseState &ps) {
  std::vector<Symbol> out;
  out.reserve(ps.actions.size());
  for (auto &[sym, acts] : ps.actions) out.push_back(sym);
  return out;
}

void retarget(ParseState &ps, const std::vector<int> &number) {
  for (auto &[sym, acts] : ps.actions)
    for (auto &a : acts)
      if (a.kind == ParseAction::Shift) a.state = StateId(number[a.state.index()]);
  for (auto &[sym, target] : ps.gotos) target = StateId(number[target.index()]);
}

std::vector<StateId> breadth_first(const StateTable &table) {
  std::vector<StateId> order{table.start};
  std::vector<char> seen(table.states.size(), 0);
  seen[table.start.index()] = 1;
  auto visit = [&](StateId target) {
    if (!seen[target.index()]) {
      seen[target.index()] = 1;
      order.push_back(target);
    }
  };
  for (size_t i = 0; i < order.size(); ++i) {
    const ParseState &ps = table.states[order[i].index()].parse;
    for (auto &[sym, acts] : ps.actions)
      for (auto &a : acts)
        if (a.kind == ParseAction::Shift) visit(a.state);
    for (auto &[sym, target] : ps.gotos) visit(target);
  }
  return order;
}

StateMerger::StateMerger(const PreparedGrammar &g, LexBuilder &lex, const std::vector<Production> &prods,
                         const std::vector<int> &reduce_key, const std::vector<char> &unit_production)
    : g_(g), lex_(lex), prods_(prods), reduce_key_(reduce_key), unit_production_(unit_production),
      T_(g.token_count()) {}

// The characters that can start what follows each token anywhere (what
// is admissible after shifting it, plus the separators), and from them
// which token, admitted where it was not, could take text from which.
void StateMerger::learn_lexical_blocks(const StateTable &table) {
  CharSet separators = lex_.separator_first_chars();
  std::vector<std::set<Symbol>> following(T_);
  for (const WorkState &ws : table.states)
    for (auto &[sym, acts] : ws.parse.actions)
      for (auto &a : acts)
        if (a.kind == ParseAction::Shift && !a.repetition) {
          const std::vector<Symbol> &next = table.states[a.state.index()].valid;
          following[sym.index()].insert(next.begin(), next.end());
        }
  for (Symbol e : g_.extra_symbols)
    for (Symbol t : symbols(0, T_)) following[t.index()].insert(e);
  std::vector<CharSet> first(T_);
  for (Symbol t : symbols(1, T_)) first[t.index()] = lex_.first_chars(lexed_as(t));
  following_first_.assign(T_, separators);
  for (Symbol t : symbols(0, T_))
    for (Symbol f : following[t.index()]) following_first_[t.index()].add(first[f.index()]);
  blocks_.assign(T_ * T_, false);
  for (Symbol a : symbols(1, T_))
    for (Symbol b : symbols(1, T_))
      if (a != b) blocks_[a.index() * T_ + b.index()] = lex_.steals(a, b, &following_first_[b.index()]);
}

// Alternates exact and compatible merging until neither merges more (or
// the round limit is reached).
void StateMerger::merge_rounds(StateTable &table) const {
  for (int round = 0; round < kMergeRounds; ++round) {
    bool exact = merge_equivalent(table);
    bool compatible = merge_compatible(table);
    if (!exact && !compatible) break;
  }
}

// Folds each class of states (`cls`, by state) into one state; the first
// member of a class gives its core and reserved-word context.
void StateMerger::collapse(StateTable &table, const std::vector<int> &cls, size_t classes) {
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
  table.start = StateId(cls[table.start.index()]);
  table.states = std::move(next);
}

// Exact merging: states whose actions and gotos agree (shift targets
// and gotos up to merged states; reductions compared as the runtime
// sees them) become one, whatever their item cores.
bool StateMerger::merge_equivalent(StateTable &table) const {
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
        sig.push_back(sym.value);
        for (auto &a : acts) {
          sig.push_back(int(a.kind) * 2 + a.repetition);
          sig.push_back(a.kind == ParseAction::Shift ? (first ? 0 : cls[a.state.index()])
                        : a.kind == ParseAction::Reduce ? reduce_key_[a.production] : 0);
        }
        sig.push_back(-1);
      }
      for (auto &[sym, target] : ps.gotos) {
        sig.push_back(sym.value);
        sig.push_back(first ? 0 : cls[target.index()]);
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
bool StateMerger::merge_compatible(StateTable &table) const {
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
      if (x[i].kind == ParseAction::Shift && cls[x[i].state.index()] != cls[y[i].state.index()]) return false;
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
      if (it != b.gotos.end() && cls[it->second.index()] != cls[target.index()]) return false;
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
bool StateMerger::eliminate_unit_reductions(StateTable &table) const {
  const size_t m = table.states.size();
  std::vector<std::optional<Symbol>> unit(m);  // the symbol a state only reduces to
  for (size_t id = 0; id < m; ++id) {
    const ParseState &ps = table.states[id].parse;
    if (!ps.gotos.empty() || StateId(id) == table.start) continue;
    std::optional<Symbol> lhs;
    bool only_units = true;
    for (auto &[t, acts] : ps.actions) {
      if (acts.size() == 1 && acts[0].kind == ParseAction::ShiftExtra) continue;
      if (acts.size() != 1 || acts[0].kind != ParseAction::Reduce || !unit_production_[acts[0].production] ||
          (lhs && *lhs != prods_[acts[0].production].lhs)) {
        only_units = false;
        break;
      }
      lhs = prods_[acts[0].production].lhs;
    }
    if (only_units) unit[id] = lhs;
  }
  bool changed = false;
  for (WorkState &ws : table.states) {
    ParseState &ps = ws.parse;
    auto skip = [&](StateId target) {
      for (size_t n = 0; n < m && unit[target.index()]; ++n) {
        auto it = ps.gotos.find(*unit[target.index()]);
        if (it == ps.gotos.end() || it->second == target) break;
        target = it->second;
      }
      return target;
    };
    std::map<Symbol, StateId> gotos;
    for (auto &[sym, target] : ps.gotos) gotos[sym] = skip(target);
    for (auto &[sym, acts] : ps.actions)
      for (auto &a : acts)
        if (a.kind == ParseAction::Shift) {
          StateId to = skip(a.state);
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
void StateMerger::drop_unreachable(StateTable &table) {
  const std::vector<StateId> keep = breadth_first(table);
  std::vector<int> number(table.states.size(), -1);
  for (size_t i = 0; i < keep.size(); ++i) number[keep[i].index()] = int(i);
  std::vector<WorkState> kept;
  kept.reserve(keep.size());
  for (StateId id : keep) {
    WorkState ws = std::move(table.states[id.index()]);
    retarget(ws.parse, number);
    kept.push_back(std::move(ws));
  }
  table.states = std::move(kept);
  table.start = StateId(0);
}

// Whether a state that lexes `valid` may also admit `t` without changing
// how any of its own tokens are lexed.
bool StateMerger::can_admit(Symbol t, const std::vector<Symbol> &valid) const {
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
    if (blocks_[a.index() * T_ + b.index()]) return false;
  }
  return true;
}

Symbol StateMerger::lexed_as(Symbol t) const {
  if (lex_.is_keyword(t) && g_.word_token) return *g_.word_token;
  return t;
}

}  // namespace grammargen
