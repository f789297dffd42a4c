// Day one and every day: nothing typed is lost (the Undo toast, the recovery
// file across a closed window and a kill), the welcome on an empty folder,
// the list's selection following the editor, search to result by keys, long
// lines at the smallest window, Help on F1 and colour emoji in a saved PDF.
// Real key events throughout; screenshots go to $QUOTES_SHOTS (or the
// temporary folder) for a person to look at.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { By, Key } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');
const { waitForPdf } = require('./print-helpers');

const SHOTS = process.env.QUOTES_SHOTS || os.tmpdir();

// The screen as the display shows it (ImageMagick's import): WebKitWebDriver's
// own screenshot waits, at times for minutes, for a frame that a window
// nobody has clicked into does not draw.
async function shot(name, app) {
  execFileSync('import', ['-display', app.display, '-window', 'root', path.join(SHOTS, name)]);
}

async function editorOpen(d) {
  await h.waitFor(() => d.executeScript('return !!document.getElementById("fNum")'), { what: 'the editor' });
}

async function actionToast(d) {
  return d.executeScript(`const t = document.getElementById('actionToast');
    return t && t.classList.contains('show') ? t.querySelector('.action-toast-text').textContent : null;`);
}

async function waitForActionToast(d, re) {
  return h.waitFor(async () => {
    const t = await actionToast(d);
    return t && re.test(t) ? t : null;
  }, { what: `an action toast matching ${re}` });
}

async function focusedId(d) {
  return d.executeScript('return document.activeElement && document.activeElement.id');
}

async function pressKeys(d, ...keys) {
  await d.actions().keyDown(keys[0]).perform();
  for (const k of keys.slice(1)) await d.actions().keyDown(k).keyUp(k).perform();
  await d.actions().keyUp(keys[0]).perform();
}

const recoveryFile = (app) => path.join(app.dataDir, 'recovery.json');

test('"+ New" puts unsaved changes aside and Undo (by keys) brings the editor back as it was', async () => {
  const app = await p.startWith({
    quotes: [{ quote_number: 'QT-0001', customer_name: 'Old Name', notes: 'line\n'.repeat(80) }],
  });
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0001');
    await editorOpen(d);
    const name = await p.field(d, 'fCustName');
    await p.typeIn(name, 'Harbor Bakery');
    await d.executeScript('document.getElementById("mainArea").scrollTop = 300');
    const scroll = await d.executeScript('return document.getElementById("mainArea").scrollTop');
    assert.ok(scroll > 0);
    // Ctrl+N: a new quote; the editor ends without a question.
    await pressKeys(d, Key.CONTROL, 'n');
    await h.waitFor(async () => (await p.value(d, 'fNum')) === 'QT-0002', { what: 'the new quote' });
    assert.equal(await waitForActionToast(d, /put aside/), 'Unsaved changes to QT-0001 put aside');
    await shot('dayone-undo-toast.png', app);
    // Nothing reached the quotes table.
    assert.equal((await p.call(d, 'get_quote', { id: app.ids[0] })).customer_name, 'Old Name');
    // The changes are in the recovery file meanwhile.
    await h.waitFor(() => fs.existsSync(recoveryFile(app)), { what: 'the recovery file' });
    assert.match(fs.readFileSync(recoveryFile(app), 'utf8'), /Harbor Bakery/);

    // The toast's button is reached by Tab from the top bar too; Alt+U presses it.
    const undo = await d.findElement(By.css('#actionToast button'));
    assert.equal(await undo.getText(), 'Undo');
    await pressKeys(d, Key.ALT, 'u');
    await h.waitFor(async () => (await p.value(d, 'fNum')) === 'QT-0001', { what: 'the quote back' });
    assert.equal(await p.value(d, 'fCustName'), 'Harbor Bakery');
    assert.equal(await d.executeScript('return Editor.currentId'), app.ids[0]);
    assert.equal(await d.executeScript('return document.getElementById("mainArea").scrollTop'), scroll);
    assert.equal(await focusedId(d), 'fCustName');
    assert.equal(await actionToast(d), null);
    // Saving now stores the change.
    await pressKeys(d, Key.CONTROL, 's');
    await p.toast(d, 'Quote saved');
    assert.equal((await p.call(d, 'get_quote', { id: app.ids[0] })).customer_name, 'Harbor Bakery');
    // A saved form ends with nothing put aside, and the file goes.
    await p.clickButton(d, 'Reports');
    await h.settled(d);
    assert.equal(await actionToast(d), null);
    await h.waitFor(() => !fs.existsSync(recoveryFile(app)), { what: 'the recovery file to go' });
  } finally {
    await app.stop();
  }
});

