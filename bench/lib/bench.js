// What the benchmarks share: arguments, statistics, interleaving, databases of
// many quotes, and the memory of a process tree.
//
// Nothing here starts the program; bench/shell/run.js spawns it directly and
// the page benchmarks start it through tests/e2e/lib/harness.js.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const repoRoot = path.resolve(__dirname, '..', '..');

// The value after `name` on the command line, else `dflt`.
function arg(name, dflt) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : dflt;
}

// "1000,10000" -> [1000, 10000]; "1k,1M" reads too.
function sizes(text) {
  return String(text)
    .split(',')
    .filter(Boolean)
    .map((s) => {
      const m = /^(\d+(?:\.\d+)?)([kKmM]?)$/.exec(s.trim());
      if (!m) throw new Error(`not a size: ${s}`);
      return Math.round(Number(m[1]) * { '': 1, k: 1e3, K: 1e3, m: 1e6, M: 1e6 }[m[2]]);
    });
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// { min, median, max, n } of a non-empty list of numbers.
function stats(xs) {
  if (!xs.length) throw new Error('no samples');
  return { min: Math.min(...xs), median: median(xs), max: Math.max(...xs), n: xs.length };
}

function fmtStats(s, digits = 0, width = 6) {
  const f = (v) => v.toFixed(digits).padStart(width);
  return `min ${f(s.min)}  median ${f(s.median)}  max ${f(s.max)}`;
}

// "1k", "100k", "1M" for labels.
function sizeLabel(n) {
  if (n >= 1e6 && n % 1e6 === 0) return `${n / 1e6}M`;
  if (n >= 1e3 && n % 1e3 === 0) return `${n / 1e3}k`;
  return String(n);
}

// The order of round `r` for subjects [A, B]: A B, B A, B A, A B, A B, ...
// (ABBA), so a drift in the machine's load hits both alike and neither
// always goes first.
function order(r, subjects) {
  return ((r + 1) >> 1) % 2 ? [...subjects].reverse() : subjects;
}

// Runs `once(subject, round)` for `rounds` rounds in ABBA order after one
// untimed warm-up each; returns one list of results per subject.
async function interleave(subjects, rounds, once, { warmups = 1 } = {}) {
  for (let w = 0; w < warmups; w++) for (const s of subjects) await once(s, -1 - w);
  const out = subjects.map(() => []);
  for (let r = 0; r < rounds; r++) {
    for (const s of order(r, subjects)) out[subjects.indexOf(s)].push(await once(s, r));
  }
  return out;
}

// A quote's line items as stored: `n` rows.
function itemsJson(n) {
  return JSON.stringify(
    Array.from({ length: n }, (_, i) => ({ description: `Item ${i + 1} with a fair description`, qty: i + 1, price: 12.5 * (i + 1) })),
  );
}

// Adds `n` quotes to the database at `db` in one statement (a million take a
// few seconds). Customer names repeat every 113 quotes; numbers are
// QT-000001 upwards; every quote has `items` line items and a short note.
// With `customers`, the names also go into the customers table, as saving
// quotes would have put them there.
function fillQuotes(db, n, { items = 1, customers = false } = {}) {
  const text = itemsJson(items).replace(/'/g, "''");
  execFileSync('sqlite3', [db], {
    input: `
BEGIN;
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ${n})
INSERT INTO quotes (quote_number, customer_name, customer_email, customer_phone, customer_address, quote_date,
                    valid_until, items, subtotal, tax, total, notes, currency, discount_type, discount_value, status)
SELECT printf('QT-%06d', i), 'Harbor Bakery ' || (i % 113), 'customer' || i || '@example.org', '+44 20 7946 0000',
       i || ' Quay Street', printf('2026-%02d-%02d', 1 + i % 12, 1 + i % 28), '2026-12-31', '${text}',
       (i % 997) + 0.5, 7.5, ((i % 997) + 0.5) * 1.075, 'Payment within 30 days.', 'USD', 'percent', 0,
       (CASE i % 4 WHEN 0 THEN 'draft' WHEN 1 THEN 'sent' WHEN 2 THEN 'accepted' ELSE 'declined' END)
FROM k;
${customers ? `INSERT INTO customers (name, email, phone, address)
SELECT DISTINCT customer_name, '', '', '' FROM quotes;` : ''}
COMMIT;`,
  });
}

function cliPath() {
  return path.resolve(repoRoot, process.env.QUOTES_CLI || 'build/host/src/cli/quotes-cli');
}

// A new database at `file` with the program's schema (made by the runner),
// then `fill(file)`.
function makeDb(file, fill) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  execFileSync(cliPath(), ['--db', file, 'get_business'], { stdio: 'ignore' });
  if (fill) fill(file);
  settleDisk();
}

// Writes out what is waiting to go to disk. Call after making or copying a
// large file: at a million quotes its write-back ran into the first timed
// runs and slowed them by up to a second.
function settleDisk() {
  execFileSync('sync');
}

// Databases made once per key in a temp folder, for a whole run.
class DbCache {
  constructor(prefix = 'quotes-bench-db-') {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
    this.made = new Map();
  }
  // The file of `n` quotes with these fill options, made on first use.
  quotes(n, options = {}) {
    const key = `q${n}-${JSON.stringify(options).replace(/[^a-z0-9]+/gi, '_')}`;
    if (!this.made.has(key)) {
      const file = path.join(this.dir, `${key}.db`);
      const t0 = Date.now();
      makeDb(file, n ? (f) => fillQuotes(f, n, options) : null);
      if (n >= 100000) console.log(`(made ${sizeLabel(n)} quotes in ${((Date.now() - t0) / 1000).toFixed(1)} s)`);
      this.made.set(key, file);
    }
    return this.made.get(key);
  }
  remove() {
    fs.rmSync(this.dir, { recursive: true, force: true, maxRetries: 5 });
  }
}

// The environment of a program started on its own under `display`: home,
// data, config and cache folders of its own under `root` (made here), no
// session bus, no accessibility bus, settings in memory.
function isolatedEnv(root, display) {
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
    // No session bus here: say so rather than have GIO try to start one.
    DBUS_SESSION_BUS_ADDRESS: 'disabled:',
  };
}

