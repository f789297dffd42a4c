// End-to-end harness: runs the real `quotes` program under its own Xvfb with
// temporary HOME and XDG folders, and drives it through WebKitWebDriver.
//
// API (everything async returns a Promise):
//
//   const app = await startApp({ root?, env?, setup?, printToPdf? })
//     Starts Xvfb, WebKitWebDriver on a free port and, through a WebDriver
//     session, the program (QUOTES_BIN, default build/host/src/shell/quotes).
//     Waits until the page has loaded and the bridge object exists.
//       root        temp folder to use (kept by stop()); default: a new one,
//                   removed by stop(). Pass a previous app.root to start again
//                   on the same data.
//       env         extra environment variables for the program.
//       setup(dirs) called before the program starts, with the folders below
//                   (e.g. to install a URL handler or prepare a database).
//       printToPdf  absolute path: window.print() writes a PDF there through
//                   GTK's "Print to File" instead of showing the print dialog
//                   (the program's QUOTES_PRINT_TO_PDF). Needed under WebDriver
//                   anyway: a driven view never opens the print dialog.
//     Returns { driver, pid, root, home, dataHome, configHome, cacheHome,
//               dataDir, dbPath, display, env, webDriverLog(), stop() }
//       webDriverLog(): what WebKitWebDriver and the program wrote to
//               stdout/stderr so far.
//     Rejects (within about 30 s, with the program's stderr) when the program
//     exits during start-up or no session comes up.
//       dataDir/dbPath: the program's data folder and quotes.db.
//       env: the full environment the program runs with (DISPLAY included).
//       stop(): ends the session, makes sure the program is gone (by pid),
//               stops WebKitWebDriver and Xvfb, removes a temp root it made.
//
//   await invoke(driver, name, args?)  -> { ok: true, value } | { ok: false, error, errorType }
//     Calls window.__MARROWFIELD__.invoke in the page and reports the outcome;
//     errorType is typeof the rejection value (the bridge rejects with strings).
//   await waitForPage(driver)          waits for a loaded page with the bridge.
//   sqlite(dbPath, sql)                -> rows (array of objects), via the sqlite3 CLI.
//   await waitFor(fn, { timeout, what }) polls fn() until it returns truthy.
//   await startDisplay()               -> { display, stop() }: a bare Xvfb.
//   makeDirs(root?)                    -> the temp folder layout and env, no processes.
//   await settled(driver)              the page has done what it started (see below).
//   await runProgram({ env, timeout }) runs the binary directly (no WebDriver);
//                                        -> { child, exited: Promise<{code, signal, stdout, stderr}> }
//   xdotool(display, ...args)          -> stdout of xdotool on that display.
//   installUrlHandler(dirs, scheme, logPath)
//     Registers a fake system handler for `scheme` (e.g. "mailto") in the
//     temp XDG folders; each URI it is asked to open is appended to logPath.
//   binaryPath(), repoRoot
//
// The program runs with no session bus (DBUS_SESSION_BUS_ADDRESS=disabled:),
// so no bus or accessibility daemon outlives a test, and file dialogs are
// GTK's own. A missing Xvfb, WebKitWebDriver, xdotool, sqlite3 or binary is
// an error, never a skip.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');

const { WebDriver, Capabilities } = require('selenium-webdriver');
const { Executor, HttpClient } = require('selenium-webdriver/http');

const repoRoot = path.resolve(__dirname, '..', '..', '..');
const IDENTIFIER = 'com.marrowfield.quotes';

function binaryPath() {
  const bin = process.env.QUOTES_BIN || path.join(repoRoot, 'build', 'host', 'src', 'shell', 'quotes');
  const abs = path.resolve(repoRoot, bin);
  if (!fs.existsSync(abs)) {
    throw new Error(`program not found at ${abs}: build it, or set QUOTES_BIN`);
  }
  return abs;
}

