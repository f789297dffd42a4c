#!/usr/bin/env node
// Start-up time and memory of the quotes program beside a bare WebKitGTK
// window (bare_window.c: an empty page from a custom scheme and one answered
// script message), both under the same Xvfb.
//
//   node bench/shell/run.js [--runs N]        (QUOTES_BIN overrides the program)
//
// Start: wall time from spawning the process to its first bridge reply (the
// line each prints on stderr when asked to). Memory: the whole process tree
// (the program and WebKit's web and network processes), sampled every 50 ms
// from start until 2 s after the first reply; peak of the summed RSS and of
// the summed PSS from /proc/PID/smaps_rollup. Medians over the runs, after
// one discarded warm-up run each, runs interleaved so load drifts hit all
// alike. Targets: start <= 1.1x bare, PSS <= 250 MB.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const repoRoot = path.resolve(__dirname, '..', '..');
const runsArg = process.argv.indexOf('--runs');
const RUNS = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 5;
const SETTLE_MS = 2000;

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

function tree(root) {
  const parent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // ended while we looked
    }
  }
  const pids = [root];
  for (let i = 0; i < pids.length; i++) {
    for (const [pid, ppid] of parent) if (ppid === pids[i]) pids.push(pid);
  }
  return pids;
}

function memory(root) {
  let rss = 0;
  let pss = 0;
  for (const pid of tree(root)) {
    try {
      const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      rss += Number(/^Rss:\s+(\d+)/m.exec(text)?.[1] || 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(text)?.[1] || 0);
    } catch {
      // ended while we looked
    }
  }
  return { rss: rss / 1024, pss: pss / 1024 };
}

async function runOnce(bin, env, marker) {
  const t0 = process.hrtime.bigint();
  const child = spawn(bin, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  let replyAt = null;
  child.stderr.on('data', (d) => {
    stderr += d;
    if (replyAt === null && stderr.includes(marker)) replyAt = process.hrtime.bigint();
  });
  const exited = new Promise((r) => child.once('exit', r));
  let peakRss = 0;
  let peakPss = 0;
  const deadline = Date.now() + 30000;
  for (;;) {
    const m = memory(child.pid);
    peakRss = Math.max(peakRss, m.rss);
    peakPss = Math.max(peakPss, m.pss);
    if (replyAt !== null && Number(process.hrtime.bigint() - replyAt) / 1e6 >= SETTLE_MS) break;
    if (Date.now() > deadline || child.exitCode !== null) {
      child.kill('SIGKILL');
      throw new Error(`${path.basename(bin)} gave no first reply: ${stderr}`);
    }
    await sleep(50);
  }
  const helpers = tree(child.pid).slice(1);
  child.kill('SIGTERM');
  await exited;
  for (const pid of helpers) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone with its parent
    }
  }
  return { startMs: Number(replyAt - t0) / 1e6, rss: peakRss, pss: peakPss };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function main() {
  const quotes = path.resolve(repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
  if (!fs.existsSync(quotes)) throw new Error(`program not found at ${quotes}: build it or set QUOTES_BIN`);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-bench-'));
  const xvfb = await startXvfb();
  try {
    const bare = buildBare(tmp);
    const baseEnv = (name) => {
      const root = path.join(tmp, name);
      for (const d of ['home', 'data', 'config', 'cache']) fs.mkdirSync(path.join(root, d), { recursive: true });
      return {
        PATH: process.env.PATH,
        LANG: 'C.UTF-8',
        DISPLAY: xvfb.display,
        HOME: path.join(root, 'home'),
        XDG_DATA_HOME: path.join(root, 'data'),
        XDG_CONFIG_HOME: path.join(root, 'config'),
        XDG_CACHE_HOME: path.join(root, 'cache'),
        GSETTINGS_BACKEND: 'memory',
        NO_AT_BRIDGE: '1',
      };
    };
    const subjects = [
      { name: 'bare WebKitGTK window', bin: bare, env: baseEnv('bare'), marker: 'bare: first bridge reply' },
      {
        // The same window without GPU compositing, as quotes runs.
        name: 'bare, no compositing',
        bin: bare,
        env: { ...baseEnv('bare-nc'), WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
        marker: 'bare: first bridge reply',
      },
      {
        name: 'quotes',
        bin: quotes,
        env: { ...baseEnv('quotes'), QUOTES_TRACE_STARTUP: '1' },
        marker: 'quotes: first bridge reply',
      },
    ];
    const results = new Map(subjects.map((s) => [s.name, []]));
    for (const s of subjects) await runOnce(s.bin, s.env, s.marker); // warm-up: caches, first database
    for (let i = 0; i < RUNS; i++) {
      for (const s of subjects) results.get(s.name).push(await runOnce(s.bin, s.env, s.marker));
    }
    const summary = subjects.map((s) => {
      const r = results.get(s.name);
      return {
        name: s.name,
        startMs: median(r.map((x) => x.startMs)),
        minMs: Math.min(...r.map((x) => x.startMs)),
        rss: median(r.map((x) => x.rss)),
        pss: median(r.map((x) => x.pss)),
      };
    });
    console.log(`runs: ${RUNS} each (medians; Xvfb ${xvfb.display}; WebKitGTK ${execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim()})`);
    console.log('program                  start→first reply (ms)   min (ms)   peak RSS (MB)   peak PSS (MB)');
    for (const s of summary) {
      console.log(
        `${s.name.padEnd(24)} ${s.startMs.toFixed(0).padStart(22)} ${s.minMs.toFixed(0).padStart(10)} ` +
          `${s.rss.toFixed(0).padStart(15)} ${s.pss.toFixed(0).padStart(15)}`,
      );
    }
    const [b, bnc, q] = summary;
    const ratio = q.startMs / b.startMs;
    console.log(`start ratio quotes/bare: ${ratio.toFixed(2)}x (target <= 1.10x) ${ratio <= 1.1 ? 'MET' : 'NOT MET'}`);
    console.log(`start ratio quotes/bare without compositing: ${(q.startMs / bnc.startMs).toFixed(2)}x`);
    console.log(`quotes peak PSS: ${q.pss.toFixed(0)} MB (target <= 250 MB) ${q.pss <= 250 ? 'MET' : 'NOT MET'}`);
    console.log(`memory ratio quotes/bare: RSS ${(q.rss / b.rss).toFixed(2)}x, PSS ${(q.pss / b.pss).toFixed(2)}x`);
    console.log('(PSS shares pages with any other WebKit process running on the machine; run on a quiet machine)');
  } finally {
    xvfb.stop();
    fs.rmSync(tmp, { recursive: true, force: true, maxRetries: 5 });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
