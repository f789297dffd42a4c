// The quote model: line items, the totals rule and its rounding, numbering.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { QuoteModel } = require('./parts').load(['fields', 'format', 'quote-model'], ['QuoteModel']);

const rows = (...r) => r.map(([qty, price]) => ({ description: '', qty, price }));

test('line totals read numbers and numeric texts; a cleared quantity counts as 1', () => {
  const cases = [
    [{ qty: 2, price: 50 }, 100],
    [{ qty: '3', price: '12.5' }, 37.5],
    [{ qty: '', price: 50 }, 50],
    [{ price: 50 }, 50],
    [{ qty: null, price: 50 }, 50],
    [{ qty: '0', price: 50 }, 0],
    [{ qty: 0, price: 50 }, 0],
    [{ qty: 2, price: '' }, 0],
    [{ qty: 2 }, 0],
    [{ qty: 'abc', price: 50 }, 0],
    [{ qty: '2 boxes', price: 5 }, 10],
    [{ qty: 1.5, price: 0.1 }, 1.5 * 0.1],
  ];
  for (const [row, want] of cases) assert.equal(QuoteModel.lineTotal(row), want, JSON.stringify(row));
});

test('totals: subtotal, discount floored at zero, tax on the discounted amount', () => {
  const cases = [
    // what, rows, record, subtotal, total
    ['10% off and 7.5% tax', rows([2, 50]), { discount_type: 'percent', discount_value: 10, tax: 7.5 }, 100, 96.75],
    ['flat discount', rows([1, 80], [2, 10]), { discount_type: 'flat', discount_value: 30, tax: 0 }, 100, 70],
    ['flat above the subtotal, any tax', rows([1, 20]), { discount_type: 'flat', discount_value: 30, tax: 10 }, 20, 0],
    ['percent above 100', rows([1, 20]), { discount_type: 'percent', discount_value: 150, tax: 10 }, 20, 0],
    ['negative discount is used as it is', rows([1, 100]), { discount_type: 'percent', discount_value: -10, tax: 0 }, 100, 110],
    ['tax above 100 is used as it is', rows([1, 100]), { discount_value: 0, tax: 150 }, 100, 250],
    ['no discount type means percent', rows([1, 200]), { discount_value: 10, tax: 0 }, 200, 180],
    ['discount and tax as texts', rows([1, 200]), { discount_type: 'flat', discount_value: '50', tax: '10' }, 200, 165],
    ['missing discount and tax', rows([1, 200]), {}, 200, 200],
    ['no rows', [], { discount_type: 'flat', discount_value: 5, tax: 20 }, 0, 0],
    ['cleared quantity', rows(['', 40]), { tax: 0 }, 40, 40],
  ];
  for (const [what, items, q, S, total] of cases) {
    const t = QuoteModel.totals(items, q);
    assert.equal(t.S, S, `${what}: subtotal`);
    assert.equal(t.total, total, `${what}: total`);
  }
});

test('totals carry the discount and tax amounts the printed quote shows', () => {
  const t = QuoteModel.totals(rows([1, 200]), { discount_type: 'percent', discount_value: 10, tax: 5 });
  assert.deepEqual(t, { S: 200, D: 10, type: 'percent', discount: 20, A: 180, T: 5, taxAmount: 9, total: 189 });
});

test('nothing is rounded on the way; the stored amounts round as the money text does', () => {
  const t = QuoteModel.totals(rows([1, 0.1], [1, 0.2]), { tax: 0 });
  assert.equal(t.S, 0.1 + 0.2);
  assert.equal(QuoteModel.roundMoney(t.S), 0.3);
  const cases = [[96.75, 96.75], [0.125, 0.13], [1.005, 1], [2.675, 2.67], [-0.125, -0.13], [1 / 3, 0.33], [1e21, 1e21], [NaN, 0]];
  for (const [n, want] of cases) assert.equal(QuoteModel.roundMoney(n), want, `roundMoney(${n})`);
});

