// Keyboard-only use of the page: every key here is a real key event sent
// through WebDriver's actions (never an element click or a script focus);
// scripts only read where the focus is and what is stored.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Key } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');

const CATALOG = [{ name: 'Labour hour', price: 45 }, { name: 'Delivery van', price: 80 }];

async function keys(d, ...k) {
  await d.actions().sendKeys(...k).perform();
}

async function ctrl(d, key) {
  await d.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

// Replaces the focused field's text: Ctrl+A, then the new text.
async function retype(d, text) {
  await ctrl(d, 'a');
  await keys(d, text);
}

// Where the focus is, as a person would describe it.
async function focused(d) {
  return d.executeScript(`
    const e = document.activeElement;
    if (!e || e === document.body) return { where: 'body' };
    return {
      id: e.id, label: e.getAttribute('aria-label') || '', text: e.textContent.trim(), item: e.classList.contains('qi'),
      dataId: e.getAttribute('data-id'), dialog: (e.closest('.modal') || {}).id || '',
    };`);
}

async function waitFocus(d, pred, what) {
  return h.waitFor(async () => pred(await focused(d)), { what: `focus on ${what}` });
}

// Presses Tab (or Shift+Tab) until `pred` holds for the focused element.
async function tabTo(d, pred, what, { back = false, max = 40 } = {}) {
  for (let i = 0; i < max; i++) {
    const f = await focused(d);
    if (pred(f)) return f;
    if (back) await d.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
    else await keys(d, Key.TAB);
  }
  throw new Error(`${what} not reached in ${max} Tabs; focus is on ${JSON.stringify(await focused(d))}`);
}

const byLabel = (label) => (f) => f.label === label;
const byId = (id) => (f) => f.id === id;
const byText = (text) => (f) => f.text === text && !f.item;

async function rowValues(d) {
  return d.executeScript(`return Array.from(document.querySelectorAll('#itemsBody tr'))
    .map((tr) => Array.from(tr.querySelectorAll('input')).map((i) => i.value));`);
}

// Takes the catalog suggestion for the text typed into the focused description.
async function takeSuggestion(d, typed) {
  await keys(d, typed);
  await keys(d, Key.ARROW_DOWN);
  await keys(d, Key.ENTER);
}

test('a whole quote made, saved, found and opened again with the keyboard only', async () => {
  const app = await p.startWith({ catalog: CATALOG });
  try {
    const d = app.driver;
    await ctrl(d, 'n');
    await waitFocus(d, byId('fNum'), 'the first field of the new quote');
    const number = await p.value(d, 'fNum');

    await tabTo(d, byId('fCustName'), 'the customer name');
    await keys(d, 'Harbour Cafe');
    await tabTo(d, byLabel('Description, line 1'), 'line 1');
    await takeSuggestion(d, 'Labo');
    await h.waitFor(async () => (await rowValues(d))[0][2] === '45.00', { what: 'the catalog price on line 1' });
    assert.equal((await focused(d)).label, 'Description, line 1', 'the suggestion keeps the focus in its line');
    await keys(d, Key.TAB);
    assert.equal((await focused(d)).label, 'Quantity, line 1');
    await retype(d, '2');

    await tabTo(d, byText('+ Add line item'), '"+ Add line item"');
    await keys(d, Key.ENTER);
    await waitFocus(d, byLabel('Description, line 2'), 'the new line');
    await keys(d, 'Call-out fee', Key.TAB, Key.TAB);
    await retype(d, '30');
    await tabTo(d, byId('fDiscVal'), 'the discount');
    await retype(d, '10');
    await ctrl(d, 's');
    await p.toast(d, 'Quote saved');

    const [row] = h.sqlite(app.dbPath, `SELECT customer_name, items, discount_value, discount_type, subtotal, total FROM quotes WHERE quote_number='${number}'`);
    assert.deepEqual(JSON.parse(row.items), [
      { description: 'Labour hour', qty: '2', price: 45 },
      { description: 'Call-out fee', qty: 1, price: '30' },
    ]);
    assert.deepEqual({ ...row, items: undefined }, {
      customer_name: 'Harbour Cafe', items: undefined, discount_value: 10, discount_type: 'percent', subtotal: 120, total: 108,
    });

    // Leave it for a blank quote, then find it and open it again.
    await ctrl(d, 'n');
    await waitFocus(d, byId('fNum'), 'the new quote');
    assert.equal(await p.value(d, 'fCustName'), '');
    await ctrl(d, 'f');
    await waitFocus(d, byId('searchInput'), 'the search field');
    await keys(d, 'harbour');
    const item = await tabTo(d, (f) => f.item, 'a quote in the list');
    assert.equal(await d.executeScript('return document.activeElement.querySelector(".qi-num").textContent'), number);
    await keys(d, Key.ENTER);
    await h.waitFor(async () => (await p.value(d, 'fCustName')) === 'Harbour Cafe', { what: 'the quote in the editor' });
    await waitFocus(d, byId('fNum'), 'the first field of the opened quote');
    assert.equal(await p.value(d, 'fNum'), number);
    assert.deepEqual(await rowValues(d), [['Labour hour', '2', '45.00'], ['Call-out fee', '1', '30.00']]);
    assert.equal(await p.text(d, 'tTotal'), '$108.00');
    assert.ok(item.dataId);
  } finally {
    await app.stop();
  }
});

test('a suggestion taken on line 3 keeps the focus there, and Tab goes on to line 3', async () => {
  const items = JSON.stringify([
    { description: 'Design', qty: 1, price: 100 },
    { description: 'Print run', qty: 5, price: 20 },
    { description: '', qty: 1, price: 0 },
  ]);
  const app = await p.startWith({ catalog: CATALOG, quotes: [{ quote_number: 'QT-0007', customer_name: 'Ashby Print', items }] });
  try {
    const d = app.driver;
    await ctrl(d, 'f');
    await waitFocus(d, byId('searchInput'), 'the search field');
    await tabTo(d, (f) => f.item, 'the quote in the list');
    await keys(d, Key.ENTER);
    await waitFocus(d, byId('fNum'), 'the opened quote');
    await tabTo(d, byLabel('Description, line 3'), 'line 3');
    await takeSuggestion(d, 'Labo');
    await h.waitFor(async () => (await rowValues(d))[2][2] === '45.00', { what: 'the catalog price on line 3' });
    assert.equal((await focused(d)).label, 'Description, line 3');
    await keys(d, Key.TAB);
    assert.equal((await focused(d)).label, 'Quantity, line 3');
    await retype(d, '4');
    assert.deepEqual(await rowValues(d), [['Design', '1', '100.00'], ['Print run', '5', '20.00'], ['Labour hour', '4', '45.00']]);
    assert.equal(await p.text(d, 'tTotal'), '$380.00');
  } finally {
    await app.stop();
  }
});

test('both dialogs: opened, used and closed by keyboard, Tab kept inside, focus given back', async () => {
  const app = await p.startWith({});
  try {
    const d = app.driver;
    await ctrl(d, 'f');
    await waitFocus(d, byId('searchInput'), 'the search field');

    // Business: opened from its button, Tab goes round inside only.
    await tabTo(d, byText('Business'), 'the Business button', { back: true });
    await keys(d, Key.ENTER);
    await waitFocus(d, byId('bizName'), 'the business name');
    await retype(d, 'Keyboard & Co');
    const seen = new Set();
    for (let i = 0; i < 14; i++) {
      await keys(d, Key.TAB);
      const f = await focused(d);
      assert.equal(f.dialog, 'bizModal', `Tab ${i + 1} left the dialog: ${JSON.stringify(f)}`);
      seen.add(f.id || f.text);
    }
    assert.ok(seen.has('bizName') && seen.has('Upload Logo') && seen.has('Save'), [...seen].join(', '));
    await keys(d, Key.ESCAPE);
    assert.ok(await d.executeScript('return document.getElementById("bizModal").classList.contains("open")'),
      'a key never closes a dialog');
    await tabTo(d, byText('Save'), 'the dialog\'s Save');
    await keys(d, Key.ENTER);
    await p.toast(d, 'Business info saved');
    assert.equal(h.sqlite(app.dbPath, 'SELECT name FROM business WHERE id=1')[0].name, 'Keyboard & Co');
    await waitFocus(d, byText('Business'), 'the Business button again');
    assert.equal(await d.executeScript('return document.getElementById("bizModal").classList.contains("open")'), false);

    // Catalog: Enter in its fields adds the item and goes back to the name.
    await tabTo(d, byText('Catalog'), 'the Catalog button', { back: true });
    await keys(d, Key.ENTER);
    await waitFocus(d, byId('catName'), 'the item name');
    await keys(d, 'Site survey', Key.TAB, '120', Key.ENTER);
    await p.toast(d, 'Item saved');
    await waitFocus(d, byId('catName'), 'the item name again');
    await keys(d, 'Skip bin', Key.ENTER);
    await h.waitFor(async () => (await d.executeScript('return document.querySelectorAll("#catalogList .cat-row").length')) === 2,
      { what: 'two catalog items' });
    assert.deepEqual(h.sqlite(app.dbPath, 'SELECT name, price FROM catalog ORDER BY id'),
      [{ name: 'Site survey', price: 120 }, { name: 'Skip bin', price: 0 }]);
    await tabTo(d, byText('Done'), 'Done');
    await keys(d, Key.ENTER);
    await waitFocus(d, byText('Catalog'), 'the Catalog button again');
    assert.equal(await d.executeScript('return document.getElementById("catalogModal").classList.contains("open")'), false);
  } finally {
    await app.stop();
  }
});

test('a long list by arrow keys: the focused item stays focused while the window of drawn items moves', async () => {
  const quotes = Array.from({ length: 150 }, (_, i) => ({ quote_number: `QT-${String(i + 1).padStart(4, '0')}`, customer_name: `Customer ${i + 1}` }));
  const app = await p.startWith({ quotes });
  try {
    const d = app.driver;
    const number = () => d.executeScript('const e = document.activeElement; return e.classList.contains("qi") ? e.querySelector(".qi-num").textContent : null;');
    await ctrl(d, 'f');
    await tabTo(d, (f) => f.item, 'the list');
    assert.equal(await number(), 'QT-0150', 'the newest first');
    assert.ok(await d.executeScript('return ListView.drawn !== null'), 'a long list is drawn in a window');
    await keys(d, Key.END);
    assert.equal(await number(), 'QT-0001');
    await keys(d, Key.ARROW_UP, Key.ARROW_UP);
    assert.equal(await number(), 'QT-0003');
    await keys(d, Key.HOME, Key.ARROW_DOWN);
    assert.equal(await number(), 'QT-0149');
    await keys(d, Key.PAGE_DOWN, Key.PAGE_DOWN, Key.PAGE_DOWN, Key.PAGE_DOWN);
    const mid = await number();
    assert.ok(mid && mid < 'QT-0140', mid);
    // Redrawn by a reload of the list, the item keeps the focus, and it is
    // the list's one Tab stop.
    await d.executeScript('loadList()');
    await h.waitFor(async () => (await number()) === mid, { what: `${mid} focused after the redraw` });
    assert.equal(await d.executeScript('return document.querySelectorAll("#quoteList .qi[tabindex=\\"0\\"]").length'), 1);
    await keys(d, Key.ENTER);
    await h.waitFor(async () => (await p.value(d, 'fNum')) === mid, { what: `${mid} opened` });
    await waitFocus(d, byId('fNum'), 'the editor');
  } finally {
    await app.stop();
  }
});

test('a quote opens at its top, also after the report', async () => {
  const long = JSON.stringify(Array.from({ length: 40 }, (_, i) => ({ description: `Part ${i + 1}`, qty: 1, price: 1 })));
  const app = await p.startWith({ quotes: [{ quote_number: 'QT-0001', items: long }, { quote_number: 'QT-0002', items: long }] });
  try {
    const d = app.driver;
    const top = () => d.executeScript('return document.getElementById("mainArea").scrollTop');
    await p.openQuoteByNumber(d, 'QT-0001');
    await d.executeScript('document.getElementById("mainArea").scrollTop = 100000');
    assert.ok((await top()) > 500);
    await p.openQuoteByNumber(d, 'QT-0002');
    assert.equal(await top(), 0);
    await d.executeScript('document.getElementById("mainArea").scrollTop = 100000');
    await p.clickButton(d, 'Reports');
    assert.equal(await top(), 0);
  } finally {
    await app.stop();
  }
});

// Every stop of Tab through the page: has a name a screen reader reads
// (WebDriver's computed label) and a visible focus mark.
test('every control Tab reaches has an accessible name and a focus mark', async () => {
  const items = JSON.stringify([{ description: 'Design', qty: 1, price: 100 }, { description: '', qty: 1, price: 0 }]);
  const app = await p.startWith({
    quotes: [{ quote_number: 'QT-0001', customer_name: 'Ada', items }], catalog: [{ name: 'Site survey', price: 120 }],
  });
  try {
    const d = app.driver;
    const stop = () => d.executeScript(`
      const e = document.activeElement, c = getComputedStyle(e);
      // Fields carry their ring whenever they have the focus; a date field's
      // focus sits in its parts, so it never matches :focus-visible itself.
      const field = /^(INPUT|SELECT|TEXTAREA)$/.test(e.tagName);
      return { tag: e.tagName, id: e.id, text: e.textContent.trim().slice(0, 30),
        visible: e.matches(':focus-visible') || field && e.matches(':focus'),
        mark: c.outlineStyle !== 'none' && c.outlineWidth !== '0px' || c.boxShadow !== 'none' };`);
    // Walks Tab until the focus comes back to where it began; returns the stops.
    const walk = async (max) => {
      const seen = [];
      const first = await d.switchTo().activeElement();
      for (let i = 0; i < max; i++) {
        const e = await d.switchTo().activeElement();
        if (i > 0 && (await e.getId()) === (await first.getId())) return seen;
        seen.push({ ...(await stop()), name: await e.getAccessibleName() });
        await keys(d, Key.TAB);
      }
      throw new Error(`Tab did not come round in ${max} stops: ${JSON.stringify(seen.slice(-5))}`);
    };
    const check = (stops) => {
      for (const s of stops) {
        assert.ok(s.name.trim(), `no accessible name: ${JSON.stringify(s)}`);
        assert.ok(s.visible && s.mark, `no focus mark: ${JSON.stringify(s)}`);
      }
    };

    await ctrl(d, 'f');
    await tabTo(d, (f) => f.item, 'the quote in the list');
    await keys(d, Key.ENTER);
    await waitFocus(d, byId('fNum'), 'the opened quote');
    const page = await walk(120);
    check(page);
    const names = page.map((s) => s.name);
    for (const want of ['Reports', 'Search quotes', 'QT-0001', 'Currency', 'Status', 'Quote #', 'Name',
      'Description, line 2', 'Quantity, line 2', 'Unit price, line 2', 'Remove line 2', 'Discount', 'Discount type',
      'Tax %', 'Notes / Terms', 'Save Quote', 'Delete']) {
      assert.ok(names.some((n) => n === want || n.startsWith(want + ' ')), `"${want}" among ${JSON.stringify(names)}`);
    }

    await tabTo(d, byText('Catalog'), 'the Catalog button');
    await keys(d, Key.ENTER);
    await waitFocus(d, byId('catName'), 'the catalog dialog');
    const catalog = await walk(20);
    check(catalog);
    assert.deepEqual(catalog.map((s) => s.name), ['Item name', 'Price', 'Add', 'Edit Site survey', 'Remove Site survey', 'Import…', 'Done']);
    await tabTo(d, byText('Done'), 'Done');
    await keys(d, Key.ENTER);

    await tabTo(d, byText('Business'), 'the Business button');
    await keys(d, Key.ENTER);
    await waitFocus(d, byId('bizName'), 'the business dialog');
    const biz = await walk(20);
    check(biz);
    assert.deepEqual(biz.map((s) => s.name),
      ['Business Name', 'Email', 'Phone', 'Address', 'Currency', 'Quote # Prefix', 'Cancel', 'Save', 'Upload Logo']);
  } finally {
    await app.stop();
  }
});

// X key events from xdotool go the whole way a person's keys go: X, GTK's
// window, then the web view. GTK must hand the shortcuts on to the page.
test('the shortcuts reach the page from the real keyboard, past GTK', async () => {
  const app = await p.startWith({ quotes: [{ quote_number: 'QT-0001', customer_name: 'Ada' }] });
  try {
    const d = app.driver;
    const [win] = h.xdotool(app.display, 'search', '--onlyvisible', '--classname', 'quotes').trim().split('\n');
    const press = (combo) => {
      h.xdotool(app.display, 'windowfocus', '--sync', win);
      h.xdotool(app.display, 'key', combo);
    };
    // The native print dialog cannot be driven here; count the calls instead.
    await d.executeScript('window.__prints = 0; window.printQuote = () => { window.__prints++; };');
    press('ctrl+n');
    await waitFocus(d, byId('fNum'), 'the new quote');
    assert.equal(await p.value(d, 'fNum'), 'QT-0002');
    press('ctrl+s');
    await p.toast(d, 'Quote saved');
    press('ctrl+p');
    await h.waitFor(() => d.executeScript('return window.__prints === 1'), { what: 'the print call' });
    press('ctrl+f');
    await waitFocus(d, byId('searchInput'), 'the search field');
    assert.equal(h.sqlite(app.dbPath, 'SELECT count(*) AS n FROM quotes')[0].n, 2);
    const titles = await d.executeScript(`return [
      document.querySelector('.top-actions .btn-primary').title, document.getElementById('searchInput').title,
      Array.from(document.querySelectorAll('.actions .btn')).slice(0, 2).map((b) => b.title)]`);
    assert.deepEqual(titles, ['New quote (Ctrl+N)', 'Find (Ctrl+F)', ['Save (Ctrl+S)', 'Print (Ctrl+P)']]);
  } finally {
    await app.stop();
  }
});

// Outside WebDriver the shell draws the page's dialogs; WebDriver's own runs
// (every other test) keep WebKit's, which WebDriver answers.
test('an alert is a window titled with the program\'s name, answered by keyboard', async () => {
  const display = await h.startDisplay();
  const dirs = h.makeDirs();
  let run;
  try {
    run = await h.runProgram({ env: { ...dirs.env, DISPLAY: display.display }, timeout: 120000 });
    const windows = () => h.xdotool(display.display, 'search', '--onlyvisible', '--name', '^Marrowfield Quotes$').trim().split('\n').filter(Boolean);
    const [main] = await h.waitFor(() => windows().length === 1 && windows(), { timeout: 30000, what: 'the window' });
    // The catalog dialog (back from the search field past Help, + New, Backups,
    // Business and Export CSV), then Enter with no name: "Enter an item name."
    await h.waitFor(() => fs.existsSync(dirs.dbPath), { what: 'the database' });
    h.xdotool(display.display, 'windowfocus', '--sync', main);
    // The keys do nothing until the page has started; then try again.
    let alert;
    for (let attempt = 0; !alert && attempt < 6; attempt++) {
      h.xdotool(display.display, 'key', 'ctrl+f', ...Array(6).fill('shift+Tab'), 'Return');
      h.xdotool(display.display, 'key', 'Return');
      alert = await h.waitFor(() => windows().find((w) => w !== main), { timeout: 10000, what: 'the alert window' })
        .catch(() => null);
    }
    assert.ok(alert, 'the alert window');
    const shot = path.join(os.tmpdir(), 'quotes-e2e-alert.png');
    execImport(display.display, shot);
    assert.equal(h.xdotool(display.display, 'getwindowname', alert).trim(), 'Marrowfield Quotes');
    h.xdotool(display.display, 'windowfocus', '--sync', alert);
    h.xdotool(display.display, 'key', 'Return');
    await h.waitFor(() => windows().length === 1, { what: 'the alert to close' });
  } finally {
    if (run) { run.child.kill('SIGTERM'); await run.exited; }
    await display.stop();
    fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 5 });
  }
});

function execImport(display, file) {
  try {
    require('node:child_process').execFileSync('import', ['-display', display, '-window', 'root', file]);
  } catch { /* the screenshot is for people; the test does not need it */ }
}
