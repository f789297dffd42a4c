// The page's parts name only the parts above them in the part list, so they
// read top to bottom and no two depend on each other. Handler attributes in
// markup (inside strings) may name any page-level function.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { partNames } = require('./parts');

const SRC = path.resolve(__dirname, '../../src');

// The code of a part without its comments, strings and regular expression
// literals, which name nothing the part uses. Template literals do not occur.
function code(text) {
  return text.replace(/\/\/[^\n]*|\/\*[\s\S]*?\*\/|'(?:\\.|[^'\\\n])*'|"(?:\\.|[^"\\\n])*"|\/(?![*/])(?:\\.|\[(?:\\.|[^\]\\])*\]|[^/\\\n[])+\/[gimsuy]*(?=[.,;)\s])/g, ' ');
}

// The page-level names a part declares.
function declared(text) {
  const names = new Set();
  for (const m of text.matchAll(/^(?:async\s+)?(?:function\s*\*?\s*|var\s+|let\s+|const\s+)([A-Za-z_$][\w$]*)/gm)) names.add(m[1]);
  return names;
}

test('each part names only parts above it', () => {
  const parts = partNames().map((name) => {
    const text = fs.readFileSync(path.join(SRC, name), 'utf8');
    return { name, code: code(text), declares: declared(text) };
  });
  const owner = new Map();
  parts.forEach((p, i) => p.declares.forEach((n) => {
    assert.ok(!owner.has(n), `${n} is declared by ${p.name} and ${owner.has(n) && parts[owner.get(n)].name}`);
    owner.set(n, i);
  }));
  const wrong = [];
  parts.forEach((p, i) => {
    const used = new Set(p.code.match(/(?<![\w$.])[A-Za-z_$][\w$]*/g));
    // Names the part declares inside its functions are its own.
    const local = new Set(Array.from(p.code.matchAll(/(?:function|var|let|const)\s+([A-Za-z_$][\w$]*)/g), (m) => m[1]));
    for (const n of used) {
      if (owner.has(n) && owner.get(n) > i && !local.has(n)) wrong.push(`${p.name} names ${n} of ${parts[owner.get(n)].name}`);
    }
  });
  assert.deepEqual(wrong, []);
});

test('no part is longer than about 400 lines', () => {
  for (const name of partNames()) {
    const lines = fs.readFileSync(path.join(SRC, name), 'utf8').split('\n').length;
    assert.ok(lines <= 420, `${name}: ${lines} lines`);
  }
});