function requireTool(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    if (dir && fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  }
  throw new Error(`${name} is not installed (see scripts/deps.sh); the end-to-end tests need it`);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(fn, { timeout = 10000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}` + (last ? `: ${last.message}` : ''));
    }
    await sleep(interval);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    // A zombie still answers kill(0); it has ended for our purposes.
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

async function killAndWait(child, signal = 'SIGTERM', timeout = 5000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((r) => child.once('exit', r));
  child.kill(signal);
  const t = await Promise.race([gone.then(() => true), sleep(timeout).then(() => false)]);
  if (!t) {
    child.kill('SIGKILL');
    await gone;
  }
}

// Starts Xvfb on a display number it picks itself (another may be taken).
async function startDisplay() {
  const xvfb = requireTool('Xvfb');
  const child = spawn(xvfb, ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const display = await new Promise((resolve, reject) => {
    let buf = '';
    child.stdio[3].on('data', (d) => {
      buf += d;
      if (buf.includes('\n')) resolve(':' + buf.trim());
    });
    child.once('exit', (code) => reject(new Error(`Xvfb exited (${code}): ${stderr}`)));
    setTimeout(() => reject(new Error(`Xvfb did not start: ${stderr}`)), 15000).unref();
  });
  return { display, child, stop: () => killAndWait(child) };
}

// The temporary folder layout; the program's data folder is not created.
function makeDirs(root) {
  const made = !root;
  root = root || fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-e2e-'));
  const dirs = {
    root,
    madeRoot: made,
    home: path.join(root, 'home'),
    dataHome: path.join(root, 'data'),
    configHome: path.join(root, 'config'),
    cacheHome: path.join(root, 'cache'),
    runtimeDir: path.join(root, 'runtime'),
  };
  for (const k of ['home', 'dataHome', 'configHome', 'cacheHome', 'runtimeDir']) {
    fs.mkdirSync(dirs[k], { recursive: true, mode: 0o700 });
  }
  dirs.dataDir = path.join(dirs.dataHome, IDENTIFIER);
  dirs.dbPath = path.join(dirs.dataDir, 'quotes.db');
  dirs.env = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.dataHome,
    XDG_CONFIG_HOME: dirs.configHome,
    XDG_CACHE_HOME: dirs.cacheHome,
    XDG_RUNTIME_DIR: dirs.runtimeDir,
    GSETTINGS_BACKEND: 'memory',
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
    MESA_SHADER_CACHE_DISABLE: 'true',
    // No session bus: nothing autolaunches a bus or accessibility daemons
    // that would outlive the test; GTK falls back to its own dialogs.
    DBUS_SESSION_BUS_ADDRESS: 'disabled:',
  };
  return dirs;
}

function installUrlHandler(dirs, scheme, logPath) {
  const appsDir = path.join(dirs.dataHome, 'applications');
  fs.mkdirSync(appsDir, { recursive: true });
  const script = path.join(appsDir, `fake-${scheme}.sh`);
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${logPath.replace(/'/g, "'\\''")}'\n`, { mode: 0o755 });
  const desktopName = `fake-${scheme}-handler.desktop`;
  fs.writeFileSync(
    path.join(appsDir, desktopName),
    `[Desktop Entry]\nType=Application\nName=Fake ${scheme} handler\nExec=${script} %u\n` +
      `MimeType=x-scheme-handler/${scheme};\nNoDisplay=true\n`,
  );
  const list = path.join(dirs.configHome, 'mimeapps.list');
  let text = fs.existsSync(list) ? fs.readFileSync(list, 'utf8') : '[Default Applications]\n';
  text += `x-scheme-handler/${scheme}=${desktopName}\n`;
  fs.writeFileSync(list, text);
}

function httpGet(url) {
  return new Promise((resolve, reject) => {
    const req = http.get(url, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.setTimeout(2000, () => req.destroy(new Error('timeout')));
  });
}

function childrenOf(ppid) {
  const out = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === ppid) out.push(Number(name));
    } catch {
      // the process ended while we looked
    }
  }
  return out;
}

