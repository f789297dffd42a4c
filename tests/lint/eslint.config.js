// ESLint over the page's scripts (src/), the shell's scripts for the page
// (host/src/shell/scripts/), the tests and the benchmarks; run
// from this folder with `npm ci && npm run lint`, which lints from the
// repository's root (ESLint lints nothing above the folder it runs in).
// The page's parts are plain browser scripts that the build joins into one
// app.js, so they share one global scope: each part sees the names the other
// parts declare at their top level, read here from the parts themselves, and
// no-undef still catches a name nobody declares.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const js = require('@eslint/js');
const globals = require('globals');

const ROOT = path.resolve(__dirname, '../..');

// The page's parts as src/app/parts.txt lists them ("app/format.js", … "app.js").
function partNames() {
  return fs.readFileSync(path.join(ROOT, 'src/app/parts.txt'), 'utf8').split('\n')
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => 'src/' + line.split(/\s+/)[0]);
}

// The names a part declares at its top level (a declaration starting a line).
function topLevelNames(file) {
  const text = fs.readFileSync(path.join(ROOT, file), 'utf8');
  const names = [];
  for (const m of text.matchAll(/^(?:async\s+)?(?:function\s*\*?\s*|var\s+|let\s+|const\s+|class\s+)([A-Za-z_$][\w$]*)/gm)) {
    names.push(m[1]);
  }
  return names;
}

const PARTS = partNames();
const DECLARED = new Map(PARTS.map((file) => [file, topLevelNames(file)]));

// The page's own globals as one part sees them: DB (db.js sets it up before
// the parts run) and every other part's top-level names. Its own are left
// out, so declaring them is not a redeclaration of a global. Each part's
// state lives in its own namespace, so no part assigns another's names.
function pageGlobals(file) {
  const out = { DB: 'readonly' };
  for (const [other, names] of DECLARED) {
    if (other === file) continue;
    for (const n of names) out[n] = 'readonly';
  }
  return out;
}

// Paths below are the repository's (basePath), wherever ESLint is run from.
module.exports = [
  { ignores: ['**/node_modules/**', 'build*/**', 'artifacts/**'] },
  js.configs.recommended,
  // A caught error the handler does not read is deliberate: the page turns a
  // failure into a message of its own ("Save failed").
  { rules: { 'no-unused-vars': ['error', { caughtErrors: 'none' }] } },
  // The scripts the shell puts into every page at document start, each a
  // script of its own with the page's window (the shell's message handlers
  // are window.webkit's).
  {
    files: ['host/src/shell/scripts/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
  },
  {
    files: ['src/db.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
  },
  // Each part on its own: its own names are declared in it, the others' come
  // from the list. Page-level functions are called from handler attributes in
  // the markup, which ESLint does not read, so only unused locals count.
  ...PARTS.map((file) => ({
    files: [file],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, ...pageGlobals(file) } },
    rules: { 'no-unused-vars': ['error', { vars: 'local', caughtErrors: 'none' }] },
  })),
  // fileName() replaces control characters on purpose, and its pattern
  // escapes the slash as a regular expression literal is usually written.
  {
    files: ['src/app/print-markup.js'],
    rules: { 'no-control-regex': 'off', 'no-useless-escape': 'off' },
  },
  {
    files: ['tests/**/*.js', 'bench/**/*.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node } },
  },
].map((config) => ({ basePath: ROOT, ...config }));
