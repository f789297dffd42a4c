// What a new user trips over in the first week of real work, walked with
// real keys through WebDriver's actions: a new quote's actions after its
// first save, where dialogs start, addresses that keep their lines, nothing
// typed lost in the Customers and Catalog dialogs, and the narrow window.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { By, Key } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');
const ph = require('./print-helpers');
const { waitForPdf, pdfPages } = ph;

async function keys(d, ...k) {
  await d.actions().sendKeys(...k).perform();
}

async function ctrl(d, key) {
  await d.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

const actionButtons = (d) =>
  d.executeScript('return Array.from(document.querySelectorAll("#mainArea .actions button")).map((b) => b.textContent)');

// Button `text` of dialog `id` (other dialogs have buttons of that text too).
async function inDialog(d, id, text) {
  await (await d.findElement(By.xpath(`//*[@id="${id}"]//button[normalize-space()="${text}"]`))).click();
}

const activeId = (d) => d.executeScript('return document.activeElement ? document.activeElement.id : ""');

test('a new quote shows Email, WhatsApp, Duplicate and Delete as soon as it is first saved', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    await ctrl(d, 'n');
    await h.waitFor(async () => (await activeId(d)) === 'fNum', { what: 'the new quote' });
    assert.deepEqual(await actionButtons(d), ['Save Quote', 'Print / PDF', 'Save as PDF…']);
    await (await p.field(d, 'fCustName')).click();
    await keys(d, 'Hollin & Daughters');
    await ctrl(d, 's');
    await p.toast(d, 'Quote saved');
    assert.deepEqual(await actionButtons(d),
      ['Save Quote', 'Print / PDF', 'Save as PDF…', 'Email', 'WhatsApp', 'Duplicate', 'Delete']);
    // The form was not redrawn under the user: the focus is where it was.
    assert.equal(await activeId(d), 'fCustName');
    // The buttons act on the quote just stored.
    const [stored] = await p.call(d, 'list_quotes');
    await p.clickButton(d, 'Duplicate');
    await p.toast(d, 'Quote duplicated');
    const list = await p.call(d, 'list_quotes');
    assert.equal(list.length, 2);
    assert.ok(list.every((q) => q.customer_name === 'Hollin & Daughters'));
    // A second save of the copy does not add its buttons twice.
    await h.waitFor(async () => (await d.executeScript('return Editor.currentId')) !== stored.id, { what: 'the copy' });
    await ctrl(d, 's');
    await p.toast(d, 'Quote saved');
    assert.deepEqual(await actionButtons(d),
      ['Save Quote', 'Print / PDF', 'Save as PDF…', 'Email', 'WhatsApp', 'Duplicate', 'Delete']);
  } finally {
    await app.stop();
  }
});

test('Help opens at its top, also in the smallest window', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    await d.manage().window().setRect({ width: 820, height: 520 });
    await h.waitFor(async () => (await d.executeScript('return innerHeight')) === 520, { what: 'the small window' });
    for (let i = 0; i < 2; i++) {
      await keys(d, Key.F1);
      await h.waitFor(() => d.executeScript('return document.getElementById("helpVersion").textContent'), { what: 'Help' });
      const at = await d.executeScript(`
        const box = document.querySelector('#helpModal .modal-box');
        const title = document.getElementById('helpTitle').getBoundingClientRect();
        const b = box.getBoundingClientRect();
        return { scroll: box.scrollTop, scrolls: box.scrollHeight > box.clientHeight,
                 titleSeen: title.top >= b.top && title.bottom <= b.bottom };`);
      assert.ok(at.scrolls, 'Help is taller than the small window');
      assert.deepEqual([at.scroll, at.titleSeen], [0, true]);
      // The keys still reach the dialog's button, and it closes it.
      await keys(d, Key.TAB);
      assert.equal(await d.executeScript('return document.activeElement.textContent'), 'Close');
      await keys(d, Key.ENTER);
      await h.waitFor(() => d.executeScript('return !Frame.el("helpModal").classList.contains("open")'), { what: 'Help closing' });
    }
  } finally {
    await app.stop();
  }
});

