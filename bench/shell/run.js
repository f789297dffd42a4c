#!/usr/bin/env node
// What a user waits for when starting the quotes program, beside a bare
// WebKitGTK window (bare_window.c), both under the same Xvfb and both drawing
// without GPU compositing, and the budgets it is held to.
//
//   node bench/shell/run.js [--pairs N] [--memory-pairs N] [--sizes 1000,10000,100000,1000000]
//     QUOTES_BIN overrides the program, QUOTES_CLI the runner that makes the
//     databases (defaults: build/host/src/shell/quotes, build/host/src/cli/quotes-cli).
//     Sizes may be written 1k, 100k, 1M.
//
// Time: from spawning the process to its line on stderr saying the page is
// drawn. The quotes program (run with QUOTES_TRACE_STARTUP) prints "quotes:
// list drawn" two animation frames after its whole quote list is in the DOM,
// and, if the page draws the first screen of a long list before the rest,
// "quotes: list first screen" two frames after that; the bare window prints
// its line two frames after its page is parsed. Runs interleave (bare,
// quotes, quotes, bare, ...) after one warm-up each, so a load change on the
// machine hits both.
//
// Memory, in separate runs (sampling costs time): every 100 ms from spawn
// until 1.5 s after the drawn line, the physical pages mapped by the process
// and all its descendants (WebKit's web and network processes), each page
// counted once however many of them map it (union of page frame numbers from
// /proc/PID/pagemap; needs root). Peak over the run.
//
// Budgets: up to 100,000 quotes the list is drawn within 1.2 times the bare
// window's time (medians); at a million within 3 s and 600 MB.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('../lib/bench.js');

const PAIRS = Number(b.arg('--pairs', 9));
const MEMORY_PAIRS = Number(b.arg('--memory-pairs', 3));
const SIZES = b.sizes(b.arg('--sizes', '1000,10000,100000,1000000'));
const SETTLE_MS = 1500;
const SAMPLE_MS = 100;
const FIRST = 'quotes: list first screen';
const DRAWN = 'quotes: list drawn';

// The budget for start-up at `rows` quotes.
function budget(rows) {
  return rows > 100000 ? { ms: 3000, mb: 600 } : { ratio: 1.2 };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function buildBare(dir) {
  const out = path.join(dir, 'bare_window');
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1', 'gtk+-3.0'], { encoding: 'utf8' })
    .trim()
    .split(/\s+/);
  execFileSync('cc', ['-O2', '-Wall', '-Wextra', path.join(__dirname, 'bare_window.c'), '-o', out, ...flags], {
    stdio: 'inherit',
  });
  return out;
}

async function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    let buf = '';
    child.stdio[3].on('data', (d) => {
      buf += d;
      if (buf.includes('\n')) resolve(':' + buf.trim());
    });
    child.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return { display, stop: () => child.kill() };
}

// One start of `subject`: ms from spawn to each of its markers seen (null for
// an optional marker never printed) and, when sampling, the peak memory.
async function runOnce(subject, sampleMemory) {
  const t0 = process.hrtime.bigint();
  const child = spawn(subject.bin, [], { env: subject.env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  const seen = {};
  child.stderr.on('data', (d) => {
    stderr += d;
    for (const m of subject.markers) if (!(m in seen) && stderr.includes(m)) seen[m] = process.hrtime.bigint();
  });
  const exited = new Promise((r) => child.once('exit', r));
  const last = subject.markers[subject.markers.length - 1];
  let peak = 0;
  const deadline = Date.now() + 180000;
  for (;;) {
    if (sampleMemory) peak = Math.max(peak, b.unionMB(child.pid));
    const drawnAt = seen[last];
    if (drawnAt !== undefined && (!sampleMemory || Number(process.hrtime.bigint() - drawnAt) / 1e6 >= SETTLE_MS)) break;
    if (Date.now() > deadline || child.exitCode !== null) {
      child.kill('SIGKILL');
      throw new Error(`${subject.name} never said "${last}": ${stderr}`);
    }
    await sleep(sampleMemory ? SAMPLE_MS : 5);
  }
  const helpers = b.processTree(child.pid).slice(1);
  child.kill('SIGTERM');
  await exited;
  for (const pid of helpers) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone with its parent
    }
  }
  const ms = {};
  for (const m of subject.markers) ms[m] = m in seen ? Number(seen[m] - t0) / 1e6 : null;
  return { ms, mb: peak };
}

const row = (label, s, digits = 0) => `  ${label.padEnd(26)} ${b.fmtStats(s, digits, 7)}`;

