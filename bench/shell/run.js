#!/usr/bin/env node
// What a user waits for when starting the quotes program, beside a bare
// WebKitGTK window (bare_window.c), both under the same Xvfb and both drawing
// without GPU compositing.
//
//   node bench/shell/run.js [--pairs N] [--memory-pairs N] [--sizes 0,10000,100000]
//     QUOTES_BIN overrides the program, QUOTES_CLI the runner that makes the
//     databases (defaults: build/host/src/shell/quotes, build/host/src/cli/quotes-cli).
//
// Time: from spawning the process to its line on stderr saying the page is
// drawn. The quotes program (run with QUOTES_TRACE_STARTUP) prints it two
// animation frames after its first quote list is in the DOM; the bare window
// two frames after its page is parsed. Runs interleave (bare, quotes, bare,
// ...) after one warm-up each, so a load change on the machine hits both.
//
// Memory, in separate runs (sampling costs time): every 100 ms from spawn
// until 1.5 s after the drawn line, the physical pages mapped by the process
// and all its descendants (WebKit's web and network processes), each page
// counted once however many of them map it (union of page frame numbers from
// /proc/PID/pagemap; needs root). Peak over the run. Unlike summed RSS or PSS
// this does not move with whatever else the machine runs.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const repoRoot = path.resolve(__dirname, '..', '..');
function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const PAIRS = Number(arg('--pairs', 9));
const MEMORY_PAIRS = Number(arg('--memory-pairs', 3));
const SIZES = arg('--sizes', '0,10000,100000').split(',').map(Number);
const SETTLE_MS = 1500;
const SAMPLE_MS = 100;
const PAGE = 4096;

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