test('numbering a new quote', () => {
  const nums = (...n) => n.map((quote_number) => ({ quote_number }));
  const nine = Array.from({ length: 9 }, (_, i) => `QT-000${i + 1}`);
  const cases = [
    ['QT-0001 to QT-0009', nums(...nine), 'QT-', 'QT-0010'],
    ['no quotes', [], 'QT-', 'QT-0001'],
    ['after QT-9999', nums('QT-9999'), 'QT-', 'QT-10000'],
    ['other prefixes count', nums('INV-0042', 'QT-0003'), 'QT-', 'QT-0043'],
    ['the largest, not the newest', nums('QT-0002', 'QT-0007', 'QT-0005'), 'QT-', 'QT-0008'],
    ['digits in the prefix are read back', nums('Q2-0001'), 'Q2-', 'Q2-20002'],
    ['an empty prefix is QT-', nums('QT-0004'), '', 'QT-0005'],
    ['a missing prefix is QT-', [], null, 'QT-0001'],
    ['numbers without digits count as 0', nums('Draft', '', null, undefined), 'QT-', 'QT-0001'],
    ['all digits, wherever they stand', nums('A1-B2-C3'), 'QT-', 'QT-0124'],
    ['past 2^53, exactly', nums('QT-99999999999999999999'), 'QT-', 'QT-100000000000000000000'],
    ['non-ASCII digits are not digits', nums('QT-٣٣'), 'QT-', 'QT-0001'],
  ];
  for (const [what, list, prefix, want] of cases) assert.equal(QuoteModel.nextNumber(list, prefix), want, what);
});

test('line-items text: the default row when empty, null when it is not an array of rows', () => {
  const def = [{ description: '', qty: 1, price: 0 }];
  const cases = [
    ['', def],
    [null, def],
    [undefined, def],
    ['[]', []],
    ['[{"description":"Oak","qty":"3","price":12.5}]', [{ description: 'Oak', qty: '3', price: 12.5 }]],
    ['[{}]', [{}]],
    ['not json', null],
    ['{"description":"x"}', null],
    ['[1,2]', null],
    ['[[]]', null],
    ['[null]', null],
    ['"[]"', null],
  ];
  for (const [text, want] of cases) assert.deepEqual(QuoteModel.parseItems(text), want, String(text));
  assert.equal(QuoteModel.DEFAULT_ITEMS, '[{"description":"","qty":1,"price":0}]');
  assert.equal(JSON.stringify([QuoteModel.newRow()]), QuoteModel.DEFAULT_ITEMS);
});

test('a new quote starts as a draft of one empty row in the given currency', () => {
  assert.deepEqual(QuoteModel.fresh('QT-0003', '2026-03-01', 'EUR'), {
    quote_number: 'QT-0003', quote_date: '2026-03-01', status: 'draft',
    items: '[{"description":"","qty":1,"price":0}]', currency: 'EUR',
    discount_type: 'percent', discount_value: 0, tax: 0,
  });
});

test('finding a list record by id compares numbers', () => {
  const list = [{ id: 3 }, { id: 12 }];
  assert.equal(QuoteModel.find(list, '12'), list[1]);
  assert.equal(QuoteModel.find(list, 3), list[0]);
  assert.equal(QuoteModel.find(list, 4), null);
  assert.equal(QuoteModel.find([], 1), null);
});

test('a quote is refused before saving when a number field is not a number or an amount is past the largest double', () => {
  const cases = [
    // what, rows, record, unreadable field labels, refusal (null: it may be saved)
    ['ordinary amounts', rows([2, 50]), { tax: 7.5 }, [], null],
    ['the largest finite total', rows([1, Number.MAX_VALUE]), { tax: 0 }, [], null],
    ['a huge flat discount floors at 0', rows([1, 5]), { discount_type: 'flat', discount_value: 1e308, tax: 0 }, [], null],
    ['1e308 × 10', rows([10, 1e308]), { tax: 0 }, [],
      'The amounts are too large to work out (line 1, subtotal, total). Check the quantities and prices.'],
    ['two lines that only overflow together', rows([1, 1e308], [1, 1e308]), { tax: 0 }, [],
      'The amounts are too large to work out (subtotal, total). Check the quantities and prices.'],
    ['tax past the largest double', rows([1, 1e308]), { tax: 200 }, [],
      'The amounts are too large to work out (total). Check the quantities and prices.'],
    ['a stored "Infinity" price', rows([0, 'Infinity']), { tax: 0 }, [],
      'The amounts are too large to work out (line 1, subtotal, total). Check the quantities and prices.'],
    ['unreadable fields are named first, in order', rows([10, 1e308]), { tax: 0 }, ['Unit Price on line 1', 'Tax %'],
      'Not a number: Unit Price on line 1, Tax %. Type digits with a "." for decimals, for example 1.5.'],
  ];
  for (const [what, items, q, unreadable, want] of cases) {
    assert.equal(QuoteModel.saveProblem(items, q, unreadable), want, what);
  }
  assert.equal(QuoteModel.fieldLabel('qty', 0), 'Qty on line 1');
  assert.equal(QuoteModel.fieldLabel('price', 2), 'Unit Price on line 3');
});
