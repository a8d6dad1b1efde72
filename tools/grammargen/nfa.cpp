// Builds the token NFA from grammar rules. Patterns use the JavaScript
// regular expression syntax of grammar sources: alternation, groups,
// quantifiers, classes, the usual escapes and \p{...} Unicode properties
// (looked up in the Unicode data package).
#include "nfa.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace grammargen {

// ---- CharSet -----------------------------------------------------------------

void CharSet::add(int32_t lo, int32_t hi) {
  ranges.emplace_back(lo, hi);
  normalize();
}

void CharSet::add(const CharSet &other) {
  ranges.insert(ranges.end(), other.ranges.begin(), other.ranges.end());
  normalize();
}

void CharSet::normalize() {
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<int32_t, int32_t>> out;
  for (auto r : ranges) {
    if (!out.empty() && r.first <= out.back().second + 1) out.back().second = std::max(out.back().second, r.second);
    else out.push_back(r);
  }
  ranges = std::move(out);
}

CharSet CharSet::negated() const {
  CharSet out;
  int32_t next = 0;
  for (auto [lo, hi] : ranges) {
    if (lo > next) out.ranges.emplace_back(next, lo - 1);
    next = hi + 1;
  }
  if (next <= kMaxCodePoint) out.ranges.emplace_back(next, kMaxCodePoint);
  return out;
}

bool CharSet::contains(int32_t c) const {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(c, kMaxCodePoint + 1));
  return it != ranges.begin() && std::prev(it)->second >= c;
}

std::vector<int32_t> decode_utf8(const std::string &s) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// ---- Regex parsing ------------------------------------------------------------

