// The reports view: cards, the six-month chart in local time and the top
// customers, computed from the stored quotes as the page loads them.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const os = require('node:os');
const path = require('node:path');
const fs = require('node:fs');
const { execFileSync } = require('node:child_process');
const h = require('./lib/harness');
const p = require('./page-helpers');
const RATES = require('../cases/cases').load('report-rates');

// Kiritimati is 14 hours ahead of UTC, so local and UTC months differ for
// most of the last day of a month.
const TZ = 'Pacific/Kiritimati';

// The page cannot be given a calendar day, so for the chart cases its clock
// is pinned: `new Date()` without arguments gives the instant; dates built
// from parts stay real, and the time zone stays the program's own.
async function pinClock(d, iso) {
  await d.executeScript(
    `const Real = window.__RealDate || Date;
     window.__RealDate = Real;
     const at = Real.parse(arguments[0]);
     class Pinned extends Real {
       constructor(...a) { if (a.length) super(...a); else super(at); }
       static now() { return at; }
     }
     window.Date = Pinned;`,
    iso,
  );
}

async function unpinClock(d) {
  await d.executeScript('if (window.__RealDate) { window.Date = window.__RealDate; delete window.__RealDate; }');
}

async function openReports(d) {
  await p.clickButton(d, 'Reports');
  await h.waitFor(() => d.executeScript('return !!document.querySelector("#mainArea .report")'), { what: 'the report' });
}

// The report as the user reads it.
async function readReport(d) {
  return d.executeScript(`
    const q = (s, root) => Array.from((root || document).querySelectorAll('#mainArea ' + s));
    return {
      title: q('.report-title')[0].textContent,
      sub: q('.report-sub')[0].textContent,
      cards: q('.stat-card').map((c) => [
        c.querySelector('.stat-label').textContent,
        c.querySelector('.stat-value').textContent,
        c.querySelector('.stat-note').textContent]),
      panels: q('.panel-title').map((e) => e.textContent),
      bars: q('.chart-col').map((c) => {
        const bar = c.querySelector('.chart-bar');
        return { label: c.querySelector('.chart-label').textContent, value: c.querySelector('.chart-val').textContent,
                 height: parseFloat(bar.style.height), drawn: bar.getBoundingClientRect().height };
      }),
      top: q('.top-row').map((r) => [r.querySelector('.top-name').textContent, r.querySelector('.top-sum').textContent]),
      empty: q('.top-list')[0].textContent,
    };`);
}

// Replaces every stored quote and restarts the page on the new set.
async function storeQuotes(app, list) {
  h.sqlite(app.dbPath, 'DELETE FROM quotes');
  for (const q of list) await p.call(app.driver, 'save_quote', { quote: p.quote(q) });
  await p.reload(app.driver);
}

const acc = (customer_name, total, quote_date, extra = {}) => ({ status: 'accepted', customer_name, total, quote_date, ...extra });
const st = (status, customer_name, total, quote_date, extra = {}) => ({ status, customer_name, total, quote_date, ...extra });

// Saved oldest first; the list (and so the tie order of the top customers)
// runs newest first.
const FIXTURE = [
  acc('Harbor Bakery', 1500, '2025-11-05'),
  acc('  Harbor Bakery ', 750, '2026-01-10'),
  acc('harbor bakery', 750.5, '2026-01-20', { currency: 'USD' }),
  acc('Quay Foods', 3000, '2026-04-01', { currency: 'USD' }),
  acc('Old Mill', 9999, '2025-10-31'),
  st('sent', 'Acme Builders', 500, '2026-02-01'),
  st('sent', 'Acme Builders', 250.25, '2026-03-02'),
  st('declined', 'Lakeside Dental', 1000, '2026-03-01'),
  st('draft', 'Tidewater', 120, '2026-03-15'),
  st('draft', '   ', 80, '2026-03-16'),
  st('expired', 'Zenith', 60, '2026-04-01'),
];

