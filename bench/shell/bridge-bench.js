#!/usr/bin/env node
// Time for a large command reply to reach the page, through the real bridge.
//
//   node bench/shell/bridge-bench.js --ref OTHER_BINARY [--rounds N] [--sizes 1000,10000,100000]
//                                    [--big 14,16,32]
//
// Runs two builds of the program side by side (QUOTES_BIN, default the
// build's own, against --ref, e.g. a copy of the program built from main) under
// the end-to-end harness, each on a copy of the same database, and times
// inside the page what the page waits for: from calling
// window.__MARROWFIELD__.invoke to holding the parsed result.
//   list_quotes at each size of --sizes (quotes made with sqlite3);
//   get_quote of one quote whose notes hold --big MiB (a synthetic reply of
//   about that size).
// Runs are interleaved (A B, then B A, ...) so load drifts hit both alike;
// prints min / median / max per case. Each build's result is checked to be
// the same value as the other's.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const b = require('../lib/bench.js');
const { h, startApps, stopApps } = require('../lib/page.js');

const ROUNDS = Number(b.arg('--rounds', 7));
const SIZES = b.sizes(b.arg('--sizes', '1000,10000,100000'));
const BIG = b.arg('--big', '14,16,32').split(',').filter(Boolean).map(Number);
const REF = b.arg('--ref', null);
const BIN = path.resolve(h.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
if (!REF) {
  console.error('usage: node bench/shell/bridge-bench.js --ref OTHER_BINARY [--rounds N] [--sizes ...] [--big ...]');
  process.exit(2);
}

function fillBig(db, mibs) {
  // Words of an ordinary long note; no character that JSON escapes, so the
  // reply is about as large as the note.
  const sql = mibs
    .map(
      (m) => `INSERT INTO quotes (quote_number, customer_name, notes) VALUES ('BIG-${m}', 'Big ${m}',
  replace(hex(zeroblob(${m} * 1024 * 1024 / 2)), '00000000000000000000000000000000', 'A line of an ordinary long note '));`,
    )
    .join('\n');
  execFileSync('sqlite3', [db], { input: sql });
}

const TIME = `
const [name, args, done] = arguments;
(async () => {
  const t0 = performance.now();
  const v = await window.__MARROWFIELD__.invoke(name, args);
  const ms = performance.now() - t0;
  const digest = Array.isArray(v) ? 'n=' + v.length + ' last=' + JSON.stringify(v[v.length - 1]).length
                                  : 'notes=' + (v && v.notes ? v.notes.length : -1);
  done({ ms, digest });
})().catch((e) => done({ error: String(e) }));`;

// Resident memory of the program's own process now and at its peak, and of
// the whole tree (with WebKit's processes) now, in MB.
function memory(pid) {
  const status = (p) => fs.readFileSync(`/proc/${p}/status`, 'utf8');
  const field = (text, name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(text)?.[1] || 0) / 1024;
  const own = status(pid);
  let tree = field(own, 'VmRSS');
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid) tree += field(status(name), 'VmRSS');
    } catch {
      // ended while we looked
    }
  }
  return `program ${field(own, 'VmRSS').toFixed(0)} MB (peak ${field(own, 'VmHWM').toFixed(0)}), with WebKit ${tree.toFixed(0)} MB`;
}

function stats(xs) {
  const s = b.stats(xs);
  return `${s.min.toFixed(0).padStart(6)} ${s.median.toFixed(0).padStart(6)} ${s.max.toFixed(0).padStart(6)}`;
}

async function withApps(dbFile, body) {
  const apps = await startApps([BIN, REF], dbFile, { minItems: 1 });
  try {
    await body(apps[0], apps[1]);
  } finally {
    await stopApps(apps);
  }
}

async function measure(label, dbFile, calls) {
  await withApps(dbFile, async (a, b) => {
    for (const [name, args, what] of calls) {
      const times = { a: [], b: [] };
      const digests = new Set();
      // One untimed call each warms both up.
      for (const app of [a, b]) await app.driver.executeAsyncScript(TIME, name, args);
      for (let r = 0; r < ROUNDS; r++) {
        const order = r % 2 ? [['b', b], ['a', a]] : [['a', a], ['b', b]];
        for (const [key, app] of order) {
          const res = await app.driver.executeAsyncScript(TIME, name, args);
          if (res.error) throw new Error(`${key} ${what}: ${res.error}`);
          times[key].push(res.ms);
          digests.add(res.digest);
        }
      }
      if (digests.size !== 1) throw new Error(`${what}: the two builds returned different results: ${[...digests]}`);
      console.log(`${(label + ' ' + what).padEnd(34)} this ${stats(times.a)}   ref ${stats(times.b)}   (${[...digests][0]})`);
    }
    console.log(`${''.padEnd(34)} memory after: this ${memory(a.pid)}; ref ${memory(b.pid)}`);
  });
}

async function main() {
  for (const f of [BIN, REF, b.cliPath()]) if (!fs.existsSync(f)) throw new Error(`not found: ${f}`);
  const dbs = new b.DbCache('quotes-bridge-bench-');
  try {
    console.log(`this: ${BIN}\nref:  ${REF}\n${ROUNDS} rounds, times in ms from invoke() to the parsed result`);
    console.log(`${''.padEnd(34)}      min    med    max        min    med    max`);
    for (const n of SIZES) {
      await measure(`${n} quotes`, dbs.quotes(n), [['list_quotes', {}, 'list_quotes']]);
    }
    if (BIG.length) {
      const db = path.join(dbs.dir, 'big.db');
      b.makeDb(db, (f) => fillBig(f, BIG));
      const ids = h.sqlite(db, "SELECT id, quote_number FROM quotes WHERE quote_number LIKE 'BIG-%' ORDER BY id");
      await measure('reply of', db, ids.map((r) => ['get_quote', { id: r.id }, `${r.quote_number.slice(4)} MiB get_quote`]));
    }
  } finally {
    dbs.remove();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
