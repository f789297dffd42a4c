// A page of the quote list as the program sends it, read back into list
// records: references in base64url digits of the column's width.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { ListPage } = require('./parts').load(['format', 'list-page'], ['ListPage']);

const DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

// The column of `values` by reference, in `width` digits per row.
function byRef(values, width) {
  const texts = [...new Set(values)];
  let refs = '';
  for (const v of values) {
    const ref = texts.indexOf(v);
    for (let d = width - 1; d >= 0; d--) refs += DIGITS[Math.floor(ref / 64 ** d) % 64];
  }
  return { texts, width, refs };
}

function page(records, widths = {}) {
  const out = {};
  for (const key of ['id', 'quote_number', 'customer_name', 'quote_date', 'valid_until', 'total', 'status', 'currency']) {
    const values = records.map((r) => r[key]);
    out[key] = key in widths ? byRef(values, widths[key]) : values;
  }
  return out;
}

const records = Array.from({ length: 5000 }, (_, i) => ({
  id: 5000 - i,
  quote_number: `QT-${5000 - i}`,
  customer_name: `Customer ${i % 4500}`,
  quote_date: `2026-01-${i % 70}`,
  valid_until: '',
  total: i + 0.25,
  status: ['draft', 'sent', 'accepted', 'declined'][i % 4],
  currency: 'USD',
}));

test('records come back in the list key order, whatever the widths', () => {
  const widths = { customer_name: 3, quote_date: 2, valid_until: 1, status: 1, currency: 1 };
  const got = ListPage.pageRecords(page(records, widths));
  assert.equal(JSON.stringify(got), JSON.stringify(records));
  // A wider column than needed reads the same.
  assert.deepEqual(ListPage.pageRecords(page(records, { status: 3 })), records);
  assert.deepEqual(ListPage.pageRecords(page([], widths)), []);
});

test('a malformed page fails with the column named', () => {
  const few = records.slice(0, 3);
  const ok = () => page(few, { status: 1, customer_name: 2 });
  const cases = [
    ['references one short', (c) => { c.status.refs = c.status.refs.slice(1); }, 'status'],
    ['references as numbers', (c) => { c.status.refs = [0, 1, 2]; }, 'status'],
    ['no width', (c) => { delete c.customer_name.width; }, 'customer_name'],
    ['width 4', (c) => { c.status.width = 4; c.status.refs = 'AAAAAAAAAAAA'; }, 'status'],
    ['a digit outside the alphabet', (c) => { c.status.refs = 'A=A'; }, 'status'],
    ['a digit past ASCII', (c) => { c.status.refs = 'A\u00c1A'; }, 'status'],
    ['a reference past the texts', (c) => { c.status.refs = 'AAD'; }, 'status'],
    ['a plain column one short', (c) => { c.quote_number.pop(); }, 'quote_number'],
    ['totals missing', (c) => { delete c.total; }, 'total'],
  ];
  assert.deepEqual(ListPage.pageRecords(ok()), few);
  for (const [what, spoil, key] of cases) {
    const c = ok();
    spoil(c);
    assert.throws(() => ListPage.pageRecords(c), new RegExp(`malformed at ${key}$`), what);
    // Appending to the list loaded so far, it leaves that list as it was.
    const loaded = records.slice(0, 2);
    assert.throws(() => ListPage.pageRecords(c, loaded), /malformed/, what);
    assert.deepEqual(loaded, records.slice(0, 2), what);
  }
});

test('a page appends to the list loaded so far', () => {
  const loaded = ListPage.pageRecords(page(records.slice(0, 100), { status: 1 }));
  const same = ListPage.pageRecords(page(records.slice(100), { customer_name: 3, status: 1 }), loaded);
  assert.equal(same, loaded);
  assert.equal(JSON.stringify(loaded), JSON.stringify(records));
});
