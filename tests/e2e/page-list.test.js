// The main page: start-up, the quote list with its counts, tabs and search,
// the toast, the promotional link and the CSV export.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { By } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');
const cases = require('../cases/cases');

test('an empty start shows the frame, zero counts and the placeholder', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    assert.equal(await d.getTitle(), 'Marrowfield Quotes');
    const topButtons = await d.executeScript(
      'return Array.from(document.querySelectorAll(".top-actions button")).map((b) => b.textContent)',
    );
    assert.deepEqual(topButtons, ['Reports', 'Customers', 'Catalog', 'Export CSV', 'Business', 'Backups', '+ New']);
    assert.equal(await d.findElement(By.css('.brand-name')).getText(), 'Marrowfield Quotes');
    assert.equal(await d.findElement(By.id('searchInput')).getAttribute('placeholder'), 'Search quotes…');
    assert.deepEqual(await p.counts(d), { cAll: '0', cDraft: '0', cSent: '0', cAccepted: '0', cDeclined: '0' });
    assert.equal(await p.text(d, 'quoteList'), 'No quotes match this filter.');
    assert.equal(await d.findElement(By.css('#mainArea .ph-text')).getText(), 'Select a quote or create a new one');
    assert.equal(await d.findElement(By.css('.promo')).getText(), '\u2726 Get the full Marrowfield toolkit \u2192');
    const tabs = await d.executeScript(
      'return Array.from(document.querySelectorAll(".tabs .tab")).map((b) => [b.firstChild.textContent.trim(), b.classList.contains("active")])',
    );
    assert.deepEqual(tabs, [['All', true], ['Draft', false], ['Sent', false], ['Accepted', false], ['Declined', false]]);
  } finally {
    await app.stop();
  }
});

// Saved oldest first; the list shows them newest first.
const FIXTURE = [
  { quote_number: 'QT-0001', customer_name: 'Harbor Bakery', status: 'draft', total: 150, quote_date: '2026-03-01' },
  { quote_number: 'QT-0002', customer_name: 'Acme Builders', status: 'sent', total: 1240.5, quote_date: '2026-03-02' },
  { quote_number: 'QT-0003', customer_name: 'Lakeside Dental', status: 'accepted', total: 980, quote_date: '2026-03-03' },
  { quote_number: 'QT-0004', customer_name: 'Bright & Co <b>x</b>', status: 'declined', total: 45.99, quote_date: '2026-03-04' },
  { quote_number: 'QT-0005', customer_name: 'Orchard Cafe', status: 'expired', total: 300, quote_date: '2026-03-05' },
  { quote_number: '', customer_name: '', status: '', total: 0.125, quote_date: '' },
  { quote_number: 'QT-0007', customer_name: 'Zurich Clocks', status: 'accepted', total: 12, currency: 'CHF', quote_date: '2026-03-07' },
  { quote_number: 'QT-0008', customer_name: 'Harbor Bakery Annex', status: 'sent', total: 20, quote_date: '2026-03-08' },
];
const ALL_COUNTS = { cAll: '8', cDraft: '1', cSent: '2', cAccepted: '2', cDeclined: '1' };

async function startFixture() {
  const app = await p.startWith({
    business: { name: 'Northgate Joinery', currency: 'EUR', quote_prefix: 'QT-' },
    quotes: FIXTURE,
  });
  // A quote stored without a currency of its own shows the business currency.
  h.sqlite(app.dbPath, "UPDATE quotes SET currency='' WHERE quote_number='QT-0008'");
  await p.reload(app.driver);
  return app;
}

const numbers = async (d) => (await p.listItems(d)).map((i) => i.number);

