// The customers dialog, catalog items changed in place, and importing both
// from a CSV file through the open dialog.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { By, Key } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');

const CUSTOMERS = [
  { name: 'Harbor Bakery', email: 'old@harbor.example', phone: '+1 555 0100', address: '1 Quay St', notes: 'Side door' },
  { name: 'Northgate Joinery', email: 'shop@northgate.example', phone: '+1 555 0200', address: '9 Mill Rd' },
];

const isOpen = (d, id) => d.executeScript('return document.getElementById(arguments[0]).classList.contains("open")', id);
const stored = (app) => h.sqlite(app.dbPath, 'SELECT name, email, phone, address, notes FROM customers ORDER BY name');
const keys = (d, ...k) => d.actions().sendKeys(...k).perform();
// The button of that text in dialog `id` (the dialogs share some button texts).
const press = async (d, id, text) =>
  (await d.findElement(By.xpath(`//div[@id='${id}']//button[normalize-space()=${JSON.stringify(text)}]`))).click();

// The customer rows as the user reads them: name, quote count, e-mail and phone.
const rows = (d) =>
  d.executeScript(`return Array.from(document.querySelectorAll('#custRows .cu-row')).map((r) =>
    [r.querySelector('.cu-name').textContent, r.querySelector('.cu-quotes').textContent, r.querySelector('.cu-meta').textContent])`);
const suggestions = (d) =>
  d.executeScript('return Array.from(document.querySelectorAll("#custList option")).map((o) => o.value)');
const focusedId = (d) => d.executeScript('const e = document.activeElement; return e.id || e.className;');

async function openCustomers(d) {
  await p.clickButton(d, 'Customers');
  await h.waitFor(() => isOpen(d, 'customersModal'), { what: 'the customers dialog' });
}

async function chooseRow(d, name) {
  await d.findElement(By.xpath(`//div[@id='custRows']//div[contains(@class,'cu-row')][.//span[@class='cu-name' and normalize-space()=${JSON.stringify(name)}]]`)).click();
  await h.waitFor(async () => (await p.value(d, 'custName')) === name, { what: `${name} in the form` });
}

function screenshot(d, name) {
  const file = path.join(os.tmpdir(), name);
  return d.takeScreenshot().then((b) => {
    fs.writeFileSync(file, Buffer.from(b, 'base64'));
    return file;
  });
}

// Answers the GTK open dialog the import opens: the path typed into its
// location field, or Escape.
async function chooseInOpenDialog(app, file) {
  const visible = () => {
    try {
      return h.xdotool(app.display, 'search', '--onlyvisible', '--name', '.*').trim().split('\n').filter(Boolean);
    } catch {
      return [];
    }
  };
  const before = new Set(visible());
  return async (press) => {
    await press();
    const ids = await h.waitFor(() => {
      const fresh = visible().filter((w) => !before.has(w));
      return fresh.length ? fresh : null;
    }, { timeout: 15000, what: 'the open dialog' });
    // Paced: GTK's open dialog does part of its work on a key (the location
    // entry, its completion) later, and none of it shows outside the program.
    const dialog = ids[ids.length - 1];
    await h.sleep(700);
    h.xdotool(app.display, 'windowfocus', '--sync', dialog);
    if (file === null) {
      h.xdotool(app.display, 'key', 'Escape');
    } else {
      h.xdotool(app.display, 'key', 'ctrl+l');
      await h.sleep(200);
      h.xdotool(app.display, 'type', '--delay', '20', file);
      await h.sleep(200);
      h.xdotool(app.display, 'key', 'Return');
    }
    await h.waitFor(() => !visible().includes(dialog), { timeout: 15000, what: 'the open dialog to close' });
  };
}