test('on first start typing a business name replaces "My Business"', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    await p.clickButton(d, 'Set up your business');
    await h.waitFor(async () => (await activeId(d)) === 'bizName', { what: 'the name field' });
    await keys(d, 'Hollin & Daughters');
    assert.equal(await p.value(d, 'bizName'), 'Hollin & Daughters');
    // A click into the field, after the focus went elsewhere, selects it too.
    await ctrl(d, 'a');
    await keys(d, 'My Business', Key.TAB);
    await (await p.field(d, 'bizName')).click();
    await keys(d, 'Hollin & Sons');
    assert.equal(await p.value(d, 'bizName'), 'Hollin & Sons');
    await p.clickButton(d, 'Save');
    await p.toast(d, 'Business info saved');
    // A name of the user's own is not thrown away by a keystroke.
    await p.clickButton(d, 'Business');
    await h.waitFor(async () => (await activeId(d)) === 'bizName', { what: 'the name field' });
    await keys(d, Key.END, ' Ltd');
    assert.equal(await p.value(d, 'bizName'), 'Hollin & Sons Ltd');
  } finally {
    await app.stop();
  }
});

// GTK's own save dialog, played with xdotool: opened by `open`, answered with
// `name` typed into its name field (a bare name lands in the folder it starts in).
async function saveThrough(app, open, name) {
  const before = ph.visibleWindows(app);
  await open();
  const dialog = await ph.newWindow(app, before, 'the save dialog');
  h.xdotool(app.display, 'key', 'ctrl+a');
  h.xdotool(app.display, 'type', '--delay', '5', name);
  h.xdotool(app.display, 'key', 'Return');
  await ph.windowGone(app, dialog);
}

test('each save dialog starts in the folder its kind was last saved to, else Documents, across restarts', async () => {
  const dirs = h.makeDirs();
  const docs = path.join(dirs.home, 'Papers');
  const elsewhere = path.join(dirs.root, 'elsewhere');
  fs.mkdirSync(docs);
  fs.mkdirSync(elsewhere);
  fs.writeFileSync(path.join(dirs.configHome, 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Papers"\n');
  const start = (quotes) => p.startWith({ root: dirs.root, quotes });
  const csv = (app) => () => p.clickButton(app.driver, 'Export CSV');
  const pdf = (app) => () => p.clickButton(app.driver, 'Save as PDF…');
  const backup = (app) => async () => {
    await p.clickButton(app.driver, 'Backups');
    await p.clickButton(app.driver, 'Back up now…');
  };
  try {
    let app = await start([{ quote_number: 'QT-0005' }]);
    try {
      await p.openQuoteByNumber(app.driver, 'QT-0005');
      await saveThrough(app, csv(app), 'first.csv');
      await p.toast(app.driver, `Saved: ${path.join(docs, 'first.csv')}`);
      await saveThrough(app, csv(app), path.join(elsewhere, 'second.csv'));
      await p.toast(app.driver, `Saved: ${path.join(elsewhere, 'second.csv')}`);
      await saveThrough(app, csv(app), 'third.csv');
      await p.toast(app.driver, `Saved: ${path.join(elsewhere, 'third.csv')}`);
      // Another kind keeps its own: PDFs still start in Documents.
      await saveThrough(app, pdf(app), 'first.pdf');
      await p.toast(app.driver, 'PDF saved');
      assert.ok(fs.existsSync(path.join(docs, 'first.pdf')));
    } finally {
      await app.stop();
    }
    app = await start([]);
    try {
      await p.openQuoteByNumber(app.driver, 'QT-0005');
      await saveThrough(app, csv(app), 'fourth.csv');
      await p.toast(app.driver, `Saved: ${path.join(elsewhere, 'fourth.csv')}`);
      await saveThrough(app, backup(app), 'copy.db');
      await p.toast(app.driver, 'Backup saved');
      assert.ok(fs.existsSync(path.join(docs, 'copy.db')));
    } finally {
      await app.stop();
    }
    assert.match(fs.readFileSync(path.join(dirs.configHome, h.IDENTIFIER, 'settings.ini'), 'utf8'),
      new RegExp(`^csv=${elsewhere.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&')}$`, 'm'));
  } finally {
    fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 5 });
  }
});

