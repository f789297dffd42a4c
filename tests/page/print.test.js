// The printed quote's markup, built from a quote record and the business profile.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { PrintMarkup } = require('./parts').load(['fields', 'format', 'quote-model', 'print-markup'], ['PrintMarkup']);

// A record as the editor reads it from its form.
function rec(fields = {}, items = [{ description: 'Oak shelf', qty: 2, price: 100 }]) {
  return {
    id: 0, quote_number: 'QT-0007', customer_name: 'Harbor Bakery', customer_email: '', customer_phone: '',
    customer_address: '', quote_date: '2026-03-02', valid_until: '', items: JSON.stringify(items),
    subtotal: 0, tax: 0, total: 0, notes: '', currency: 'USD', discount_type: 'percent', discount_value: 0,
    status: 'draft', ...fields,
  };
}
const BIZ = { name: 'Northgate Joinery', email: 'hi@northgate.test', phone: '+1 555 0100', address: '1 Mill Lane\nLeeds',
  logo: '', currency: 'USD', quote_prefix: 'QT-' };
const NOBIZ = { name: '', email: '', phone: '', address: '', logo: '', currency: 'USD', quote_prefix: 'QT-' };

function part(html, cls) {
  const m = html.match(new RegExp(`<div class="${cls}">(.*?)</div>`));
  return m ? m[1] : null;
}
// The totals table as [label, value] pairs.
function totalsRows(html) {
  const table = html.match(/<table class="totals-table">(.*?)<\/table>/)[1];
  return [...table.matchAll(/<tr(?: class="grand")?><td>(.*?)<\/td><td>(.*?)<\/td><\/tr>/g)].map((m) => [m[1], m[2]]);
}
// The item rows as [description, qty, unit price, total].
function itemRows(html) {
  const body = html.match(/<table class="items">.*?<tbody>(.*?)<\/tbody>/)[1];
  return [...body.matchAll(/<tr>(.*?)<\/tr>/g)].map((m) => [...m[1].matchAll(/<td[^>]*>(.*?)<\/td>/g)].map((c) => c[1]));
}

test('the brand block: logo, wordmark and business details', () => {
  const cases = [
    ['no logo, no name', NOBIZ, '<div class="logo">Marrowfield</div>'],
    ['no name, details set but not printed', { ...NOBIZ, email: 'a@b.test', address: 'Somewhere' },
      '<div class="logo">Marrowfield</div>'],
    ['logo without a name: the logo alone', { ...NOBIZ, logo: 'data:image/png;base64,AAAA', email: 'a@b.test' },
      '<img class="biz-logo" src="data:image/png;base64,AAAA" alt="">'],
    ['name without a logo: wordmark and details', BIZ,
      '<div class="logo">Northgate Joinery</div><div class="biz-detail">hi@northgate.test<br>+1 555 0100<br>1 Mill Lane<br>Leeds</div>'],
    ['logo and name', { ...BIZ, logo: 'data:image/png;base64,AAAA', phone: '', email: '' },
      '<img class="biz-logo" src="data:image/png;base64,AAAA" alt=""><div class="biz-name">Northgate Joinery</div>' +
      '<div class="biz-detail">1 Mill Lane<br>Leeds</div>'],
  ];
  for (const [what, biz, want] of cases) {
    const html = PrintMarkup.markup(rec(), biz);
    assert.equal(html.match(/<div class="brand-block">(.*?)<\/div><div class="invoice-meta">/)[1], want, what);
  }
});

test('the quote details: number, date, validity only when set, status stamp', () => {
  const meta = (q) => PrintMarkup.markup(rec(q), BIZ).match(/<div class="invoice-meta">(.*?)<\/div>/)[1];
  assert.equal(meta({ valid_until: '2026-04-01', status: 'accepted' }),
    '<h1>QUOTE</h1><table><tr><td>Quote #</td><td><strong>QT-0007</strong></td></tr>' +
    '<tr><td>Date</td><td>2026-03-02</td></tr><tr><td>Valid Until</td><td>2026-04-01</td></tr>' +
    '<tr><td>Status</td><td><span class="status-stamp status-accepted">Accepted</span></td></tr></table>');
  const noValid = meta({ status: '' });
  assert.ok(!noValid.includes('Valid Until'));
  assert.ok(noValid.includes('<span class="status-stamp status-draft">Draft</span>'));
});

test('the items table prints rows with content and amounts in the quote currency', () => {
  const items = [
    { description: 'Oak shelf', qty: '3', price: '12.5' },
    { description: '', qty: 1, price: 0 }, // the untouched default row prints
    { description: '', qty: '', price: 0 }, // empty quantity, no description, no price: left out
    { description: '', qty: '', price: '' }, // likewise
    { description: 'Fitting', qty: '', price: 40 }, // cleared quantity prints empty, totals at 1
    { description: 'Survey', price: 60 }, // no quantity at all prints 1
    { description: '', qty: '0', price: 5 }, // a price alone is enough
    { description: '', qty: 2, price: 0 }, // a quantity alone is enough
  ];
  const html = PrintMarkup.markup(rec({ currency: 'EUR' }, items), BIZ);
  assert.deepEqual(itemRows(html), [
    ['Oak shelf', '3', '€12.50', '€37.50'],
    ['', '1', '€0.00', '€0.00'],
    ['Fitting', '', '€40.00', '€40.00'],
    ['Survey', '1', '€60.00', '€60.00'],
    ['', '0', '€5.00', '€0.00'],
    ['', '2', '€0.00', '€0.00'],
  ]);
  assert.deepEqual(totalsRows(html), [['Subtotal', '€137.50'], ['Total', '€137.50']]);
});

