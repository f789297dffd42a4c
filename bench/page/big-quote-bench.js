#!/usr/bin/env node
// Big quotes in the editor: what the user waits for, two builds side by side.
//
//   node bench/page/big-quote-bench.js --ref OTHER_BINARY [--rounds N] [--items N] [--mb N] [--only a,b]
//
// Runs this build (QUOTES_BIN, default the build's own) and --ref (e.g. a copy
// of the program before a change) under the end-to-end harness, each on a
// copy of one database holding a small quote, a quote of --items line items
// (5000) and four quotes with --mb megabytes (10) of notes in four shapes:
// ordinary lines, one line without breaks, very long words, many short lines.
//
// Cases (--only picks some by name):
//   open-items   click the big quote in the list -> editor painted
//   add-row      click "+ Add line item" in it   -> painted
//   remove-row   click a drawn middle row's "×"  -> painted
//   open-<shape> click a notes quote in the list -> editor painted
//   print-<x>    the printed sheets laid out for A4 (buildPrintHTML and the
//                pagination the print and "Save as PDF…" run before handing
//                the page to WebKit), for the big items quote and each notes
//                shape; print mode is left again before the next round
//
// "Painted" is the second animation frame after the handler returned. Each
// case also reports the longest gap between animation frames from the click
// until a second after painting: the longest time the window was held (it
// catches work left for later). Every timed open starts from the small quote.
// Runs are interleaved (A B, then B A, ...); prints min / median / max.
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
const ROUNDS = Number(arg('--rounds', 5));
const ITEMS = Number(arg('--items', 5000));
const MB = Number(arg('--mb', 10));
const ONLY = arg('--only', null);
const REF = arg('--ref', null);
const BIN = path.resolve(h.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
const CLI = path.resolve(h.repoRoot, 'build/host/src/cli/quotes-cli');
if (!REF) {
  console.error('usage: node bench/page/big-quote-bench.js --ref OTHER_BINARY [--rounds N] [--items N] [--mb N] [--only a,b]');
  process.exit(2);
}

// Notes of about `bytes` bytes in each shape.
function notesText(shape, bytes) {
  const words = ['delivery', 'within', 'thirty', 'days', 'of', 'the', 'signed', 'order,', 'payment', 'terms', 'net'];
  const parts = [];
  let n = 0;
  let i = 0;
  while (n < bytes) {
    let s;
    if (shape === 'lines') s = `${i}. ${words.slice(i % 5).join(' ')} ${words.join(' ')}\n`;
    else if (shape === 'oneline') s = `${words[i % words.length]} `;
    else if (shape === 'longwords') s = `${'x'.repeat(4000 + (i % 7) * 500)}${i} `;
    else s = `ok ${i % 10}\n`;
    parts.push(s);
    n += s.length;
    i++;
  }
  return parts.join('').slice(0, bytes);
}
const SHAPES = ['lines', 'oneline', 'longwords', 'shortlines'];

function makeDb(file, tmp) {
  execFileSync(CLI, ['--db', file, 'get_business'], { stdio: 'ignore' });
  const items = JSON.stringify(
    Array.from({ length: ITEMS }, (_, i) => ({ description: `Item ${i + 1} with a fair description`, qty: (i % 9) + 1, price: 12.5 + i })),
  );
  fs.writeFileSync(path.join(tmp, 'items.json'), items);
  const sql = [];
  const quote = (num, itemsExpr, notesExpr) =>
    `INSERT INTO quotes (quote_number, customer_name, quote_date, items, subtotal, tax, total, notes, currency, discount_type, discount_value, status)
     VALUES ('${num}', 'Harbor Bakery', '2026-03-01', ${itemsExpr}, 0, 7.5, 0, ${notesExpr}, 'USD', 'percent', 5, 'sent');`;
  sql.push(quote('QT-SMALL', `'[{"description":"One","qty":1,"price":10}]'`, "'Payment within 30 days.'"));
  sql.push(quote('QT-ITEMS', `CAST(readfile('${path.join(tmp, 'items.json')}') AS TEXT)`, "'Payment within 30 days.'"));
  for (const shape of SHAPES) {
    const f = path.join(tmp, `notes-${shape}.txt`);
    fs.writeFileSync(f, notesText(shape, MB * 1024 * 1024));
    sql.push(quote(`QT-${shape.toUpperCase()}`, `'[{"description":"One","qty":1,"price":10}]'`, `CAST(readfile('${f}') AS TEXT)`));
  }
  execFileSync('sqlite3', [file], { input: sql.join('\n') });
}

// Shared page helpers: frames, the longest frame gap, opening by number.
const PRELUDE = `
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
const watchGaps = () => {
  let last = performance.now(), worst = 0, on = true;
  const tick = () => { const t = performance.now(); worst = Math.max(worst, t - last); last = t; if (on) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  return async () => { await new Promise((r) => setTimeout(r, 1000)); await frame(); on = false; return worst; };
};
const hooked = (name) => {
  const original = window[name];
  return new Promise((resolve) => {
    window[name] = function () {
      const out = original.apply(this, arguments);
      window[name] = original;
      resolve();
      return out;
    };
  });
};
const itemFor = (num) => [...document.querySelectorAll('#quoteList .qi')].find((q) => q.querySelector('.qi-num').textContent === num);
const open = async (num) => {
  const wait = hooked('renderForm');
  itemFor(num).click();
  await wait;
  await frame();
  await frame();
};
const timed = async (act) => {
  await frame();
  const gaps = watchGaps();
  const t0 = performance.now();
  await act();
  await frame();
  await frame();
  const ms = performance.now() - t0;
  return { ms, held: await gaps() };
};`;

const CASES = {
  'open-items': `await open('QT-SMALL');
    return timed(async () => { const w = hooked('renderForm'); itemFor('QT-ITEMS').click(); await w; });`,
  'add-row': `if ((Frame.el('fNum') || {}).value !== 'QT-ITEMS') await open('QT-ITEMS');
    return timed(async () => { document.querySelector('.add-row').click(); });`,
  'remove-row': `if ((Frame.el('fNum') || {}).value !== 'QT-ITEMS') await open('QT-ITEMS');
    // The middle one of the rows drawn (all of them in a program that draws all).
    const rows = [...el('itemsBody').rows].filter((r) => r.querySelector('.row-x'));
    return timed(async () => { rows[Math.floor(rows.length / 2)].querySelector('.row-x').click(); });`,
  'print-items': `if ((Frame.el('fNum') || {}).value !== 'QT-ITEMS') await open('QT-ITEMS');
    return timed(() => Sheets.layout(buildPrintHTML(), { width: 515, height: 762 })).finally(() => {
      document.body.classList.remove('printing'); Frame.el('printArea').innerHTML = ''; });`,
};
for (const shape of SHAPES) {
  CASES[`open-${shape}`] = `await open('QT-SMALL');
    return timed(async () => { const w = hooked('renderForm'); itemFor('QT-${shape.toUpperCase()}').click(); await w; });`;
  CASES[`print-${shape}`] = `if ((Frame.el('fNum') || {}).value !== 'QT-${shape.toUpperCase()}') await open('QT-${shape.toUpperCase()}');
    return timed(() => Sheets.layout(buildPrintHTML(), { width: 515, height: 762 })).finally(() => {
      document.body.classList.remove('printing'); Frame.el('printArea').innerHTML = ''; });`;
}

function script(body) {
  return `const done = arguments[arguments.length - 1];
${PRELUDE}
(async () => { ${body} })().then(done, (e) => done({ error: String(e && e.stack || e) }));`;
}

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const med = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return `${s[0].toFixed(0).padStart(6)} ${med.toFixed(0).padStart(6)} ${s[s.length - 1].toFixed(0).padStart(6)}`;
}