test('a three-line address from the Customers dialog keeps its lines in the editor, the stored quote and the PDF', async () => {
  const pdf = path.join(os.tmpdir(), `quotes-first-week-${process.pid}.pdf`);
  fs.rmSync(pdf, { force: true });
  const app = await p.startWith({ env: { QUOTES_PRINT_TO_PDF: pdf } });
  const ADDRESS = ['Flat 2', '17 Cardigan Road', 'Leeds LS6 3AE'];
  try {
    const d = app.driver;
    await p.clickButton(d, 'Customers');
    await p.clickButton(d, 'New customer');
    await h.waitFor(async () => (await activeId(d)) === 'custName', { what: 'the new customer form' });
    await keys(d, 'Ada Hollin');
    await (await p.field(d, 'custAddress')).click();
    await keys(d, ADDRESS[0], Key.ENTER, ADDRESS[1], Key.ENTER, ADDRESS[2]);
    await p.clickButton(d, 'Save');
    await p.toast(d, 'Customer saved');
    assert.equal((await p.call(d, 'list_customers'))[0].address, ADDRESS.join('\n'));
    await inDialog(d, 'customersModal', 'Done');

    // Typing the saved name fills the address, lines and all.
    await ctrl(d, 'n');
    await h.waitFor(async () => (await activeId(d)) === 'fNum', { what: 'the new quote' });
    await (await p.field(d, 'fCustName')).click();
    await keys(d, 'Ada Hollin');
    assert.equal(await p.value(d, 'fCustAddr'), ADDRESS.join('\n'));
    assert.equal(await d.executeScript('return Frame.el("fCustAddr").tagName'), 'TEXTAREA');
    // A fourth line typed in the editor is kept as well, then taken away again.
    await (await p.field(d, 'fCustAddr')).click();
    await ctrl(d, Key.END);
    await keys(d, Key.ENTER, 'UK');
    assert.equal(await p.value(d, 'fCustAddr'), [...ADDRESS, 'UK'].join('\n'));
    await keys(d, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE);
    await ctrl(d, 's');
    await p.toast(d, 'Quote saved');
    const [stored] = await p.call(d, 'list_quotes');
    assert.equal((await p.call(d, 'get_quote', { id: stored.id })).customer_address, ADDRESS.join('\n'));

    // Opened again, and printed: one line each.
    await p.clickButton(d, '+ New');
    await p.openQuoteByNumber(d, 'QT-0001');
    assert.equal(await p.value(d, 'fCustAddr'), ADDRESS.join('\n'));
    await ctrl(d, 'p');
    await waitForPdf(pdf);
    const lines = pdfPages(pdf).flat();
    const at = lines.findIndex((l) => l.includes(ADDRESS[0]));
    assert.ok(at > 0, lines.join('\n'));
    assert.deepEqual(ADDRESS.map((a, i) => lines[at + i].includes(a)), [true, true, true], lines.join('\n'));
    assert.ok(!lines.some((l) => l.includes('Flat 217') || l.includes('Road Leeds')), lines.join('\n'));
  } finally {
    await app.stop();
    fs.rmSync(pdf, { force: true });
  }
});

// The question about typed changes, answered by its button `text`.
async function answerAsk(d, text) {
  const bar = await h.waitFor(async () => {
    const found = await d.findElements(By.css('.modal.open .unsaved-ask'));
    return found.length ? found[0] : null;
  }, { what: 'the question about unsaved changes' });
  await (await bar.findElement(By.xpath(`.//button[normalize-space()="${text}"]`))).click();
}

const noAsk = async (d) => (await d.findElements(By.css('.unsaved-ask'))).length === 0;

