// The page's parts name only the parts above them in the part list, so they
// read top to bottom and no two depend on each other; each shows one
// namespace named after its file; and they tell each other of changes only
// through the named events of app/events.js. Handler attributes in markup
// (inside strings) may name any page-level function.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { partNames } = require('./parts');

const SRC = path.resolve(__dirname, '../../src');

// The page-level functions other parts, the markup and the tests call by
// name: the ones the page's design names (loadQuote, calcTotals...). Any
// other page-level name besides a part's namespace must be called from a
// handler attribute.
const NAMED = new Set([
  'CURRENCY_SYMBOLS', 'esc', 'sym', 'fmt', 'statusClass', 'showToast', 'loadList', 'applyFilters', 'loadCustomers',
  'loadCatalog', 'filterList', 'setFilter', 'renderList', 'exportCSV', 'init', 'newQuote', 'loadQuote', 'renderRows',
  'addRow', 'removeRow', 'updateRow', 'pickCatalog', 'calcTotals', 'nextNumber', 'autofillCustomer', 'pickCustomer',
  'saveQuote', 'deleteQuote', 'duplicateQuote', 'buildPrintHTML', 'printQuote', 'showReports', 'buildMsg',
  'emailQuote', 'whatsappQuote', 'markSent', 'openBizModal', 'closeBizModal', 'prefillBiz', 'renderLogo',
  'uploadLogo', 'removeLogo', 'saveBiz', 'openCatalogModal', 'closeCatalogModal', 'renderCatalogList',
  'saveCatalogItem', 'deleteCatalogItem',
]);

// The code of a part without its comments, strings and regular expression
// literals, which name nothing the part uses. Template literals do not occur.
const NOT_CODE = /\/\/[^\n]*|\/\*[\s\S]*?\*\/|'(?:\\.|[^'\\\n])*'|"(?:\\.|[^"\\\n])*"|\/(?![*/])(?:\\.|\[(?:\\.|[^\]\\])*\]|[^/\\\n[])+\/[gimsuy]*(?=[.,;)\s])/g;
function code(text) {
  return text.replace(NOT_CODE, ' ');
}