test('the report sums, rates, charts and ranks a set of quotes', async () => {
  const app = await p.startWith({
    business: { name: 'Northgate', currency: 'EUR', quote_prefix: 'QT-' },
    quotes: FIXTURE,
    env: { TZ },
  });
  try {
    const d = app.driver;
    // 12:00 UTC on 31 March is already 1 April in Kiritimati.
    await pinClock(d, '2026-03-31T12:00:00Z');
    await openReports(d);
    const r = await readReport(d);
    assert.equal(r.title, 'Quotes Report');
    assert.equal(r.sub, 'Overview of your quoting activity');
    // Amounts of all currencies are added and shown in the business currency.
    assert.deepEqual(r.cards, [
      ['Accepted value', '€15999.50', '5 accepted'],
      ['Awaiting response', '€750.25', '2 sent'],
      ['Acceptance rate', '83%', '5 of 6 decided'],
      ['Total quotes', '11', '2 in draft'],
    ]);
    assert.deepEqual(r.panels, ['Accepted value — last 6 months', 'Top Customers']);

    // Months Nov..Apr local time; October's 9999 is outside, sent, declined
    // and expired quotes are not charted. Scale 3000.
    assert.deepEqual(r.bars.map((b) => [b.label, b.value]), [
      ['Nov', '€1500'],
      ['Dec', ''],
      ['Jan', '€1500.50'],
      ['Feb', ''],
      ['Mar', ''],
      ['Apr', '€3000'],
    ]);
    const heights = [70, 4, (1500.5 / 3000) * 140, 4, 4, 140];
    r.bars.forEach((b, i) => {
      assert.ok(Math.abs(b.height - heights[i]) < 1e-4, `${b.label} height ${b.height}, expected ${heights[i]}`);
      assert.ok(Math.abs(b.drawn - heights[i]) < 0.5, `${b.label} drawn ${b.drawn}`);
    });

    // Names trimmed, compared exactly; a declined quote counts; five shown.
    assert.deepEqual(r.top, [
      ['Old Mill', '€9999.00'],
      ['Quay Foods', '€3000.00'],
      ['Harbor Bakery', '€2250.00'],
      ['Lakeside Dental', '€1000.00'],
      ['harbor bakery', '€750.50'],
    ]);
    await unpinClock(d);
  } finally {
    await app.stop();
  }
});

test('the chart shows six different months ending with the local current month', async () => {
  const app = await p.startWith({ env: { TZ } });
  try {
    const d = app.driver;
    const cases = [
      // UTC instant -> the local month is the last one
      ['2026-03-31T12:00:00Z', ['Nov', 'Dec', 'Jan', 'Feb', 'Mar', 'Apr']],
      ['2026-03-31T09:00:00Z', ['Oct', 'Nov', 'Dec', 'Jan', 'Feb', 'Mar']],
      ['2026-03-30T09:00:00Z', ['Oct', 'Nov', 'Dec', 'Jan', 'Feb', 'Mar']],
      ['2026-03-29T01:00:00Z', ['Oct', 'Nov', 'Dec', 'Jan', 'Feb', 'Mar']],
      ['2024-02-29T00:00:00Z', ['Sep', 'Oct', 'Nov', 'Dec', 'Jan', 'Feb']],
      ['2026-08-31T05:00:00Z', ['Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug']],
      ['2026-12-31T00:00:00Z', ['Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']],
      ['2026-12-31T10:30:00Z', ['Aug', 'Sep', 'Oct', 'Nov', 'Dec', 'Jan']],
    ];
    for (const [at, labels] of cases) {
      await pinClock(d, at);
      await openReports(d);
      const r = await readReport(d);
      assert.deepEqual(r.bars.map((b) => b.label), labels, at);
      await unpinClock(d);
    }

    // Each month is keyed by its own year: an accepted quote in the month a
    // year earlier is not charted.
    await storeQuotes(app, [acc('A', 200, '2027-01-15'), acc('B', 100, '2026-01-15'), acc('C', 50, '2026-12-31')]);
    await pinClock(d, '2026-12-31T10:30:00Z');
    await openReports(d);
    const r = await readReport(d);
    assert.deepEqual(r.bars.map((b) => [b.label, b.value, b.height]), [
      ['Aug', '', 4], ['Sep', '', 4], ['Oct', '', 4], ['Nov', '', 4], ['Dec', '$50', 35], ['Jan', '$200', 140],
    ]);
    await unpinClock(d);

    // With the real clock: the current local month and the five before it.
    const now = new Date();
    const local = new Intl.DateTimeFormat('en-US', { timeZone: TZ, month: 'numeric' }).formatToParts(now);
    let m = Number(local.find((x) => x.type === 'month').value) - 1;
    const NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
    const expected = [];
    for (let k = 0; k < 6; k++) {
      expected.unshift(NAMES[m]);
      m -= 1;
      if (m < 0) m = 11;
    }
    await openReports(d);
    assert.deepEqual((await readReport(d)).bars.map((b) => b.label), expected);
  } finally {
    await app.stop();
  }
});

