#!/usr/bin/env node
// Opening a quote from the list: click to the editor painted, two builds side
// by side.
//
//   node bench/shell/open-quote-bench.js --ref OTHER_BINARY [--rounds N] [--quotes N] [--memory]
//
// Runs this build (QUOTES_BIN, default the build's own) and --ref (e.g. a copy
// of the program before a change) under the end-to-end harness, each on a
// copy of the same database of --quotes quotes (1k, 100k and 1M read too)
// with six line items each. In the page, each round clicks a list entry
// (alternating between two quotes, so every click opens a different one)
// and times from the click to the first animation frame after the one that
// shows the quote in the editor, i.e. until the editor has been painted.
// Rounds are interleaved (A B B A ...) after two untimed opens each; prints
// min / median / max against the 60 ms budget. With --memory, also the peak
// physical memory of each build's processes (pages counted once; needs
// root) over the rounds, sampled every 3 s; the sampling stalls the rounds,
// so take times from a run without --memory.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const b = require('../lib/bench.js');
const { h, startApps, stopApps, action, settle } = require('../lib/page.js');

const ROUNDS = Number(b.arg('--rounds', 15));
const QUOTES = b.sizes(b.arg('--quotes', '1000'))[0];
const REF = b.arg('--ref', null);
const MEMORY = process.argv.includes('--memory');
const BIN = path.resolve(h.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
const BUDGET_MS = 60;
if (!REF) {
  console.error('usage: node bench/shell/open-quote-bench.js --ref OTHER_BINARY [--rounds N] [--quotes N] [--memory]');
  process.exit(2);
}

async function main() {
  for (const f of [BIN, REF, b.cliPath()]) if (!fs.existsSync(f)) throw new Error(`not found: ${f}`);
  const dbs = new b.DbCache();
  let apps = [];
  try {
    apps = await startApps([BIN, REF], dbs.quotes(QUOTES, { items: 6, customers: true }));
    // Sampling reads every page table of both trees: seldom, or it would slow the rounds.
    const samplers = MEMORY ? apps.map((app) => b.peakSampler(app.pid, 3000)) : null;
    // Two untimed opens each: the first paint of the editor builds caches.
    const times = await b.interleave(
      apps,
      ROUNDS,
      async (app, r) => {
        await settle(app, 10);
        return action(app, 'open', r, '');
      },
      { warmups: 2 },
    );
    const peaks = samplers ? await Promise.all(samplers.map((s) => s.stop())) : null;
    console.log(`${b.sizeLabel(QUOTES)} quotes, ${ROUNDS} rounds; click to editor painted (ms)`);
    apps.forEach((app, i) => {
      const s = b.stats(times[i]);
      const mem = peaks ? `   peak ${peaks[i].toFixed(0)} MB` : '';
      console.log(`${i ? 'ref ' : 'this'} ${b.fmtStats(s)}${mem}   ${app.bin}`);
    });
    console.log(`this build: ${b.verdict(b.median(times[0]), BUDGET_MS)}`);
  } finally {
    await stopApps(apps);
    dbs.remove();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
