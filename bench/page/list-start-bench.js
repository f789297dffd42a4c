#!/usr/bin/env node
// Start to the first screen of the quote list, and to the whole list, two
// builds side by side.
//
//   node bench/page/list-start-bench.js --ref OTHER_BINARY [--sizes 1000,10000,100000,1000000] [--pairs 5]
//
// Runs this build (QUOTES_BIN, default the build's own) and --ref under one
// Xvfb with QUOTES_TRACE_STARTUP, on a database of each size made by the
// shared bench/lib (as bench/shell/run.js makes it), and times from spawning the process to its
// stderr lines "quotes: list first screen" and "quotes: list drawn" (each
// two animation frames after the page put that much of the list in the DOM).
// A build without the first line shows only the second. Runs interleave
// (A B, then B A, ...) after one warm-up each; prints min / median / max.
// For the comparison with a bare WebKit window and for memory, see
// bench/shell/run.js.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require(path.join(__dirname, '..', '..', 'tests', 'e2e', 'lib', 'harness.js'));
const b = require('../lib/bench.js');

const arg = b.arg;
const PAIRS = Number(arg('--pairs', 5));
const SIZES = b.sizes(arg('--sizes', '1000,10000,100000,1000000'));
const REF = arg('--ref', null);
const BIN = path.resolve(h.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
if (!REF) {
  console.error('usage: node bench/page/list-start-bench.js --ref OTHER_BINARY [--sizes ...] [--pairs N]');
  process.exit(2);
}

function envFor(root, display) {
  return { ...b.isolatedEnv(root, display), QUOTES_TRACE_STARTUP: '1' };
}

async function runOnce(bin, env) {
  const t0 = process.hrtime.bigint();
  const child = spawn(bin, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  const at = {};
  const done = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no "list drawn" within 180 s: ${err}`)), 180000);
    child.stderr.on('data', (d) => {
      err += d;
      for (const [key, line] of [['first', 'quotes: list first screen'], ['whole', 'quotes: list drawn']]) {
        if (at[key] === undefined && err.includes(line)) at[key] = Number(process.hrtime.bigint() - t0) / 1e6;
      }
      if (at.whole !== undefined) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.once('exit', (code) => reject(new Error(`exited with ${code}: ${err}`)));
  });
  const exited = new Promise((r) => child.once('exit', r));
  try {
    await done;
  } finally {
    const helpers = b.processTree(child.pid).slice(1);
    child.kill('SIGTERM');
    await exited;
    for (const pid of helpers) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // gone with its parent
      }
    }
  }
  return at;
}

const line = (label, xs) =>
  xs.length ? `  ${label.padEnd(22)} ${b.fmtStats(b.stats(xs))}   (ms)` : `  ${label.padEnd(22)} (not reported)`;

(async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'list-start-bench-'));
  const xvfb = await h.startDisplay();
  try {
    console.log(`${os.cpus().length} CPUs, load ${os.loadavg()[0].toFixed(1)}; ${PAIRS} interleaved pairs per size`);
    for (const rows of SIZES) {
      const subjects = [['this', BIN], ['ref', path.resolve(REF)]].map(([name, bin]) => {
        const env = envFor(path.join(tmp, `${name}-${rows}`), xvfb.display);
        return { name, bin, env, runs: [] };
      });
      const db = path.join(subjects[0].env.XDG_DATA_HOME, 'com.marrowfield.quotes', 'quotes.db');
      b.makeDb(db, (f) => b.fillQuotes(f, rows));
      const copy = path.join(subjects[1].env.XDG_DATA_HOME, 'com.marrowfield.quotes', 'quotes.db');
      fs.mkdirSync(path.dirname(copy), { recursive: true });
      fs.copyFileSync(db, copy);
      b.settleDisk();
      for (const s of subjects) await runOnce(s.bin, s.env); // warm-up
      for (let i = 0; i < PAIRS; i++) {
        for (const s of i % 2 ? [...subjects].reverse() : subjects) s.runs.push(await runOnce(s.bin, s.env));
      }
      console.log(`\n${rows} quotes — exec to drawn`);
      for (const s of subjects) {
        console.log(line(`${s.name}: first screen`, s.runs.map((r) => r.first).filter((x) => x !== undefined)));
        console.log(line(`${s.name}: whole list`, s.runs.map((r) => r.whole)));
      }
      fs.rmSync(path.join(tmp, `this-${rows}`), { recursive: true, force: true });
      fs.rmSync(path.join(tmp, `ref-${rows}`), { recursive: true, force: true });
    }
  } finally {
    xvfb.stop();
    fs.rmSync(tmp, { recursive: true, force: true, maxRetries: 5 });
  }
})().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
