// Failures in the page are shown as failures: a database that cannot be
// written, rows another tool stored in a form the program cannot read, and
// amounts the page cannot count. Each fault is undone at the end to show the
// same action then works.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { By } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');

const clearToast = (d) => d.executeScript('document.getElementById("toast").textContent = ""');
async function toastStarts(d, prefix) {
  return h.waitFor(async () => {
    const t = await p.toastText(d);
    return t.startsWith(prefix) ? t : null;
  }, { what: `a toast starting "${prefix}"` });
}
const toastSays = (d, msg) => h.waitFor(async () => (await p.toastText(d)) === msg, { what: `the toast "${msg}"` });
const isOpen = (d, id) => d.executeScript('return document.getElementById(arguments[0]).classList.contains("open")', id);

const LOGO = 'data:image/png;base64,' +
  fs.readFileSync(path.join(h.repoRoot, 'host', 'icons', 'quotes-32.png')).toString('base64');
const BUSINESS = {
  name: 'Northgate Joinery', email: 'hello@northgate.example', phone: '+44 20 7946 0000',
  address: 'Unit 4, Mill Lane', currency: 'EUR', quote_prefix: 'NJ-',
};

// Immutable file and folder: no write reaches the file and no journal can be
// created beside it, while the program keeps its open connection.
function setImmutable(app, on) {
  execFileSync('chattr', [on ? '+i' : '-i', app.dbPath, app.dataDir]);
}

async function openDialog(d, button, id) {
  await p.clickButton(d, button);
  await h.waitFor(() => isOpen(d, id), { what: `the ${button} dialog` });
}

async function catalogRows(d) {
  return d.executeScript('return Array.from(document.querySelectorAll("#catalogList .cat-name")).map((e) => e.textContent)');
}

test('with the database unwritable, removing the logo or a catalog item and saving the profile or a quote fail visibly, then work once it is writable', async () => {
  const app = await p.startWith({
    business: BUSINESS,
    quotes: [{ quote_number: 'NJ-0001', customer_name: 'Ada' }],
    catalog: [{ name: 'Oak shelf', price: 12 }, { name: 'Pine shelf', price: 8 }],
  });
  let immutable = false;
  try {
    const d = app.driver;
    await p.call(d, 'save_logo', { logo: LOGO });
    await p.reload(d);
    const stored = () => h.sqlite(app.dbPath, 'SELECT name, logo FROM business WHERE id = 1')[0];
    const removeButton = () => d.findElement(By.xpath("(//div[@id='catalogList']//button[normalize-space()='Remove'])[1]"));

    setImmutable(app, true);
    immutable = true;

    // Removing the logo: the failure, and the logo still shown as it is still stored.
    await openDialog(d, 'Business', 'bizModal');
    await clearToast(d);
    await d.findElement(By.id('removeLogoBtn')).click();
    assert.equal(await p.answerDialog(d), 'Remove the logo?');
    await toastStarts(d, 'Remove failed: ');
    assert.equal(await d.executeScript('return document.querySelector("#logoImg img").getAttribute("src")'), LOGO);
    assert.notEqual(await d.executeScript('return getComputedStyle(document.getElementById("removeLogoBtn")).display'), 'none');

    // Saving the profile: the failure, the dialog open with what was typed.
    await p.type(d, 'bizName', 'Kiln & Co');
    await clearToast(d);
    await p.clickButton(d, 'Save');
    await toastSays(d, 'Save failed');
    assert.equal(await isOpen(d, 'bizModal'), true);
    await p.clickButton(d, 'Cancel');

    // Removing a catalog item: the failure, and the item still listed.
    await openDialog(d, 'Catalog', 'catalogModal');
    await clearToast(d);
    await (await removeButton()).click();
    assert.equal(await p.answerDialog(d), 'Remove this item from your catalog?');
    await toastStarts(d, 'Remove failed: ');
    assert.deepEqual(await catalogRows(d), ['Oak shelf', 'Pine shelf']);
    await p.clickButton(d, 'Done');

    // Saving a quote: the command's own error text.
    await p.openQuoteByNumber(d, 'NJ-0001');
    await p.type(d, 'fCustName', 'Ada Lovelace');
    await clearToast(d);
    await p.clickButton(d, 'Save Quote');
    const failed = await toastStarts(d, 'Save failed: ');
    assert.ok(failed.length > 'Save failed: '.length, failed);

    assert.deepEqual(stored(), { name: BUSINESS.name, logo: LOGO });
    assert.equal(h.sqlite(app.dbPath, 'SELECT count(*) AS n FROM catalog')[0].n, 2);
    assert.equal(h.sqlite(app.dbPath, 'SELECT customer_name FROM quotes')[0].customer_name, 'Ada');

    // Writable again: the same actions now succeed.
    setImmutable(app, false);
    immutable = false;

    await clearToast(d);
    await p.clickButton(d, 'Save Quote');
    await toastSays(d, 'Quote saved');
    assert.equal(h.sqlite(app.dbPath, 'SELECT customer_name FROM quotes')[0].customer_name, 'Ada Lovelace');

    await openDialog(d, 'Catalog', 'catalogModal');
    await (await removeButton()).click();
    assert.equal(await p.answerDialog(d), 'Remove this item from your catalog?');
    await h.waitFor(async () => (await catalogRows(d)).length === 1, { what: 'the item removed from the list' });
    assert.deepEqual(await catalogRows(d), ['Pine shelf']);
    await p.clickButton(d, 'Done');

    await openDialog(d, 'Business', 'bizModal');
    await clearToast(d);
    await d.findElement(By.id('removeLogoBtn')).click();
    assert.equal(await p.answerDialog(d), 'Remove the logo?');
    await toastSays(d, 'Logo removed');
    assert.equal(await p.text(d, 'logoImg'), 'No logo');
    await clearToast(d);
    await p.clickButton(d, 'Save');
    await toastSays(d, 'Business info saved');
    assert.deepEqual(stored(), { name: 'Kiln & Co', logo: null });
  } finally {
    if (immutable) setImmutable(app, false);
    await app.stop();
  }
});