test('the list draws every stored quote with its texts, badge and money', async () => {
  const app = await startFixture();
  try {
    const d = app.driver;
    const items = await p.listItems(d);
    assert.deepEqual(
      items.map((i) => [i.number, i.customer, i.badge, i.badgeClass, i.date, i.total]),
      [
        ['QT-0008', 'Harbor Bakery Annex', 'sent', 'badge b-sent', '2026-03-08', '€20.00'],
        ['QT-0007', 'Zurich Clocks', 'accepted', 'badge b-accepted', '2026-03-07', 'CHF12.00'],
        ['Draft', 'No customer', 'draft', 'badge b-draft', '', '$0.13'],
        ['QT-0005', 'Orchard Cafe', 'expired', 'badge b-expired', '2026-03-05', '$300.00'],
        ['QT-0004', 'Bright & Co <b>x</b>', 'declined', 'badge b-declined', '2026-03-04', '$45.99'],
        ['QT-0003', 'Lakeside Dental', 'accepted', 'badge b-accepted', '2026-03-03', '$980.00'],
        ['QT-0002', 'Acme Builders', 'sent', 'badge b-sent', '2026-03-02', '$1240.50'],
        ['QT-0001', 'Harbor Bakery', 'draft', 'badge b-draft', '2026-03-01', '$150.00'],
      ],
    );
    // The customer text with markup is shown as text, not as markup.
    assert.equal(await d.executeScript('return document.querySelectorAll("#quoteList b").length'), 0);
    // Badges read in upper case.
    assert.equal(await d.findElement(By.css('#quoteList .badge')).getText(), 'SENT');
    assert.deepEqual(await p.counts(d), ALL_COUNTS);
  } finally {
    await app.stop();
  }
});

test('tabs and search narrow the list while the counts stay the same', async () => {
  const app = await startFixture();
  try {
    const d = app.driver;
    const tabCases = [
      ['Draft', ['QT-0001']],
      ['Sent', ['QT-0008', 'QT-0002']],
      ['Accepted', ['QT-0007', 'QT-0003']],
      ['Declined', ['QT-0004']],
      ['All', ['QT-0008', 'QT-0007', 'Draft', 'QT-0005', 'QT-0004', 'QT-0003', 'QT-0002', 'QT-0001']],
    ];
    for (const [tab, expected] of tabCases) {
      await d.findElement(By.xpath(`//div[@class='tabs']/button[starts-with(normalize-space(), '${tab} ')]`)).click();
      assert.deepEqual(await numbers(d), expected, `tab ${tab}`);
      const active = await d.executeScript(
        'return Array.from(document.querySelectorAll(".tabs .tab.active")).map((b) => b.getAttribute("data-filter"))',
      );
      assert.deepEqual(active, [tab.toLowerCase()]);
      assert.deepEqual(await p.counts(d), ALL_COUNTS, `counts under ${tab}`);
    }

    const searchCases = [
      ['qt-00', ['QT-0008', 'QT-0007', 'QT-0005', 'QT-0004', 'QT-0003', 'QT-0002', 'QT-0001']],
      ['harbor', ['QT-0008', 'QT-0001']],
      ['HARBOR', ['QT-0008', 'QT-0001']],
      ['bakery ', ['QT-0008']], // the trailing space is part of the query
      ['0004', ['QT-0004']],
      ['<b>', ['QT-0004']],
    ];
    for (const [query, expected] of searchCases) {
      await p.type(d, 'searchInput', query);
      assert.deepEqual(await numbers(d), expected, `search "${query}"`);
      assert.deepEqual(await p.counts(d), ALL_COUNTS, `counts while searching "${query}"`);
    }

    await p.type(d, 'searchInput', 'zzz');
    assert.equal(await p.text(d, 'quoteList'), 'No quotes match this filter.');

    // Search and tab together.
    await p.type(d, 'searchInput', 'harbor');
    await d.findElement(By.xpath("//div[@class='tabs']/button[starts-with(normalize-space(), 'Sent ')]")).click();
    assert.deepEqual(await numbers(d), ['QT-0008']);
    await d.findElement(By.xpath("//div[@class='tabs']/button[starts-with(normalize-space(), 'Declined ')]")).click();
    assert.equal(await p.text(d, 'quoteList'), 'No quotes match this filter.');
    assert.deepEqual(await p.counts(d), ALL_COUNTS);
  } finally {
    await app.stop();
  }
});

