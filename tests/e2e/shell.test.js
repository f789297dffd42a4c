// The desktop program itself: start-up, data folder, private origin, bridge,
// links, save dialog, printing and exit status, on the real binary.
'use strict';

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { By, Key } = require('selenium-webdriver');

const h = require('./lib/harness');
const { waitForPdf } = require('./print-helpers');

const TABLES = ['business', 'catalog', 'customers', 'quotes'];

function dump(dbPath) {
  return execFileSync('sqlite3', [dbPath, '.dump'], { encoding: 'utf8' });
}

function listTree(dir) {
  const out = [];
  const walk = (d, rel) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
      out.push(path.join(rel, e.name) + (e.isDirectory() ? '/' : ''));
      if (e.isDirectory()) walk(path.join(d, e.name), path.join(rel, e.name));
    }
  };
  walk(dir, '');
  return out;
}

describe('first and second start', () => {
  const dirs = h.makeDirs();
  after(() => fs.rmSync(dirs.root, { recursive: true, force: true }));

  it('creates the data folder and an initialised quotes.db on first start', async () => {
    assert.equal(fs.existsSync(dirs.dataDir), false);
    const app = await h.startApp({ root: dirs.root });
    try {
      assert.ok(fs.statSync(dirs.dataDir).isDirectory());
      const tables = h.sqlite(dirs.dbPath, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
      assert.deepEqual(tables.map((r) => r.name).filter((n) => !n.startsWith('sqlite_')), TABLES);
      assert.deepEqual(h.sqlite(dirs.dbPath, 'SELECT id, name FROM business'), [{ id: 1, name: 'My Business' }]);
      // WebKit's own website data stays out of the program's folders.
      assert.deepEqual(fs.readdirSync(dirs.dataHome), ['com.marrowfield.quotes']);
      assert.deepEqual(fs.readdirSync(dirs.dataDir), ['quotes.db']);
      for (const dir of [dirs.cacheHome, dirs.configHome, dirs.home]) {
        const names = fs.readdirSync(dir);
        assert.ok(!names.includes('quotes') && !names.includes('com.marrowfield.quotes'), `${dir}: ${names}`);
      }
    } finally {
      await app.stop();
    }
  });

  it('changes nothing on a second start', async () => {
    const before = dump(dirs.dbPath);
    const filesBefore = listTree(dirs.dataHome);
    const app = await h.startApp({ root: dirs.root });
    try {
      const res = await h.invoke(app.driver, 'list_quotes', {});
      assert.deepEqual(res, { ok: true, value: [] });
    } finally {
      await app.stop();
    }
    assert.equal(dump(dirs.dbPath), before);
    assert.deepEqual(listTree(dirs.dataHome), filesBefore);
  });
});

describe('bridge and private origin', () => {
  let app;
  before(async () => {
    app = await h.startApp();
  });
  after(async () => {
    await app?.stop();
  });

  it('opens the one window with its title, size, minimum size and icon', async () => {
    const ids = h.xdotool(app.display, 'search', '--onlyvisible', '--classname', 'quotes').trim().split('\n');
    assert.equal(ids.length, 1);
    const env = { ...process.env, DISPLAY: app.display };
    const props = execFileSync('xprop', ['-id', ids[0], 'WM_NAME', 'WM_CLASS', 'WM_NORMAL_HINTS'], { env, encoding: 'utf8' });
    assert.match(props, /WM_NAME\(\w+\) = "Marrowfield Quotes"/);
    assert.match(props, /minimum size: 820 by 520/);
    assert.match(h.xdotool(app.display, 'getwindowgeometry', ids[0]), /Geometry: 1200x800/);
    const icon = execFileSync('xprop', ['-id', ids[0], '_NET_WM_ICON'], { env, encoding: 'utf8', maxBuffer: 1 << 28 });
    // X11 window icons stop at 128 px; 256 px is for the installed theme icon.
    assert.deepEqual(icon.match(/Icon \(\d+ x \d+\)/g), [16, 24, 32, 48, 64, 128].map((n) => `Icon (${n} x ${n})`));
  });

  it('runs real commands and returns their JSON', async () => {
    const biz = await h.invoke(app.driver, 'get_business', {});
    assert.equal(biz.ok, true, biz.error);
    assert.equal(biz.value.name, 'My Business');
    const saved = await h.invoke(app.driver, 'save_customer', {
      customer: { id: 0, name: 'Ada Obi', email: 'ada@example.com' },
    });
    assert.equal(saved.ok, true, saved.error);
    assert.equal(typeof saved.value, 'number');
    const list = await h.invoke(app.driver, 'list_customers', {});
    assert.deepEqual(list.value.map((c) => [c.id, c.name]), [[saved.value, 'Ada Obi']]);
    assert.deepEqual(h.sqlite(app.dbPath, 'SELECT name FROM customers'), [{ name: 'Ada Obi' }]);
    // Texts outside ASCII survive both directions.
    const quote = await h.invoke(app.driver, 'save_quote', {
      quote: { id: 0, quote_number: 'QT-0001', customer_name: 'Zoë ✦ 日本 😀', currency: 'NGN', total: 12 },
    });
    assert.equal(quote.ok, true, quote.error);
    const got = await h.invoke(app.driver, 'get_quote', { id: quote.value });
    assert.equal(got.value.customer_name, 'Zoë ✦ 日本 😀');
    assert.equal(got.value.total, 12);
  });

  it('rejects unknown commands and bad arguments with plain texts', async () => {
    const cases = [
      { name: 'no_such_command', args: {}, has: ['no_such_command'] },
      { name: 'List_Quotes', args: {}, has: ['List_Quotes'] },
      // The whole name reaches the table, not the part before a NUL (which
      // would run list_quotes).
      { name: 'list_quotes\u0000', args: {}, has: [] },
      { name: 'list_quotes\u0000; drop', args: {}, has: [] },
      { name: 'get_quote', args: {}, has: ['id', 'get_quote'] },
      { name: 'get_quote', args: { id: '3' }, has: ['id', 'get_quote'] },
      { name: 'get_quote', args: { id: 3.5 }, has: ['id', 'get_quote'] },
      { name: 'open_url', args: { url: null }, has: ['url', 'open_url'] },
    ];
    for (const c of cases) {
      const res = await h.invoke(app.driver, c.name, c.args);
      assert.equal(res.ok, false, `${c.name} ${JSON.stringify(c.args)} should fail`);
      assert.equal(res.errorType, 'string', `rejection of ${c.name} is a string`);
      for (const part of c.has) assert.ok(res.error.includes(part), `"${res.error}" names ${part}`);
    }
  });

  it('rejects arguments that cannot become JSON without calling the program', async () => {
    const res = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const cyclic = {}; cyclic.self = cyclic;
      Promise.allSettled([
        window.__MARROWFIELD__.invoke('list_quotes', { n: 10n }),
        window.__MARROWFIELD__.invoke('list_quotes', cyclic),
        window.__MARROWFIELD__.invoke('list_quotes'),
      ]).then((r) => done(r.map((x) => [x.status, typeof (x.reason ?? x.value)])));`);
    assert.deepEqual(res, [
      ['rejected', 'string'],
      ['rejected', 'string'],
      ['fulfilled', 'object'],
    ]);
  });

  it("passes on the system's refusal to open a link", async () => {
    // The test's folders register no mail program (nor does this machine).
    const res = await h.invoke(app.driver, 'open_url', { url: 'mailto:ada@example.com' });
    assert.equal(res.ok, false);
    assert.equal(res.errorType, 'string');
    assert.ok(res.error.length > 0);
  });

  it('keeps the bridge object fixed against the page', async () => {
    const res = await app.driver.executeScript(`
      try { window.__MARROWFIELD__ = null; } catch (e) {}
      try { window.__MARROWFIELD__.invoke = null; } catch (e) {}
      return typeof window.__MARROWFIELD__.invoke;`);
    assert.equal(res, 'function');
  });

  it('serves the documents with their media types and no content policy', async () => {
    const res = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const get = (p) => fetch(p).then(async (r) => ({
        path: p, status: r.status, type: r.headers.get('content-type'),
        csp: r.headers.get('content-security-policy'), body: await r.text() }));
      Promise.all(['/db.js', '/app.js', '/styles.css', '/index.html', '/', '/db%2Ejs', '/reports', '/a/b/'].map(get))
        .then(done, (e) => done(String(e)));`);
    assert.ok(Array.isArray(res), String(res));
    const byPath = Object.fromEntries(res.map((r) => [r.path, r]));
    const src = (f) => fs.readFileSync(path.join(h.repoRoot, 'src', f), 'utf8');
    // app.js and styles.css are joined from their parts; app.js is inlined as
    // a script element per part.
    const joined = require('../page/parts').joinedApp();
    const styles = require('../page/parts').joinedStyles();
    assert.equal(byPath['/db.js'].type, 'text/javascript');
    assert.equal(byPath['/db.js'].body, src('db.js'));
    assert.equal(Buffer.byteLength(byPath['/db.js'].body), fs.statSync(path.join(h.repoRoot, 'src', 'db.js')).size);
    assert.equal(byPath['/app.js'].type, 'text/javascript');
    assert.equal(byPath['/styles.css'].type, 'text/css');
    assert.equal(byPath['/styles.css'].body, styles);
    // The document comes with its stylesheet and scripts inside it.
    const index = src('index.html')
      .replace('<link rel="stylesheet" href="styles.css">', () => `<style>${styles}</style>`)
      .replace('<script src="db.js"></script>', () => `<script>${src('db.js')}\n//# sourceURL=db.js\n</script>`)
      .replace('<script src="app.js"></script>', () => joined.split(/(?<=\n\/\/# sourceURL=\S+\n)/).map((part) => `<script>${part}</script>`).join(''));
    assert.notEqual(index, src('index.html'));
    assert.equal(byPath['/app.js'].body, joined);
    for (const p of ['/index.html', '/', '/reports', '/a/b/']) {
      assert.equal(byPath[p].type, 'text/html', p);
      assert.equal(byPath[p].body, index, p);
    }
    assert.equal(byPath['/db%2Ejs'].body, src('db.js'));
    for (const r of res) {
      assert.equal(r.status, 200, r.path);
      assert.equal(r.csp, null, r.path);
    }
    assert.equal(await app.driver.executeScript('return !!document.querySelector("meta[http-equiv=Content-Security-Policy i]")'), false);
  });

  it('shows the page for a path that names no document', async () => {
    await app.driver.get('quotes://app/reports');
    await h.waitForPage(app.driver);
    assert.equal(await app.driver.getCurrentUrl(), 'quotes://app/reports');
    assert.equal(await app.driver.getTitle(), 'Marrowfield Quotes');
    const res = await h.invoke(app.driver, 'list_quotes', {});
    assert.equal(res.ok, true, res.error);
    await app.driver.get('quotes://app/');
    await h.waitForPage(app.driver);
  });

  it('tells an uncaught error in the page by its part and line, as the page is inlined', async () => {
    const got = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      Frame.errors.last = null;
      setTimeout(() => EditorRows.setWindow(null, 0, 1), 0);  // no editor: no window of rows
      const t0 = Date.now();
      (function poll() {
        if (Frame.errors.last || Date.now() - t0 > 5000) done(Frame.errors.last);
        else setTimeout(poll, 20);
      })();`);
    const m = /^app\/editor-rows\.js:(\d+):(\d+)$/.exec(got && got.where);
    assert.ok(m, JSON.stringify(got));
    const line = fs.readFileSync(path.join(h.repoRoot, 'src/app/editor-rows.js'), 'utf8').split('\n')[m[1] - 1];
    assert.match(line, /w\.to/, `line ${m[1]}: ${line}`);
  });

  it('names the desktop font for the page and its fields, shown once the list is in', async () => {
    await app.driver.wait(() => app.driver.executeScript('return document.documentElement.className === ""'),
      10000, 'the page kept its content hidden');
    // The page's own list names other systems' fonts first; each costs a
    // fontconfig lookup at start, so the shell's rule must win.
    const r = await app.driver.executeScript(`
      const f = document.getElementById('searchInput');
      return [getComputedStyle(document.body).fontFamily, getComputedStyle(f).fontFamily,
              f.getBoundingClientRect().width > 0];`);
    assert.deepEqual(r, ['sans-serif', 'sans-serif', true]);
  });

  it('gives the page the web view dialogs', async () => {
    await app.driver.executeScript('setTimeout(() => { window.__answer = confirm("Delete this quote?"); }, 0);');
    const alert = await app.driver.wait(() => app.driver.switchTo().alert().catch(() => null), 5000);
    assert.equal(await alert.getText(), 'Delete this quote?');
    await alert.accept();
    assert.equal(await app.driver.executeScript('return window.__answer'), true);
    await app.driver.executeScript('setTimeout(() => { window.__answer = prompt("Customer?", ""); }, 0);');
    const prompt = await app.driver.wait(() => app.driver.switchTo().alert().catch(() => null), 5000);
    await prompt.sendKeys('Ada');
    await prompt.accept();
    assert.equal(await app.driver.executeScript('return window.__answer'), 'Ada');
  });
});

describe('links leave the web view', () => {
  let app;
  let log;
  before(async () => {
    app = await h.startApp({
      setup: (dirs) => {
        log = path.join(dirs.root, 'opened.log');
        for (const scheme of ['mailto', 'https', 'http', 'tel']) h.installUrlHandler(dirs, scheme, log);
      },
    });
  });
  after(async () => {
    await app?.stop();
  });

  const opened = () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').trim().split('\n') : []);

  async function addLink(href, target) {
    await app.driver.executeScript(
      `const a = document.createElement('a');
       a.id = 'testLink'; a.href = arguments[0]; a.textContent = 'test link';
       if (arguments[1]) a.target = arguments[1];
       a.style = 'position:fixed;left:300px;top:300px;z-index:99999;font-size:30px;background:#fff';
       document.getElementById('testLink')?.remove();
       document.body.appendChild(a);`,
      href,
      target || null,
    );
    return app.driver.findElement(By.id('testLink'));
  }

  it('open_url hands the link to the system and returns at once', async () => {
    const url = 'mailto:ada@example.com?subject=Quote%20QT-0001&body=Hello%20there';
    const res = await h.invoke(app.driver, 'open_url', { url });
    assert.deepEqual(res, { ok: true, value: null });
    await h.waitFor(() => opened().includes(url), { what: 'the mail handler to run' });
  });

  it('sends clicked web and mail links to the system and stays on the page', async () => {
    const cases = [
      { href: 'https://example.com/plain', how: 'plain click' },
      { href: 'https://example.com/blank', target: '_blank', how: 'target=_blank' },
      { href: 'tel:+2348000000000', how: 'tel link' },
      { href: 'http://example.com/ctrl', how: 'ctrl click', keys: Key.CONTROL },
      { href: 'mailto:shift@example.com', how: 'shift click', keys: Key.SHIFT },
    ];
    for (const c of cases) {
      const link = await addLink(c.href, c.target);
      if (c.keys) {
        await app.driver.actions().keyDown(c.keys).click(link).keyUp(c.keys).perform();
      } else {
        await link.click();
      }
      await h.waitFor(() => opened().includes(c.href), { what: `the handler for ${c.how}` });
      assert.equal(await app.driver.getCurrentUrl(), 'quotes://app/index.html', c.how);
      assert.equal((await app.driver.getAllWindowHandles()).length, 1, c.how);
    }
  });

  it('ignores links to anything else', async () => {
    const before = opened().length;
    for (const href of ['ftp://example.com/x', 'file:///etc/hostname', 'quotes://elsewhere/index.html']) {
      const link = await addLink(href);
      await link.click();
      await h.settled(app.driver);
      assert.equal(await app.driver.getCurrentUrl(), 'quotes://app/index.html', href);
    }
    assert.equal(opened().length, before);
    assert.equal((await h.invoke(app.driver, 'list_quotes', {})).ok, true);
  });

  it('opens nothing for web addresses that no click asked for', async () => {
    const before = opened().length;
    await app.driver.executeScript(`
      const f = document.createElement('iframe');
      f.src = 'https://example.com/framed';
      document.body.appendChild(f);
      setTimeout(() => { location.href = 'https://example.com/scripted'; window.__scripted = true; }, 0);`);
    // The navigation asked for, and what the program did with it and the
    // frame's load (they come before a call of the page made after them).
    await h.waitFor(() => app.driver.executeScript('return window.__scripted === true'), { what: 'the scripted navigation' });
    await h.settled(app.driver);
    assert.equal(opened().length, before);
    assert.equal(await app.driver.getCurrentUrl(), 'quotes://app/index.html');
    assert.equal((await h.invoke(app.driver, 'list_quotes', {})).ok, true);
  });
});

describe('CSV export through the save dialog', () => {
  let app;
  before(async () => {
    app = await h.startApp();
    const res = await h.invoke(app.driver, 'save_quote', {
      quote: { id: 0, quote_number: 'QT-0001', status: 'draft', customer_name: 'Ada, Obi', currency: 'USD', subtotal: 1500, tax: 7.5, total: 1612.5 },
    });
    assert.equal(res.ok, true, res.error);
  });
  after(async () => {
    await app?.stop();
  });

  // The save dialog carries the toolkit's default title (the program's name,
  // like the main window), so it is told apart as the program's new window.
  const visibleWindows = () =>
    h.xdotool(app.display, 'search', '--onlyvisible', '--classname', 'quotes').trim().split('\n').filter(Boolean);

  async function findDialog(mainWindows) {
    return h.waitFor(() => visibleWindows().find((id) => !mainWindows.includes(id)), {
      timeout: 15000,
      what: 'the save dialog',
    });
  }

  async function dialogGone(id) {
    await h.waitFor(
      () => !visibleWindows().includes(id),
      { what: 'the dialog to close' },
    );
  }

  it('writes the chosen file and returns its path, with the window still running', async () => {
    const target = path.join(app.root, 'out', 'export.csv');
    fs.mkdirSync(path.dirname(target));
    await app.driver.executeScript('window.__ticks = 0; window.__timer = setInterval(() => window.__ticks++, 50);');
    const mainWindows = visibleWindows();
    const pending = h.invoke(app.driver, 'export_csv', {});
    const dialog = await findDialog(mainWindows);
    h.xdotool(app.display, 'windowfocus', '--sync', dialog);
    h.xdotool(app.display, 'key', 'ctrl+a');
    h.xdotool(app.display, 'type', '--delay', '5', target);
    h.xdotool(app.display, 'key', 'Return');
    const res = await pending;
    await dialogGone(dialog);
    assert.deepEqual(res, { ok: true, value: target });
    const text = fs.readFileSync(target, 'utf8');
    assert.equal(
      text,
      'Quote #,Date,Valid Until,Status,Customer,Email,Phone,Currency,Subtotal,Discount,Tax %,Total,Notes\r\n' +
        `QT-0001,,,draft,"Ada, Obi",,,USD,1500,0,7.5,1612.5,\r\n`,
    );
    // The page kept running while the dialog was open.
    assert.ok((await app.driver.executeScript('clearInterval(window.__timer); return window.__ticks;')) > 5);
  });

  it('returns null and writes nothing when the dialog is cancelled', async () => {
    // The day's automatic copy of the database may land meanwhile; it is not the export's.
    const files = () => fs.readdirSync(app.root, { recursive: true }).filter((f) => !/\/backups(\/|$)/.test(f)).sort();
    const before = files();
    const mainWindows = visibleWindows();
    const pending = h.invoke(app.driver, 'export_csv', {});
    const dialog = await findDialog(mainWindows);
    h.xdotool(app.display, 'windowfocus', '--sync', dialog);
    h.xdotool(app.display, 'key', 'Escape');
    assert.deepEqual(await pending, { ok: true, value: null });
    await dialogGone(dialog);
    assert.deepEqual(files(), before);
  });
});

describe('printing', () => {
  it('prints the page to a PDF with real text', async () => {
    const dirs = h.makeDirs();
    const pdf = path.join(dirs.root, 'quote.pdf');
    const app = await h.startApp({ root: dirs.root, printToPdf: pdf });
    try {
      await app.driver.executeScript(
        `document.body.innerHTML = '<h1>Quote QT-0042</h1><p>Prepared for Ada Obi — total ₦1,612.50</p>';
         setTimeout(() => window.print(), 0);`,
      );
      await waitForPdf(pdf);
      const text = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' });
      assert.match(text, /Quote QT-0042/);
      assert.match(text, /Prepared for Ada Obi/);
      assert.equal(fs.readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');
    } finally {
      await app.stop();
      fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 5 });
    }
  });
});

describe('process exit status', () => {
  let display;
  before(async () => {
    display = await h.startDisplay();
  });
  after(async () => {
    await display?.stop();
  });

  it('ends with status 101 and a message when it cannot start', async () => {
    const cases = [
      {
        what: 'data folder under a regular file',
        prepare: (d) => {
          fs.writeFileSync(path.join(d.root, 'plain-file'), 'x');
          return { XDG_DATA_HOME: path.join(d.root, 'plain-file', 'data') };
        },
        says: /Not a directory|not a folder/i,
      },
      {
        what: 'no HOME and no XDG_DATA_HOME',
        prepare: () => ({ HOME: undefined, XDG_DATA_HOME: undefined }),
        says: /folder/i,
      },
      {
        what: 'no display',
        prepare: () => ({ DISPLAY: undefined, WAYLAND_DISPLAY: undefined }),
        says: /display.*xvfb-run/,
      },
      {
        what: 'quotes.db is a folder',
        prepare: (d) => {
          fs.mkdirSync(d.dbPath, { recursive: true });
          return {};
        },
        says: (d) => `unable to open database file: ${d.dbPath}`,
      },
      {
        what: 'quotes.db is not a database',
        prepare: (d) => {
          fs.mkdirSync(d.dataDir, { recursive: true });
          fs.writeFileSync(d.dbPath, 'not a database, just text '.repeat(100));
          return {};
        },
        says: (d) => `file is not a database: ${d.dbPath}`,
      },
    ];
    for (const c of cases) {
      const d = h.makeDirs();
      try {
        const env = { ...d.env, DISPLAY: display.display, ...c.prepare(d) };
        for (const k of Object.keys(env)) if (env[k] === undefined) delete env[k];
        const run = await h.runProgram({ env, timeout: 30000 });
        const res = await run.exited;
        assert.equal(res.code, 101, `${c.what}: ${res.stderr}`);
        const line = res.stderr.trim().split('\n').find((l) => l.startsWith('Marrowfield Quotes could not start: '));
        assert.ok(line, `${c.what}: fatal message in ${JSON.stringify(res.stderr)}`);
        const said = line.slice('Marrowfield Quotes could not start: '.length);
        if (typeof c.says === 'function') {
          // The database's own texts name no file; the message adds it.
          assert.equal(said, c.says(d), c.what);
        } else {
          assert.match(said, c.says, c.what);
        }
      } finally {
        fs.rmSync(d.root, { recursive: true, force: true, maxRetries: 5 });
      }
    }
  });

  it('ends with status 0 when the window is closed', async () => {
    const d = h.makeDirs();
    try {
      const run = await h.runProgram({ env: { ...d.env, DISPLAY: display.display } });
      const id = await h.waitFor(
        () => h.xdotool(display.display, 'search', '--onlyvisible', '--name', '^Marrowfield Quotes$').trim().split('\n')[0],
        { timeout: 20000, what: 'the window' },
      );
      assert.ok(fs.existsSync(d.dbPath));
      // Viewable: its main loop runs and takes the close request.
      execFileSync('python3', [path.join(__dirname, 'lib', 'close_window.py'), id], {
        env: { ...process.env, DISPLAY: display.display },
      });
      const res = await run.exited;
      assert.equal(res.code, 0, res.stderr);
    } finally {
      fs.rmSync(d.root, { recursive: true, force: true, maxRetries: 5 });
    }
  });

  it('runs two copies at once on the same database when there is no session bus', async () => {
    const d = h.makeDirs();
    try {
      const env = { ...d.env, DISPLAY: display.display };
      const runs = [await h.runProgram({ env }), await h.runProgram({ env })];
      const ids = await h.waitFor(
        () => {
          const found = h.xdotool(display.display, 'search', '--onlyvisible', '--name', '^Marrowfield Quotes$').trim().split('\n');
          return found.length === 2 ? found : null;
        },
        { timeout: 30000, what: 'two windows' },
      );
      // Each opened and seeded the database before it showed its window.
      assert.deepEqual(h.sqlite(d.dbPath, 'SELECT count(*) AS n FROM business'), [{ n: 1 }]);
      for (const id of ids) {
        execFileSync('python3', [path.join(__dirname, 'lib', 'close_window.py'), id], {
          env: { ...process.env, DISPLAY: display.display },
        });
      }
      for (const run of runs) assert.equal((await run.exited).code, 0);
    } finally {
      fs.rmSync(d.root, { recursive: true, force: true, maxRetries: 5 });
    }
  });

  it('fails a WebDriver start at once, with the reason, when the program cannot start', async () => {
    const d = h.makeDirs();
    try {
      fs.writeFileSync(path.join(d.root, 'plain-file'), 'x');
      await assert.rejects(
        h.startApp({ env: { XDG_DATA_HOME: path.join(d.root, 'plain-file', 'data') } }),
        /exited during start-up: Marrowfield Quotes could not start: .*Not a directory/,
      );
    } finally {
      fs.rmSync(d.root, { recursive: true, force: true, maxRetries: 5 });
    }
  });

  it('ends when WebDriver closes the window', async () => {
    const app = await h.startApp();
    try {
      await app.driver.close();
      await h.waitFor(() => !h.alive(app.pid), { timeout: 10000, what: 'the program to end' });
    } finally {
      await app.stop();
    }
  });
});
