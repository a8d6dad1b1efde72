// Tokens, keywords and extras shared by the KerML and SysML grammars.
//
// NUL never belongs to a token: every negated character class leaves it out,
// so a NUL inside a literal, name or comment ends that token unfinished.

/** Keywords of both languages. */
const SHARED_KEYWORDS = [
  'about', 'abstract', 'alias', 'all', 'and', 'as', 'binding', 'by', 'comment',
  'crosses', 'default', 'dependency', 'derived', 'doc', 'else', 'end', 'false',
  'filter', 'first', 'flow', 'for', 'from', 'hastype', 'if', 'implies', 'import',
  'in', 'inout', 'istype', 'language', 'library', 'locale', 'meta', 'metadata',
  'new', 'nonunique', 'not', 'null', 'of', 'or', 'ordered', 'out', 'package',
  'private', 'protected', 'public', 'redefines', 'references', 'rep', 'return',
  'specializes', 'standard', 'subsets', 'succession', 'then', 'to', 'true', 'xor',
];

const KERML_KEYWORDS = [
  'assoc', 'behavior', 'bool', 'chains', 'class', 'classifier', 'composite',
  'conjugate', 'conjugates', 'conjugation', 'connector', 'const', 'datatype',
  'differences', 'disjoining', 'disjoint', 'expr', 'feature', 'featured',
  'featuring', 'function', 'interaction', 'intersects', 'inv', 'inverse',
  'inverting', 'member', 'metaclass', 'multiplicity', 'namespace', 'portion',
  'predicate', 'redefinition', 'specialization', 'step', 'struct',
  'subclassifier', 'subset', 'subtype', 'type', 'typed', 'typing', 'unions', 'var',
];

const SYSML_KEYWORDS = [
  'accept', 'action', 'actor', 'after', 'allocate', 'allocation', 'analysis',
  'assert', 'assign', 'assume', 'at', 'attribute', 'bind', 'calc', 'case',
  'concern', 'connect', 'connection', 'constant', 'constraint', 'decide', 'def',
  'defined', 'do', 'entry', 'enum', 'event', 'exhibit', 'exit', 'expose', 'fork',
  'frame', 'include', 'individual', 'interface', 'item', 'join', 'loop', 'merge',
  'message', 'objective', 'occurrence', 'parallel', 'part', 'perform', 'port',
  'ref', 'render', 'rendering', 'require', 'requirement', 'satisfy', 'send',
  'snapshot', 'stakeholder', 'state', 'subject', 'terminate', 'timeslice',
  'transition', 'until', 'use', 'variant', 'variation', 'verification', 'verify',
  'via', 'view', 'viewpoint', 'when', 'while',
];

// Characters that end a line for notes and unrestricted names.
// Blanks, tabs, line and page breaks between tokens.
const WHITE_SPACE = /[\t\n\x0B\f\r ]+/;

const LINE_END = '\\r\\n\\u2028\\u2029';

/** The token rules; identical in both grammars. */
const tokenRules = {
  // A basic name, or an unrestricted name in single quotes. An item of an
  // unrestricted name is a character other than a quote or a line end (a
  // backslash included), or a backslash and any character but a line feed.
  NAME: _ => token(choice(
    /[A-Za-z_][A-Za-z0-9_]*/,
    new RegExp(`'([^'${LINE_END}\\x00]|\\\\[^\\n\\x00])*'`),
  )),

  DECIMAL_VALUE: _ => /[0-9]+/,

  REAL_VALUE: _ => token(choice(
    /[0-9]*\.[0-9]+([eE][+-]?[0-9]+)?/,
    /[0-9]+[eE][+-]?[0-9]+/,
  )),

  // Line breaks are ordinary characters inside a string.
  STRING_VALUE: _ => /"([^"\\\x00]|\\[^\n\x00])*"/,

  // From `/*` up to the first `*/` after it.
  REGULAR_COMMENT: _ => /\/\*([^*\x00]|\*+[^*\/\x00])*\*+\//,

  // `//` not followed by `*`, to the end of the line.
  SINGLE_LINE_NOTE: _ => new RegExp(`//([^*${LINE_END}\\x00][^${LINE_END}\\x00]*)?`),

  // `//*` up to the first `*/` after that star.
  MULTILINE_NOTE: _ => /\/\/\*([^*\x00]|\*+[^*\/\x00])*\*+\//,

  _WHITE_SPACE: _ => WHITE_SPACE,
};

module.exports = {
  WHITE_SPACE,
  SHARED_KEYWORDS,
  KERML_KEYWORDS,
  SYSML_KEYWORDS,
  tokenRules,
};