test('the Undo toast goes after about ten seconds and takes the recovery file with it', async () => {
  const app = await p.startWith({ quotes: [{ quote_number: 'QT-0005' }] });
  try {
    const d = app.driver;
    await p.clickButton(d, '+ New');
    await editorOpen(d);
    await p.type(d, 'fCustName', 'Typed');
    await p.openQuoteByNumber(d, 'QT-0005');
    assert.equal(await waitForActionToast(d, /put aside/), 'Unsaved changes to the new quote put aside');
    const shownAt = Date.now();
    await h.waitFor(async () => (await actionToast(d)) === null, { timeout: 15000, what: 'the toast to go' });
    const kept = Date.now() - shownAt;
    assert.ok(kept > 8000 && kept < 13000, `kept ${kept} ms`);
    await h.waitFor(() => !fs.existsSync(recoveryFile(app)), { what: 'the recovery file to go' });
  } finally {
    await app.stop();
  }
});

// Starts the program on `root` (kept between runs) and waits for start-up.
async function startOn(root) {
  const app = await h.startApp({ root });
  await h.waitFor(() => app.driver.executeScript('return !!document.getElementById("catalogDL")'), { what: 'start-up' });
  return app;
}

test('a window closed with unsaved changes offers them at the next start, and Restore brings them back', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-e2e-dayone-'));
  let app;
  try {
    app = await startOn(root);
    const d = app.driver;
    // Only the close itself can write what is typed now.
    await d.executeScript('Recovery.DELAY = 600000');
    await p.clickButton(d, '+ New');
    await editorOpen(d);
    await p.type(d, 'fCustName', 'Closed Window Ltd');
    await p.type(d, 'fNotes', 'typed just before closing');
    // Closed at once: the last second of typing is written on the way out.
    const id = h.xdotool(app.display, 'search', '--onlyvisible', '--name', '^Marrowfield Quotes$').trim().split('\n')[0];
    execFileSync('python3', [path.join(__dirname, 'lib', 'close_window.py'), id], {
      env: { ...process.env, DISPLAY: app.display },
    });
    await h.waitFor(() => !h.alive(app.pid), { timeout: 10000, what: 'the program to end' });
    await app.stop();
    app = null;
    assert.match(fs.readFileSync(path.join(root, 'data', h.IDENTIFIER, 'recovery.json'), 'utf8'), /typed just before closing/);

    app = await startOn(root);
    const d2 = app.driver;
    const offer = await waitForActionToast(d2, /were found/);
    assert.match(offer, /^Unsaved changes to the new quote from .+ were found$/);
    // The offer has the focus: Enter restores.
    assert.equal(await d2.executeScript('return document.activeElement.textContent'), 'Restore');
    await shot('dayone-recovery-offer.png', app);
    await d2.switchTo().activeElement().sendKeys(Key.ENTER);
    await editorOpen(d2);
    assert.equal(await p.value(d2, 'fCustName'), 'Closed Window Ltd');
    assert.equal(await p.value(d2, 'fNotes'), 'typed just before closing');
    assert.equal(await d2.executeScript('return Editor.currentId'), null);
    assert.deepEqual(await p.call(d2, 'list_quotes'), []);
  } finally {
    await app?.stop();
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 5 });
  }
});