test('rows another tool stored unreadably: the list, the catalog and the profile say so and nothing acts on their empty stand-ins', async () => {
  const app = await p.startWith({
    business: BUSINESS,
    quotes: [{ quote_number: 'NJ-0001' }, { quote_number: 'NJ-0002' }, { quote_number: 'NJ-0007', total: 40 }],
    catalog: [{ name: 'Oak shelf', price: 12 }],
  });
  try {
    const d = app.driver;
    const [, , broken] = app.ids;
    h.sqlite(app.dbPath, `UPDATE quotes SET total = x'00' WHERE id = ${broken};
      UPDATE catalog SET price = x'00'; UPDATE business SET email = x'00' WHERE id = 1;`);
    await p.reload(d);
    assert.match(await p.toastText(d), /^Could not load the business profile: .*email/);

    // The list area gives the reason; the counts show no number.
    const listText = await p.text(d, 'quoteList');
    assert.match(listText, /^Could not load quotes: .*total.*Try again$/);
    assert.deepEqual(Object.values(await p.counts(d)), ['–', '–', '–', '–', '–']);

    // "+ New" tries the list again, then refuses rather than numbering NJ-0001 again.
    await p.clickButton(d, '+ New');
    assert.match(await p.answerDialog(d), /^A new quote cannot be numbered because the quotes could not be loaded: /);
    assert.equal(await p.value(d, 'fNum'), null, 'no editor opened');
    // The report does not show an empty year as if it were true.
    await p.clickButton(d, 'Reports');
    await h.waitFor(async () => /^📋Could not load quotes: /.test(await p.text(d, 'mainArea')), { what: 'the report refused' });
    assert.equal(await d.executeScript('return document.querySelector(".report")'), null);

    // The catalog dialog names its failure instead of "No saved items yet".
    await openDialog(d, 'Catalog', 'catalogModal');
    assert.match(await p.text(d, 'catalogList'), /^Could not load the catalog: .*price/);
    await p.clickButton(d, 'Done');

    // The profile dialog says it could not load and will not save its defaults over it.
    await openDialog(d, 'Business', 'bizModal');
    await h.waitFor(() => d.executeScript('return !document.getElementById("bizLoadError").hidden'), { what: 'the note' });
    assert.match(await p.text(d, 'bizLoadError'), /^The business profile could not be loaded: .*email.*Saving is off/);
    const save = await d.findElement(By.css('#bizModal .modal-actions .btn-primary'));
    assert.equal(await save.isEnabled(), false);
    await d.executeScript('saveBiz()'); // even when called directly
    await toastStarts(d, 'Save failed: ');
    const row = h.sqlite(app.dbPath, 'SELECT name, phone, currency, quote_prefix FROM business WHERE id = 1')[0];
    assert.deepEqual(row, { name: BUSINESS.name, phone: BUSINESS.phone, currency: 'EUR', quote_prefix: 'NJ-' });
    await p.clickButton(d, 'Cancel');

    // Repaired by the other tool: the same views load on the next try.
    h.sqlite(app.dbPath, `UPDATE quotes SET total = 40 WHERE id = ${broken};
      UPDATE catalog SET price = 12; UPDATE business SET email = 'hello@northgate.example' WHERE id = 1;`);
    await p.clickButton(d, '+ New');
    await h.waitFor(() => p.value(d, 'fNum'), { what: 'the new quote' });
    assert.equal(await p.value(d, 'fNum'), 'NJ-0008');
    assert.deepEqual((await p.listItems(d)).map((i) => i.number), ['NJ-0007', 'NJ-0002', 'NJ-0001']);
    assert.equal((await p.counts(d)).cAll, '3');

    await openDialog(d, 'Catalog', 'catalogModal');
    await h.waitFor(async () => (await catalogRows(d)).length === 1, { what: 'the catalog' });
    await p.clickButton(d, 'Done');

    await openDialog(d, 'Business', 'bizModal');
    await h.waitFor(() => p.value(d, 'bizEmail').then((v) => v === BUSINESS.email), { what: 'the profile filled in' });
    assert.equal(await p.value(d, 'bizName'), BUSINESS.name);
    assert.equal(await p.value(d, 'bizCurrency'), 'EUR');
    assert.equal(await save.isEnabled(), true);
    assert.equal(await d.executeScript('return document.getElementById("bizLoadError").hidden'), true);
  } finally {
    await app.stop();
  }
});