// `root` and all its descendants (WebKit's web and network processes).
function processTree(root) {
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

const PAGE = 4096;
const chunk = Buffer.alloc(1 << 20);

// Adds the frame numbers of the present pages `pid` maps to `frames`.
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

// Physical memory of the tree at `root` now, in MB: every page mapped by any
// of its processes counted once (the union of page frame numbers, which only
// root can read). Unlike summed RSS or PSS it does not move with whatever
// else the machine runs.
function unionMB(root) {
  const frames = new Set();
  for (const pid of processTree(root)) addFrames(pid, frames);
  if (frames.size === 1 && frames.has(0)) throw new Error('page frame numbers need root');
  return (frames.size * PAGE) / (1 << 20);
}

// Samples unionMB(root) every `everyMs` until stop() is called; stop()
// returns the peak.
function peakSampler(root, everyMs = 100) {
  let peak = 0;
  let running = true;
  const loop = (async () => {
    while (running) {
      peak = Math.max(peak, unionMB(root));
      await new Promise((r) => setTimeout(r, everyMs));
    }
  })();
  return {
    async stop() {
      running = false;
      await loop;
      return Math.max(peak, unionMB(root));
    },
  };
}

// "median 41 ≤ 60: meets" / "median 75 > 60: MISSES".
function verdict(value, budget, unit = 'ms') {
  const ok = value <= budget;
  return `median ${value.toFixed(value < 10 ? 2 : 0)} ${ok ? '≤' : '>'} ${budget} ${unit}: ${ok ? 'meets the budget' : 'MISSES the budget'}`;
}

module.exports = {
  repoRoot,
  arg,
  sizes,
  median,
  stats,
  fmtStats,
  sizeLabel,
  order,
  interleave,
  itemsJson,
  fillQuotes,
  cliPath,
  makeDb,
  settleDisk,
  DbCache,
  isolatedEnv,
  processTree,
  unionMB,
  peakSampler,
  verdict,
};