test('rates round halves up, the scale never drops below 1, and an empty report reads zero', async () => {
  const app = await p.startWith({ business: { name: 'N', currency: 'GBP', quote_prefix: 'QT-' } });
  try {
    const d = app.driver;
    const thisMonth = await d.executeScript(
      'const n = new Date(); return n.getFullYear() + "-" + String(n.getMonth() + 1).padStart(2, "0") + "-01";',
    );
    const many = (n, status) => Array.from({ length: n }, (_, i) => st(status, `${status} ${i}`, 1, thisMonth));
    for (const { what, quotes, rate, decided } of RATES.rates) {
      const list = quotes.flatMap(([status, n]) => many(n, status));
      const accepted = quotes.filter(([status]) => status === 'accepted').reduce((sum, [, n]) => sum + n, 0);
      const note = `${accepted} of ${decided} decided`;
      await storeQuotes(app, list);
      await openReports(d);
      const card = (await readReport(d)).cards[2];
      assert.deepEqual(card, ['Acceptance rate', `${rate}%`, note], what);
    }

    // Half a pound accepted this month: scale 1, so the bar is 70 px.
    await storeQuotes(app, [acc('Tiny', 0.25, thisMonth), acc('Tiny', 0.25, thisMonth)]);
    await openReports(d);
    let r = await readReport(d);
    assert.deepEqual(r.bars.slice(5).map((b) => [b.value, b.height]), [['£0.50', 70]]);
    assert.deepEqual(r.bars.slice(0, 5).map((b) => [b.value, b.height]), Array(5).fill(['', 4]));
    assert.deepEqual(r.top, [['Tiny', '£0.50']]);

    // Equal sums keep the order of first occurrence in the list (newest first).
    await storeQuotes(app, [st('draft', 'Alpha', 100, thisMonth), st('sent', 'Beta', 100, thisMonth), st('draft', 'Gamma', 40, thisMonth), st('draft', 'Alpha', 0, thisMonth)]);
    await openReports(d);
    assert.deepEqual((await readReport(d)).top.map((t) => t[0]), ['Alpha', 'Beta', 'Gamma']);

    // Nothing stored at all.
    await storeQuotes(app, []);
    await openReports(d);
    r = await readReport(d);
    assert.deepEqual(r.cards, [
      ['Accepted value', '£0.00', '0 accepted'],
      ['Awaiting response', '£0.00', '0 sent'],
      ['Acceptance rate', '0%', '0 of 0 decided'],
      ['Total quotes', '0', '0 in draft'],
    ]);
    assert.deepEqual(r.bars.map((b) => [b.value, b.height]), Array(6).fill(['', 4]));
    assert.deepEqual(r.top, []);
    assert.equal(r.empty, 'No data yet');
  } finally {
    await app.stop();
  }
});

