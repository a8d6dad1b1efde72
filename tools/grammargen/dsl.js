#!/usr/bin/env node
// The grammar DSL and its command line.
//
//   node tools/grammargen/dsl.js path/to/grammar.js [-o grammar.json]
//
// evaluates a grammar source and writes its grammar.json (to stdout unless
// -o is given). The DSL functions (grammar, seq, choice, optional, repeat,
// repeat1, field, alias, token, token.immediate, prec, prec.left, prec.right,
// prec.dynamic, reserved, blank) are installed as globals before the grammar
// source is loaded, so a grammar file may `require` relative helper files
// that use them too. A grammar may extend another: grammar(base, options),
// where base is what another grammar file exported.
'use strict';

const path = require('path');
const fs = require('fs');

class GrammarError extends Error {}

function normalize(value, where) {
  if (typeof value === 'string') return { type: 'STRING', value };
  if (value instanceof RegExp) {
    const flags = value.flags.replace(/[guy]/g, '');
    return flags ? { type: 'PATTERN', value: value.source, flags } : { type: 'PATTERN', value: value.source };
  }
  if (value === undefined || value === null) {
    throw new GrammarError(`${where || 'rule'}: undefined value (a reference to a rule that does not exist?)`);
  }
  if (typeof value === 'object' && typeof value.type === 'string') {
    if (value.type === 'REFERENCE_ERROR') throw new GrammarError(`Undefined symbol '${value.name}'`);
    return value;
  }
  throw new GrammarError(`${where || 'rule'}: invalid rule value ${JSON.stringify(value)}`);
}

function blank() { return { type: 'BLANK' }; }
function seq(...members) { return { type: 'SEQ', members: members.map((m) => normalize(m, 'seq')) }; }
function choice(...members) { return { type: 'CHOICE', members: members.map((m) => normalize(m, 'choice')) }; }
function optional(value) { return choice(normalize(value, 'optional'), blank()); }
function repeat(value) { return { type: 'REPEAT', content: normalize(value, 'repeat') }; }
function repeat1(value) { return { type: 'REPEAT1', content: normalize(value, 'repeat1') }; }
function field(name, value) {
  if (typeof name !== 'string') throw new GrammarError('field: the name must be a string');
  return { type: 'FIELD', name, content: normalize(value, `field '${name}'`) };
}
function alias(value, name) {
  const content = normalize(value, 'alias');
  if (typeof name === 'string') return { type: 'ALIAS', content, named: false, value: name };
  if (name && name.type === 'SYMBOL') return { type: 'ALIAS', content, named: true, value: name.name };
  if (name && name.type === 'REFERENCE_ERROR') return { type: 'ALIAS', content, named: true, value: name.name };
  throw new GrammarError(`alias: invalid alias value ${JSON.stringify(name)}`);
}
function token(value) { return { type: 'TOKEN', content: normalize(value, 'token') }; }
token.immediate = function immediate(value) {
  return { type: 'IMMEDIATE_TOKEN', content: normalize(value, 'token.immediate') };
};

function precValue(number) {
  if (typeof number === 'number' || typeof number === 'string') return number;
  throw new GrammarError(`prec: the precedence must be a number or a string, got ${JSON.stringify(number)}`);
}
function prec(number, value) {
  if (value === undefined) throw new GrammarError('prec: a precedence and a rule are required');
  return { type: 'PREC', value: precValue(number), content: normalize(value, 'prec') };
}
prec.left = function left(number, value) {
  if (value === undefined) { value = number; number = 0; }
  return { type: 'PREC_LEFT', value: precValue(number), content: normalize(value, 'prec.left') };
};
prec.right = function right(number, value) {
  if (value === undefined) { value = number; number = 0; }
  return { type: 'PREC_RIGHT', value: precValue(number), content: normalize(value, 'prec.right') };
};
prec.dynamic = function dynamic(number, value) {
  if (typeof number !== 'number') throw new GrammarError('prec.dynamic: the precedence must be a number');
  return { type: 'PREC_DYNAMIC', value: number, content: normalize(value, 'prec.dynamic') };
};
function reserved(contextName, value) {
  if (typeof contextName !== 'string') throw new GrammarError('reserved: the word-set name must be a string');
  return { type: 'RESERVED', context_name: contextName, content: normalize(value, 'reserved') };
}

function symbol(name) { return { type: 'SYMBOL', name }; }

// `$` in rule functions: a proxy whose properties are symbol references.
// Unknown names yield a marker that fails as soon as it is used in a rule.
function ruleProxy(known) {
  return new Proxy({}, {
    get(_target, name) {
      if (typeof name !== 'string') return undefined;
      if (known.has(name)) return symbol(name);
      return { type: 'REFERENCE_ERROR', name };
    },
  });
}

function checkNoReferenceErrors(rule, where) {
  if (!rule || typeof rule !== 'object') return;
  if (rule.type === 'REFERENCE_ERROR') throw new GrammarError(`Undefined symbol '${rule.name}' in ${where}`);
  if (rule.content) checkNoReferenceErrors(rule.content, where);
  if (rule.members) rule.members.forEach((m) => checkNoReferenceErrors(m, where));
}

function symbolNames(list, option) {
  return list.map((item) => {
    const rule = normalize(item, option);
    if (rule.type !== 'SYMBOL') throw new GrammarError(`${option}: expected symbols, got ${JSON.stringify(rule)}`);
    return rule.name;
  });
}