// A database of `rows` quotes, made by the runner (schema) and the sqlite3 shell.
function makeDatabase(cli, dbPath, rows) {
  fs.mkdirSync(path.dirname(dbPath), { recursive: true });
  execFileSync(cli, ['--db', dbPath, 'get_business'], { stdio: 'ignore' });
  if (rows === 0) return;
  execFileSync('sqlite3', [dbPath], {
    input: `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${rows})
INSERT INTO quotes (quote_number, customer_name, customer_email, customer_phone, customer_address,
  quote_date, valid_until, items, subtotal, tax, total, notes, currency, discount_type, discount_value, status)
SELECT printf('QT-%04d', i),
  CASE i % 4 WHEN 0 THEN 'Harbor Bakery' WHEN 1 THEN 'Northgate Joinery, Ltd' ELSE 'Acme ' || i END,
  'customer' || i || '@example.com', '+1 214 555 ' || (1000 + i % 9000), i || ' Quay Street',
  date('2024-01-01', '+' || (i % 700) || ' days'), date('2024-02-01', '+' || (i % 700) || ' days'),
  '[{"description":"Oak shelf","qty":' || (1 + i % 5) || ',"price":' || (i % 997) * 1.25 || '}]',
  (i % 997) * 1.25, 7.5, (i % 997) * 1.34, 'Note ' || i, 'USD', 'percent', 0,
  CASE i % 4 WHEN 0 THEN 'draft' WHEN 1 THEN 'sent' WHEN 2 THEN 'accepted' ELSE 'declined' END
FROM n;`,
  });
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

// Adds the frame numbers of the present pages `pid` maps to `frames`.
const chunk = Buffer.alloc(1 << 20);
function addFrames(pid, frames) {
  let maps;
  let fd;
  try {
    maps = fs.readFileSync(`/proc/${pid}/maps`, 'utf8');
    fd = fs.openSync(`/proc/${pid}/pagemap`, 'r');
  } catch {
    return; // ended while we looked
  }
  try {
    for (const line of maps.split('\n')) {
      const m = /^([0-9a-f]+)-([0-9a-f]+) (\S{4})/.exec(line);
      if (!m || m[3].startsWith('---')) continue; // reserved address space holds no pages
      const first = parseInt(m[1], 16) / PAGE;
      const count = (parseInt(m[2], 16) - parseInt(m[1], 16)) / PAGE;
      for (let done = 0; done < count; ) {
        const n = Math.min(count - done, chunk.length / 8);
        const got = fs.readSync(fd, chunk, 0, n * 8, (first + done) * 8);
        if (got <= 0) break;
        for (let off = 0; off < got; off += 8) {
          const high = chunk.readUInt32LE(off + 4);
          if (high & 0x80000000) frames.add((high & 0x7fffff) * 0x100000000 + chunk.readUInt32LE(off));
        }
        done += got / 8;
      }
    }
  } catch {
    // the process ended or unmapped while we read
  } finally {
    fs.closeSync(fd);
  }
}

function residentMB(root) {
  const frames = new Set();
  for (const pid of tree(root)) addFrames(pid, frames);
  if (frames.size > 0 && frames.has(0) && frames.size === 1) throw new Error('page frame numbers need root');
  return (frames.size * PAGE) / (1 << 20);
}

async function runOnce(subject, sampleMemory) {
  const t0 = process.hrtime.bigint();
  const child = spawn(subject.bin, [], { env: subject.env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  let drawnAt = null;
  child.stderr.on('data', (d) => {
    stderr += d;
    if (drawnAt === null && stderr.includes(subject.marker)) drawnAt = process.hrtime.bigint();
  });
  const exited = new Promise((r) => child.once('exit', r));
  let peak = 0;
  const deadline = Date.now() + 120000;
  for (;;) {
    if (sampleMemory) peak = Math.max(peak, residentMB(child.pid));
    if (drawnAt !== null && (!sampleMemory || Number(process.hrtime.bigint() - drawnAt) / 1e6 >= SETTLE_MS)) break;
    if (Date.now() > deadline || child.exitCode !== null) {
      child.kill('SIGKILL');
      throw new Error(`${subject.name} never said "${subject.marker}": ${stderr}`);
    }
    await sleep(sampleMemory ? SAMPLE_MS : 5);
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
  return { ms: Number(drawnAt - t0) / 1e6, mb: peak };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const stats = (xs) => ({ min: Math.min(...xs), median: median(xs), max: Math.max(...xs) });
const fmt = (s, digits) =>
  `min ${s.min.toFixed(digits).padStart(7)}   median ${s.median.toFixed(digits).padStart(7)}   max ${s.max.toFixed(digits).padStart(7)}`;

// Runs the pair alternately, `pairs` times after one warm-up each.
async function interleave(a, b, pairs, sampleMemory) {
  await runOnce(a, sampleMemory);
  await runOnce(b, sampleMemory);
  const ra = [];
  const rb = [];
  for (let i = 0; i < pairs; i++) {
    if (i % 2 === 0) {
      ra.push(await runOnce(a, sampleMemory));
      rb.push(await runOnce(b, sampleMemory));
    } else {
      rb.push(await runOnce(b, sampleMemory));
      ra.push(await runOnce(a, sampleMemory));
    }
  }
  return [ra, rb];
}

async function main() {
  if (process.getuid && process.getuid() !== 0) throw new Error('run as root: page frame numbers are hidden from other users');
  const quotes = path.resolve(repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
  const cli = path.resolve(repoRoot, process.env.QUOTES_CLI || 'build/host/src/cli/quotes-cli');
  for (const f of [quotes, cli]) if (!fs.existsSync(f)) throw new Error(`${f} not found: build it, or set QUOTES_BIN / QUOTES_CLI`);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-bench-'));
  const xvfb = await startXvfb();
  try {
    const bare = buildBare(tmp);
    const envFor = (name) => {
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
        XDG_RUNTIME_DIR: path.join(root, 'cache'),
        GSETTINGS_BACKEND: 'memory',
        NO_AT_BRIDGE: '1',
        // No session bus here: say so rather than have GIO try to start one.
        DBUS_SESSION_BUS_ADDRESS: 'disabled:',
      };
    };
    const bareSubject = { name: 'bare WebKitGTK window', bin: bare, env: envFor('bare'), marker: 'bare: page drawn' };
    const webkit = execFileSync('pkg-config', ['--modversion', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim();
    console.log(`WebKitGTK ${webkit}, Xvfb ${xvfb.display}, ${os.cpus().length} CPUs, load ${os.loadavg()[0].toFixed(1)}`);
    console.log(`time: ${PAIRS} interleaved pairs per size; memory: ${MEMORY_PAIRS} pairs per size`);
    for (const rows of SIZES) {
      const env = envFor(`quotes-${rows}`);
      makeDatabase(cli, path.join(env.XDG_DATA_HOME, 'com.marrowfield.quotes', 'quotes.db'), rows);
      const quotesSubject = {
        name: `quotes, ${rows} quotes`,
        bin: quotes,
        env: { ...env, QUOTES_TRACE_STARTUP: '1' },
        marker: 'quotes: list drawn',
      };
      const [tb, tq] = await interleave(bareSubject, quotesSubject, PAIRS, false);
      const [mb, mq] = await interleave(bareSubject, quotesSubject, MEMORY_PAIRS, true);
      const sb = stats(tb.map((r) => r.ms));
      const sq = stats(tq.map((r) => r.ms));
      const pb = stats(mb.map((r) => r.mb));
      const pq = stats(mq.map((r) => r.mb));
      console.log(`\n${rows} quotes — exec to list drawn (ms)`);
      console.log(`  ${'bare WebKitGTK window'.padEnd(24)} ${fmt(sb, 0)}`);
      console.log(`  ${'quotes'.padEnd(24)} ${fmt(sq, 0)}`);
      console.log(`  ratio of medians ${(sq.median / sb.median).toFixed(2)}`);
      console.log(`${rows} quotes — peak physical memory, pages counted once (MB)`);
      console.log(`  ${'bare WebKitGTK window'.padEnd(24)} ${fmt(pb, 0)}`);
      console.log(`  ${'quotes'.padEnd(24)} ${fmt(pq, 0)}`);
      console.log(`  ratio of medians ${(pq.median / pb.median).toFixed(2)}`);
    }
  } finally {
    xvfb.stop();
    fs.rmSync(tmp, { recursive: true, force: true, maxRetries: 5 });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