test('a click on an item opens it and moves the selection mark', async () => {
  const app = await startFixture();
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0003');
    let items = await p.listItems(d);
    assert.deepEqual(items.filter((i) => i.selected).map((i) => i.number), ['QT-0003']);
    assert.equal(await p.value(d, 'fCustName'), 'Lakeside Dental');

    await p.openQuoteByNumber(d, 'QT-0007');
    items = await p.listItems(d);
    assert.deepEqual(items.filter((i) => i.selected).map((i) => i.number), ['QT-0007']);
    assert.equal(await p.value(d, 'fCurrency'), 'CHF', 'a code outside the table stays selected');

    // The reports take the main area and clear the selection.
    await p.clickButton(d, 'Reports');
    await h.waitFor(async () => (await p.listItems(d)).every((i) => !i.selected), { what: 'no selection' });
  } finally {
    await app.stop();
  }
});

test('a newer toast does not cancel the hiding timer of an older one', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    // Shown at 0 ms and 1000 ms; the first timer hides the toast at 2500 ms.
    const states = await d.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const t = document.getElementById('toast');
      const seen = [];
      showToast('first');
      setTimeout(() => { showToast('second'); }, 1000);
      setTimeout(() => seen.push([t.textContent, t.classList.contains('show')]), 2000);
      setTimeout(() => { seen.push([t.textContent, t.classList.contains('show')]); done(seen); }, 3000);`);
    assert.deepEqual(states, [['second', true], ['second', false]]);
  } finally {
    await app.stop();
  }
});

test('the promotional link hands the toolkit page to the system', async () => {
  const log = path.join(require('node:os').tmpdir(), `quotes-promo-${process.pid}.log`);
  fs.rmSync(log, { force: true });
  const app = await p.startWith({ setup: (dirs) => h.installUrlHandler(dirs, 'https', log) });
  try {
    const d = app.driver;
    const before = await d.getCurrentUrl();
    await d.findElement(By.css('.promo')).click();
    await h.waitFor(() => fs.existsSync(log) && fs.readFileSync(log, 'utf8').trim(), { what: 'the opened link' });
    assert.equal(fs.readFileSync(log, 'utf8'), 'https://marrowfield.app/toolkit\n');
    assert.equal(await d.getCurrentUrl(), before, 'the page stays where it is');
    assert.equal(
      await d.executeScript('return document.querySelector(".tagline").textContent'),
      'Invoices · Receipts · Timesheets',
    );
  } finally {
    await app.stop();
    fs.rmSync(log, { force: true });
  }
});

// The save dialog is GTK's own (untitled); xdotool plays the user in it.
function visibleWindows(app) {
  try {
    return h.xdotool(app.display, 'search', '--onlyvisible', '--name', '.*').trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

async function exportWith(app, keys) {
  const before = new Set(visibleWindows(app));
  await p.clickButton(app.driver, 'Export CSV');
  const ids = await h.waitFor(
    () => {
      const fresh = visibleWindows(app).filter((w) => !before.has(w));
      return fresh.length ? fresh : null;
    },
    { timeout: 15000, what: 'the save dialog' },
  );
  // Viewable means mapped, which GTK asks for after the dialog's initial
  // focus is set; X then delivers the keys in order once it has the focus.
  h.xdotool(app.display, 'windowfocus', '--sync', ids[ids.length - 1]);
  for (const k of keys) {
    if (k.type) h.xdotool(app.display, 'type', '--delay', '20', k.type);
    else h.xdotool(app.display, 'key', k.key);
  }
}

test('Export CSV reports the saved path, a cancel and a failure', async () => {
  const app = await startFixture();
  try {
    const d = app.driver;
    const out = path.join(app.root, 'export.csv');

    await exportWith(app, [{ key: 'ctrl+a' }, { type: out }, { key: 'Return' }]);
    await p.toast(d, `Saved: ${out}`);
    assert.match(fs.readFileSync(out, 'utf8'), /QT-0008/);

    await exportWith(app, [{ key: 'Escape' }]);
    await p.toast(d, 'Export cancelled');

    // A database the export cannot read.
    h.sqlite(app.dbPath, 'ALTER TABLE quotes RENAME TO quotes_away');
    await p.clickButton(d, 'Export CSV');
    await p.toast(d, 'Export failed');
    h.sqlite(app.dbPath, 'ALTER TABLE quotes_away RENAME TO quotes');
  } finally {
    await app.stop();
  }
});

test('a long list scrolls through every quote and keeps its place when one is opened', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    const N = 500;
    h.sqlite(
      app.dbPath,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${N})
       INSERT INTO quotes (quote_number, customer_name, quote_date, total, status, currency)
       SELECT printf('QT-%04d', i), 'Customer ' || i, '2026-01-01', i, 'sent', 'USD' FROM n;`,
    );
    await p.reload(d);
    assert.equal((await p.counts(d)).cAll, String(N));
    const scrollTo = (top) =>
      d.executeScript('const l = document.getElementById("quoteList"); l.scrollTop = arguments[0]; return l.scrollTop;', top);
    // Wait for the scroll event to redraw, then read what is on screen.
    const onScreen = async () => {
      await d.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));');
      return d.executeScript(`
        const l = document.getElementById('quoteList').getBoundingClientRect();
        return Array.from(document.querySelectorAll('#quoteList .qi'))
          .filter((e) => { const r = e.getBoundingClientRect(); return r.bottom > l.top && r.top < l.bottom; })
          .map((e) => e.querySelector('.qi-num').textContent);`);
    };
    assert.equal((await onScreen())[0], `QT-0${N}`);

    // Every part of the list can be scrolled to, in order.
    const height = await d.executeScript('return document.getElementById("quoteList").scrollHeight');
    const seen = new Set();
    for (let top = 0; top < height; top += 300) {
      await scrollTo(top);
      for (const n of await onScreen()) seen.add(n);
    }
    await scrollTo(height);
    const last = await onScreen();
    for (const n of last) seen.add(n);
    assert.equal(last[last.length - 1], 'QT-0001');
    assert.equal(seen.size, N, 'every quote came on screen');

    // Opening a quote far down keeps the list where it is, with the mark on it.
    const top = await scrollTo(height / 2);
    const middle = await onScreen();
    const pick = middle[Math.floor(middle.length / 2)];
    await p.openQuoteByNumber(d, pick);
    assert.equal(await d.executeScript('return document.getElementById("quoteList").scrollTop'), top);
    const selected = await d.executeScript(
      'return Array.from(document.querySelectorAll("#quoteList .qi.selected .qi-num")).map((e) => e.textContent)',
    );
    assert.deepEqual(selected, [pick]);
    assert.ok((await onScreen()).includes(pick));

    // A search narrows it as usual.
    await p.type(d, 'searchInput', 'customer 25');
    const found = await d.executeScript(
      'return Array.from(document.querySelectorAll("#quoteList .qi .qi-num")).map((e) => e.textContent)',
    );
    assert.deepEqual(found, ['QT-0259', 'QT-0258', 'QT-0257', 'QT-0256', 'QT-0255', 'QT-0254', 'QT-0253',
      'QT-0252', 'QT-0251', 'QT-0250', 'QT-0025']);
  } finally {
    await app.stop();
  }
});

