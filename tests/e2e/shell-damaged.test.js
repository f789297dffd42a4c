// A damaged quotes.db at start with a good backup beside it: the native
// dialog offers the newest good copy; restoring keeps the damaged file aside
// and starts on the copy, quitting leaves everything as it was. A missing
// quotes.db with earlier data left is offered that data.
'use strict';

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('./lib/harness');

const CLI = path.resolve(h.repoRoot, process.env.QUOTES_CLI || 'build/host/src/cli/quotes-cli');
const JUNK = 'not a database, just text '.repeat(100);

// A damaged quotes.db, and in backups/ a good copy (one quote, QT-SAFE)
// that is older than a damaged one of a later name.
function prepare(d) {
  const backups = path.join(d.dataDir, 'backups');
  fs.mkdirSync(backups, { recursive: true });
  const good = path.join(backups, 'quotes-2026-12-01T080000.db');
  execFileSync(CLI, ['--db', good, 'save_quote', '{"quote":{"quote_number":"QT-SAFE"}}'], { stdio: 'ignore' });
  fs.writeFileSync(path.join(backups, 'quotes-2026-12-02T080000.db'), 'junk');
  fs.writeFileSync(d.dbPath, JUNK);
}

const windows = (display) => {
  try {
    return h.xdotool(display, 'search', '--onlyvisible', '--name', '^Marrowfield Quotes$').trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
};

describe('a damaged quotes file at start', () => {
  let display;
  before(async () => {
    display = await h.startDisplay();
  });
  after(async () => {
    await display?.stop();
  });

  for (const choice of ['restore', 'quit']) {
    it(`offers the newest good backup: ${choice}`, async () => {
      const d = h.makeDirs();
      try {
        prepare(d);
        const run = await h.runProgram({ env: { ...d.env, DISPLAY: display.display }, timeout: 60000 });
        const [dialog] = await h.waitFor(() => (windows(display.display).length ? windows(display.display) : null), {
          timeout: 20000,
          what: 'the dialog',
        });
        // Viewable means mapped, which GTK asks for after the dialog's
        // default button has the focus; the key comes once it has the focus.
        h.xdotool(display.display, 'windowfocus', '--sync', dialog);
        h.xdotool(display.display, 'key', choice === 'restore' ? 'Return' : 'Escape');
        if (choice === 'quit') {
          const res = await run.exited;
          assert.equal(res.code, 101, res.stderr);
          assert.match(res.stderr, /could not start: file is not a database/);
          assert.equal(fs.readFileSync(d.dbPath, 'utf8'), JUNK);
          assert.deepEqual(fs.readdirSync(d.dataDir).sort(), ['backups', 'quotes.db']);
          return;
        }
        // The window starts on the copy; the damaged file is kept aside.
        const main = await h.waitFor(
          () => windows(display.display).find((w) => w !== dialog) || null,
          { timeout: 30000, what: 'the main window' },
        );
        assert.deepEqual(h.sqlite(d.dbPath, 'SELECT quote_number FROM quotes'), [{ quote_number: 'QT-SAFE' }]);
        const aside = fs.readdirSync(d.dataDir).filter((n) => /^quotes\.db\.damaged-\d{4}-\d\d-\d\dT\d{6}$/.test(n));
        assert.equal(aside.length, 1);
        assert.equal(fs.readFileSync(path.join(d.dataDir, aside[0]), 'utf8'), JUNK);
        execFileSync('python3', [path.join(__dirname, 'lib', 'close_window.py'), main], {
          env: { ...process.env, DISPLAY: display.display },
        });
        assert.equal((await run.exited).code, 0);
      } finally {
        fs.rmSync(d.root, { recursive: true, force: true, maxRetries: 5 });
      }
    });
  }

  // No quotes.db, but a damaged file kept aside and a good copy: the start
  // asks instead of creating an empty database, and Return restores the copy.
  it('offers earlier data when quotes.db is missing', async () => {
    const d = h.makeDirs();
    try {
      prepare(d);
      fs.renameSync(d.dbPath, d.dbPath + '.damaged-2026-12-03T080000');
      const run = await h.runProgram({ env: { ...d.env, DISPLAY: display.display }, timeout: 60000 });
      const [dialog] = await h.waitFor(() => (windows(display.display).length ? windows(display.display) : null), {
        timeout: 20000,
        what: 'the dialog',
      });
      await h.sleep(500);
      h.xdotool(display.display, 'windowfocus', '--sync', dialog);
      h.xdotool(display.display, 'key', 'Return');
      const main = await h.waitFor(
        () => windows(display.display).find((w) => w !== dialog) || null,
        { timeout: 30000, what: 'the main window' },
      );
      assert.deepEqual(h.sqlite(d.dbPath, 'SELECT quote_number FROM quotes'), [{ quote_number: 'QT-SAFE' }]);
      assert.equal(fs.readFileSync(d.dbPath + '.damaged-2026-12-03T080000', 'utf8'), JUNK);
      await h.sleep(500);
      execFileSync('python3', [path.join(__dirname, 'lib', 'close_window.py'), main], {
        env: { ...process.env, DISPLAY: display.display },
      });
      assert.equal((await run.exited).code, 0);
    } finally {
      fs.rmSync(d.root, { recursive: true, force: true, maxRetries: 5 });
    }
  });
});
