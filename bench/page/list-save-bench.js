#!/usr/bin/env node
// "Save Quote" to the list showing the change, two builds side by side.
//
//   node bench/page/list-save-bench.js --ref OTHER_BINARY [--quotes 100000] [--rounds 9]
//
// Runs this build (QUOTES_BIN, default the build's own) and --ref (e.g. a copy
// of the program built from main) under the end-to-end harness, both at once,
// each on a copy of one database of --quotes quotes. Each round opens the
// newest quote, types a new customer name, clicks "Save Quote" through
// WebDriver (a real click), and times inside the page from the click event to
// the second animation frame after the list's item shows the new name (so the
// list has been painted). Rounds alternate between the builds (A B, then
// B A, ...); prints min / median / max of each.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const e2e = path.join(__dirname, '..', '..', 'tests', 'e2e');
const h = require(path.join(e2e, 'lib', 'harness.js'));
const { By } = require(require.resolve('selenium-webdriver', { paths: [e2e] }));
const b = require('../lib/bench.js');

const arg = b.arg;
const ROUNDS = Number(arg('--rounds', 9));
const QUOTES = Number(arg('--quotes', 100000));
const REF = arg('--ref', null);
const BIN = path.resolve(h.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
if (!REF) {
  console.error('usage: node bench/page/list-save-bench.js --ref OTHER_BINARY [--quotes N] [--rounds N]');
  process.exit(2);
}

// Arms the timer: the Save button's click starts it; the newest item showing
// `name`, two frames later, stops it. The result lands in window.__saveMs.
const ARM = `
const name = arguments[0];
window.__saveMs = null;
const list = document.getElementById('quoteList');
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
let t0 = null;
document.addEventListener('click', (ev) => {
  if (ev.target && ev.target.textContent === 'Save Quote') t0 = ev.timeStamp;
}, { capture: true, once: true });
const shown = () => {
  const c = list.querySelector('.qi .qi-cust');
  return c && c.textContent === name;
};
const obs = new MutationObserver(async () => {
  if (t0 === null || !shown()) return;
  obs.disconnect();
  await frame();
  await frame();
  window.__saveMs = performance.now() - t0;
});
obs.observe(list, { childList: true, subtree: true, characterData: true });`;

async function start(bin, db) {
  process.env.QUOTES_BIN = bin;
  const app = await h.startApp({
    setup: (dirs) => {
      fs.mkdirSync(path.dirname(dirs.dbPath), { recursive: true });
      fs.copyFileSync(db, dirs.dbPath);
    },
  });
  const d = app.driver;
  await h.waitFor(
    () => d.executeScript('return !!document.getElementById("catalogDL") && QuoteList.quotes.length > 0'),
    { timeout: 120000, what: 'the whole list loaded' },
  );
  return app;
}

async function round(app, n) {
  const d = app.driver;
  await (await d.findElement(By.css('#quoteList .qi'))).click();
  await h.waitFor(() => d.executeScript('return !!document.getElementById("fCustName")'), { what: 'the editor' });
  const name = `Bench customer ${n}`;
  const field = await d.findElement(By.id('fCustName'));
  await d.executeScript('arguments[0].value = ""', field);
  await field.sendKeys(name);
  await d.executeScript(ARM, name);
  await (await d.findElement(By.xpath('//button[normalize-space()="Save Quote"]'))).click();
  await h.waitFor(() => d.executeScript('return window.__saveMs !== null'), { timeout: 60000, what: 'the list showing the save' });
  return d.executeScript('return window.__saveMs');
}

const line = (label, xs) => `  ${label.padEnd(10)} ${b.fmtStats(b.stats(xs), 1, 8)}   (ms)`;

(async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'list-save-bench-'));
  const db = path.join(tmp, 'quotes.db');
  b.makeDb(db, (f) => b.fillQuotes(f, QUOTES));
  const apps = [];
  try {
    apps.push(await start(BIN, db));
    apps.push(await start(path.resolve(REF), db));
    // One warm-up save each.
    await round(apps[0], 0);
    await round(apps[1], 0);
    const ms = [[], []];
    for (let r = 1; r <= ROUNDS; r++) {
      const order = r % 2 ? [0, 1] : [1, 0];
      for (const k of order) ms[k].push(await round(apps[k], r));
    }
    console.log(`${QUOTES} quotes, ${ROUNDS} interleaved rounds, load ${os.loadavg()[0].toFixed(1)}: Save Quote click to list painted`);
    console.log(line('this', ms[0]));
    console.log(line('ref', ms[1]));
  } finally {
    for (const a of apps) await a.stop().catch(() => {});
    fs.rmSync(tmp, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