test('customers: counts and search, an e-mail corrected reaches the editor, one deleted, one added, a quote started', async () => {
  const app = await p.startWith({ customers: CUSTOMERS });
  try {
    const d = app.driver;
    // Quotes after the customers, so saving them files no customer of their own.
    for (const [n, c] of [['QT-0001', 'Harbor Bakery'], ['QT-0002', ' harbor BAKERY ']]) {
      await p.call(d, 'save_quote', { quote: p.quote({ quote_number: n, customer_name: c }) });
    }
    await p.reload(d);
    const topButtons = await d.executeScript('return Array.from(document.querySelectorAll(".top-actions button")).map((b) => b.textContent)');
    assert.ok(topButtons.includes('Customers'), topButtons.join());
    await openCustomers(d);
    assert.equal(await focusedId(d), 'custSearch');
    assert.equal(await d.findElement(By.id('custSearch')).getAttribute('aria-label'), 'Search customers');
    assert.equal(await p.text(d, 'customersTitle'), 'Customers');
    assert.deepEqual(await rows(d), [
      ['Harbor Bakery', '2 quotes', 'old@harbor.example · +1 555 0100'],
      ['Northgate Joinery', '0 quotes', 'shop@northgate.example · +1 555 0200'],
    ]);
    // Search by name, e-mail and phone, as typed.
    for (const [q, want] of [['north', ['Northgate Joinery']], ['OLD@', ['Harbor Bakery']], ['0200', ['Northgate Joinery']], ['zzz', []]]) {
      await p.type(d, 'custSearch', q);
      assert.deepEqual((await rows(d)).map((r) => r[0]), want, q);
    }
    assert.equal(await p.text(d, 'custRows'), 'No customer matches this search.');
    await p.type(d, 'custSearch', '');

    // The e-mail corrected: the form's labelled fields, Save, the toast.
    await chooseRow(d, 'Harbor Bakery');
    const labels = await d.executeScript(`return ['custName','custEmail','custPhone','custAddress','custNotes']
      .map((id) => document.querySelector('label[for="' + id + '"]').textContent)`);
    assert.deepEqual(labels, ['Name', 'Email', 'Phone', 'Address', 'Notes']);
    assert.equal(await p.value(d, 'custNotes'), 'Side door');
    assert.match(await p.text(d, 'custDetail'), /never rewrites a quote/);
    await p.type(d, 'custEmail', 'orders@harbor.example');
    await p.clickButton(d, 'Save');
    await p.toast(d, 'Customer saved');
    assert.equal(stored(app)[0].email, 'orders@harbor.example');
    assert.equal((await rows(d))[0][2], 'orders@harbor.example · +1 555 0100');

    // A blank name is refused with the command's message; nothing changes.
    await p.type(d, 'custName', '   ');
    await p.clickButton(d, 'Save');
    assert.equal(await p.answerDialog(d), 'name required');
    assert.equal(stored(app)[0].name, 'Harbor Bakery');

    // Deleted after a confirmation naming it; its quotes stay.
    await chooseRow(d, 'Northgate Joinery');
    await p.clickButton(d, 'Delete');
    assert.match(await p.answerDialog(d, { accept: false }), /Northgate Joinery/);
    assert.equal(stored(app).length, 2);
    await p.clickButton(d, 'Delete');
    await p.answerDialog(d);
    await p.toast(d, 'Customer deleted');
    assert.deepEqual(stored(app).map((c) => c.name), ['Harbor Bakery']);
    assert.equal(h.sqlite(app.dbPath, 'SELECT count(*) AS n FROM quotes')[0].n, 2);
    assert.deepEqual(await suggestions(d), ['Harbor Bakery']);

    // Added before any quote.
    await p.clickButton(d, 'New customer');
    assert.equal(await focusedId(d), 'custName');
    await p.type(d, 'custName', 'Quay Cafe');
    await p.type(d, 'custPhone', '+1 555 0300');
    await p.clickButton(d, 'Save');
    await p.toast(d, 'Customer saved');
    assert.deepEqual(stored(app).map((c) => [c.name, c.phone]), [['Harbor Bakery', '+1 555 0100'], ['Quay Cafe', '+1 555 0300']]);
    assert.deepEqual(await suggestions(d), ['Harbor Bakery', 'Quay Cafe']);

    // The corrected e-mail fills a new quote's empty e-mail from the name.
    await press(d, 'customersModal', 'Done');
    assert.equal(await isOpen(d, 'customersModal'), false);
    await p.clickButton(d, '+ New');
    await h.waitFor(async () => (await p.value(d, 'fNum')) === 'QT-0003', { what: 'a new quote' });
    await p.type(d, 'fCustName', 'harbor bakery');
    assert.equal(await p.value(d, 'fCustEmail'), 'orders@harbor.example');

    // A new quote for a chosen customer, as "+ New" starts one.
    await openCustomers(d);
    await chooseRow(d, 'Harbor Bakery');
    await p.clickButton(d, 'New quote for this customer');
    await h.waitFor(async () => (await p.value(d, 'fCustName')) === 'Harbor Bakery', { what: 'the customer in the editor' });
    assert.equal(await isOpen(d, 'customersModal'), false);
    assert.deepEqual(
      [await p.value(d, 'fNum'), await p.value(d, 'fCustEmail'), await p.value(d, 'fCustPhone'), await p.value(d, 'fCustAddr')],
      ['QT-0003', 'orders@harbor.example', '+1 555 0100', '1 Quay St'],
    );
  } finally {
    await app.stop();
  }
});