test('showing the report ends the editor and follows the report look', async () => {
  const app = await p.startWith({
    business: { name: 'Northgate', currency: 'EUR', quote_prefix: 'QT-' },
    quotes: FIXTURE.concat([{ quote_number: 'QT-0100', customer_name: 'Open One', status: 'sent', total: 10 }]),
    env: { TZ },
  });
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0100');
    await p.type(d, 'fCustName', 'Changed but not saved');
    await pinClock(d, '2026-03-31T12:00:00Z');
    await openReports(d);
    assert.equal(await d.executeScript('return Editor.currentId'), null);
    assert.equal(await d.executeScript('return document.getElementById("fNum")'), null);
    assert.equal(await d.executeScript('return document.querySelectorAll("#quoteList .qi.selected").length'), 0);
    assert.equal(h.sqlite(app.dbPath, "SELECT customer_name FROM quotes WHERE quote_number='QT-0100'")[0].customer_name, 'Open One');

    const look = await d.executeScript(`
      const cs = (s) => getComputedStyle(document.querySelector('#mainArea ' + s));
      const pick = (s, keys) => { const c = cs(s); return Object.fromEntries(keys.map((k) => [k, c[k]])); };
      const cols = Array.from(document.querySelectorAll('#mainArea .stat-card')).map((c) => Math.round(c.getBoundingClientRect().width));
      const panels = Array.from(document.querySelectorAll('#mainArea .panel')).map((c) => c.getBoundingClientRect().width);
      return {
        report: pick('.report', ['maxWidth']),
        title: pick('.report-title', ['fontSize', 'fontWeight', 'color']),
        sub: pick('.report-sub', ['fontSize', 'color']),
        card: pick('.stat-card', ['backgroundColor', 'borderTopLeftRadius', 'paddingTop', 'boxShadow']),
        label: pick('.stat-label', ['fontSize', 'fontWeight', 'textTransform', 'color']),
        value: pick('.stat-value', ['fontSize', 'fontWeight', 'color']),
        note: pick('.stat-note', ['fontSize', 'color']),
        panelTitle: pick('.panel-title', ['fontSize', 'fontWeight', 'textTransform', 'color']),
        chart: pick('.chart', ['height']),
        bar: pick('.chart-bar', ['backgroundImage', 'borderTopLeftRadius', 'borderBottomLeftRadius']),
        val: pick('.chart-val', ['fontSize', 'fontWeight', 'color']),
        month: pick('.chart-label', ['fontSize', 'fontWeight', 'color']),
        topRow: pick('.top-row', ['backgroundColor', 'borderTopLeftRadius', 'fontSize']),
        topName: pick('.top-name', ['fontWeight', 'color']),
        topSum: pick('.top-sum', ['fontWeight', 'color']),
        equalCards: new Set(cols).size === 1,
        panelRatio: panels[0] / panels[1],
      };`);
    assert.deepEqual(look.report, { maxWidth: '900px' });
    assert.deepEqual(look.title, { fontSize: '24px', fontWeight: '900', color: 'rgb(0, 30, 125)' });
    assert.deepEqual(look.sub, { fontSize: '14px', color: 'rgb(107, 114, 128)' });
    assert.deepEqual(look.card, {
      backgroundColor: 'rgb(255, 255, 255)', borderTopLeftRadius: '12px', paddingTop: '20px',
      boxShadow: 'rgba(0, 0, 0, 0.008) 0px 0px 0px 2px, rgba(0, 0, 0, 0.016) 0px 1px 0px 1px, rgba(0, 0, 0, 0.008) 0px 4px 0px -1px',
    });
    assert.deepEqual(look.label, { fontSize: '11px', fontWeight: '700', textTransform: 'uppercase', color: 'rgb(107, 114, 128)' });
    assert.deepEqual(look.value, { fontSize: '24px', fontWeight: '900', color: 'rgb(0, 30, 125)' });
    assert.deepEqual(look.note, { fontSize: '12px', color: 'rgb(156, 163, 175)' });
    assert.deepEqual(look.panelTitle, { fontSize: '12px', fontWeight: '700', textTransform: 'uppercase', color: 'rgb(107, 114, 128)' });
    assert.deepEqual(look.chart, { height: '180px' });
    assert.match(look.bar.backgroundImage, /linear-gradient\(rgb\(23, 104, 255\), rgb\(14, 82, 217\)\)/);
    assert.equal(look.bar.borderTopLeftRadius, '6px');
    assert.equal(look.bar.borderBottomLeftRadius, '0px');
    assert.deepEqual(look.val, { fontSize: '10px', fontWeight: '700', color: 'rgb(0, 30, 125)' });
    assert.deepEqual(look.month, { fontSize: '11px', fontWeight: '600', color: 'rgb(107, 114, 128)' });
    assert.deepEqual(look.topRow, { backgroundColor: 'rgb(249, 250, 251)', borderTopLeftRadius: '8px', fontSize: '13px' });
    assert.deepEqual(look.topName, { fontWeight: '700', color: 'rgb(0, 30, 125)' });
    assert.deepEqual(look.topSum, { fontWeight: '700', color: 'rgb(23, 104, 255)' });
    assert.ok(look.equalCards, 'four equal card columns');
    assert.ok(Math.abs(look.panelRatio - 1.2) < 0.02, `panel ratio ${look.panelRatio}`);

    // A picture for a person to look at, taken from the X server: WebDriver's
    // own screenshot now and then never answers.
    const shot = path.join(os.tmpdir(), 'quotes-e2e-report.png');
    execFileSync('import', ['-display', app.display, '-window', 'root', shot], { timeout: 20000 });
    assert.ok(fs.statSync(shot).size > 0);
    await unpinClock(d);
  } finally {
    await app.stop();
  }
});
