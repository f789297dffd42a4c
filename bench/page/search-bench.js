#!/usr/bin/env node
// Search keystroke to list drawn, at 10,000 quotes, measured inside the page.
//
//   QUOTES_BIN=build/host/src/shell/quotes node bench/page/search-bench.js [--quotes N] [--rounds R]
//
// Starts the real program under Xvfb (through the end-to-end harness), fills
// its database with N quotes by sqlite3, reloads the page, then types a
// series of search texts. For each keystroke it sets the search field's text
// and fires the input event, as typing does, and records:
//   drawn  the input handler (filter and redraw of the list) plus the style
//          and layout it leaves behind, forced by reading the list's size;
//   frame  the same up to the second animation frame after it (so including
//          the paint; frames come every ~16.7 ms, so this carries up to one
//          frame of waiting on top).
// Prints median and worst of each, per kind of keystroke and overall, and
// whether the drawn median and worst meet the 16 ms target.
'use strict';

const path = require('node:path');
const h = require(path.join(__dirname, '..', '..', 'tests', 'e2e', 'lib', 'harness.js'));

function arg(name, dflt) {
  const i = process.argv.indexOf(name);
  return i === -1 ? dflt : Number(process.argv[i + 1]);
}
const N = arg('--quotes', 10000);
const ROUNDS = arg('--rounds', 3);
const TARGET_MS = 16;

// Typing "acme", then widening again, then a number, then clearing: from
// narrow results to the whole list.
const KEYSTROKES = [
  'a', 'ac', 'acm', 'acme', 'acme ', 'acme b', 'acme', 'ac', 'a', '',
  'q', 'qt', 'qt-', 'qt-0', 'qt-01', 'qt-012', 'qt-0123', 'qt-012', 'qt-01', '',
  '9', '99', '999', '', 'zz', '',
];

const FILL = `
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${N})
INSERT INTO quotes (quote_number, customer_name, customer_email, quote_date, valid_until, items,
                    subtotal, tax, total, notes, currency, discount_type, discount_value, status)
SELECT printf('QT-%04d', i),
       (CASE i % 7 WHEN 0 THEN 'Acme Builders' WHEN 1 THEN 'Harbor Bakery' WHEN 2 THEN 'Lakeside Dental'
                   WHEN 3 THEN 'Orchard Cafe' WHEN 4 THEN 'Bright & Co' WHEN 5 THEN 'Northgate Joinery'
                   ELSE 'Zurich Clocks' END) || ' ' || (i % 113),
       'customer' || i || '@example.org',
       printf('2026-%02d-%02d', 1 + i % 12, 1 + i % 28), '',
       '[{"description":"Work","qty":1,"price":' || (i % 997) || '.5}]',
       (i % 997) + 0.5, 0, (i % 997) + 0.5, '',
       (CASE i % 5 WHEN 0 THEN 'EUR' ELSE 'USD' END), 'percent', 0,
       (CASE i % 5 WHEN 0 THEN 'draft' WHEN 1 THEN 'sent' WHEN 2 THEN 'accepted' WHEN 3 THEN 'declined' ELSE 'expired' END)
FROM n;`;

const MEASURE = `
const [keys, rounds, done] = arguments;
const input = document.getElementById('searchInput');
const list = document.getElementById('quoteList');
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
(async () => {
  const out = [];
  for (let r = 0; r < rounds; r++) {
    for (const k of keys) {
      await frame();
      const t0 = performance.now();
      input.value = k;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      void list.scrollHeight; // style and layout of the new list
      const t1 = performance.now();
      await frame();
      await frame();
      const t2 = performance.now();
      out.push({ key: k, shown: _listView.length, drawnItems: list.querySelectorAll('.qi').length, drawn: t1 - t0, frame: t2 - t0 });
    }
  }
  done(out);
})().catch((e) => done({ error: String(e) }));`;

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const mid = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return { median: mid, worst: s[s.length - 1] };
}

const f = (x) => x.toFixed(2).padStart(7);

(async () => {
  const app = await h.startApp();
  try {
    const d = app.driver;
    h.sqlite(app.dbPath, FILL);
    await d.navigate().refresh();
    await h.waitForPage(d);
    await h.waitFor(
      () => d.executeScript(`return QuoteList.quotes.length === ${N} && document.querySelectorAll('#quoteList .qi').length > 0`),
      { timeout: 60000, what: `${N} quotes in the list` },
    );
    await d.manage().setTimeouts({ script: 600000 });
    const rows = await d.executeAsyncScript(MEASURE, KEYSTROKES, ROUNDS);
    if (process.env.BENCH_VERBOSE) for (const r of rows) console.log(JSON.stringify(r));
    if (rows.error) throw new Error(rows.error);

    console.log(`quotes: ${N}, keystrokes measured: ${rows.length} (${ROUNDS} rounds of ${KEYSTROKES.length}), ` +
      `machine load average ${require('node:os').loadavg().map((x) => x.toFixed(1)).join(' ')}`);
    const bands = [
      ['whole list (empty query)', (r) => r.key === ''],
      ['over 1000 shown', (r) => r.key !== '' && r.shown > 1000],
      ['1 to 1000 shown', (r) => r.shown >= 1 && r.shown <= 1000],
      ['nothing shown', (r) => r.shown === 0],
      ['all keystrokes', () => true],
    ];
    console.log('                              n   drawn median  drawn worst   frame median  frame worst   (ms)');
    for (const [name, pick] of bands) {
      const sel = rows.filter(pick);
      if (!sel.length) continue;
      const dr = stats(sel.map((r) => r.drawn));
      const fr = stats(sel.map((r) => r.frame));
      console.log(`${name.padEnd(28)} ${String(sel.length).padStart(3)}   ${f(dr.median)}      ${f(dr.worst)}      ${f(fr.median)}      ${f(fr.worst)}`);
    }
    const all = stats(rows.map((r) => r.drawn));
    console.log(
      `target: drawn <= ${TARGET_MS} ms per keystroke -> median ${all.median.toFixed(2)} ms, worst ${all.worst.toFixed(2)} ms: ` +
        (all.worst <= TARGET_MS ? 'met' : all.median <= TARGET_MS ? 'median met, worst not' : 'NOT met'),
    );
  } finally {
    await app.stop().catch(() => {});
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