test('customers by keyboard: opened, searched, chosen, corrected and saved, Tab kept inside', async () => {
  const app = await p.startWith({ customers: CUSTOMERS });
  try {
    const d = app.driver;
    await d.executeScript('Array.from(document.querySelectorAll(".top-actions button")).find((b) => b.textContent === "Customers").focus()');
    await keys(d, Key.ENTER);
    await h.waitFor(async () => (await focusedId(d)) === 'custSearch', { what: 'the search field' });
    await keys(d, 'north', Key.ARROW_DOWN);
    await h.waitFor(async () => /cu-row/.test(await focusedId(d)), { what: 'the first row' });
    await keys(d, Key.ENTER);
    await h.waitFor(async () => (await focusedId(d)) === 'custName', { what: 'the name field' });
    await keys(d, Key.TAB);
    assert.equal(await focusedId(d), 'custEmail');
    await d.actions().keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).perform();
    await keys(d, 'office@northgate.example', Key.ENTER);
    await p.toast(d, 'Customer saved');
    assert.equal(stored(app)[1].email, 'office@northgate.example');
    for (let i = 0; i < 16; i++) {
      await keys(d, Key.TAB);
      const inside = await d.executeScript('return !!document.activeElement.closest("#customersModal")');
      assert.ok(inside, `Tab ${i + 1} left the dialog`);
    }
    await keys(d, Key.ESCAPE);
    assert.equal(await isOpen(d, 'customersModal'), true, 'a key never closes a dialog');
  } finally {
    await app.stop();
  }
});

test('a catalog price changed in place is what a new line item takes; the search finds items', async () => {
  const catalog = [{ name: 'Oak shelf', price: 120 }];
  for (let i = 1; i <= 10; i++) catalog.push({ name: `Hinge ${i}`, price: i });
  const app = await p.startWith({ catalog });
  try {
    const d = app.driver;
    await p.clickButton(d, 'Catalog');
    await h.waitFor(() => isOpen(d, 'catalogModal'), { what: 'the catalog dialog' });
    assert.equal(await d.findElement(By.id('catSearch')).isDisplayed(), true, 'a search field above eight items');
    await p.type(d, 'catSearch', 'oak');
    assert.deepEqual(await d.executeScript('return Array.from(document.querySelectorAll("#catalogList .cat-name")).map((e) => e.textContent)'), ['Oak shelf']);
    await d.findElement(By.css('button[aria-label="Edit Oak shelf"]')).click();
    assert.equal(await focusedId(d), 'catEditName');
    await p.setValue(d, 'catEditPrice', '150');
    await d.findElement(By.id('catEditName')).sendKeys(Key.ENTER);
    await p.toast(d, 'Item saved');
    assert.deepEqual(h.sqlite(app.dbPath, "SELECT id, name, price FROM catalog WHERE name LIKE 'Oak%'"), [{ id: 1, name: 'Oak shelf', price: 150 }]);

    // A blank name is refused as when adding.
    await d.findElement(By.css('button[aria-label="Edit Oak shelf"]')).click();
    await p.type(d, 'catEditName', '  ');
    await p.clickButton(d, 'Save');
    assert.equal(await p.answerDialog(d), 'Enter an item name.');
    await d.findElement(By.id('catEditName')).sendKeys(Key.ESCAPE);
    assert.equal(await isOpen(d, 'catalogModal'), true);
    await press(d, 'catalogModal', 'Done');

    await p.clickButton(d, '+ New');
    await h.waitFor(() => d.executeScript('return !!document.querySelector("#itemsBody tr input")'), { what: 'a line row' });
    const desc = await d.findElement(By.css('#itemsBody tr input'));
    await p.setValue(d, desc, 'Oak shelf');
    await h.waitFor(
      () => d.executeScript('return document.querySelectorAll("#itemsBody tr input")[2].value'),
      { what: 'the price filled in' },
    ).then(async () => {
      assert.equal(await d.executeScript('return document.querySelectorAll("#itemsBody tr input")[2].value'), '150.00');
    });
  } finally {
    await app.stop();
  }
});