test('amounts: an overflowing total is refused, and a number field that is not a number is marked and named', async () => {
  const app = await p.startWith({ quotes: [{ quote_number: 'QT-0001' }] });
  try {
    const d = app.driver;
    const count = () => h.sqlite(app.dbPath, 'SELECT count(*) AS n FROM quotes')[0].n;
    const rowField = (n, cls) => d.findElement(By.css(`#itemsBody tr:nth-child(${n}) .${cls}`));
    const mark = (n, cls) =>
      d.executeScript(`const f = document.querySelector('#itemsBody tr:nth-child(${n}) .${cls}');
        return [f.value, f.classList.contains('invalid'), f.getAttribute('aria-invalid')];`);

    // 1e308 × 10 is past the largest double: shown as such, refused before storing.
    await p.clickButton(d, '+ New');
    await h.waitFor(() => p.value(d, 'fNum'), { what: 'the new quote' });
    await p.typeIn(await rowField(1, 'f-qty'), '10');
    await p.typeIn(await rowField(1, 'f-price'), '1e308');
    assert.equal(await p.text(d, 'tTotal'), 'Too large');
    assert.equal(await d.executeScript('return document.querySelector("#itemsBody .line-total").textContent'), 'Too large');
    await clearToast(d);
    await p.clickButton(d, 'Save Quote');
    assert.equal(await p.answerDialog(d),
      'The amounts are too large to work out (line 1, subtotal, total). Check the quantities and prices.');
    assert.equal(count(), 1);
    assert.equal(await p.toastText(d), '');
    // Nor is it printed as 0.00.
    await p.clickButton(d, 'Print / PDF');
    assert.equal(await p.answerDialog(d),
      'The amounts are too large to work out (line 1, subtotal, total). Check the quantities and prices.');

    // "1,5" is not a number to the field: marked, named, and kept marked
    // when the rows are redrawn.
    await p.typeIn(await rowField(1, 'f-qty'), '2');
    await p.typeIn(await rowField(1, 'f-price'), '1,5');
    assert.deepEqual(await mark(1, 'f-price'), ['', true, 'true']);
    await p.clickButton(d, '+ Add line item');
    assert.deepEqual(await mark(1, 'f-price'), ['', true, 'true']);
    await p.typeIn(await rowField(2, 'f-qty'), '3,');
    await p.clickButton(d, 'Save Quote');
    assert.equal(await p.answerDialog(d),
      'Not a number: Unit Price on line 1, Qty on line 2. Type digits with a "." for decimals, for example 1.5.');
    assert.equal(count(), 1);

    // Typed again as numbers: unmarked, and the quote is stored as shown.
    await p.typeIn(await rowField(1, 'f-price'), '1.5');
    await p.typeIn(await rowField(2, 'f-qty'), '3');
    assert.deepEqual(await mark(1, 'f-price'), ['1.5', false, null]);
    assert.deepEqual(await mark(2, 'f-qty'), ['3', false, null]);
    await p.clickButton(d, 'Save Quote');
    await toastSays(d, 'Quote saved');
    const q = h.sqlite(app.dbPath, "SELECT items, total FROM quotes WHERE quote_number = 'QT-0002'")[0];
    assert.equal(q.total, 3);
    assert.deepEqual(JSON.parse(q.items).map((r) => [r.qty, r.price]), [['2', '1.5'], ['3', 0]]);

    // The catalog's price field likewise.
    await openDialog(d, 'Catalog', 'catalogModal');
    await p.type(d, 'catName', 'Oak shelf');
    await p.type(d, 'catPrice', '1,5');
    await p.clickButton(d, 'Add');
    assert.equal(await p.answerDialog(d), 'Not a number: Price. Type digits with a "." for decimals, for example 1.5.');
    assert.equal(await d.executeScript('return document.getElementById("catPrice").getAttribute("aria-invalid")'), 'true');
    assert.equal(h.sqlite(app.dbPath, 'SELECT count(*) AS n FROM catalog')[0].n, 0);
  } finally {
    await app.stop();
  }
});
