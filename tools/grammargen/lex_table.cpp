// Subset construction of the lexer DFAs. Each DFA start state serves one set
// of admissible tokens; DFA states are shared between sets when their NFA
// state sets agree. A completed token stops the match where every way to go
// on belongs to tokens of lower lexical precedence; otherwise the longest
// match wins and the runtime falls back to the last completed token.
#include "lex_table.h"
#include "term_set.h"

#include <algorithm>
#include <set>

namespace grammargen {



LexBuilder::LexBuilder(PreparedGrammar &g, const std::string &unicode_dir) : g_(g) {
  nfa_.token_start.assign(g.token_count(), -1);
  for (Symbol t : symbols(1, g.token_count())) {
    nfa_.token_start[t.index()] = nfa_.add_token(g.tokens[t.index()].rule, int(t.index()), unicode_dir);
    owner_of.resize(nfa_.states.size(), int(t.index()));
    // A rule that is a token on its own must not match the empty string;
    // tokens inside rules may (an empty token fills a required place).
    if ((g.tokens[t.index()].kind == VarKind::Named || g.tokens[t.index()].kind == VarKind::Hidden) && matches_empty(t))
      throw GrammarError("The rule '" + g.tokens[t.index()].name + "' matches the empty string");
  }
  if (!g.separators.empty()) {
    Rule sep;
    sep.kind = Rule::Choice;
    sep.members = g.separators;
    nfa_.separator_start = nfa_.add_token(sep, -1, unicode_dir);
    owner_of.resize(nfa_.states.size(), 0);  // 0: the separator
  }

  is_keyword_.assign(g.token_count(), false);
  if (g.word_token) {
    // Keywords: tokens all of whose strings the word token matches too.
    for (Symbol t : symbols(1, g.token_count())) {
      if (t == *g.word_token) continue;
      if (nfa_.included_in(int(t.index()), int(g.word_token->index()))) {
        keywords_.push_back(t);
        is_keyword_[t.index()] = true;
      }
    }
  }
  compute_conflicts();
}

int LexBuilder::choose_accept(const std::vector<int> &set) const {
  int best = -1;
  for (int s : set) {
    const auto &st = nfa_.states[s];
    if (st.kind != NfaState::Accept || st.token < 0) continue;
    int t = st.token;
    if (best < 0) { best = t; continue; }
    const auto &a = g_.tokens[t], &b = g_.tokens[best];
    if (a.precedence != b.precedence) { if (a.precedence > b.precedence) best = t; continue; }
    if (a.is_string != b.is_string) { if (a.is_string) best = t; continue; }
    if (t < best) best = t;
  }
  return best;
}

int LexBuilder::build(LexTable &table, const std::vector<Symbol> &tokens, bool separators, bool eof) {
  // Seeds of the initial state and of the state after skipped separators
  // (immediate tokens are admissible only before any separator).
  std::vector<int> initial, after_skip;
  for (Symbol t : tokens) {
    if (t == kEndSymbol) continue;
    initial.push_back(nfa_.token_start[t.index()]);
    if (!g_.tokens[t.index()].immediate) after_skip.push_back(nfa_.token_start[t.index()]);
  }
  const bool has_sep = separators && nfa_.separator_start >= 0;
  if (has_sep) {
    initial.push_back(nfa_.separator_start);
    after_skip.push_back(nfa_.separator_start);
  }
  auto close = [&](std::vector<int> seeds) {
    auto set = nfa_.closure(seeds);
    bool sep_done = false;
    for (int s : set)
      if (nfa_.states[s].kind == NfaState::Accept && nfa_.states[s].token < 0) sep_done = true;
    if (sep_done) {
      seeds.insert(seeds.end(), after_skip.begin(), after_skip.end());
      set = nfa_.closure(seeds);
      std::erase_if(set, [&](int s) { return nfa_.states[s].kind == NfaState::Accept && nfa_.states[s].token < 0; });
    }
    return set;
  };

  auto &ids = &table == &main_table ? main_ids_ : keyword_ids_;
  std::vector<std::pair<DfaKey, int>> work;
  auto intern = [&](DfaKey key) -> int {
    if (auto it = ids.find(key); it != ids.end()) return it->second;
    int id = int(table.states.size());
    table.states.emplace_back();
    ids.emplace(key, id);
    work.emplace_back(std::move(key), id);
    return id;
  };
  const int set_id = int(++token_sets_built_);
  int start = intern(DfaKey{close(initial), true, eof, set_id});
  // A state reached by skipping depends on this token set: mark it start-like
  // so it is keyed with the set's own after-skip seeds.
  while (!work.empty()) {
    auto [key, id] = work.back();
    work.pop_back();
    LexState st;
    st.accept = choose_accept(key.nfa);
    st.eof_accept = key.start_like && key.eof;
    int accept_prec = st.accept >= 0 ? g_.tokens[st.accept].precedence : 0;
    std::vector<int32_t> bounds;
    for (int s : key.nfa) {
      const auto &ns = nfa_.states[s];
      if (ns.kind != NfaState::Chars) continue;
      for (auto [lo, hi] : ns.chars.ranges) {
        bounds.push_back(lo);
        bounds.push_back(hi + 1);
      }
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
      int32_t lo = bounds[i], hi = bounds[i + 1] - 1;
      std::vector<int> tok, sep;
      int max_prec = INT32_MIN;
      for (int s : key.nfa) {
        const auto &ns = nfa_.states[s];
        if (ns.kind != NfaState::Chars || !ns.chars.contains(lo)) continue;
        int owner = owner_of[s];
        if (owner <= 0) sep.push_back(ns.next);
        else {
          tok.push_back(ns.next);
          max_prec = std::max(max_prec, g_.tokens[owner].precedence);
        }
      }
      LexTransition tr{lo, hi, -1, false};
      // Where a separator and a token of negative precedence start alike,
      // the separator wins.
      if (!tok.empty() && !sep.empty() && max_prec < 0) tok.clear();
      std::sort(tok.begin(), tok.end());
      tok.erase(std::unique(tok.begin(), tok.end()), tok.end());
      if (!tok.empty() && !sep.empty()) {
        // A character that starts both a token and a separator: follow
        // both while neither is complete (as a backslash that may begin
        // an escape in an identifier or a line continuation).
        auto tset = nfa_.closure(tok), sset = nfa_.closure(sep);
        bool complete = false;
        for (int x : tset) complete |= nfa_.states[x].kind == NfaState::Accept;
        for (int x : sset) complete |= nfa_.states[x].kind == NfaState::Accept;
        if (!complete && st.accept < 0) {
          tset.insert(tset.end(), sset.begin(), sset.end());
          std::sort(tset.begin(), tset.end());
          tset.erase(std::unique(tset.begin(), tset.end()), tset.end());
          tr.target = intern(DfaKey{tset, false, false, set_id});
          if (!st.transitions.empty() && st.transitions.back().target == tr.target &&
              !st.transitions.back().skip && st.transitions.back().hi + 1 == lo)
            st.transitions.back().hi = hi;
          else
            st.transitions.push_back(tr);
          continue;
        }
      }
      if (!tok.empty()) {
        if (st.accept >= 0 && max_prec < accept_prec) continue;
        tr.target = intern(DfaKey{nfa_.closure(tok), false, false});
      } else if (!sep.empty() && (st.accept < 0 || key.start_like)) {
        auto set = close(sep);
        tr.target = intern(DfaKey{set, true, eof, set_id});
        tr.skip = true;
      } else {
        continue;
      }
      if (!st.transitions.empty() && st.transitions.back().target == tr.target &&
          st.transitions.back().skip == tr.skip && st.transitions.back().hi + 1 == lo)
        st.transitions.back().hi = hi;
      else
        st.transitions.push_back(tr);
    }
    table.states[id] = std::move(st);
  }
  return start;
}

int LexBuilder::start_state_for(const std::vector<Symbol> &valid) {
  if (auto it = start_by_set_.find(valid); it != start_by_set_.end()) return it->second;
  std::vector<Symbol> tokens;
  bool eof = false;
  bool want_word = false;
  for (Symbol t : valid) {
    if (t == kEndSymbol) eof = true;
    else if (is_keyword(t)) want_word = true;
    else tokens.push_back(t);
  }
  if (want_word && g_.word_token) tokens.push_back(*g_.word_token);
  std::sort(tokens.begin(), tokens.end());
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
  // Sets that differ only in keywords lex alike (keywords come from the word
  // token's text), so they share one start state. The parser reuses a token
  // of an old tree only where it would be lexed in the same start state, so
  // this also lets an edited document keep most of its old tree.
  auto [it, fresh] = start_by_tokens_.try_emplace({tokens, eof}, -1);
  if (fresh) it->second = build(main_table, tokens, true, eof);
  start_by_set_[valid] = it->second;
  return it->second;
}

std::vector<int> LexBuilder::start_states_for(const std::vector<std::vector<Symbol>> &valid_sets) {
  // Each parse state lexes its admissible tokens (keywords through the word
  // token). Sets join into one lexer start state where no token one set
  // adds could take text from a token of the other, or from a separator:
  // then each parse state's own tokens are lexed exactly as before, and a
  // token the other set adds can only show up where this state would have
  // failed anyway. Fewer start states mean the parser can reuse more tokens
  // (and the subtrees they begin) of an old tree after an edit, since it
  // reuses a token only where it would be lexed in the same start state.
  const size_t n = g_.token_count();
  std::vector<TermSet> conflicts(n, TermSet(n));
  for (Symbol a : symbols(1, n))
    for (Symbol b : symbols(1, n))
      if (a != b && tokens_conflict(a, b)) conflicts[a.index()].set(b.index());

  struct Group {
    TermSet members, blocked;  // tokens lexed; tokens that may not join
    bool eof = false;
    int start = -1;
  };
  std::vector<Group> groups;
  std::map<TermSet, int> group_of_set;
  std::vector<int> result;
  result.reserve(valid_sets.size());
  for (const auto &valid : valid_sets) {
    TermSet set(n), blocked(n);
    bool eof = false;
    for (Symbol t : valid) {
      if (t == kEndSymbol) {
        eof = true;
        continue;
      }
      Symbol lexed = is_keyword(t) && g_.word_token ? *g_.word_token : t;
      set.set(lexed.index());
    }
    for (Symbol t : symbols(1, n))
      if (set.test(t.index())) blocked.merge(conflicts[t.index()]);
    int chosen = -1;
    if (auto it = group_of_set.find(set); it != group_of_set.end()) chosen = it->second;
    for (size_t gi = 0; chosen < 0 && gi < groups.size(); ++gi) {
      const Group &grp = groups[gi];
      bool ok = true;
      for (size_t w = 0; ok && w < set.w.size(); ++w) {
        uint64_t added = set.w[w] & ~grp.members.w[w], missing = grp.members.w[w] & ~set.w[w];
        if ((added & grp.blocked.w[w]) || (missing & blocked.w[w])) ok = false;
      }
      for (Symbol t : symbols(1, n)) {
        if (!ok) break;
        if (set.test(t.index()) != grp.members.test(t.index()) && steals_separator(t)) ok = false;
      }
      if (ok) chosen = int(gi);
    }
    if (chosen < 0) {
      chosen = int(groups.size());
      groups.push_back(Group{set, blocked, eof});
    } else {
      Group &grp = groups[chosen];
      grp.members.merge(set);
      grp.blocked.merge(blocked);
      grp.eof |= eof;
    }
    group_of_set[set] = chosen;
    result.push_back(chosen);
  }
  for (Group &grp : groups) {
    std::vector<Symbol> valid;
    if (grp.eof) valid.push_back(kEndSymbol);
    for (Symbol t : symbols(1, n))
      if (grp.members.test(t.index())) valid.push_back(t);
    grp.start = start_state_for(valid);
  }
  for (int &r : result) r = groups[r].start;
  return result;
}

bool LexBuilder::steals(Symbol a, Symbol b, const CharSet *following) const {
  if (steals_[a.index()][b.index()]) return true;
  auto it = extends_.find({a, b});
  if (it == extends_.end()) return false;
  if (!following) return true;
  for (auto [lo, hi] : it->second.ranges)
    for (auto [flo, fhi] : following->ranges)
      if (lo <= fhi && flo <= hi) return true;
  return false;
}

CharSet LexBuilder::first_chars(Symbol t) const {
  CharSet out;
  if (t == kEndSymbol) return out;
  for (int s : nfa_.closure({nfa_.token_start[t.index()]}))
    if (nfa_.states[s].kind == NfaState::Chars) out.add(nfa_.states[s].chars);
  return out;
}

bool LexBuilder::matches_empty(Symbol t) const {
  if (t == kEndSymbol) return false;
  for (int s : nfa_.closure({nfa_.token_start[t.index()]}))
    if (nfa_.states[s].kind == NfaState::Accept) return true;
  return false;
}

CharSet LexBuilder::separator_first_chars() const {
  CharSet out;
  if (nfa_.separator_start < 0) return out;
  for (int s : nfa_.closure({nfa_.separator_start}))
    if (nfa_.states[s].kind == NfaState::Chars) out.add(nfa_.states[s].chars);
  return out;
}

int LexBuilder::keyword_start() {
  if (keyword_start_ < 0) keyword_start_ = build(keyword_table, keywords_, false, false);
  return keyword_start_;
}

void LexBuilder::compute_conflicts() {
  const size_t n = g_.token_count();
  steals_.assign(n, std::vector<bool>(n, false));
  std::vector<int> seeds;
  for (Symbol t : symbols(1, n))
    if (!is_keyword(t)) seeds.push_back(nfa_.token_start[t.index()]);
  steals_separator_.assign(n, false);
  if (nfa_.separator_start >= 0) seeds.push_back(nfa_.separator_start);
  std::set<std::vector<int>> seen;
  std::vector<std::vector<int>> work{nfa_.closure(seeds)};
  const std::vector<int> initial = work.back();
  seen.insert(work.back());
  while (!work.empty()) {
    auto set = std::move(work.back());
    work.pop_back();
    std::vector<Symbol> accepted, live;
    bool separator = false;
    for (int s : set) {
      const auto &ns = nfa_.states[s];
      if (ns.kind == NfaState::Accept && ns.token > 0) accepted.push_back(Symbol(ns.token));
      else if (ns.kind == NfaState::Chars && owner_of[s] > 0) live.push_back(Symbol(owner_of[s]));
      else separator = true;
    }
    // A token that can start where a separator does takes text the lexer
    // would otherwise skip.
    if (separator && set != initial) {
      for (Symbol t : accepted) if (g_.tokens[t.index()].precedence >= 0) steals_separator_[t.index()] = true;
      for (Symbol t : live) if (g_.tokens[t.index()].precedence >= 0) steals_separator_[t.index()] = true;
    }
    // Where can one token take text from another?  On the same string when
    // it is preferred; as a shorter match only by higher precedence (the
    // lexer then stops early); as a longer match unless its precedence is
    // lower (longest match).
    auto prec = [&](Symbol t) { return g_.tokens[t.index()].precedence; };
    for (Symbol a : accepted) {
      for (Symbol b : accepted) {
        if (a == b) continue;
        std::vector<int> both;
        for (int x : set)
          if (nfa_.states[x].kind == NfaState::Accept && (nfa_.states[x].token == int(a.index()) || nfa_.states[x].token == int(b.index())))
            both.push_back(x);
        if (choose_accept(both) == int(a.index())) steals_[a.index()][b.index()] = true;
      }
      for (Symbol b : live) {
        if (a == b) continue;
        if (prec(a) > prec(b)) steals_[a.index()][b.index()] = true;
        // b extends a's match: record the characters it goes on with.
        if (prec(b) >= prec(a)) {
          CharSet &cont = extends_[{b, a}];
          for (int x : set)
            if (nfa_.states[x].kind == NfaState::Chars && owner_of[x] == int(b.index())) cont.add(nfa_.states[x].chars);
        }
      }
    }
    std::vector<int32_t> bounds;
    for (int s : set)
      if (nfa_.states[s].kind == NfaState::Chars)
        for (auto [lo, hi] : nfa_.states[s].chars.ranges) {
          bounds.push_back(lo);
          bounds.push_back(hi + 1);
        }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
      std::vector<int> next;
      for (int s : set)
        if (nfa_.states[s].kind == NfaState::Chars && nfa_.states[s].chars.contains(bounds[i]))
          next.push_back(nfa_.states[s].next);
      if (next.empty()) continue;
      auto cl = nfa_.closure(next);
      if (seen.insert(cl).second) work.push_back(std::move(cl));
    }
  }
}

}  // namespace grammargen