test('after a kill -9 the next start offers what was typed a second before; Discard forgets it', async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-e2e-dayone-'));
  let app;
  try {
    app = await startOn(root);
    const d = app.driver;
    await p.call(d, 'save_quote', { quote: p.quote({ quote_number: 'QT-0031', customer_name: 'Stored' }) });
    await p.reload(d);
    await p.openQuoteByNumber(d, 'QT-0031');
    await editorOpen(d);
    await p.type(d, 'fCustName', 'Killed Mid-Edit');
    const file = path.join(root, 'data', h.IDENTIFIER, 'recovery.json');
    await h.waitFor(() => fs.existsSync(file) && /Killed Mid-Edit/.test(fs.readFileSync(file, 'utf8')), {
      timeout: 5000,
      what: 'the recovery file',
    });
    process.kill(app.pid, 'SIGKILL');
    await h.waitFor(() => !h.alive(app.pid), { what: 'the program to die' });
    await app.stop();
    app = null;

    app = await startOn(root);
    const d2 = app.driver;
    assert.match(await waitForActionToast(d2, /were found/), /^Unsaved changes to QT-0031 from .+ were found$/);
    await pressKeys(d2, Key.ALT, 'd');
    await h.waitFor(() => !fs.existsSync(file), { what: 'the recovery file to go' });
    assert.equal(await actionToast(d2), null);
    const [q] = await p.call(d2, 'list_quotes');
    assert.equal(q.customer_name, 'Stored');
  } finally {
    await app?.stop();
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 5 });
  }
});

test('an unreadable recovery file is set aside and reported; the program starts as usual', async () => {
  const app = await h.startApp({
    setup: (dirs) => {
      fs.mkdirSync(dirs.dataDir, { recursive: true });
      fs.writeFileSync(path.join(dirs.dataDir, 'recovery.json'), '{"format":1,"state":');
    },
  });
  try {
    const d = app.driver;
    await p.toast(d, 'Unsaved changes from an earlier run could not be read (it is not a recovery file); ' +
      `the file was set aside as ${fs.readdirSync(app.dataDir).find((n) => n.startsWith('recovery.unreadable-'))}`);
    assert.ok(!fs.existsSync(recoveryFile(app)));
  } finally {
    await app.stop();
  }
});

test('on an empty folder the welcome leads to the business set-up; saving it brings the usual placeholder', async () => {
  const app = await h.startApp();
  try {
    const d = app.driver;
    await h.waitFor(() => d.executeScript('return !!document.getElementById("welcome")'), { what: 'the welcome' });
    await shot('dayone-welcome.png', app);
    const setUp = await d.findElement(p.byText('button', 'Set up your business'));
    await setUp.sendKeys(Key.ENTER);
    await h.waitFor(() => d.executeScript('return document.getElementById("bizModal").classList.contains("open")'), {
      what: 'the business dialog',
    });
    await p.type(d, 'bizName', 'Harbor Bakery');
    await p.clickButton(d, 'Save');
    await p.toast(d, 'Business info saved');
    await h.waitFor(() => d.executeScript('return !document.getElementById("welcome")'), { what: 'the welcome to go' });
    assert.equal(await d.executeScript('return document.querySelector("#mainArea .ph-text").textContent'),
      'Select a quote or create a new one');
  } finally {
    await app.stop();
  }
});

test('no list item stays selected after "+ New" or Reports; Down and Enter in search reach the first match', async () => {
  const app = await p.startWith({
    quotes: [{ quote_number: 'QT-0001', customer_name: 'Alder' }, { quote_number: 'QT-0002', customer_name: 'Birch' },
      { quote_number: 'QT-0003', customer_name: 'Birchwood' }],
  });
  try {
    const d = app.driver;
    const selected = () => d.executeScript('return Array.from(document.querySelectorAll("#quoteList .qi.selected")).map((e) => e.dataset.id)');
    await p.openQuoteByNumber(d, 'QT-0002');
    await editorOpen(d);
    assert.deepEqual(await selected(), [String(app.ids[1])]);
    await pressKeys(d, Key.CONTROL, 'n');
    await h.waitFor(async () => (await p.value(d, 'fNum')) === 'QT-0004', { what: 'the new quote' });
    assert.deepEqual(await selected(), []);
    await p.openQuoteByNumber(d, 'QT-0001');
    await p.clickButton(d, 'Reports');
    await h.waitFor(async () => (await selected()).length === 0, { what: 'no selection after Reports' });

    const search = await p.field(d, 'searchInput');
    await search.sendKeys('birch');
    await h.waitFor(async () => (await p.listItems(d)).length === 2, { what: 'two matches' });
    await search.sendKeys(Key.ARROW_DOWN);
    const first = () => d.executeScript('const a = document.activeElement; return a && a.classList.contains("qi") ? a.dataset.id : null');
    assert.equal(await first(), String(app.ids[2]));  // newest first
    // Enter from the search field does the same; Enter on the item opens it.
    await search.click();
    await search.sendKeys(Key.ENTER);
    assert.equal(await first(), String(app.ids[2]));
    await d.switchTo().activeElement().sendKeys(Key.ENTER);
    await h.waitFor(async () => (await p.value(d, 'fNum')) === 'QT-0003', { what: 'the match opened' });
  } finally {
    await app.stop();
  }
});

