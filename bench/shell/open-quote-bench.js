#!/usr/bin/env node
// Opening a quote from the list: click to the editor painted, two builds side
// by side.
//
//   node bench/shell/open-quote-bench.js --ref OTHER_BINARY [--rounds N] [--quotes N]
//
// Runs this build (QUOTES_BIN, default the build's own) and --ref (e.g. a copy
// of the program before a style change) under the end-to-end harness, each on
// a copy of the same database of --quotes quotes with a few line items each.
// In the page, each round clicks a list entry (alternating between two
// quotes, so every click opens a different one) and times from the click to
// the second animation frame after the editor was filled, i.e. until the
// editor has been painted. Runs are interleaved (A B, then B A, ...); prints
// min / median / max, and the peak memory (RSS summed over the program and
// WebKit's processes) after the rounds.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require(path.join(__dirname, '..', '..', 'tests', 'e2e', 'lib', 'harness.js'));

function arg(name, dflt) {
  const i = process.argv.indexOf(name);
  return i === -1 ? dflt : process.argv[i + 1];
}
const ROUNDS = Number(arg('--rounds', 15));
const QUOTES = Number(arg('--quotes', 1000));
const REF = arg('--ref', null);
const BIN = path.resolve(h.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
const CLI = path.resolve(h.repoRoot, 'build/host/src/cli/quotes-cli');
if (!REF) {
  console.error('usage: node bench/shell/open-quote-bench.js --ref OTHER_BINARY [--rounds N] [--quotes N]');
  process.exit(2);
}

function makeDb(file) {
  execFileSync(CLI, ['--db', file, 'get_business'], { stdio: 'ignore' });
  const items = JSON.stringify(
    Array.from({ length: 6 }, (_, i) => ({ description: `Item ${i + 1} with a fair description`, qty: i + 1, price: 12.5 * (i + 1) })),
  ).replace(/'/g, "''");
  execFileSync('sqlite3', [file], {
    input: `
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ${QUOTES})
INSERT INTO quotes (quote_number, customer_name, customer_email, customer_phone, quote_date, valid_until, items,
                    subtotal, tax, total, notes, currency, discount_type, discount_value, status)
SELECT printf('QT-%05d', i), 'Harbor Bakery ' || (i % 113), 'customer' || i || '@example.org', '+44 20 7946 0000',
       '2026-03-01', '2026-03-31', '${items}', 262.5, 7.5, 282.19, 'Payment within 30 days.', 'USD', 'percent', 0, 'sent'
FROM k;`,
  });
}

const OPEN = `
const [round, done] = arguments;
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
(async () => {
  const items = document.querySelectorAll('#quoteList .qi');
  const item = items[round % 2];
  const original = window.renderForm;
  const wait = new Promise((resolve) => {
    window.renderForm = function () {
      const out = original.apply(this, arguments);
      resolve();
      return out;
    };
  });
  await frame();
  const t0 = performance.now();
  item.click();
  await wait;
  window.renderForm = original;
  const t1 = performance.now();
  await frame();
  await frame();
  done({ ms: performance.now() - t0, render: t1 - t0 });
})().catch((e) => done({ error: String(e) }));`;

function treeRss(root) {
  const pids = [root];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === root) pids.push(Number(name));
    } catch {
      // ended while we looked
    }
  }
  let kb = 0;
  for (const pid of pids) {
    try {
      kb += Number(/^VmHWM:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] || 0);
    } catch {
      // ended while we looked
    }
  }
  return kb / 1024;
}

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const med = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return `${s[0].toFixed(0).padStart(5)} ${med.toFixed(0).padStart(5)} ${s[s.length - 1].toFixed(0).padStart(5)}`;
}

async function main() {
  for (const f of [BIN, REF, CLI]) if (!fs.existsSync(f)) throw new Error(`not found: ${f}`);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-open-bench-'));
  const db = path.join(tmp, 'quotes.db');
  makeDb(db);
  const apps = [];
  try {
    for (const bin of [BIN, REF]) {
      process.env.QUOTES_BIN = bin;
      const dirs = h.makeDirs();
      fs.mkdirSync(dirs.dataDir, { recursive: true });
      fs.copyFileSync(db, dirs.dbPath);
      const app = await h.startApp({ root: dirs.root });
      app.ownRoot = dirs.root;
      apps.push(app);
      await h.waitFor(() => app.driver.executeScript("return document.querySelectorAll('#quoteList .qi').length >= 2"), {
        timeout: 30000,
        what: 'the quote list',
      });
    }
    const times = [[], []];
    // Two untimed opens each: the first paint of the editor builds caches.
    for (const app of apps) for (const r of [0, 1]) await app.driver.executeAsyncScript(OPEN, r);
    for (let r = 0; r < ROUNDS; r++) {
      for (const i of r % 2 ? [1, 0] : [0, 1]) {
        const res = await apps[i].driver.executeAsyncScript(OPEN, r);
        if (res.error) throw new Error(res.error);
        times[i].push(res.ms);
      }
    }
    console.log(`${QUOTES} quotes, ${ROUNDS} rounds; click to editor painted (ms): min median max; peak RSS of all processes`);
    console.log(`this ${stats(times[0])}   ${treeRss(apps[0].pid).toFixed(0)} MB   ${BIN}`);
    console.log(`ref  ${stats(times[1])}   ${treeRss(apps[1].pid).toFixed(0)} MB   ${REF}`);
  } finally {
    for (const app of apps) {
      await app.stop();
      fs.rmSync(app.ownRoot, { recursive: true, force: true, maxRetries: 5 });
    }
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