test('without the desktop bridge the page shows only its error block', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    // The shell gives the bridge to the window's own page only; the same page
    // in a frame runs without it.
    const r = await d.executeAsyncScript(`
      const done = arguments[0];
      const f = document.createElement('iframe');
      f.style.width = '600px';
      f.style.height = '300px';
      f.onload = () => {
        const w = f.contentWindow;
        const body = f.contentDocument.body;
        const block = body.firstElementChild;
        const cs = w.getComputedStyle(block);
        done({
          bridge: typeof w.__MARROWFIELD__,
          db: typeof w.DB,
          children: body.children.length,
          text: body.textContent,
          padding: cs.paddingTop + ' ' + cs.paddingLeft,
          color: cs.color,
          font: cs.fontFamily,
          display: cs.display,
        });
      };
      f.src = 'index.html';
      document.body.appendChild(f);`);
    assert.deepEqual(r, {
      bridge: 'undefined',
      db: 'undefined',
      children: 1,
      text: 'This app must run inside the Marrowfield Quotes desktop window.',
      padding: '40px 40px',
      color: 'rgb(185, 28, 28)',
      font: 'sans-serif',
      display: 'block',
    });
  } finally {
    await app.stop();
  }
});

// The exact decimal value of a double, rounded to two decimals half away
// from zero, written the way money text writes it: an independent reference.
function exactMoney(x) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, x);
  const bits = view.getBigUint64(0);
  const expBits = Number((bits >> 52n) & 0x7ffn);
  let mant = bits & ((1n << 52n) - 1n);
  let exp;
  if (expBits === 0) exp = -1074;
  else {
    mant |= 1n << 52n;
    exp = expBits - 1075;
  }
  let cents;
  if (exp >= 0) cents = mant * 100n * (1n << BigInt(exp));
  else {
    const num = mant * 100n;
    const den = 1n << BigInt(-exp);
    cents = num / den;
    if (2n * (num - cents * den) >= den) cents += 1n;
  }
  const s = cents.toString().padStart(3, '0');
  return (x < 0 ? '-' : '') + s.slice(0, -2) + '.' + s.slice(-2);
}

