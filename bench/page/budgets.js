#!/usr/bin/env node
// The in-page actions a user waits for, against their budgets, at several
// list sizes, this build beside a reference build.
//
//   node bench/page/budgets.js [--ref OTHER_BINARY] [--sizes 1k,10k,100k,1M] [--rounds N]
//
// Runs this build (QUOTES_BIN, default the build's own) and --ref (e.g. a copy
// of the program built from main) under the end-to-end harness, each on a
// copy of one database per size (quotes with six line items, their customers
// saved), and times inside the page, to the frame that shows the result
// painted:
//   open a quote   click a list item -> the editor shows it      budget 60 ms at any size
//   Save Quote     change the customer name, click Save Quote
//                  -> the list shows the new name                budget 150 ms (set at 100k,
//                                                                held at smaller sizes too)
// Rounds interleave the builds (A B B A ...) after one warm-up each; prints
// min / median / max per build and whether this build's median meets the
// budget. Start-up is bench/shell/run.js's (it needs the bare-window yardstick
// and fresh processes).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const b = require('../lib/bench.js');
const { h, startApps, stopApps, action, settle } = require('../lib/page.js');

const SIZES = b.sizes(b.arg('--sizes', '1k,10k,100k,1M'));
const ROUNDS = Number(b.arg('--rounds', 11));
const REF = b.arg('--ref', null);
const BIN = path.resolve(h.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');

const CASES = [
  { kind: 'open', what: 'open a quote → editor painted', budget: () => 60 },
  { kind: 'save', what: 'Save Quote → list shows it', budget: (n) => (n <= 100000 ? 150 : null) },
];

async function main() {
  for (const f of [BIN, REF, b.cliPath()]) if (f && !fs.existsSync(f)) throw new Error(`not found: ${f}`);
  const dbs = new b.DbCache();
  const summary = [];
  try {
    console.log(`this: ${BIN}\nref:  ${REF || '(none)'}\n${ROUNDS} rounds per case; ms from the click to the result painted`);
    for (const n of SIZES) {
      const label = b.sizeLabel(n);
      const bins = REF ? [BIN, REF] : [BIN];
      const apps = await startApps(bins, dbs.quotes(n, { items: 6, customers: true }));
      try {
        console.log(`\n${label} quotes`);
        for (const c of CASES) {
          // Saving works on the quote at the top of the list.
          if (c.kind === 'save') for (const app of apps) await action(app, 'open', 0, '');
          const times = await b.interleave(apps, ROUNDS, async (app, r) => {
            await settle(app, 10);
            return action(app, c.kind, r, app === apps[0] ? 'A' : 'B');
          });
          const budget = c.budget(n);
          const s = times.map((t) => b.stats(t));
          console.log(`  ${c.what.padEnd(32)} this ${b.fmtStats(s[0])}`);
          if (REF) console.log(`  ${''.padEnd(32)} ref  ${b.fmtStats(s[1])}`);
          const line = budget === null ? `median ${s[0].median.toFixed(0)} ms (no budget at this size)` : b.verdict(s[0].median, budget);
          console.log(`  ${''.padEnd(32)} ${line}`);
          summary.push(`${label.padStart(5)}  ${c.what.padEnd(32)} this ${s[0].median.toFixed(0).padStart(5)} ms` +
            (REF ? `  ref ${s[1].median.toFixed(0).padStart(5)} ms` : '') +
            (budget === null ? '  (no budget)' : `  budget ≤ ${budget} ms: ${s[0].median <= budget ? 'meets' : 'MISSES'}`));
        }
      } finally {
        await stopApps(apps);
      }
    }
    console.log('\nBudgets (medians of this build):');
    for (const l of summary) console.log(`  ${l}`);
  } finally {
    dbs.remove();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
