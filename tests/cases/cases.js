// The case tables shared by the page's unit tests (tests/page) and the
// end-to-end tests (tests/e2e): one JSON file per behaviour, so each layer
// checks the same cases.
//
// JSON has no NaN, Infinity or undefined; a table writes them as
// {"js": "NaN"}, {"js": "Infinity"}, {"js": "-Infinity"} or
// {"js": "undefined"}. load() gives them back as values; a test that hands
// cases to the page through WebDriver (which has no such values either)
// sends them as written and puts PAGE_VALUE in front of its script to read
// them there.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const SPECIAL = { NaN, Infinity, '-Infinity': -Infinity, undefined };

function isSpecial(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v) &&
    Object.keys(v).length === 1 && Object.hasOwn(SPECIAL, v.js);
}

// Replaces every {"js": …} in `v` (arrays and objects walked) by its value.
function revive(v) {
  if (isSpecial(v)) return SPECIAL[v.js];
  if (Array.isArray(v)) return v.map(revive);
  if (v !== null && typeof v === 'object') {
    return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, revive(x)]));
  }
  return v;
}

// The table `name` (tests/cases/<name>.json), special values revived.
function load(name) {
  return revive(JSON.parse(fs.readFileSync(path.join(__dirname, `${name}.json`), 'utf8')));
}

// The table as written, for sending to the page.
function raw(name) {
  return JSON.parse(fs.readFileSync(path.join(__dirname, `${name}.json`), 'utf8'));
}

// A function `value` for a page script: value(x) is x with {"js": …} read.
const PAGE_VALUE = `const value = (x) => (x !== null && typeof x === 'object' && Object.keys(x).length === 1 &&
  ['NaN', 'Infinity', '-Infinity', 'undefined'].includes(x.js))
  ? ({ NaN: NaN, Infinity: Infinity, '-Infinity': -Infinity, undefined: undefined })[x.js] : x;\n`;

module.exports = { load, raw, PAGE_VALUE };
