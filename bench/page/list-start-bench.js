#!/usr/bin/env node
// Start to the first screen of the quote list, and to the whole list, two
// builds side by side.
//
//   node bench/page/list-start-bench.js --ref OTHER_BINARY [--sizes 1000,10000,100000,1000000] [--pairs 5]
//
// Runs this build (QUOTES_BIN, default the build's own) and --ref under one
// Xvfb with QUOTES_TRACE_STARTUP, on a database of each size made as
// bench/shell/run.js makes it, and times from spawning the process to its
// stderr lines "quotes: list first screen" and "quotes: list drawn" (each
// two animation frames after the page put that much of the list in the DOM).
// A build without the first line shows only the second. Runs interleave
// (A B, then B A, ...) after one warm-up each; prints min / median / max.
// For the comparison with a bare WebKit window and for memory, see
// bench/shell/run.js.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require(path.join(__dirname, '..', '..', 'tests', 'e2e', 'lib', 'harness.js'));

function arg(name, dflt) {
  const i = process.argv.indexOf(name);
  return i === -1 ? dflt : process.argv[i + 1];
}
const PAIRS = Number(arg('--pairs', 5));
const SIZES = arg('--sizes', '1000,10000,100000,1000000').split(',').filter(Boolean).map(Number);
const REF = arg('--ref', null);
const BIN = path.resolve(h.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
const CLI = path.resolve(h.repoRoot, process.env.QUOTES_CLI || 'build/host/src/cli/quotes-cli');
if (!REF) {
  console.error('usage: node bench/page/list-start-bench.js --ref OTHER_BINARY [--sizes ...] [--pairs N]');
  process.exit(2);
}

// The same rows as bench/shell/run.js makes.
function makeDb(file, rows) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  execFileSync(CLI, ['--db', file, 'get_business'], { stdio: 'ignore' });
  execFileSync('sqlite3', [file], {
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

function envFor(root, display) {
  for (const d of ['home', 'data', 'config', 'cache']) fs.mkdirSync(path.join(root, d), { recursive: true });
  return {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    DISPLAY: display,
    HOME: path.join(root, 'home'),
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_CONFIG_HOME: path.join(root, 'config'),
    XDG_CACHE_HOME: path.join(root, 'cache'),
    XDG_RUNTIME_DIR: path.join(root, 'cache'),
    GSETTINGS_BACKEND: 'memory',
    NO_AT_BRIDGE: '1',
    DBUS_SESSION_BUS_ADDRESS: 'disabled:',
    QUOTES_TRACE_STARTUP: '1',
  };
}

function descendants(root) {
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
  for (let i = 0; i < pids.length; i++) for (const [pid, ppid] of parent) if (ppid === pids[i]) pids.push(pid);
  return pids.slice(1);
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
    const helpers = descendants(child.pid);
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

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const line = (label, xs) =>
  xs.length
    ? `  ${label.padEnd(22)} min ${Math.min(...xs).toFixed(0).padStart(6)}   median ${median(xs).toFixed(0).padStart(6)}   max ${Math.max(...xs).toFixed(0).padStart(6)}   (ms)`
    : `  ${label.padEnd(22)} (not reported)`;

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
      makeDb(db, rows);
      const copy = path.join(subjects[1].env.XDG_DATA_HOME, 'com.marrowfield.quotes', 'quotes.db');
      fs.mkdirSync(path.dirname(copy), { recursive: true });
      fs.copyFileSync(db, copy);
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