async function main() {
  if (process.getuid && process.getuid() !== 0) throw new Error('run as root: page frame numbers are hidden from other users');
  const quotes = path.resolve(b.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
  for (const f of [quotes, b.cliPath()]) if (!fs.existsSync(f)) throw new Error(`${f} not found: build it, or set QUOTES_BIN / QUOTES_CLI`);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-bench-'));
  const dbs = new b.DbCache();
  const xvfb = await startXvfb();
  try {
    const bare = buildBare(tmp);
    const envFor = (name) => b.isolatedEnv(path.join(tmp, name), xvfb.display);
    const bareSubject = { name: 'bare WebKitGTK window', bin: bare, env: envFor('bare'), markers: ['bare: page drawn'] };
    const webkit = execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim();
    console.log(`WebKitGTK ${webkit}, Xvfb ${xvfb.display}, ${os.cpus().length} CPUs, load ${os.loadavg()[0].toFixed(1)}`);
    console.log(`${quotes}\ntime: ${PAIRS} interleaved pairs per size; memory: ${MEMORY_PAIRS} pairs per size`);
    const summary = [];
    for (const rows of SIZES) {
      const env = envFor(`quotes-${rows}`);
      const dbPath = path.join(env.XDG_DATA_HOME, 'com.marrowfield.quotes', 'quotes.db');
      fs.mkdirSync(path.dirname(dbPath), { recursive: true });
      fs.copyFileSync(dbs.quotes(rows), dbPath);
      b.settleDisk();
      // Waits for the last marker; the first screen is seen only if the page draws it apart.
      const quotesSubject = { name: `quotes, ${rows} quotes`, bin: quotes, env: { ...env, QUOTES_TRACE_STARTUP: '1' }, markers: [FIRST, DRAWN] };
      const [tb, tq] = await b.interleave([bareSubject, quotesSubject], PAIRS, (s) => runOnce(s, false));
      const [mb, mq] = await b.interleave([bareSubject, quotesSubject], MEMORY_PAIRS, (s) => runOnce(s, true));
      const sb = b.stats(tb.map((r) => r.ms['bare: page drawn']));
      const sq = b.stats(tq.map((r) => r.ms[DRAWN]));
      const firsts = tq.map((r) => r.ms[FIRST]).filter((v) => v !== null && v !== undefined);
      const pb = b.stats(mb.map((r) => r.mb));
      const pq = b.stats(mq.map((r) => r.mb));
      const bud = budget(rows);
      const label = b.sizeLabel(rows);
      console.log(`\n${label} quotes — exec to drawn (ms)`);
      console.log(row('bare WebKitGTK window', sb));
      if (firsts.length) console.log(row('quotes: list first screen', b.stats(firsts)));
      console.log(row('quotes: list drawn', sq));
      const lines = [];
      if (firsts.length) lines.push(['first screen', b.median(firsts)]);
      lines.push(['list drawn', sq.median]);
      for (const [what, med] of lines) {
        const ratio = med / sb.median;
        let line = `  ${what}: ratio of medians ${ratio.toFixed(2)}×`;
        if (bud.ratio) line += `; budget ≤ ${bud.ratio}× bare: ${ratio <= bud.ratio ? 'meets' : 'MISSES'}`;
        else line += `; budget ≤ ${bud.ms} ms: median ${med.toFixed(0)} ms ${med <= bud.ms ? 'meets' : 'MISSES'}`;
        console.log(line);
        summary.push(`${label.padStart(5)} start → ${what.padEnd(12)} ${med.toFixed(0).padStart(6)} ms  ${ratio.toFixed(2)}× bare  ` +
          (bud.ratio ? `budget ≤ ${bud.ratio}×: ${ratio <= bud.ratio ? 'meets' : 'MISSES'}` : `budget ≤ ${bud.ms} ms: ${med <= bud.ms ? 'meets' : 'MISSES'}`));
      }
      console.log(`${label} quotes — peak physical memory, pages counted once (MB)`);
      console.log(row('bare WebKitGTK window', pb));
      console.log(row('quotes', pq));
      let mline = `  ratio of medians ${(pq.median / pb.median).toFixed(2)}×`;
      if (bud.mb) mline += `; budget ≤ ${bud.mb} MB: median ${pq.median.toFixed(0)} MB ${pq.median <= bud.mb ? 'meets' : 'MISSES'}`;
      else mline += '; no memory budget at this size';
      console.log(mline);
      summary.push(`${label.padStart(5)} peak memory ${pq.median.toFixed(0).padStart(12)} MB  ${(pq.median / pb.median).toFixed(2)}× bare  ` +
        (bud.mb ? `budget ≤ ${bud.mb} MB: ${pq.median <= bud.mb ? 'meets' : 'MISSES'}` : 'no budget'));
    }
    console.log('\nBudgets (medians):');
    for (const l of summary) console.log(`  ${l}`);
  } finally {
    xvfb.stop();
    dbs.remove();
    fs.rmSync(tmp, { recursive: true, force: true, maxRetries: 5 });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