function grammar(baseGrammar, options) {
  if (!options) { options = baseGrammar; baseGrammar = null; }
  const base = baseGrammar ? baseGrammar.grammar : {
    name: null, rules: {}, extras: [{ type: 'PATTERN', value: '\\s' }], conflicts: [], precedences: [],
    externals: [], inline: [], supertypes: [], word: null, reserved: {},
  };
  if (typeof options.name !== 'string' || !/^[a-zA-Z_]\w*$/.test(options.name)) {
    throw new GrammarError('grammar: the name must be a valid identifier');
  }

  const externalNames = new Set();
  const known = new Set(Object.keys(base.rules));
  for (const rule of base.externals) if (rule.type === 'SYMBOL') known.add(rule.name);
  for (const name of Object.keys(options.rules || {})) known.add(name);

  let externals = base.externals;
  if (options.externals) {
    const anything = new Proxy({}, { get: (_t, name) => (typeof name === 'string' ? symbol(name) : undefined) });
    externals = options.externals.call(anything, anything, base.externals).map((e) => normalize(e, 'externals'));
    for (const rule of externals) if (rule.type === 'SYMBOL') { externalNames.add(rule.name); known.add(rule.name); }
  }

  const $ = ruleProxy(known);
  const rules = Object.assign({}, base.rules);
  for (const [name, fn] of Object.entries(options.rules || {})) {
    if (typeof fn !== 'function') throw new GrammarError(`rule '${name}' must be a function`);
    let rule;
    try {
      rule = normalize(fn.call($, $, base.rules[name]), `rule '${name}'`);
    } catch (e) {
      if (e instanceof GrammarError && !e.message.includes(`rule '${name}'`)) e.message += ` in rule '${name}'`;
      throw e;
    }
    checkNoReferenceErrors(rule, `rule '${name}'`);
    rules[name] = rule;
  }
  if (Object.keys(rules).length === 0) throw new GrammarError('grammar: there must be at least one rule');

  const call = (option, fallback) => (options[option] ? options[option].call($, $, fallback) : fallback);
  const extras = options.extras ? call('extras', base.extras).map((e) => normalize(e, 'extras')) : base.extras;
  extras.forEach((e) => checkNoReferenceErrors(e, 'extras'));
  let word = base.word;
  if (options.word) {
    const w = normalize(options.word.call($, $), 'word');
    if (w.type !== 'SYMBOL') throw new GrammarError('word: must be a symbol');
    checkNoReferenceErrors(w, 'word');
    word = w.name;
  }
  const conflicts = options.conflicts
    ? call('conflicts', base.conflicts.map((c) => c.map(symbol))).map((set) => symbolNames(set, 'conflicts'))
    : base.conflicts;
  const inline = options.inline ? symbolNames(call('inline', base.inline.map(symbol)), 'inline') : base.inline;
  const supertypes = options.supertypes
    ? symbolNames(call('supertypes', base.supertypes.map(symbol)), 'supertypes') : base.supertypes;
  let precedences = base.precedences;
  if (options.precedences) {
    precedences = call('precedences', base.precedences).map((level) => level.map((entry) => {
      if (typeof entry === 'string') return { type: 'STRING', value: entry };
      const rule = normalize(entry, 'precedences');
      checkNoReferenceErrors(rule, 'precedences');
      if (rule.type !== 'SYMBOL' && rule.type !== 'STRING') {
        throw new GrammarError('precedences: entries must be strings or symbols');
      }
      return rule;
    }));
  }
  let reservedSets = base.reserved;
  if (options.reserved) {
    if (typeof options.reserved !== 'object') throw new GrammarError('reserved: must be an object of word-set functions');
    reservedSets = {};
    for (const [name, fn] of Object.entries(options.reserved)) {
      if (typeof fn !== 'function') throw new GrammarError(`reserved word set '${name}' must be a function`);
      reservedSets[name] = fn.call($, $).map((e) => {
        const rule = normalize(e, `reserved word set '${name}'`);
        checkNoReferenceErrors(rule, `reserved word set '${name}'`);
        return rule;
      });
    }
  }
  for (const group of [conflicts.flat(), inline, supertypes]) {
    for (const name of group) if (!known.has(name)) throw new GrammarError(`Undefined symbol '${name}'`);
  }

  const result = { name: options.name };
  if (baseGrammar && base.name) result.inherits = base.name;
  if (word) result.word = word;
  Object.assign(result, {
    rules, extras, conflicts, precedences, externals, inline, supertypes, reserved: reservedSets,
  });
  return { grammar: result };
}

const dsl = {
  grammar, seq, choice, optional, repeat, repeat1, field, alias, token, prec, reserved, blank,
};

function installGlobals() { Object.assign(globalThis, dsl); }

function evaluate(grammarPath) {
  installGlobals();
  const exported = require(path.resolve(grammarPath));
  const value = exported && exported.default ? exported.default : exported;
  if (!value || !value.grammar) throw new GrammarError(`${grammarPath} does not export a grammar(...)`);
  return value.grammar;
}

function main(argv) {
  let input = null;
  let output = null;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '-o') output = argv[++i];
    else if (!input) input = argv[i];
    else { process.stderr.write('usage: dsl.js GRAMMAR_JS [-o OUT_JSON]\n'); return 2; }
  }
  if (!input) { process.stderr.write('usage: dsl.js GRAMMAR_JS [-o OUT_JSON]\n'); return 2; }
  let json;
  try {
    json = JSON.stringify(evaluate(input), null, 2) + '\n';
  } catch (e) {
    process.stderr.write(`${input}: ${e instanceof GrammarError ? e.message : e.stack}\n`);
    return 1;
  }
  if (output) fs.writeFileSync(output, json);
  else process.stdout.write(json);
  return 0;
}

module.exports = Object.assign({ evaluate, installGlobals, GrammarError }, dsl);

if (require.main === module) process.exitCode = main(process.argv.slice(2));