test('the Customers dialog keeps typed changes across a click on another customer, and asks before dropping them', async () => {
  const app = await p.startWith({
    customers: [{ name: 'Ada Hollin', notes: '' }, { name: 'Ben Marsh', notes: 'Call first' }],
  });
  try {
    const d = app.driver;
    const row = (name) => h.waitFor(async () => {
      const found = await d.findElements(By.xpath(`//div[@id="custRows"]//div[contains(@class,"cu-row")][.//span[@class="cu-name" and normalize-space()="${name}"]]`));
      return found.length ? found[0] : null;
    }, { what: `the row of ${name}` });
    const stored = async (name) => (await p.call(d, 'list_customers')).find((c) => c.name === name);
    const shown = () => d.executeScript('return [Frame.el("custName").value, Frame.el("custNotes").value]');
    await p.clickButton(d, 'Customers');
    await (await row('Ada Hollin')).click();
    await (await p.field(d, 'custNotes')).click();
    await keys(d, 'Gate code 4512');

    // Cancel: the typing stays where it was.
    await (await row('Ben Marsh')).click();
    await answerAsk(d, 'Cancel');
    assert.deepEqual(await shown(), ['Ada Hollin', 'Gate code 4512']);
    assert.equal(await activeId(d), 'custName');
    // Save: stored, then the other customer.
    await (await row('Ben Marsh')).click();
    await answerAsk(d, 'Save');
    await h.waitFor(async () => (await shown())[0] === 'Ben Marsh', { what: 'the other customer' });
    assert.equal((await stored('Ada Hollin')).notes, 'Gate code 4512');
    // Discard: nothing stored.
    await (await p.field(d, 'custNotes')).click();
    await keys(d, ' after 6');
    await (await row('Ada Hollin')).click();
    await answerAsk(d, 'Discard');
    await h.waitFor(async () => (await shown())[0] === 'Ada Hollin', { what: 'back to the first customer' });
    assert.equal((await stored('Ben Marsh')).notes, 'Call first');
    // Without changes nothing is asked.
    await (await row('Ben Marsh')).click();
    await h.waitFor(async () => (await shown())[0] === 'Ben Marsh', { what: 'the other customer' });
    assert.ok(await noAsk(d));
    // Closing asks too; Save keeps the change and closes.
    await (await p.field(d, 'custPhone')).click();
    await keys(d, '0113 496 0000');
    await inDialog(d, 'customersModal', 'Done');
    await answerAsk(d, 'Save');
    await h.waitFor(() => d.executeScript('return !Frame.el("customersModal").classList.contains("open")'), { what: 'the dialog closing' });
    assert.equal((await stored('Ben Marsh')).phone, '0113 496 0000');
  } finally {
    await app.stop();
  }
});

test("the catalog's in-place editing keeps typed changes through a reload, and asks before dropping them", async () => {
  const app = await p.startWith({ catalog: [{ name: 'Labour hour', price: 45 }, { name: 'Delivery van', price: 80 }] });
  try {
    const d = app.driver;
    const edit = async (name) => (await d.findElement(By.css(`#catalogList button[aria-label="Edit ${name}"]`))).click();
    const stored = async () => (await p.call(d, 'list_catalog')).map((i) => [i.name, i.price]);
    await p.clickButton(d, 'Catalog');
    await edit('Labour hour');
    await (await p.field(d, 'catEditPrice')).click();
    await ctrl(d, 'a');
    await keys(d, '52.50');
    // Adding another item reloads the list; the row keeps what was typed.
    await (await p.field(d, 'catName')).click();
    await keys(d, 'Skip hire', Key.ENTER);
    await p.toast(d, 'Item saved');
    assert.equal(await p.value(d, 'catEditPrice'), '52.50');
    // Another item's Edit asks first.
    await edit('Delivery van');
    await answerAsk(d, 'Save');
    await h.waitFor(async () => (await p.value(d, 'catEditName')) === 'Delivery van', { what: 'the other item in its row' });
    assert.deepEqual(await stored(), [['Delivery van', 80], ['Labour hour', 52.5], ['Skip hire', 0]]);
    // Done asks too; Cancel keeps the typing, Discard drops it.
    await ctrl(d, 'a');
    await keys(d, 'Delivery, van');
    await inDialog(d, 'catalogModal', 'Done');
    await answerAsk(d, 'Cancel');
    assert.equal(await p.value(d, 'catEditName'), 'Delivery, van');
    await inDialog(d, 'catalogModal', 'Done');
    await answerAsk(d, 'Discard');
    await h.waitFor(() => d.executeScript('return !Frame.el("catalogModal").classList.contains("open")'), { what: 'the dialog closing' });
    assert.deepEqual(await stored(), [['Delivery van', 80], ['Labour hour', 52.5], ['Skip hire', 0]]);
  } finally {
    await app.stop();
  }
});
