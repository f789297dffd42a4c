// Numbers the page and the program must agree on, each written once in C++
// and once in the page: read from both sources' text, so a change to one
// side alone fails here rather than in use.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '../..');
const read = (file) => fs.readFileSync(path.join(ROOT, file), 'utf8');

// The value of the C++ constant `name` in `file` ("inline constexpr int64_t kListPage = 50000;").
function cppConstant(file, name) {
  const m = read(file).match(new RegExp(`constexpr\\s+[\\w:]+\\s+${name}\\s*=\\s*(\\d+)\\s*;`));
  assert.ok(m, `${name} not found in ${file}`);
  return Number(m[1]);
}

// Every number that `pattern` (one capture) finds in `file`; at least one.
function pageNumbers(file, pattern) {
  const found = [...read(file).matchAll(pattern)].map((m) => Number(m[1]));
  assert.ok(found.length > 0, `${pattern} not found in ${file}`);
  return found;
}

test('the list page sizes the page asks for are the ones the program reads ahead', () => {
  const cases = [
    { page: /\bFIRST_PAGE\s*[:=]\s*(\d+)/g, cpp: 'kListFirstPage' },
    { page: /\bPAGE\s*[:=]\s*(\d+)/g, cpp: 'kListPage' },
  ];
  for (const c of cases) {
    const expected = cppConstant('host/src/core/commands.h', c.cpp);
    assert.deepEqual(new Set(pageNumbers('src/app/quote-list.js', c.page)), new Set([expected]), c.cpp);
  }
});

test('the help and the backups dialog say as many kept copies as the rotation keeps', () => {
  const kept = cppConstant('host/src/core/backup_names.h', 'kKeptAutomaticCopies');
  for (const file of ['src/app/help-dialog.js', 'src/index.html']) {
    assert.deepEqual(new Set(pageNumbers(file, /newest (\d+)/g)), new Set([kept]), file);
  }
});