test('the totals table: discount and tax rows only when set', () => {
  const cases = [
    ['10% discount on 200', { discount_type: 'percent', discount_value: 10 },
      [['Subtotal', '$200.00'], ['Discount (10%)', '-$20.00'], ['Total', '$180.00']]],
    ['flat discount: the label alone', { discount_type: 'flat', discount_value: 25 },
      [['Subtotal', '$200.00'], ['Discount', '-$25.00'], ['Total', '$175.00']]],
    ['flat discount above the subtotal, with tax', { discount_type: 'flat', discount_value: 500, tax: 10 },
      [['Subtotal', '$200.00'], ['Discount', '-$500.00'], ['Tax (10%)', '$0.00'], ['Total', '$0.00']]],
    ['discount and tax in shortest decimals', { discount_value: 12.5, tax: 7.5 },
      [['Subtotal', '$200.00'], ['Discount (12.5%)', '-$25.00'], ['Tax (7.5%)', '$13.13'], ['Total', '$188.13']]],
    ['no discount, no tax', { discount_value: 0, tax: 0 },
      [['Subtotal', '$200.00'], ['Total', '$200.00']]],
    ['negative discount and tax print no rows', { discount_value: -5, tax: -1 },
      [['Subtotal', '$200.00'], ['Total', '$207.90']]],
  ];
  for (const [what, fields, want] of cases) assert.deepEqual(totalsRows(PrintMarkup.markup(rec(fields), BIZ)), want, what);
});

test('the print currency: the quote, else the business, else USD', () => {
  const total = (q, biz) => totalsRows(PrintMarkup.markup(rec(q), biz)).pop()[1];
  assert.equal(total({ currency: 'GBP' }, BIZ), '£200.00');
  assert.equal(total({ currency: '' }, { ...BIZ, currency: 'JPY' }), '¥200.00');
  assert.equal(total({ currency: '' }, { ...BIZ, currency: '' }), '$200.00');
  assert.equal(total({ currency: 'CHF' }, BIZ), 'CHF200.00');
});

test('customer block, notes and footer', () => {
  const html = PrintMarkup.markup(rec({
    customer_email: 'orders@harbor.test', customer_address: '9 Quay St', valid_until: '2026-04-01',
    notes: 'Line one\nLine two\r\nLine three',
  }), BIZ);
  assert.equal(part(html, 'bill-to'),
    '<h3>Prepared For</h3><p><strong>Harbor Bakery</strong><br>orders@harbor.test<br>9 Quay St</p>');
  assert.equal(part(html, 'notes-block'), '<h3>Notes / Terms</h3><p>Line one<br>Line two<br>Line three</p>');
  assert.equal(part(html, 'footer-note'), 'This quote is valid until 2026-04-01. Thank you for your business.');

  const bare = PrintMarkup.markup(rec({ customer_name: '' }), BIZ);
  assert.equal(part(bare, 'bill-to'), '<h3>Prepared For</h3><p><strong></strong><br></p>');
  assert.equal(part(bare, 'notes-block'), null);
  assert.equal(part(bare, 'footer-note'), 'Thank you for your business.');
});

test('every text from the quote or the business is escaped', () => {
  const bad = '<img src=x onerror="alert(1)">&';
  const html = PrintMarkup.markup(rec({
    quote_number: bad, customer_name: bad, customer_email: bad, customer_phone: bad, customer_address: bad,
    quote_date: bad, valid_until: bad, notes: bad, status: bad, currency: bad,
  }, [{ description: bad, qty: bad, price: 1 }]), { ...BIZ, name: bad, email: bad, phone: bad, address: bad, logo: '"><b>' });
  assert.ok(!/<img src=x|<b>/.test(html), 'no markup from the texts');
  assert.ok(html.includes('&lt;img src=x onerror=&quot;alert(1)&quot;&gt;&amp;'));
  assert.ok(html.includes('src="&quot;&gt;&lt;b&gt;"'));
});

test('a line-items text that cannot be read prints no rows', () => {
  const html = PrintMarkup.markup({ ...rec(), items: 'not json' }, BIZ);
  assert.deepEqual(itemRows(html), []);
  assert.deepEqual(totalsRows(html), [['Subtotal', '$0.00'], ['Total', '$0.00']]);
});

test('the PDF file name offered for a quote number', () => {
  const cases = [['QT-0042', 'QT-0042.pdf'], ['', 'quote.pdf'], ['  ', 'quote.pdf'], ['A/B\\C:D', 'A-B-C-D.pdf'],
    [' QT 7 ', 'QT 7.pdf'], ['Q\nX', 'Q-X.pdf']];
  for (const [number, want] of cases) assert.equal(PrintMarkup.fileName(number), want, JSON.stringify(number));
});

test('the sheet fills the printable width of the paper and keeps its proportions', () => {
  // Printable areas in points with 14 mm margins.
  const cases = [
    ['A4', { width: 515.91, height: 762.52 }, { width: 760, height: 1117 }],
    ['Letter', { width: 532.63, height: 712.63 }, { width: 760, height: 1010 }],
    // Wider paper: at least 1.25 px to the point, as WebKit lays it out.
    ['A3', { width: 762.52, height: 1111.18 }, { width: 954, height: 1384 }],
    // Narrow paper: at most 2 px to the point, or WebKit would cut it.
    ['A5', { width: 340.16, height: 515.91 }, { width: 680, height: 1025 }],
  ];
  for (const [what, area, want] of cases) assert.deepEqual(PrintMarkup.sheetSize(area), want, what);
});