test('money text, symbols, escaping and badge classes', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    const fmtCases = cases.raw('money-texts').fmt;
    const got = await d.executeScript(
      `${cases.PAGE_VALUE}return arguments[0].map(([a, c]) => fmt(value(a), value(c)))`,
      fmtCases,
    );
    assert.deepEqual(got, fmtCases.map(([, , want]) => want));

    // Against the exact reference over doubles of every size, ties included.
    const values = [];
    let seed = 12345;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    for (let i = 0; i < 3000; i++) {
      const mag = 10 ** Math.floor(rnd() * 30 - 6);
      values.push((rnd() < 0.3 ? -1 : 1) * rnd() * mag);
      values.push((rnd() < 0.3 ? -1 : 1) * Math.floor(rnd() * 1e6) / 8); // exact halves of cents and more
      values.push(Math.round(rnd() * 1e5) / 1000 + 0.005);
    }
    values.push(...cases.load('money-texts').reference);
    const pageTexts = await d.executeScript('return arguments[0].map((v) => fmt(v, "USD"))', values);
    const wrong = values
      .map((v, i) => [v, pageTexts[i], '$' + exactMoney(v)])
      .filter(([, got2, want]) => got2 !== want);
    assert.deepEqual(wrong.slice(0, 5), [], `${wrong.length} of ${values.length} differ`);

    const other = await d.executeScript(`return {
      syms: [sym('USD'), sym('JPY'), sym('CHF'), sym(''), sym(null), sym(undefined)],
      esc: [esc('<a href="x">Tom & Jerry\\'s</a>'), esc(null), esc(undefined), esc(0), esc(12.5)],
      classes: [statusClass('sent'), statusClass(''), statusClass(undefined), statusClass('expired')],
    }`);
    assert.deepEqual(other, {
      syms: ['$', '¥', 'CHF', '$', '$', '$'],
      esc: ['&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry\'s&lt;/a&gt;', '', '', '0', '12.5'],
      classes: ['b-sent', 'b-draft', 'b-draft', 'b-expired'],
    });
  } finally {
    await app.stop();
  }
});