async function startApp(options = {}) {
  const bin = binaryPath();
  const driverBin = requireTool('WebKitWebDriver');
  const dirs = makeDirs(options.root);
  if (options.setup) await options.setup(dirs);
  const cleanups = [];
  const app = { ...dirs };
  let display;
  let wd;
  let sessionUp = false;
  try {
    display = await startDisplay();
    cleanups.push(() => display.stop());
    const env = { ...dirs.env, DISPLAY: display.display, ...(options.env || {}) };
    if (options.printToPdf) env.QUOTES_PRINT_TO_PDF = options.printToPdf;
    const port = await freePort();
    // WebKitWebDriver and the program it starts write into a file, not a
    // pipe: a pipe's bytes reach this process only when its event loop reads
    // them, which may be after the watch below has seen the program exit, so
    // a failed start could be reported with its reason still unread. A file
    // holds every byte written before the exit by the time the exit is seen.
    const logPath = path.join(dirs.root, 'webdriver.log');
    const logFd = fs.openSync(logPath, 'a');
    try {
      wd = spawn(driverBin, [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', logFd, logFd] });
    } finally {
      fs.closeSync(logFd);
    }
    let lastLog = '';
    const wdLog = () => {
      try {
        lastLog = fs.readFileSync(logPath, 'utf8');
      } catch {
        // the root is gone (the app was stopped): what was read last
      }
      return lastLog;
    };
    cleanups.push(() => killAndWait(wd));
    const url = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await httpGet(`${url}/status`)) === 200, {
      timeout: 15000,
      what: `WebKitWebDriver on port ${port} (${wdLog()})`,
    });
    const caps = new Capabilities();
    caps.set('webkitgtk:browserOptions', { binary: bin, args: [] });
    const driver = WebDriver.createSession(new Executor(new HttpClient(url)), caps);
    app.driver = driver;
    const session = driver.getSession();
    session.catch(() => {}); // reported through the race below
    // WebKitWebDriver waits for ever when the program does not come up, so
    // watch the program ourselves: its exit or a long silence ends the wait.
    const programs = () =>
      childrenOf(wd.pid).filter((pid) => {
        try {
          return fs.readlinkSync(`/proc/${pid}/exe`) === bin; // fails for a zombie
        } catch {
          return false;
        }
      });
    let seen = null;
    let ready = false;
    const startedAt = Date.now();
    const watch = async () => {
      while (!ready) {
        const now = programs();
        if (now.length) seen = now[0];
        else if (seen !== null) throw new Error(`the program exited during start-up: ${wdLog().trim()}`);
        if (Date.now() - startedAt > 30000) throw new Error(`no WebDriver session after 30 s: ${wdLog().trim()}`);
        await sleep(50);
      }
    };
    try {
      await Promise.race([session, watch()]);
      sessionUp = true;
    } finally {
      ready = true;
    }
    const pids = await waitFor(() => {
      const p = programs();
      return p.length ? p : null;
    }, { what: 'the program process' });
    app.pid = pids[0];
    app.env = env;
    app.display = display.display;
    app.webDriverLog = wdLog;
    await driver.manage().setTimeouts({ script: 60000, pageLoad: 30000, implicit: 0 });
    await waitForPage(driver);
  } catch (e) {
    if (sessionUp) await Promise.race([app.driver.quit().catch(() => {}), sleep(5000)]);
    // The program may be up even when the session failed; it is the driver's child.
    const strays = wd ? childrenOf(wd.pid) : [];
    if (app.pid) strays.push(app.pid);
    for (const pid of strays) {
      for (const p of [...childrenOf(pid), pid]) {
        try {
          process.kill(p, 'SIGKILL');
        } catch {
          // already gone
        }
      }
    }
    for (const c of cleanups.reverse()) await c();
    if (dirs.madeRoot) fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 5 });
    throw e;
  }
  let stopped = false;
  app.stop = async () => {
    if (stopped) return;
    stopped = true;
    const helpers = childrenOf(app.pid); // WebKit's web and network processes
    await Promise.race([app.driver.quit().catch(() => {}), sleep(10000)]);
    // WebKitWebDriver leaves the program running when it cannot close it.
    const ended = await waitFor(() => !alive(app.pid), { timeout: 5000, what: 'program exit' }).catch(() => false);
    if (!ended && alive(app.pid)) {
      try {
        process.kill(app.pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    await waitFor(() => !helpers.some(alive), { timeout: 3000, what: "WebKit's processes" }).catch(() => {
      for (const pid of helpers.filter(alive)) process.kill(pid, 'SIGKILL');
    });
    for (const c of cleanups.reverse()) await c();
    if (dirs.madeRoot) fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 5 });
  };
  return app;
}