// The strings of a part: where its markup's handler attributes are.
function strings(text) {
  return Array.from(text.matchAll(NOT_CODE), (m) => m[0]).filter((s) => /^['"]/.test(s)).join('\n');
}

// The page-level names a part declares.
function declared(text) {
  const names = new Set();
  for (const m of text.matchAll(/^(?:async\s+)?(?:function\s*\*?\s*|var\s+|let\s+|const\s+|class\s+)([A-Za-z_$][\w$]*)/gm)) names.add(m[1]);
  return names;
}

// The names a part uses that some part declares (not after a dot, not its
// own local names).
function used(text) {
  const c = code(text);
  const local = new Set(Array.from(c.matchAll(/(?:function|var|let|const)\s+([A-Za-z_$][\w$]*)/g), (m) => m[1]));
  return new Set(c.match(/(?<![\w$.])[A-Za-z_$][\w$]*/g).filter((n) => !local.has(n)));
}

// "app/editor-rows.js" -> "EditorRows".
function namespaceOf(file) {
  return path.basename(file, '.js').split('-').map((w) => w[0].toUpperCase() + w.slice(1)).join('');
}

const PARTS = partNames().map((name) => {
  const text = fs.readFileSync(path.join(SRC, name), 'utf8');
  return { name, text, declares: declared(text), uses: used(text) };
});

// name -> index of the part that declares it.
function owners() {
  const owner = new Map();
  PARTS.forEach((p, i) => p.declares.forEach((n) => {
    assert.ok(!owner.has(n), `${n} is declared by ${p.name} and ${owner.has(n) && PARTS[owner.get(n)].name}`);
    owner.set(n, i);
  }));
  return owner;
}

// Each part and the parts whose names it uses, as the page is drawn in the
// closing notes: "editor -> frame, format, ...".
function dependencies() {
  const owner = owners();
  return PARTS.map((p, i) => ({
    part: p.name,
    on: [...new Set([...p.uses].filter((n) => owner.has(n) && owner.get(n) !== i).map((n) => PARTS[owner.get(n)].name))],
  }));
}

test('each part names only parts above it', () => {
  const index = new Map(PARTS.map((p, i) => [p.name, i]));
  const wrong = [];
  for (const { part, on } of dependencies()) {
    for (const other of on) if (index.get(other) > index.get(part)) wrong.push(`${part} names ${other}, which is below it`);
  }
  assert.deepEqual(wrong, []);
});

test('each part shows one namespace named after its file, besides the named functions and handlers', () => {
  const markup = fs.readFileSync(path.join(SRC, 'index.html'), 'utf8') + PARTS.map((p) => strings(p.text)).join('\n');
  const handlers = new Set(Array.from(markup.matchAll(/\bon[a-z]+=\\?["'][^"']*/g), (m) => m[0])
    .flatMap((h) => h.match(/(?<![\w$.])[A-Za-z_$][\w$]*(?=\s*\()/g) || []));
  const wrong = [];
  for (const p of PARTS) {
    const ns = p.name === 'app.js' ? 'App' : namespaceOf(p.name);
    for (const n of p.declares) {
      if (n !== ns && !NAMED.has(n) && !handlers.has(n)) wrong.push(`${p.name} declares ${n}: not its namespace ${ns}, a named function or a handler`);
    }
  }
  assert.deepEqual(wrong, []);
});

// The event constants app/events.js declares.
function eventConstants() {
  const events = PARTS.find((p) => p.name === 'app/events.js');
  assert.ok(events, 'app/events.js is a part');
  return new Set(Array.from(events.text.matchAll(/^ {2}([A-Z][A-Z_]*): '([a-z-]+)'/gm), (m) => m[1]));
}

// What part `name` of text `text` does against the one way of telling: an
// event that is not a declared constant, an event named by a text or a
// variable, a page event named by its text outside app/events.js (a document
// event of its own), or a function it puts into another part's namespace (a
// hook a part above leaves for it).
function tellingProblems(name, text, constants) {
  const c = code(text);
  const own = name === 'app.js' ? 'App' : namespaceOf(name);
  const wrong = [];
  for (const m of c.matchAll(/\bEvents\.([A-Z][A-Z_]*)\b/g)) {
    if (!constants.has(m[1])) wrong.push(`${name} names the undeclared event Events.${m[1]}`);
  }
  for (const m of c.matchAll(/\bEvents\.(?:on|emit)\(\s*([^,)]*)/g)) {
    if (!/^Events\.[A-Z][A-Z_]*$/.test(m[1].trim())) wrong.push(`${name} names an event by something else than a constant`);
  }
  if (name !== 'app/events.js' && /['"]quotes-[a-z-]+['"]/.test(text)) wrong.push(`${name} names a page event by its text`);
  for (const m of c.matchAll(/(?<![\w$.])([A-Z]\w*)\.(\w+)\s*=\s*(?:async\s+)?function/g)) {
    if (m[1] !== own) wrong.push(`${name} puts ${m[1]}.${m[2]} into another part`);
  }
  return wrong;
}

test('parts tell each other of changes only through the declared events', () => {
  const constants = eventConstants();
  assert.ok(constants.size > 0, 'no event constants read');
  assert.deepEqual(PARTS.flatMap((p) => tellingProblems(p.name, p.text, constants)), []);
});

test('a misspelt event, an event by its text and a hook are each caught', () => {
  const constants = eventConstants();
  const cases = [
    ['Events.on(Events.LIST_SHWON, draw);', ['app/x.js names the undeclared event Events.LIST_SHWON']],
    ["Events.emit('quotes-list-shown');", ['app/x.js names an event by something else than a constant', 'app/x.js names a page event by its text']],
    ["document.dispatchEvent(new Event('quotes-list-shown'));", ['app/x.js names a page event by its text']],
    ['EditorRows.onChange = function () { calcTotals(); };', ['app/x.js puts EditorRows.onChange into another part']],
    ['Events.on(Events.LIST_SHOWN, draw);\nX.draw = function () {};', []],
  ];
  for (const [text, want] of cases) assert.deepEqual(tellingProblems('app/x.js', text, constants), want, text);
});

test('no part is longer than about 400 lines', () => {
  for (const name of partNames()) {
    const lines = fs.readFileSync(path.join(SRC, name), 'utf8').split('\n').length;
    assert.ok(lines <= 420, `${name}: ${lines} lines`);
  }
});