test('the main page follows its look', async () => {
  const app = await startFixture();
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0003');
    await d.executeScript('showToast("Saved")');
    await h.settled(d);  // its fade-in
    // [selector, {property: expected computed value}]
    const table = [
      ['body', { backgroundColor: 'rgb(240, 242, 245)', color: 'rgb(17, 17, 17)', webkitUserSelect: 'none' }],
      ['.topbar', { height: '60px', backgroundColor: 'rgb(255, 255, 255)', borderBottomWidth: '1px', paddingLeft: '24px', position: 'sticky' }],
      ['.brand-mark', { width: '32px', height: '32px', borderRadius: '8px', backgroundColor: 'rgb(23, 104, 255)', fontWeight: '900', fontSize: '14px' }],
      ['.brand-name', { fontSize: '16px', fontWeight: '700', color: 'rgb(0, 30, 125)' }],
      ['.top-actions', { columnGap: '8px' }],
      ['.top-actions .btn-primary', { backgroundColor: 'rgb(23, 104, 255)', color: 'rgb(255, 255, 255)', paddingTop: '6px', paddingLeft: '12px', fontSize: '13px', borderRadius: '8px' }],
      ['.top-actions .btn-secondary', { backgroundColor: 'rgb(243, 244, 246)', color: 'rgb(55, 65, 81)', fontWeight: '600' }],
      ['#sidebar', { width: '280px', flexShrink: '0', borderRightWidth: '1px', borderRightColor: 'rgb(229, 231, 235)' }],
      ['.sidebar-head', { paddingTop: '16px', rowGap: '10px' }],
      ['#searchInput', { fontSize: '13px', paddingTop: '9px', paddingLeft: '12px', borderTopColor: 'rgb(209, 213, 219)', borderRadius: '8px' }],
      ['.tab:not(.active)', { fontSize: '11px', fontWeight: '600', color: 'rgb(107, 114, 128)', paddingTop: '5px', paddingLeft: '10px', borderRadius: '6px' }],
      ['.tab.active', { backgroundColor: 'rgb(239, 246, 255)', color: 'rgb(23, 104, 255)', borderTopColor: 'rgb(191, 219, 254)' }],
      ['.tab:not(.active) .count', { backgroundColor: 'rgb(229, 231, 235)', color: 'rgb(55, 65, 81)', fontSize: '10px', fontWeight: '700', minWidth: '18px', borderRadius: '10px' }],
      ['.tab.active .count', { backgroundColor: 'rgb(23, 104, 255)', color: 'rgb(255, 255, 255)' }],
      ['.qi:not(.selected)', { paddingTop: '14px', paddingLeft: '16px', borderBottomColor: 'rgb(243, 244, 246)', cursor: 'pointer' }],
      ['.qi.selected', { backgroundColor: 'rgb(239, 246, 255)', borderLeftWidth: '3px', borderLeftColor: 'rgb(23, 104, 255)' }],
      ['.qi-num', { fontSize: '13px', fontWeight: '600' }],
      ['.qi-cust', { fontSize: '12px', color: 'rgb(107, 114, 128)', marginTop: '2px' }],
      ['.qi-meta', { fontSize: '11px', color: 'rgb(156, 163, 175)', marginTop: '6px' }],
      ['.qi-total', { fontSize: '12px', fontWeight: '600', color: 'rgb(17, 17, 17)' }],
      ['.badge.b-sent', { fontSize: '10px', fontWeight: '700', textTransform: 'uppercase', backgroundColor: 'rgb(219, 234, 254)', color: 'rgb(29, 78, 216)', borderRadius: '10px' }],
      ['.badge.b-expired', { backgroundColor: 'rgb(254, 243, 199)', color: 'rgb(146, 64, 14)' }],
      ['.badge.b-declined', { backgroundColor: 'rgb(254, 226, 226)', color: 'rgb(220, 38, 38)' }],
      ['.badge.b-accepted', { backgroundColor: 'rgb(220, 252, 231)', color: 'rgb(21, 128, 61)' }],
      ['.badge.b-draft', { backgroundColor: 'rgb(243, 244, 246)', color: 'rgb(107, 114, 128)' }],
      ['.sidebar-foot', { paddingTop: '12px', paddingLeft: '16px', borderTopColor: 'rgb(238, 240, 245)' }],
      ['.promo', { fontSize: '12.5px', fontWeight: '700', color: 'rgb(23, 104, 255)', cursor: 'pointer' }],
      ['.tagline', { fontSize: '11px', fontWeight: '600', color: 'rgb(156, 163, 175)', marginTop: '3px' }],
      ['#mainArea', { paddingTop: '24px', overflowY: 'auto' }],
      ['.card', { borderRadius: '12px', paddingTop: '24px', marginBottom: '16px', boxShadow: 'rgba(0, 0, 0, 0.008) 0px 0px 0px 2px, rgba(0, 0, 0, 0.016) 0px 1px 0px 1px, rgba(0, 0, 0, 0.008) 0px 4px 0px -1px' }],
      ['.card-title', { fontSize: '14px', fontWeight: '700', textTransform: 'uppercase', color: 'rgb(107, 114, 128)' }],
      ['label', { fontSize: '12px', fontWeight: '600', color: 'rgb(55, 65, 81)', display: 'block', marginBottom: '5px' }],
      ['#fCustName', { paddingTop: '9px', paddingLeft: '12px', borderRadius: '8px', fontSize: '14px', borderTopColor: 'rgb(209, 213, 219)' }],
      ['#fNotes', { minHeight: '70px', resize: 'vertical' }],
      ['.btn-danger', { backgroundColor: 'rgb(254, 242, 242)', color: 'rgb(239, 68, 68)' }],
      ['.btn-wa', { backgroundColor: 'rgb(37, 211, 102)', color: 'rgb(255, 255, 255)' }],
      ['#itemsBody input', { paddingTop: '7px', paddingLeft: '10px' }],
      ['.f-qty', { width: '70px' }],
      ['.f-price', { width: '100px' }],
      ['#fDiscVal', { width: '80px', textAlign: 'right' }],
      ['#fDiscType', { width: '60px' }],
      ['#fTax', { width: '70px', textAlign: 'right' }],
      ['.t-row.grand', { fontSize: '18px', fontWeight: '700', borderTopWidth: '2px', borderTopColor: 'rgb(229, 231, 235)', paddingTop: '8px', marginTop: '4px' }],
      ['.add-row', { marginTop: '10px', borderTopStyle: 'dashed', fontSize: '13px', borderRadius: '8px', color: 'rgb(107, 114, 128)' }],
      ['.row-x', { color: 'rgb(239, 68, 68)', fontSize: '18px' }],
      ['.toast', { position: 'fixed', bottom: '24px', right: '24px', backgroundColor: 'rgb(17, 17, 17)', color: 'rgb(255, 255, 255)', borderRadius: '10px', fontSize: '14px', fontWeight: '500', whiteSpace: 'nowrap', textOverflow: 'ellipsis', opacity: '1' }],
    ];
    const got = await d.executeScript(
      `return arguments[0].map(([sel, want]) => {
         const e = document.querySelector(sel);
         if (!e) return [sel, null];
         const cs = getComputedStyle(e);
         return [sel, Object.fromEntries(Object.keys(want).map((k) => [k, cs[k]]))];
       });`,
      table,
    );
    assert.deepEqual(got, table);
    // The fields inside the page stay selectable while the page text is not.
    assert.equal(await d.executeScript('return getComputedStyle(document.getElementById("fNotes")).webkitUserSelect'), 'text');
  } finally {
    await app.stop();
  }
});