test('importing customers: the preview with its skipped line, then the rows stored; the catalog too', async () => {
  const app = await p.startWith({ customers: [CUSTOMERS[0]] });
  try {
    const d = app.driver;
    const file = path.join(app.root, 'customers.csv');
    fs.writeFileSync(file, '\uFEFFName;Email;Phone\r\nQuay Cafe;cafe@quay.example;+1 555 0300\r\n;nobody@x.example;\r\n' +
      'harbor bakery;dup@x.example;\r\n"Mill, ""The"" Inn";mill@x.example;\r\n');
    await openCustomers(d);

    // Cancelled: nothing shows.
    await (await chooseInOpenDialog(app, null))(() => press(d, 'customersModal', 'Import…'));
    await h.settled(d);
    assert.equal(await d.executeScript('return document.getElementById("custImport").hidden'), true);

    await (await chooseInOpenDialog(app, file))(() => press(d, 'customersModal', 'Import…'));
    await h.waitFor(() => d.executeScript('return !document.getElementById("custImport").hidden'), { what: 'the preview' });
    assert.equal(await d.findElement(By.css('#custImport .imp-head')).getText(), 'customers.csv: 2 customers to add, 2 lines to skip.');
    assert.deepEqual(
      await d.executeScript('return Array.from(document.querySelectorAll("#custImport .imp-skips li")).map((l) => l.textContent)'),
      ['Line 3: blank name', 'Line 4: name already saved'],
    );
    assert.equal(stored(app).length, 1, 'nothing is written before the confirmation');
    // The confirmation by keyboard: it has the focus.
    assert.equal(await d.executeScript('return document.activeElement.textContent'), 'Import 2 customers');
    await keys(d, Key.ENTER);
    await p.toast(d, 'Imported 2 customers');
    assert.deepEqual(stored(app).map((c) => [c.name, c.email]), [
      ['Harbor Bakery', 'old@harbor.example'], ['Mill, "The" Inn', 'mill@x.example'], ['Quay Cafe', 'cafe@quay.example'],
    ]);
    assert.deepEqual((await rows(d)).map((r) => r[0]), ['Harbor Bakery', 'Mill, "The" Inn', 'Quay Cafe']);

    // A file that is not CSV text is refused with its reason, and writes nothing.
    const bad = path.join(app.root, 'book.csv');
    fs.writeFileSync(bad, Buffer.from([0x50, 0x4b, 3, 4, 0, 0, 0, 0]));
    await (await chooseInOpenDialog(app, bad))(() => press(d, 'customersModal', 'Import…'));
    await h.waitFor(() => d.executeScript('return !document.getElementById("custImport").hidden'), { what: 'the failure' });
    assert.match(await d.findElement(By.css('#custImport [role=alert]')).getText(), /^Import failed: The file is not CSV text/);
    await press(d, 'customersModal', 'Close');
    assert.equal(stored(app).length, 3);
    await press(d, 'customersModal', 'Done');

    const products = path.join(app.root, 'products.csv');
    fs.writeFileSync(products, 'name,price\nOak shelf,120\nGlue,"1,50"\n');
    await p.clickButton(d, 'Catalog');
    await h.waitFor(() => isOpen(d, 'catalogModal'), { what: 'the catalog dialog' });
    await (await chooseInOpenDialog(app, products))(() => press(d, 'catalogModal', 'Import…'));
    await h.waitFor(() => d.executeScript('return !document.getElementById("catImport").hidden'), { what: 'the preview' });
    assert.equal(await d.findElement(By.css('#catImport .imp-head')).getText(), 'products.csv: 1 item to add, 1 line to skip.');
    await p.clickButton(d, 'Import 1 item');
    await p.toast(d, 'Imported 1 item');
    assert.deepEqual(h.sqlite(app.dbPath, 'SELECT name, price FROM catalog'), [{ name: 'Oak shelf', price: 120 }]);
  } finally {
    await app.stop();
  }
});

