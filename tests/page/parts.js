// The page's script parts for node: their names in the part list's order,
// the served app.js they join into, and parts loaded on their own.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const SRC = path.resolve(__dirname, '../../src');

// The part names of src/app/parts.txt, in order ("app/format.js", … "app.js").
function partNames() {
  return fs.readFileSync(path.join(SRC, 'app/parts.txt'), 'utf8').split('\n')
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => line.split(/\s+/)[0]);
}

function partText(name) {
  return fs.readFileSync(path.join(SRC, name), 'utf8');
}

// app.js as the build joins it: each part followed by its sourceURL line.
function joinedApp() {
  return partNames().map((name) => `${partText(name)}\n//# sourceURL=${name}\n`).join('');
}

const loaded = new Set();

// Runs the named parts ("format", "quote-model", …) in this process's global
// scope, in the order given, each once; returns the globals asked for in
// `names`. Only what is loaded is defined, so a part that names one not
// loaded fails when that name is used.
function load(parts, names) {
  for (const part of parts) {
    const file = `app/${part}.js`;
    if (!partNames().includes(file)) throw new Error(`not a part: ${part}`);
    if (loaded.has(file)) continue;
    vm.runInThisContext(partText(file), { filename: path.join(SRC, file) });
    loaded.add(file);
  }
  const out = {};
  for (const n of names) out[n] = vm.runInThisContext(n);
  return out;
}

// styles.css as the build joins it from the parts src/styles/parts.txt lists.
function joinedStyles() {
  return fs.readFileSync(path.join(SRC, 'styles/parts.txt'), 'utf8').split('\n')
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => `${partText(line.split(/\s+/)[0])}\n`)
    .join('');
}

module.exports = { partNames, joinedApp, joinedStyles, load };