test('at 820×520 a 60-character description and a price of 123456.79 are wholly visible', async () => {
  const LONG = 'Custom oak shelving, three bays, oiled finish, fitted on site';
  assert.equal(LONG.length, 61);
  const app = await p.startWith({
    quotes: [{
      quote_number: 'QT-0009',
      items: JSON.stringify([{ description: LONG, qty: 12, price: 123456.79 },
        { description: 'Delivery and installation within the city limits, two people', qty: '1234567890.12', price: 1234567890.12 }]),
    }],
  });
  try {
    const d = app.driver;
    await d.manage().window().setRect({ width: 820, height: 520 });
    await p.openQuoteByNumber(d, 'QT-0009');
    await editorOpen(d);
    await d.executeScript('document.querySelector("#itemsBody").scrollIntoView({ block: "start" })');
    await h.settled(d);
    await shot('dayone-editor-820.png', app);
    const fit = await d.executeScript(`
      const out = [];
      for (const tr of document.querySelectorAll('#itemsBody tr')) {
        const show = tr.querySelector('.desc-show');
        const desc = tr.querySelector('td:first-child input');
        const r = show.getBoundingClientRect();
        const cell = tr.cells[0].getBoundingClientRect();
        const amounts = ['.f-qty', '.f-price'].map((c) => {
          const f = tr.querySelector(c);
          // The text fits when nothing scrolls sideways inside the field.
          return { value: f.value, fits: f.scrollWidth <= f.clientWidth };
        });
        out.push({
          text: show.textContent, matches: show.textContent === desc.value,
          inside: r.right <= cell.right + 0.5 && r.left >= cell.left - 0.5,
          whole: show.scrollHeight <= show.clientHeight + 1 && show.scrollWidth <= show.clientWidth + 1,
          visible: getComputedStyle(show).visibility, amounts });
      }
      return { inner: window.innerWidth, rows: out };`);
    assert.equal(fit.inner, 820);
    for (const row of fit.rows) {
      assert.ok(row.matches && row.inside && row.whole && row.visible === 'visible', JSON.stringify(row));
      for (const a of row.amounts) assert.ok(a.fits, JSON.stringify(row));
    }
    assert.equal(fit.rows[0].amounts[1].value, '123456.79');
    // The description typed into still shows whole once the focus moves on.
    const desc = await d.findElement(By.css('#itemsBody tr:nth-child(1) td:nth-child(1) input'));
    await p.typeIn(desc, LONG.replace('oak', 'ash'));
    await desc.sendKeys(Key.TAB);
    assert.equal(await d.executeScript('return document.querySelector("#itemsBody tr .desc-show").textContent'),
      LONG.replace('oak', 'ash'));
  } finally {
    await app.stop();
  }
});