namespace {

CharSet range_set(std::initializer_list<std::pair<int32_t, int32_t>> rs) {
  CharSet s;
  for (auto r : rs) s.ranges.push_back(r);
  s.normalize();
  return s;
}

const CharSet &digit_set() { static CharSet s = range_set({{'0', '9'}}); return s; }
const CharSet &word_set() { static CharSet s = range_set({{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}); return s; }
const CharSet &space_set() {
  static CharSet s = range_set({{'\t', '\r'}, {' ', ' '}, {0xA0, 0xA0}, {0x1680, 0x1680}, {0x2000, 0x200A},
                                {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
                                {0xFEFF, 0xFEFF}});
  return s;
}

const std::map<std::string, std::string> kCategoryNames = {
    {"L", "Letter"}, {"Lu", "Uppercase_Letter"}, {"Ll", "Lowercase_Letter"}, {"Lt", "Titlecase_Letter"},
    {"Lm", "Modifier_Letter"}, {"Lo", "Other_Letter"}, {"M", "Mark"}, {"Mn", "Nonspacing_Mark"},
    {"Mc", "Spacing_Mark"}, {"Me", "Enclosing_Mark"}, {"N", "Number"}, {"Nd", "Decimal_Number"},
    {"Nl", "Letter_Number"}, {"No", "Other_Number"}, {"P", "Punctuation"}, {"Pc", "Connector_Punctuation"},
    {"Pd", "Dash_Punctuation"}, {"Ps", "Open_Punctuation"}, {"Pe", "Close_Punctuation"},
    {"Pi", "Initial_Punctuation"}, {"Pf", "Final_Punctuation"}, {"Po", "Other_Punctuation"}, {"S", "Symbol"},
    {"Sm", "Math_Symbol"}, {"Sc", "Currency_Symbol"}, {"Sk", "Modifier_Symbol"}, {"So", "Other_Symbol"},
    {"Z", "Separator"}, {"Zs", "Space_Separator"}, {"Zl", "Line_Separator"}, {"Zp", "Paragraph_Separator"},
    {"C", "Other"}, {"Cc", "Control"}, {"Cf", "Format"}, {"Co", "Private_Use"}, {"Cn", "Unassigned"}};

class RegexParser {
 public:
  RegexParser(Nfa &nfa, const std::vector<int32_t> &text, bool icase, const std::string &unicode_dir,
              const std::string &source)
      : nfa_(nfa), s_(text), icase_(icase), unicode_dir_(unicode_dir), source_(source) {}

  // A fragment: `start` and `end` (end is a Split state left open for linking).
  struct Frag { int start, end; };

  Frag parse() {
    Frag f = alternation();
    if (pos_ < s_.size()) fail("unexpected ')'");
    return f;
  }

  int new_state(NfaState st) {
    nfa_.states.push_back(std::move(st));
    return int(nfa_.states.size()) - 1;
  }
  Frag empty() {
    int e = new_state({});
    return {e, e};
  }
  Frag chars(CharSet set) {
    if (icase_) set = fold_case(set);
    int end = new_state({});
    NfaState st;
    st.kind = NfaState::Chars;
    st.chars = std::move(set);
    st.next = end;
    return {new_state(std::move(st)), end};
  }
  void link(int from, int to) { nfa_.states[from].eps.push_back(to); }
  Frag concat(Frag a, Frag b) {
    link(a.end, b.start);
    return {a.start, b.end};
  }
  Frag alt(Frag a, Frag b) {
    int s = new_state({}), e = new_state({});
    link(s, a.start);
    link(s, b.start);
    link(a.end, e);
    link(b.end, e);
    return {s, e};
  }

 private:
  [[noreturn]] void fail(const std::string &what) {
    throw GrammarError("invalid pattern /" + source_ + "/: " + what);
  }
  bool at(int32_t c) const { return pos_ < s_.size() && s_[pos_] == c; }

  static CharSet fold_case(const CharSet &set) {
    CharSet out = set;
    for (auto [lo, hi] : set.ranges) {
      for (int32_t c = std::max<int32_t>(lo, 'A'); c <= std::min<int32_t>(hi, 'Z'); ++c) out.ranges.emplace_back(c + 32, c + 32);
      for (int32_t c = std::max<int32_t>(lo, 'a'); c <= std::min<int32_t>(hi, 'z'); ++c) out.ranges.emplace_back(c - 32, c - 32);
    }
    out.normalize();
    return out;
  }

  Frag alternation() {
    Frag f = sequence();
    while (at('|')) {
      ++pos_;
      f = alt(f, sequence());
    }
    return f;
  }

  Frag sequence() {
    Frag f = empty();
    while (pos_ < s_.size() && !at('|') && !at(')')) f = concat(f, quantified());
    return f;
  }

  // Copies the fragment built from the text range [from, to).
  Frag reparse(size_t from, size_t to) {
    size_t saved = pos_;
    pos_ = from;
    Frag f = atom();
    (void)to;
    pos_ = saved;
    return f;
  }

  Frag quantified() {
    size_t atom_start = pos_;
    Frag f = atom();
    size_t atom_end = pos_;
    for (;;) {
      if (at('*') || at('+') || at('?')) {
        int32_t q = s_[pos_++];
        if (at('?')) ++pos_;  // lazy: same language
        int s = new_state({}), e = new_state({});
        link(s, f.start);
        link(f.end, e);
        if (q != '+') link(s, e);
        if (q != '?') link(f.end, f.start);
        f = {s, e};
      } else if (at('{') && pos_ + 1 < s_.size() && s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9') {
        ++pos_;
        int lo = number(), hi = lo;
        bool unbounded = false;
        if (at(',')) {
          ++pos_;
          if (at('}')) unbounded = true;
          else hi = number();
        }
        if (!at('}')) fail("bad {n,m} quantifier");
        ++pos_;
        if (at('?')) ++pos_;
        Frag out = empty();
        for (int i = 0; i < lo; ++i) out = concat(out, i == 0 ? f : reparse(atom_start, atom_end));
        if (unbounded) {
          // `{n,}` matches exactly n repetitions: existing grammars and the
          // parsers made from them rely on this reading (for example
          // escapes like /x[0-9a-f]{2,}/ that stop after two digits).
        } else {
          for (int i = lo; i < hi; ++i) {
            Frag r = (i == 0 && lo == 0) ? f : reparse(atom_start, atom_end);
            int s = new_state({}), e = new_state({});
            link(s, r.start);
            link(s, e);
            link(r.end, e);
            out = concat(out, {s, e});
          }
        }
        f = out;
      } else {
        return f;
      }
    }
  }

  int number() {
    int n = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') n = n * 10 + (s_[pos_++] - '0');
    return n;
  }

  Frag atom() {
    if (pos_ >= s_.size()) fail("unexpected end");
    int32_t c = s_[pos_++];
    switch (c) {
      case '(': {
        if (at('?')) {
          ++pos_;
          if (at(':')) ++pos_;
          else fail("lookaround groups are not supported");
        }
        Frag f = alternation();
        if (!at(')')) fail("missing ')'");
        ++pos_;
        return f;
      }
      case '[': return chars(char_class());
      case '.': return chars(range_set({{'\n', '\n'}, {'\r', '\r'}, {0x2028, 0x2029}}).negated());
      case '^':
      case '$': return empty();
      case '\\': return chars(escape(false));
      default: return chars(range_set({{c, c}}));
    }
  }

  CharSet char_class() {
    bool negate = false;
    if (at('^')) {
      negate = true;
      ++pos_;
    }
    CharSet set;
    bool first = true;
    while (pos_ < s_.size() && (!at(']') || first)) {
      first = false;
      CharSet item;
      int32_t lo = -1;
      if (at('\\')) {
        ++pos_;
        item = escape(true);
        if (item.ranges.size() == 1 && item.ranges[0].first == item.ranges[0].second) lo = item.ranges[0].first;
      } else {
        lo = s_[pos_++];
        item = range_set({{lo, lo}});
      }
      if (lo >= 0 && at('-') && pos_ + 1 < s_.size() && s_[pos_ + 1] != ']') {
        ++pos_;
        int32_t hi;
        if (at('\\')) {
          ++pos_;
          CharSet h = escape(true);
          if (h.ranges.size() != 1 || h.ranges[0].first != h.ranges[0].second) fail("bad class range");
          hi = h.ranges[0].first;
        } else {
          hi = s_[pos_++];
        }
        if (hi < lo) fail("bad class range");
        item = range_set({{lo, hi}});
      }
      set.add(item);
    }
    if (!at(']')) fail("missing ']'");
    ++pos_;
    return negate ? set.negated() : set;
  }

  int32_t hex(size_t digits) {
    int32_t v = 0;
    for (size_t i = 0; i < digits; ++i) {
      if (pos_ >= s_.size() || !isxdigit(int(s_[pos_]))) fail("bad hex escape");
      int32_t d = s_[pos_++];
      v = v * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
    }
    return v;
  }

  CharSet escape(bool in_class) {
    if (pos_ >= s_.size()) fail("trailing backslash");
    int32_t c = s_[pos_++];
    auto one = [](int32_t x) { return range_set({{x, x}}); };
    switch (c) {
      case 'd': return digit_set();
      case 'D': return digit_set().negated();
      case 'w': return word_set();
      case 'W': return word_set().negated();
      case 's': return space_set();
      case 'S': return space_set().negated();
      case 'n': return one('\n');
      case 'r': return one('\r');
      case 't': return one('\t');
      case 'f': return one('\f');
      case 'v': return one('\v');
      case '0': return one(0);
      case 'b': return in_class ? one('\b') : CharSet{};
      case 'x': return one(hex(2));
      case 'u': {
        if (at('{')) {
          ++pos_;
          int32_t v = 0;
          while (pos_ < s_.size() && !at('}')) v = v * 16 + hex(1);
          ++pos_;
          return one(v);
        }
        int32_t v = hex(4);
        // A surrogate pair written as two escapes.
        if (v >= 0xD800 && v <= 0xDBFF && pos_ + 5 < s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
          size_t saved = pos_;
          pos_ += 2;
          int32_t low = hex(4);
          if (low >= 0xDC00 && low <= 0xDFFF) return one(0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00));
          pos_ = saved;
        }
        return one(v);
      }
      case 'p':
      case 'P': {
        if (!at('{')) fail("bad \\p escape");
        ++pos_;
        std::string name;
        while (pos_ < s_.size() && !at('}')) name += char(s_[pos_++]);
        ++pos_;
        CharSet set = property(name);
        return c == 'P' ? set.negated() : set;
      }
      default: return one(c);
    }
  }

  CharSet property(std::string name) {
    if (auto eq = name.find('='); eq != std::string::npos) {
      std::string kind = name.substr(0, eq), value = name.substr(eq + 1);
      if (kind == "Script" || kind == "sc") return load_property("Script/" + value);
      if (kind == "Script_Extensions" || kind == "scx") return load_property("Script_Extensions/" + value);
      if (kind == "General_Category" || kind == "gc") name = value;
    }
    if (auto it = kCategoryNames.find(name); it != kCategoryNames.end()) name = it->second;
    for (const char *dir : {"General_Category/", "Binary_Property/", "Script/"}) {
      std::ifstream probe(unicode_dir_ + "/" + dir + name + "/regex.mjs");
      if (probe) return load_property(std::string(dir) + name);
    }
    fail("unknown Unicode property '" + name + "'");
  }

  // The data package stores each property as a JavaScript regex literal
  // over UTF-16: a class of BMP code points, possibly followed by surrogate
  // pair alternatives for the astral planes.
  CharSet load_property(const std::string &rel) {
    std::ifstream in(unicode_dir_ + "/" + rel + "/regex.mjs");
    if (!in) fail("missing Unicode data for '" + rel + "' in " + unicode_dir_);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    auto b = text.find('/'), e = text.rfind('/');
    if (b == std::string::npos || e <= b) fail("bad Unicode data for '" + rel + "'");
    std::string body = text.substr(b + 1, e - b - 1);
    CharSet out;
    std::vector<int32_t> cps(body.begin(), body.end());
    Nfa scratch;
    RegexParser p(scratch, cps, false, unicode_dir_, body);
    // Parse alternatives of the form [class] or \uHIGH[\uLOW-\uLOW] or [\uHIGH-\uHIGH][\uLOW-\uLOW].
    while (p.pos_ < cps.size()) {
      if (p.at('|')) { ++p.pos_; continue; }
      CharSet first = p.unit();
      if (p.pos_ < cps.size() && !p.at('|')) {
        CharSet second = p.unit();
        for (auto [hlo, hhi] : first.ranges)
          for (int32_t h = hlo; h <= hhi; ++h)
            for (auto [llo, lhi] : second.ranges)
              out.ranges.emplace_back(0x10000 + ((h - 0xD800) << 10) + (llo - 0xDC00),
                                      0x10000 + ((h - 0xD800) << 10) + (lhi - 0xDC00));
      } else {
        out.add(first);
      }
    }
    out.normalize();
    return out;
  }

  CharSet unit() {
    if (at('[')) {
      ++pos_;
      return char_class();
    }
    if (at('\\')) {
      ++pos_;
      // Keep surrogates separate here.
      if (at('u') && pos_ + 4 < s_.size() && s_[pos_ + 1] != '{') {
        ++pos_;
        int32_t v = hex(4);
        return range_set({{v, v}});
      }
      return escape(false);
    }
    int32_t c = s_[pos_++];
    return range_set({{c, c}});
  }

  Nfa &nfa_;
  std::vector<int32_t> s_;
  size_t pos_ = 0;
  bool icase_;
  std::string unicode_dir_;
  std::string source_;
};

// Builds a fragment for a token rule tree (strings, patterns and the
// combinators allowed inside token()).
RegexParser::Frag build(RegexParser &p, const Rule &r, const std::string &unicode_dir, Nfa &nfa) {
  switch (r.kind) {
    case Rule::String: {
      RegexParser::Frag f = p.empty();
      for (int32_t c : decode_utf8(r.value)) {
        CharSet s;
        s.add(c, c);
        f = p.concat(f, p.chars(s));
      }
      return f;
    }
    case Rule::Pattern: {
      RegexParser sub(nfa, decode_utf8(r.value), r.flags.find('i') != std::string::npos, unicode_dir, r.value);
      return sub.parse();
    }
    case Rule::Blank: return p.empty();
    case Rule::Seq: {
      RegexParser::Frag f = p.empty();
      for (auto &m : r.members) f = p.concat(f, build(p, m, unicode_dir, nfa));
      return f;
    }
    case Rule::Choice: {
      if (r.members.empty()) return p.empty();
      RegexParser::Frag f = build(p, r.members[0], unicode_dir, nfa);
      for (size_t i = 1; i < r.members.size(); ++i) f = p.alt(f, build(p, r.members[i], unicode_dir, nfa));
      return f;
    }
    case Rule::Repeat:
    case Rule::Repeat1: {
      RegexParser::Frag inner = build(p, r.content(), unicode_dir, nfa);
      int s = p.new_state({}), e = p.new_state({});
      p.link(s, inner.start);
      p.link(inner.end, e);
      p.link(inner.end, inner.start);
      if (r.kind == Rule::Repeat) p.link(s, e);
      return {s, e};
    }
    case Rule::Token:
    case Rule::ImmediateToken:
    case Rule::Prec:
    case Rule::PrecLeft:
    case Rule::PrecRight:
    case Rule::PrecDynamic:
    case Rule::Field:
    case Rule::Alias:
    case Rule::Reserved: return build(p, r.content(), unicode_dir, nfa);
    case Rule::Symbol:
      throw GrammarError("a token may not refer to the rule '" + r.value + "'");
  }
  return p.empty();
}

}  // namespace

int Nfa::add_token(const Rule &rule, int token, const std::string &unicode_dir) {
  RegexParser p(*this, {}, false, unicode_dir, "");
  auto f = build(p, rule, unicode_dir, *this);
  NfaState acc;
  acc.kind = NfaState::Accept;
  acc.token = token;
  states[f.end].eps.push_back(int(states.size()));
  states.push_back(acc);
  return f.start;
}

std::vector<int> Nfa::closure(const std::vector<int> &seeds) const {
  std::vector<int> stack(seeds), out;
  std::vector<char> seen(states.size(), 0);
  for (int s : seeds) seen[s] = 1;
  while (!stack.empty()) {
    int s = stack.back();
    stack.pop_back();
    if (states[s].kind != NfaState::Split) out.push_back(s);
    for (int e : states[s].eps)
      if (!seen[e]) {
        seen[e] = 1;
        stack.push_back(e);
      }
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool Nfa::included_in(int token, int other) const {
  using Pair = std::pair<std::vector<int>, std::vector<int>>;
  std::set<Pair> seen;
  std::vector<Pair> work{{closure({token_start.at(token)}), closure({token_start.at(other)})}};
  seen.insert(work.back());
  auto accepts = [&](const std::vector<int> &set) {
    for (int s : set)
      if (states[s].kind == NfaState::Accept) return true;
    return false;
  };
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    if (accepts(a) && !accepts(b)) return false;
    std::vector<int32_t> bounds;
    for (int s : a)
      if (states[s].kind == NfaState::Chars)
        for (auto [lo, hi] : states[s].chars.ranges) {
          bounds.push_back(lo);
          bounds.push_back(hi + 1);
        }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
      std::vector<int> na, nb;
      for (int s : a)
        if (states[s].kind == NfaState::Chars && states[s].chars.contains(bounds[i])) na.push_back(states[s].next);
      if (na.empty()) continue;
      for (int s : b)
        if (states[s].kind == NfaState::Chars && states[s].chars.contains(bounds[i])) nb.push_back(states[s].next);
      Pair next{closure(na), closure(nb)};
      if (seen.insert(next).second) work.push_back(std::move(next));
    }
  }
  return true;
}


}  // namespace grammargen