async function waitForPage(driver, timeout = 30000) {
  await driver.wait(
    () =>
      driver.executeScript(
        'return document.readyState === "complete" && typeof window.__MARROWFIELD__ === "object";',
      ),
    timeout,
    'the page with its bridge did not load',
  );
}

async function invoke(driver, name, args) {
  return driver.executeAsyncScript(
    `const [name, args, hasArgs, done] = arguments;
     const api = window.__MARROWFIELD__;
     if (!api || typeof api.invoke !== 'function') {
       done({ ok: false, error: 'window.__MARROWFIELD__.invoke is missing', errorType: 'missing' });
       return;
     }
     let p;
     try { p = hasArgs ? api.invoke(name, args) : api.invoke(name); }
     catch (e) { done({ ok: false, error: String(e), errorType: 'thrown' }); return; }
     p.then((value) => done({ ok: true, value }),
            (error) => done({ ok: false, error, errorType: typeof error }));`,
    name,
    args === undefined ? null : args,
    args !== undefined,
  );
}

function sqlite(dbPath, sql) {
  requireTool('sqlite3');
  const out = execFileSync('sqlite3', ['-json', dbPath, sql], { encoding: 'utf8' });
  return out.trim() ? JSON.parse(out) : [];
}

function xdotool(display, ...args) {
  requireTool('xdotool');
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
}

// Waits until the page has done what it had started: every command it sent
// before now answered (the program runs commands one at a time, in the order
// they come, so a call of our own comes back after them), the answers
// handled, a frame drawn since, and no finite animation or transition
// running (a toast's fade, say). Not while a native dialog is open: the call
// would wait for it.
async function settled(driver) {
  await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const frames = () => setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))), 0);
    const bridge = window.__MARROWFIELD__;
    if (bridge) bridge.invoke('get_app_info', {}).then(frames, frames);
    else frames();`);
  await waitFor(
    () => driver.executeScript(`return document.getAnimations().every((a) =>
      a.playState !== 'running' || a.effect === null || a.effect.getComputedTiming().endTime === Infinity)`),
    { what: "the page's animations to end" },
  );
}

// Runs the binary directly (no WebDriver), e.g. to see its exit status.
async function runProgram({ env, timeout = 30000 } = {}) {
  const child = spawn(binaryPath(), [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), timeout);
    // The exit can be seen before all the program wrote to its pipes has
    // been read (its last words, say why it could not start): wait for the
    // pipes to close too, unless a helper process it left still holds them.
    const closed = new Promise((r) => child.once('close', r));
    child.once('exit', async (code, signal) => {
      clearTimeout(timer);
      await Promise.race([closed, sleep(5000)]);
      resolve({ code, signal, stdout, stderr });
    });
  });
  return { child, exited };
}

module.exports = {
  repoRoot,
  IDENTIFIER,
  binaryPath,
  startApp,
  startDisplay,
  makeDirs,
  runProgram,
  settled,
  waitForPage,
  invoke,
  sqlite,
  waitFor,
  xdotool,
  installUrlHandler,
  sleep,
  alive,
};
