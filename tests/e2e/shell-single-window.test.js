// One window per user: a second start on a session bus brings the open window
// to the front and ends; a start on another data folder keeps its own window.
// The other tests run without a bus, where every start is a lone copy.
'use strict';

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./lib/harness');

const ID = 'com.marrowfield.quotes';

describe('options', () => {
  it('prints --help and --version and exits without a display', () => {
    const d = h.makeDirs();
    try {
      const bin = h.binaryPath();
      const name = path.basename(bin);
      const env = { ...d.env };
      delete env.DISPLAY;
      delete env.WAYLAND_DISPLAY;
      const help = spawnSync(bin, ['--help'], { env, encoding: 'utf8' });
      assert.equal(help.status, 0, help.stderr);
      assert.ok(help.stdout.startsWith(`usage: ${name} [--help | --version]\n`), help.stdout);
      const version = spawnSync(bin, ['--version'], { env, encoding: 'utf8' });
      assert.equal(version.status, 0, version.stderr);
      assert.match(version.stdout, new RegExp(`^${name} \\d+\\.\\d+\\.\\d+\\n$`));
      const bad = spawnSync(bin, ['--bogus'], { env, encoding: 'utf8' });
      assert.equal(bad.status, 2);
      assert.match(bad.stderr, /unknown argument --bogus/);
      assert.equal(fs.existsSync(d.dataDir), false, 'no data folder made');
    } finally {
      fs.rmSync(d.root, { recursive: true, force: true, maxRetries: 5 });
    }
  });
});

describe('one window per user session', () => {
  let display;
  let bus;
  let address;
  before(async () => {
    display = await h.startDisplay();
    bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
    address = await new Promise((resolve, reject) => {
      let out = '';
      bus.stdout.on('data', (chunk) => {
        out += chunk;
        if (out.includes('\n')) resolve(out.trim());
      });
      bus.once('exit', (code) => reject(new Error(`dbus-daemon exited (${code})`)));
    });
  });
  after(async () => {
    bus?.kill();
    await display?.stop();
  });

  const windows = () =>
    h.xdotool(display.display, 'search', '--onlyvisible', '--name', '^Marrowfield Quotes$').trim().split('\n').filter(Boolean);
  const close = (id) =>
    execFileSync('python3', [path.join(__dirname, 'lib', 'close_window.py'), id], {
      env: { ...process.env, DISPLAY: display.display },
    });

  it('hands a second start to the open window, and keeps another data folder apart', async () => {
    const d = h.makeDirs();
    const runs = [];
    try {
      // The usual data folder, ~/.local/share/com.marrowfield.quotes.
      const env = { ...d.env, DISPLAY: display.display, DBUS_SESSION_BUS_ADDRESS: address };
      delete env.XDG_DATA_HOME;
      const usualDb = path.join(d.home, '.local', 'share', ID, 'quotes.db');
      runs.push(await h.runProgram({ env, timeout: 120000 }));
      const [first] = await h.waitFor(() => (windows().length === 1 ? windows() : null), {
        timeout: 30000,
        what: 'the first window',
      });
      const props = execFileSync('xprop', ['-id', first, 'WM_CLASS', '_GTK_APPLICATION_ID'], {
        env: { ...process.env, DISPLAY: display.display },
        encoding: 'utf8',
      });
      assert.match(props, new RegExp(`WM_CLASS\\(STRING\\) = "${ID}", "${ID}"`));
      assert.match(props, new RegExp(`_GTK_APPLICATION_ID\\(UTF8_STRING\\) = "${ID}"`));

      const second = await (await h.runProgram({ env, timeout: 30000 })).exited;
      assert.equal(second.code, 0, second.stderr);
      await h.sleep(1000);
      assert.deepEqual(windows(), [first]);

      // Another data folder on the same bus: other quotes, its own window.
      const otherEnv = { ...env, XDG_DATA_HOME: d.dataHome };
      runs.push(await h.runProgram({ env: otherEnv, timeout: 120000 }));
      const both = await h.waitFor(() => (windows().length === 2 ? windows() : null), {
        timeout: 30000,
        what: 'a window on the other data folder',
      });
      assert.ok(fs.existsSync(usualDb));
      assert.ok(fs.existsSync(d.dbPath));
      for (const id of both) close(id);
      for (const run of runs) assert.equal((await run.exited).code, 0);
    } finally {
      for (const run of runs) run.child.kill('SIGKILL');
      fs.rmSync(d.root, { recursive: true, force: true, maxRetries: 5 });
    }
  });
});