async function main() {
  for (const f of [BIN, REF, CLI]) if (!fs.existsSync(f)) throw new Error(`not found: ${f}`);
  const names = ONLY ? ONLY.split(',') : Object.keys(CASES);
  for (const n of names) if (!CASES[n]) throw new Error(`no case ${n}; cases: ${Object.keys(CASES).join(', ')}`);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-big-bench-'));
  const db = path.join(tmp, 'quotes.db');
  makeDb(db, tmp);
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
      await app.driver.manage().setTimeouts({ script: 600000, pageLoad: 30000, implicit: 0 });
      await h.waitFor(() => app.driver.executeScript("return document.querySelectorAll('#quoteList .qi').length >= 6"), {
        timeout: 30000,
        what: 'the quote list',
      });
    }
    console.log(`${ITEMS} line items, ${MB} MB of notes, ${ROUNDS} rounds; ms: min median max | longest frame gap: min median max`);
    for (const name of names) {
      const times = [[], []];
      const held = [[], []];
      for (let r = 0; r < ROUNDS; r++) {
        for (const i of r % 2 ? [1, 0] : [0, 1]) {
          const res = await apps[i].driver.executeAsyncScript(script(CASES[name]));
          if (!res || res.error) throw new Error(`${name}: ${res && res.error}`);
          times[i].push(res.ms);
          held[i].push(res.held);
        }
      }
      console.log(`${name.padEnd(16)} this ${stats(times[0])} | ${stats(held[0])}`);
      console.log(`${''.padEnd(16)} ref  ${stats(times[1])} | ${stats(held[1])}`);
    }
    console.log(`this: ${BIN}\nref:  ${REF}`);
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
