// Report figures from list records: cards, the six-month chart, top customers.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { ReportFigures } = require('./parts').load(['format', 'report-figures'], ['ReportFigures']);

const NOW = new Date(2026, 2, 15, 12, 0, 0); // 15 March 2026, local time
const q = (status, total, quote_date = '2026-03-10', customer_name = '') => ({ status, total, quote_date, customer_name });
const many = (n, status) => Array.from({ length: n }, () => q(status, 1));
const RATES = require('../cases/cases').load('report-rates');

test('with no quotes everything is zero and the bars are 4 px', () => {
  const f = ReportFigures.figures([], NOW);
  assert.deepEqual([f.count, f.counts, f.sums, f.decided, f.rate, f.top],
    [0, { accepted: 0, sent: 0, declined: 0, draft: 0 }, { accepted: 0, sent: 0, declined: 0, draft: 0 }, 0, 0, []]);
  assert.deepEqual(f.months.map((m) => [m.key, m.label, m.value, m.height]), [
    ['2025-10', 'Oct', 0, 4], ['2025-11', 'Nov', 0, 4], ['2025-12', 'Dec', 0, 4],
    ['2026-01', 'Jan', 0, 4], ['2026-02', 'Feb', 0, 4], ['2026-03', 'Mar', 0, 4],
  ]);
});

test('the acceptance rate: accepted of decided, whole percent, halves up', () => {
  for (const { what, quotes, rate, decided } of RATES.rates) {
    const list = quotes.flatMap(([status, n]) => many(n, status));
    const f = ReportFigures.figures(list, NOW);
    assert.equal(f.rate, rate, what);
    assert.equal(f.decided, decided, what);
  }
});

test('groups, sums and counts; other statuses count only in the total', () => {
  const list = [q('accepted', 100), q('accepted', '50.5'), q('sent', 20), q('declined', 1000), q('draft', null),
    q('draft', 7), q('expired', 99), q('', 5), q('Accepted', 3)];
  const f = ReportFigures.figures(list, NOW);
  assert.equal(f.count, 9);
  assert.deepEqual(f.counts, { accepted: 2, sent: 1, declined: 1, draft: 2 });
  assert.deepEqual(f.sums, { accepted: 150.5, sent: 20, declined: 1000, draft: 7 });
});

test('the chart: accepted value per local month of the last six, scaled to 140 px', () => {
  const list = [
    q('accepted', 1500, '2026-03-01'), q('accepted', 500, '2026-03-31'), q('accepted', 1000, '2026-01-20'),
    q('accepted', 250, '2025-10-05'),
    q('accepted', 9999, '2025-09-30'), // before the six months
    q('accepted', 9999, '2026-04-01'), // after
    q('declined', 9999, '2026-02-10'), q('sent', 9999, '2026-02-10'),
    q('accepted', 9999, ''), q('accepted', 9999, '03/2026'),
  ];
  const f = ReportFigures.figures(list, NOW);
  assert.deepEqual(f.months.map((m) => [m.key, m.value, m.height]), [
    ['2025-10', 250, 17.5], ['2025-11', 0, 4], ['2025-12', 0, 4], ['2026-01', 1000, 70], ['2026-02', 0, 4], ['2026-03', 2000, 140],
  ]);
});

test('the scale is never below 1', () => {
  const f = ReportFigures.figures([q('accepted', 0.25), q('accepted', 0.25)], NOW);
  assert.equal(f.scale, 1);
  assert.equal(f.months[5].height, 70);
});

test('the six months stay consecutive at every month end and across the year', () => {
  const cases = [
    [new Date(2026, 2, 31), ['2025-10', '2025-11', '2025-12', '2026-01', '2026-02', '2026-03']],
    [new Date(2026, 4, 31), ['2025-12', '2026-01', '2026-02', '2026-03', '2026-04', '2026-05']],
    [new Date(2026, 7, 30), ['2026-03', '2026-04', '2026-05', '2026-06', '2026-07', '2026-08']],
    [new Date(2024, 6, 29), ['2024-02', '2024-03', '2024-04', '2024-05', '2024-06', '2024-07']],
    [new Date(2027, 0, 1, 0, 0, 1), ['2026-08', '2026-09', '2026-10', '2026-11', '2026-12', '2027-01']],
  ];
  for (const [now, keys] of cases) assert.deepEqual(ReportFigures.figures([], now).months.map((m) => m.key), keys, String(now));
  assert.deepEqual(ReportFigures.figures([], new Date(2026, 11, 31)).months.map((m) => m.label),
    ['Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']);
});

test('top customers: trimmed names compared exactly, all statuses, five largest, ties by first appearance', () => {
  const list = [
    q('declined', 1000, '', 'Harbor Bakery'),
    q('draft', 200, '', '  Harbor Bakery '),
    q('sent', 300, '', 'harbor bakery'),
    q('accepted', 300, '', 'Kiln & Co'),
    q('accepted', 50, '', 'Ash'),
    q('accepted', 40, '', 'Birch'),
    q('accepted', 30, '', 'Cedar'),
    q('accepted', 999, '', '   '),
    q('accepted', 999, '', ''),
    q('accepted', 999, ''),
  ];
  assert.deepEqual(ReportFigures.figures(list, NOW).top, [
    { name: 'Harbor Bakery', sum: 1200 }, { name: 'harbor bakery', sum: 300 }, { name: 'Kiln & Co', sum: 300 },
    { name: 'Ash', sum: 50 }, { name: 'Birch', sum: 40 },
  ]);
});

test('bar value texts drop a trailing .00', () => {
  const cases = [[1500, '$1500'], [1500.5, '$1500.50'], [0.004, '$0'], [0, ''], [-3, '']];
  for (const [value, want] of cases) assert.equal(ReportFigures.barLabel(value, 'USD'), want, String(value));
  assert.equal(ReportFigures.barLabel(12, 'EUR'), '€12');
});

test('the report markup: cards in the business currency, empty panels', () => {
  const html = ReportFigures.markup(ReportFigures.figures([], NOW), 'EUR');
  const cards = [...html.matchAll(/<div class="stat-label">(.*?)<\/div><div class="stat-value">(.*?)<\/div><div class="stat-note">(.*?)<\/div>/g)]
    .map((m) => m.slice(1));
  assert.deepEqual(cards, [
    ['Accepted value', '€0.00', '0 accepted'], ['Awaiting response', '€0.00', '0 sent'],
    ['Acceptance rate', '0%', '0 of 0 decided'], ['Total quotes', '0', '0 in draft'],
  ]);
  assert.ok(html.includes('<div class="no-data">No data yet</div>'));
  assert.equal((html.match(/<div class="chart-val"><\/div><div class="chart-bar" style="height:4px">/g) || []).length, 6);

  const named = ReportFigures.markup(ReportFigures.figures([q('accepted', 12, '2026-03-01', '<b>Ann</b>')], NOW), 'USD');
  assert.ok(named.includes('<span class="top-name" title="&lt;b&gt;Ann&lt;/b&gt;">&lt;b&gt;Ann&lt;/b&gt;</span><span class="top-sum">$12.00</span>'));
  assert.ok(named.includes('<div class="chart-val" title="$12">$12</div><div class="chart-bar" style="height:140px"></div><div class="chart-label">Mar</div>'));
});