test('10,000 customers and 10,000 items: the dialogs draw a window of rows, and both look right at 1200×800 and 820×520', async () => {
  const app = await p.startWith();
  h.sqlite(app.dbPath, `
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
    INSERT INTO customers (name, email, phone, address, notes)
      SELECT printf('Customer %05d', i), 'c' || i || '@example.com', '+1 555 ' || i, i || ' Quay St', '' FROM n;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
    INSERT INTO catalog (name, price) SELECT printf('Item %05d', i), i * 1.25 FROM n;`);
  await p.reload(app.driver);
  try {
    const d = app.driver;
    const shots = [];
    for (const [w, hgt] of [[1200, 800], [820, 520]]) {
      await d.manage().window().setRect({ width: w, height: hgt });
      await openCustomers(d);
      const drawn = await d.executeScript('return document.querySelectorAll("#custRows .cu-row").length');
      assert.ok(drawn > 0 && drawn < 80, `${drawn} rows drawn of 10,000`);
      assert.equal(await p.text(d, 'custCount'), '10000 customers');
      const t0 = Date.now();
      await p.type(d, 'custSearch', 'Customer 0999');
      assert.deepEqual((await rows(d)).map((r) => r[0]).slice(0, 2), ['Customer 09990', 'Customer 09991']);
      assert.ok(Date.now() - t0 < 5000);
      await chooseRow(d, 'Customer 09990');
      // The box fits the window; its own controls stay reachable.
      const fits = await d.executeScript(`const r = document.querySelector('#customersModal .modal-box').getBoundingClientRect();
        return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;`);
      assert.ok(fits);
      shots.push(await screenshot(d, `quotes-e2e-customers-${w}.png`));
      await p.type(d, 'custSearch', '');
      // Scrolled to the end, the last rows are drawn.
      await d.executeScript('const b = document.getElementById("custRows"); b.scrollTop = b.scrollHeight;');
      await h.waitFor(async () => (await rows(d)).some((r) => r[0] === 'Customer 10000'), { what: 'the last customer drawn' });
      await press(d, 'customersModal', 'Done');

      await p.clickButton(d, 'Catalog');
      await h.waitFor(() => isOpen(d, 'catalogModal'), { what: 'the catalog dialog' });
      const items = await d.executeScript('return document.querySelectorAll("#catalogList .cat-row").length');
      assert.ok(items > 0 && items < 80, `${items} items drawn of 10,000`);
      await d.findElement(By.css('button[aria-label="Edit Item 00001"]')).click();
      shots.push(await screenshot(d, `quotes-e2e-catalog-${w}.png`));
      await d.findElement(By.id('catEditName')).sendKeys(Key.ESCAPE);
      await press(d, 'catalogModal', 'Done');
    }
    console.log('screenshots:', shots.join(' '));
  } finally {
    await app.stop();
  }
});
