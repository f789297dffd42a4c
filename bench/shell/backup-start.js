#!/usr/bin/env node
// Start-up (spawn → "quotes: list drawn") with and without an automatic
// backup being due, interleaved, and the size and time of one copy.
//
//   node bench/shell/backup-start.js [--pairs N] [--sizes 1k,100k]
//     QUOTES_BIN / QUOTES_CLI as for bench/shell/run.js.
//
// Subjects, in ABC order rotated each round after a warm-up each:
//   no copy due    a copy from a moment ago is in backups/: nothing is written
//   copy due       backups/ is empty: the copy starts 3 s after start (the program's own delay)
//   copy at once   backups/ is empty and QUOTES_BACKUP_DELAY_MS=0: the copy runs through start-up
// The copy's time and size come from `quotes-cli backup_database`, which
// writes and checks it the same way (median of 5).
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('../lib/bench.js');

const PAIRS = Number(b.arg('--pairs', 7));
const SIZES = b.sizes(b.arg('--sizes', '1000,100000'));
const DRAWN = 'quotes: list drawn';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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

// One start: ms to the drawn line. The program then runs on for `linger`
// ms (so a copy under way finishes) before it is stopped.
async function runOnce(subject) {
  subject.prepare();
  const t0 = process.hrtime.bigint();
  const child = spawn(subject.bin, [], { env: subject.env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  let drawn = null;
  child.stderr.on('data', (d) => {
    stderr += d;
    if (drawn === null && stderr.includes(DRAWN)) drawn = process.hrtime.bigint();
  });
  const exited = new Promise((r) => child.once('exit', r));
  const deadline = Date.now() + 120000;
  while (drawn === null) {
    if (Date.now() > deadline || child.exitCode !== null) {
      child.kill('SIGKILL');
      throw new Error(`${subject.name} never said "${DRAWN}": ${stderr}`);
    }
    await sleep(5);
  }
  await sleep(subject.linger);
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
  if (subject.check) subject.check(stderr);
  return Number(drawn - t0) / 1e6;
}

async function main() {
  const quotes = path.resolve(b.repoRoot, process.env.QUOTES_BIN || 'build/host/src/shell/quotes');
  const cli = b.cliPath();
  for (const f of [quotes, cli]) if (!fs.existsSync(f)) throw new Error(`${f} not found`);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-bench-backup-'));
  const dbs = new b.DbCache();
  const xvfb = await startXvfb();
  try {
    console.log(`${os.cpus().length} CPUs, load ${os.loadavg()[0].toFixed(1)}; ${PAIRS} rounds per size`);
    const summary = [];
    for (const rows of SIZES) {
      const label = b.sizeLabel(rows);
      const source = dbs.quotes(rows);
      // The copy itself, through the runner.
      const copy = path.join(tmp, 'copy.db');
      const times = [];
      for (let i = 0; i < 5; i++) {
        fs.rmSync(copy, { force: true });
        const t0 = process.hrtime.bigint();
        execFileSync(cli, ['--db', source, '--save-as', copy, 'backup_database'], { stdio: 'ignore' });
        times.push(Number(process.hrtime.bigint() - t0) / 1e6);
      }
      const copyStats = b.stats(times);
      const sizeMB = fs.statSync(copy).size / 1048576;
      console.log(`\n${label} quotes — one checked copy: ${sizeMB.toFixed(1)} MB; time (ms)`);
      console.log(`  ${'backup_database'.padEnd(26)} ${b.fmtStats(copyStats, 0, 7)}`);

      const subjects = ['no copy due', 'copy due', 'copy at once'].map((name) => {
        const env = b.isolatedEnv(path.join(tmp, `${rows}-${name.replace(/ /g, '-')}`), xvfb.display);
        const dataDir = path.join(env.XDG_DATA_HOME, 'com.marrowfield.quotes');
        const db = path.join(dataDir, 'quotes.db');
        const backups = path.join(dataDir, 'backups');
        fs.mkdirSync(dataDir, { recursive: true });
        fs.copyFileSync(source, db);
        const subject = {
          name,
          bin: quotes,
          env: { ...env, QUOTES_TRACE_STARTUP: '1' },
          linger: 0,
          prepare: () => fs.rmSync(backups, { recursive: true, force: true }),
        };
        if (name === 'no copy due') {
          // A fresh copy: nothing is due.
          subject.prepare = () => {
            fs.rmSync(backups, { recursive: true, force: true });
            fs.mkdirSync(backups);
            fs.copyFileSync(copy, path.join(backups, 'quotes-2099-01-01T000000.db'));
          };
        } else if (name === 'copy at once') {
          subject.env.QUOTES_BACKUP_DELAY_MS = '0';
          // Lets the copy finish, and makes sure it was written.
          subject.linger = Math.ceil(copyStats.max * 2) + 500;
          subject.check = () => {
            const made = fs.existsSync(backups) ? fs.readdirSync(backups).filter((n) => /^quotes-\d/.test(n)) : [];
            if (made.length !== 1) throw new Error(`copy at once: backups/ holds ${made.join(', ') || 'nothing'}`);
          };
        }
        return subject;
      });
      b.settleDisk();
      const results = await b.interleave(subjects, PAIRS, (s) => runOnce(s));
      console.log(`${label} quotes — spawn to list drawn (ms)`);
      subjects.forEach((s, i) => {
        const st = b.stats(results[i]);
        console.log(`  ${s.name.padEnd(26)} ${b.fmtStats(st, 0, 7)}`);
        summary.push(`${label.padStart(5)} ${s.name.padEnd(13)} median ${st.median.toFixed(0).padStart(6)} ms`);
      });
      summary.push(`${label.padStart(5)} copy: ${sizeMB.toFixed(1)} MB in ${copyStats.median.toFixed(0)} ms (median)`);
    }
    console.log('\nSummary:');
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
