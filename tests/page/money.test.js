// Money text, currency symbols, escaping and badge classes.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { fmt, sym, esc, statusClass, CURRENCY_SYMBOLS, Format } =
  require('./parts').load(['format'], ['fmt', 'sym', 'esc', 'statusClass', 'CURRENCY_SYMBOLS', 'Format']);
const MONEY = require('../cases/cases').load('money-texts');

// The exact two-decimal text of a double, rounding half away from zero on its
// exact binary value: the reference the money text must match.
function exactMoney(x) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, Math.abs(x));
  const bits = view.getBigUint64(0);
  const expBits = Number((bits >> 52n) & 0x7ffn);
  let mant = bits & ((1n << 52n) - 1n);
  let exp;
  if (expBits === 0) {
    exp = -1074;
  } else {
    mant |= 1n << 52n;
    exp = expBits - 1075;
  }
  let cents;
  if (exp >= 0) {
    cents = mant * 100n * (1n << BigInt(exp));
  } else {
    const num = mant * 100n;
    const den = 1n << BigInt(-exp);
    cents = num / den;
    if (2n * (num - cents * den) >= den) cents += 1n;
  }
  const s = cents.toString().padStart(3, '0');
  return (x < 0 ? '-' : '') + s.slice(0, -2) + '.' + s.slice(-2);
}

test('money text: symbol, two decimals, no separators, minus after the symbol', () => {
  for (const [amount, code, want] of MONEY.fmt) {
    assert.equal(fmt(amount, code), want, `fmt(${String(amount)}, ${code})`);
  }
});

test('money text rounds every double as the exact reference does', () => {
  const values = [...MONEY.reference];
  let seed = 987654321;
  const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  for (let i = 0; i < 20000; i++) {
    const mag = 10 ** Math.floor(rnd() * 30 - 6);
    values.push((rnd() < 0.3 ? -1 : 1) * rnd() * mag);
    values.push(Math.floor(rnd() * 1e7) / 1000 + 0.005); // near ties of a cent
    values.push((rnd() < 0.3 ? -1 : 1) * Math.floor(rnd() * 1e6) / 8); // exact ties
  }
  const wrong = values.filter((v) => fmt(v, 'USD') !== '$' + exactMoney(v));
  assert.deepEqual(wrong.slice(0, 5).map((v) => [v, fmt(v, 'USD'), exactMoney(v)]), [],
    `${wrong.length} of ${values.length} differ`);
});

test('currency symbols: sixteen codes in table order; others stand for themselves', () => {
  assert.deepEqual(Object.keys(CURRENCY_SYMBOLS),
    ['USD', 'EUR', 'GBP', 'CAD', 'AUD', 'NGN', 'ZAR', 'KES', 'GHS', 'XOF', 'XAF', 'INR', 'MXN', 'BRL', 'JPY', 'PHP']);
  const cases = [['USD', '$'], ['GHS', 'GH₵'], ['XAF', 'FCFA'], ['PHP', '₱'], ['CHF', 'CHF'], ['usd', 'usd'],
    ['', '$'], [null, '$'], [undefined, '$'], ['toString', 'toString'], ['__proto__', '__proto__']];
  for (const [code, want] of cases) assert.equal(sym(code), want, `sym(${code})`);
});

test('escaping covers & < > " in that order and leaves single quotes', () => {
  const cases = [
    ['<a href="x">Tom & Jerry\'s</a>', '&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry\'s&lt;/a&gt;'],
    ['&lt;', '&amp;lt;'],
    [null, ''],
    [undefined, ''],
    [0, '0'],
    [12.5, '12.5'],
    [false, 'false'],
  ];
  for (const [v, want] of cases) assert.equal(esc(v), want, `esc(${String(v)})`);
});

test('badge classes', () => {
  const cases = [['sent', 'b-sent'], ['expired', 'b-expired'], ['', 'b-draft'], [null, 'b-draft'], [undefined, 'b-draft']];
  for (const [status, want] of cases) assert.equal(statusClass(status), want);
});

test('numbers in printed labels are their shortest decimal text', () => {
  assert.deepEqual([10, 12.5, 7.5, 0.1 + 0.2].map(Format.decimal), ['10', '12.5', '7.5', '0.30000000000000004']);
});
