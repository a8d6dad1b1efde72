// Where a visible rule is written as just its hidden production
// (`PartUsage: $ => $._PartUsage`), an alias of that hidden rule to the
// visible node type (`alias($._PartUsage, $.PartUsage)`) gives the same tree.
// Such aliases are rewritten into references to the visible rule, so that
// every visible node type is a rule the start rule reaches, not an alias.

/** The hidden rule that a visible rule consists of, if it is only that. */
function unitTargets(rules) {
  const probe = new Proxy({}, { get: (_, name) => ({ type: 'SYMBOL', name }) });
  const targets = new Map();
  for (const [name, fn] of Object.entries(rules)) {
    if (name.startsWith('_')) continue;
    let body;
    try {
      body = fn(probe);
    } catch {
      continue;
    }
    if (body && body.type === 'SYMBOL' && body.name.startsWith('_')) targets.set(`${body.name}>${name}`, name);
  }
  return targets;
}

function rewrite(rule, targets) {
  if (!rule || typeof rule !== 'object' || rule instanceof RegExp) return rule;
  if (rule.type === 'ALIAS' && rule.named && rule.content.type === 'SYMBOL') {
    const visible = targets.get(`${rule.content.name}>${rule.value}`);
    if (visible) return { type: 'SYMBOL', name: visible };
  }
  const out = Array.isArray(rule) ? [] : {};
  for (const [key, value] of Object.entries(rule)) out[key] = rewrite(value, targets);
  return out;
}

/** The rules, with aliases of a visible rule's own production made references. */
function linkVisibleRules(rules) {
  const targets = unitTargets(rules);
  const linked = {};
  for (const [name, fn] of Object.entries(rules)) {
    const visible = name.startsWith('_') ? null : name;
    linked[name] = $ => {
      const body = fn($);
      // A visible rule keeps its own production.
      if (visible && body && body.type === 'SYMBOL') return body;
      return rewrite(body, targets);
    };
  }
  return linked;
}

module.exports = { linkVisibleRules };