test('F1 opens Help with the shortcuts, the data folder and the version; it behaves as the other dialogs', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    await d.findElement(By.css('body')).sendKeys(Key.F1);
    await h.waitFor(() => d.executeScript('return document.getElementById("helpModal").classList.contains("open")'), {
      what: 'Help',
    });
    await h.waitFor(() => d.executeScript('return document.getElementById("helpVersion").textContent'), { what: 'the version' });
    const help = await d.executeScript('return document.getElementById("helpBody").textContent');
    assert.match(help, /Ctrl\+N/);
    assert.match(help, /F1/);
    assert.ok(help.includes(app.dataDir), help);
    assert.match(help, /backups/);
    assert.equal(await d.executeScript('return document.getElementById("helpVersion").textContent'), '0.1.0');
    // The focus stays inside; Escape does not close it, its button does.
    for (let i = 0; i < 3; i++) await d.switchTo().activeElement().sendKeys(Key.TAB);
    assert.ok(await d.executeScript('return document.getElementById("helpModal").contains(document.activeElement)'));
    await d.switchTo().activeElement().sendKeys(Key.ESCAPE);
    assert.ok(await d.executeScript('return document.getElementById("helpModal").classList.contains("open")'));
    await p.clickButton(d, 'Close');
    assert.ok(await d.executeScript('return !document.getElementById("helpModal").classList.contains("open")'));
    // The top bar's "?" opens it too.
    await d.findElement(By.css('button[aria-label="Help"]')).click();
    assert.ok(await d.executeScript('return document.getElementById("helpModal").classList.contains("open")'));
    await h.waitFor(() => d.executeScript('return document.getElementById("helpVersion").textContent'), { what: 'the version' });
    await shot('dayone-help.png', app);
  } finally {
    await app.stop();
  }
});

test('a PDF keeps colour emoji, stays small, and the window never shows the sheets', async () => {
  const pdf = path.join(os.tmpdir(), `quotes-dayone-${process.pid}.pdf`);
  fs.rmSync(pdf, { force: true });
  const app = await p.startWith({
    quotes: [{ quote_number: 'QT-0044', customer_name: 'Sunny 😀 Café',
      items: JSON.stringify([{ description: 'Party pack 🎉🎈', qty: 1, price: 20 }]), notes: 'Thanks! 👍🏽' }],
    env: { QUOTES_PRINT_TO_PDF: pdf },
  });
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0044');
    await editorOpen(d);
    // Watch the top bar through the whole print: it must never be hidden.
    await d.executeScript(`window.__hidden = 0;
      const watch = () => { if (getComputedStyle(document.querySelector('.topbar')).display === 'none' ||
        getComputedStyle(document.getElementById('mainArea')).display === 'none') window.__hidden++;
        if (!window.__stopWatch) requestAnimationFrame(watch); };
      requestAnimationFrame(watch);`);
    await pressKeys(d, Key.CONTROL, 'p');
    await waitForPdf(pdf);
    await h.waitFor(() => d.executeScript('return !Sheets.busy'), { what: 'the end of the print' });
    assert.equal(await d.executeScript('window.__stopWatch = true; return window.__hidden'), 0);
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    assert.match(text, /Party pack/);
    const fonts = execFileSync('pdffonts', [pdf], { encoding: 'utf8' });
    assert.doesNotMatch(fonts, /Type 3/);
    assert.ok(fs.statSync(pdf).size < 400 * 1024, `${fs.statSync(pdf).size} bytes`);
    const png = path.join(SHOTS, 'dayone-emoji-pdf');
    execFileSync('pdftoppm', ['-png', '-r', '100', '-singlefile', pdf, png]);
    // Yellow of the grinning face and the party popper's colours: pixels
    // neither grey nor the print's blue.
    const ppm = execFileSync('pdftoppm', ['-r', '50', '-singlefile', pdf], { maxBuffer: 64 << 20 });
    const header = ppm.toString('latin1', 0, 20).split(/\s+/);
    const offset = ppm.indexOf('\n255\n') + 5;
    let warm = 0;
    for (let i = offset; i + 2 < ppm.length; i += 3) {
      const [r, g, b] = [ppm[i], ppm[i + 1], ppm[i + 2]];
      if (r > 200 && g > 120 && b < 90) warm++;
    }
    assert.ok(warm > 20, `only ${warm} warm pixels in a ${header[1]}x${header[2]} page`);
  } finally {
    await app.stop();
    fs.rmSync(pdf, { force: true });
  }
});
