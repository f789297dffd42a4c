// The quote editor: numbering, new-quote defaults, line rows and totals,
// catalog price fill, customer fill, save / duplicate / delete and their
// failures, and stored line items the editor cannot read.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { By } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');

const rowInput = (d, row, col) => d.findElement(By.css(`#itemsBody tr:nth-child(${row}) td:nth-child(${col}) input`));
const lineTotal = (d, row) =>
  d.executeScript(`return document.querySelector('#itemsBody tr:nth-child(${row}) td.line-total').textContent`);
const rowCount = (d) => d.executeScript('return document.querySelectorAll("#itemsBody tr").length');
const buttons = (d) =>
  d.executeScript('return Array.from(document.querySelectorAll("#mainArea .actions button")).map((b) => b.textContent)');

const typeInto = p.typeIn;

async function storedQuote(d, id) {
  return p.call(d, 'get_quote', { id });
}

async function newQuote(d) {
  await p.clickButton(d, '+ New');
  await h.waitFor(() => d.executeScript('return !!document.getElementById("fNum")'), { what: 'the editor' });
}

test('a new quote is numbered from the largest number of any stored quote', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    const cases = [
      // [prefix, stored numbers, expected]
      ['QT-', [], 'QT-0001'],
      ['QT-', ['QT-0001', 'QT-0002', 'QT-0003', 'QT-0004', 'QT-0005', 'QT-0006', 'QT-0007', 'QT-0008', 'QT-0009'], 'QT-0010'],
      ['QT-', ['QT-9999'], 'QT-10000'],
      ['QT-', ['INV-0042', 'QT-0003'], 'QT-0043'],
      ['Q2-', ['Q2-0001'], 'Q2-20002'],
      ['QT-', ['', 'no digits'], 'QT-0001'],
      ['QT-', ['QT-123456789012345678901234'], 'QT-123456789012345678901235'],
    ];
    for (const [prefix, numbers, expected] of cases) {
      for (const q of await p.call(d, 'list_quotes')) await p.call(d, 'delete_quote', { id: q.id });
      await p.call(d, 'save_business', { business: { name: '', currency: 'USD', quote_prefix: prefix } });
      for (const n of numbers) await p.call(d, 'save_quote', { quote: p.quote({ quote_number: n }) });
      await p.reload(d);
      await newQuote(d);
      assert.equal(await p.value(d, 'fNum'), expected, `after ${JSON.stringify(numbers)} with prefix ${prefix}`);
    }
    // Two new quotes started before either is saved get the same number.
    await newQuote(d);
    const first = await p.value(d, 'fNum');
    await newQuote(d);
    assert.equal(await p.value(d, 'fNum'), first);
  } finally {
    await app.stop();
  }
});

test('a new quote starts with today (the local date), draft, the business currency and one empty row', async () => {
  const app = await p.startWith({ business: { name: 'Northgate Joinery', currency: 'EUR', quote_prefix: 'QT-' } });
  try {
    const d = app.driver;
    await newQuote(d);
    const now = new Date();
    const today = `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
    const fields = await d.executeScript(`return Object.fromEntries(
      ['fNum','fDate','fValid','fStatus','fCurrency','fCustName','fCustEmail','fCustPhone','fCustAddr','fDiscVal','fDiscType','fTax','fNotes']
        .map((id) => [id, document.getElementById(id).value]));`);
    assert.deepEqual(fields, {
      fNum: 'QT-0001', fDate: today, fValid: '', fStatus: 'draft', fCurrency: 'EUR', fCustName: '', fCustEmail: '',
      fCustPhone: '', fCustAddr: '', fDiscVal: '0', fDiscType: 'percent', fTax: '0', fNotes: '',
    });
    assert.equal(await rowCount(d), 1);
    assert.equal(await (await rowInput(d, 1, 2)).getAttribute('value'), '1');
    assert.equal(await (await rowInput(d, 1, 3)).getAttribute('value'), '0.00');
    assert.equal(await lineTotal(d, 1), '€0.00');
    assert.equal(await p.text(d, 'tSub'), '€0.00');
    assert.equal(await p.text(d, 'tTotal'), '€0.00');
    assert.deepEqual(await buttons(d), ['Save Quote', 'Print / PDF', 'Save as PDF…']);
    // The currency list: the sixteen codes in table order, with their symbols.
    const currencies = await d.executeScript(
      'return Array.from(document.getElementById("fCurrency").options).map((o) => o.value + "|" + o.textContent)',
    );
    assert.deepEqual(currencies, [
      'USD|USD $', 'EUR|EUR €', 'GBP|GBP £', 'CAD|CAD C$', 'AUD|AUD A$', 'NGN|NGN ₦', 'ZAR|ZAR R', 'KES|KES KSh',
      'GHS|GHS GH₵', 'XOF|XOF CFA', 'XAF|XAF FCFA', 'INR|INR ₹', 'MXN|MXN MX$', 'BRL|BRL R$', 'JPY|JPY ¥', 'PHP|PHP ₱',
    ]);

    // No saved customers yet: "Pick from saved" explains where they come from.
    await p.clickButton(d, 'Pick from saved');
    assert.equal(await p.answerDialog(d), 'No saved customers yet. They are auto-saved when you create quotes.');
  } finally {
    await app.stop();
  }
});

test('line rows and the totals rule: typing, discount, tax, currency and saving', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    await newQuote(d);
    await typeInto(await rowInput(d, 1, 1), 'Oak shelving');
    await typeInto(await rowInput(d, 1, 2), '2');
    await typeInto(await rowInput(d, 1, 3), '50');
    assert.equal(await lineTotal(d, 1), '$100.00');
    assert.equal(await p.text(d, 'tSub'), '$100.00');
    await p.type(d, 'fDiscVal', '10');
    assert.equal(await p.text(d, 'tTotal'), '$90.00');
    await p.type(d, 'fTax', '7.5');
    assert.equal(await p.text(d, 'tSub'), '$100.00');
    assert.equal(await p.text(d, 'tTotal'), '$96.75');

    await p.clickButton(d, 'Save Quote');
    await p.toast(d, 'Quote saved');
    const [{ id }] = await p.call(d, 'list_quotes');
    const saved = await storedQuote(d, id);
    assert.equal(saved.items, '[{"description":"Oak shelving","qty":"2","price":"50"}]');
    assert.equal(saved.subtotal, 100);
    assert.equal(saved.total, 96.75);
    assert.equal(saved.tax, 7.5);
    assert.equal(saved.discount_value, 10);
    assert.equal(saved.discount_type, 'percent');
    assert.equal(saved.quote_number, 'QT-0001');

    // A flat discount above the subtotal leaves nothing, whatever the tax.
    await p.setValue(d, 'fDiscType', 'flat');
    await p.type(d, 'fDiscVal', '150');
    await p.type(d, 'fTax', '20');
    assert.equal(await p.text(d, 'tTotal'), '$0.00');

    // A cleared quantity counts as 1; redrawn, the field shows 1 but the row keeps "".
    await p.type(d, 'fDiscVal', '0');
    await p.type(d, 'fTax', '0');
    await typeInto(await rowInput(d, 1, 2), '');
    assert.equal(await lineTotal(d, 1), '$50.00');
    assert.equal(await p.text(d, 'tTotal'), '$50.00');
    await p.clickButton(d, '+ Add line item');
    assert.equal(await rowCount(d), 2);
    assert.equal(await (await rowInput(d, 1, 2)).getAttribute('value'), '1');
    assert.equal(await d.executeScript('return EditorRows.items[0].qty'), '');
    assert.equal(await lineTotal(d, 2), '$0.00');

    // Another currency changes every amount's symbol but not the flat discount's label.
    await p.setValue(d, 'fCurrency', 'GBP');
    assert.equal(await lineTotal(d, 1), '£50.00');
    assert.equal(await p.text(d, 'tSub'), '£50.00');
    assert.equal(await p.text(d, 'tTotal'), '£50.00');
    assert.equal(await d.executeScript('return document.querySelector("#fDiscType option[value=flat]").textContent'), '$');

    // With every row removed the quote saves "[]" and zero totals.
    await d.findElement(By.css('#itemsBody tr:nth-child(2) .row-x')).click();
    await d.findElement(By.css('#itemsBody tr:nth-child(1) .row-x')).click();
    assert.equal(await rowCount(d), 0);
    await p.clickButton(d, 'Save Quote');
    await h.waitFor(async () => (await storedQuote(d, id)).items === '[]', { what: 'the saved empty rows' });
    const empty = await storedQuote(d, id);
    assert.equal(empty.subtotal, 0);
    assert.equal(empty.total, 0);
    assert.equal(empty.currency, 'GBP');
    assert.equal(empty.discount_type, 'flat');
  } finally {
    await app.stop();
  }
});

test('a catalog item fills the price of a row that has none', async () => {
  const app = await p.startWith({ catalog: [{ name: 'Site visit', price: 75 }] });
  try {
    const d = app.driver;
    const options = await d.executeScript(
      'return Array.from(document.querySelectorAll("#catalogDL option")).map((o) => [o.value, o.label])',
    );
    assert.deepEqual(options, [['Site visit', 'Site visit — $75.00']]);
    assert.equal(await d.executeScript('return document.body.lastElementChild.id'), 'catalogDL');

    await newQuote(d);
    const desc = await rowInput(d, 1, 1);
    await desc.sendKeys('site VISIT');
    await (await rowInput(d, 1, 2)).click(); // leaving the field commits the text
    await h.waitFor(async () => (await lineTotal(d, 1)) === '$75.00', { what: 'the catalog price' });
    assert.equal(await (await rowInput(d, 1, 3)).getAttribute('value'), '75.00');
    assert.equal(await (await rowInput(d, 1, 1)).getAttribute('value'), 'site VISIT');

    await p.clickButton(d, '+ Add line item');
    await typeInto(await rowInput(d, 2, 3), '25');
    await (await rowInput(d, 2, 1)).sendKeys('Site visit');
    const qty = await rowInput(d, 2, 2);
    await qty.click();
    // The description's change is handled as it loses the focus.
    await h.waitFor(() => d.executeScript('return document.activeElement === arguments[0]', qty), { what: 'the quantity focused' });
    await h.settled(d);
    assert.equal(await lineTotal(d, 2), '$25.00', 'a row with a price keeps it');
    assert.equal(await p.text(d, 'tSub'), '$100.00');

    await p.clickButton(d, 'Save Quote');
    await p.toast(d, 'Quote saved');
    const [{ id }] = await p.call(d, 'list_quotes');
    assert.equal(
      (await storedQuote(d, id)).items,
      '[{"description":"site VISIT","qty":1,"price":75},{"description":"Site visit","qty":1,"price":"25"}]',
    );
  } finally {
    await app.stop();
  }
});

test('customer fields fill from saved customers: autofill and pick from saved', async () => {
  const customers = [
    { name: 'Harbor Bakery', email: 'orders@harbor.example', phone: '+1 214 555 1234', address: '1 Quay St' },
    { name: 'Acme Builders', email: '', phone: '555 0100', address: '9 Yard Rd' },
  ];
  const app = await p.startWith({ customers });
  try {
    const d = app.driver;
    const stored = await p.call(d, 'list_customers');
    await newQuote(d);
    const custOptions = await d.executeScript(
      'return Array.from(document.querySelectorAll("#custList option")).map((o) => o.value)',
    );
    assert.deepEqual(custOptions, stored.map((c) => c.name));

    // Autofill fills only the empty fields.
    await p.type(d, 'fCustPhone', '999');
    await p.type(d, 'fCustName', 'HARBOR BAKERY');
    assert.equal(await p.value(d, 'fCustEmail'), 'orders@harbor.example');
    assert.equal(await p.value(d, 'fCustAddr'), '1 Quay St');
    assert.equal(await p.value(d, 'fCustPhone'), '999');

    const fields = async () => [
      await p.value(d, 'fCustName'), await p.value(d, 'fCustEmail'),
      await p.value(d, 'fCustPhone'), await p.value(d, 'fCustAddr'),
    ];
    const expectedPrompt =
      'Select a customer by number:\n\n' +
      stored.map((c, i) => `${i + 1}. ${c.name}${c.email ? ' — ' + c.email : ''}`).join('\n');
    const acme = stored.findIndex((c) => c.name === 'Acme Builders') + 1;

    // Answers that pick nothing leave the fields alone.
    const before = await fields();
    for (const answer of ['abc', '0', String(stored.length + 1), null]) {
      await p.clickButton(d, 'Pick from saved');
      const shown = await p.answerDialog(d, answer === null ? { accept: false } : { keys: answer });
      assert.equal(shown, expectedPrompt);
      assert.deepEqual(await fields(), before, `answer ${answer}`);
    }
    // A leading whole number picks; the customer overwrites all four fields.
    await p.clickButton(d, 'Pick from saved');
    await p.answerDialog(d, { keys: ` ${acme}. please` });
    assert.deepEqual(await fields(), ['Acme Builders', '', '555 0100', '9 Yard Rd']);
  } finally {
    await app.stop();
  }
});

test('save, update, duplicate and delete, with the list reloaded each time', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    await newQuote(d);
    await p.type(d, 'fCustName', 'Lakeside Dental');
    // A double press stores the new quote once.
    await d.executeScript(`
      const b = Array.from(document.querySelectorAll('#mainArea .actions button')).find((x) => x.textContent === 'Save Quote');
      b.click(); b.click();`);
    await p.toast(d, 'Quote saved');
    await h.waitFor(async () => (await p.listItems(d)).length === 1, { what: 'the reloaded list' });
    await h.settled(d);  // a second save, had the press sent one, has been answered
    assert.equal((await p.call(d, 'list_quotes')).length, 1);
    const items = await p.listItems(d);
    assert.deepEqual(items.map((i) => [i.number, i.customer, i.selected]), [['QT-0001', 'Lakeside Dental', true]]);
    // Saving filed the customer and refreshed the suggestions.
    assert.deepEqual((await p.call(d, 'list_customers')).map((c) => c.name), ['Lakeside Dental']);
    await h.waitFor(
      () => d.executeScript('return Array.from(document.querySelectorAll("#custList option")).map((o) => o.value).join()'),
      { what: 'customer suggestions' },
    );
    // The form is not redrawn: the share and delete buttons come with reopening.
    assert.deepEqual(await buttons(d), ['Save Quote', 'Print / PDF', 'Save as PDF…']);

    // A second save updates the same quote.
    await p.type(d, 'fNotes', 'Net 30');
    await p.clickButton(d, 'Save Quote');
    await h.waitFor(async () => (await p.call(d, 'list_quotes')).length === 1 &&
      (await storedQuote(d, (await p.call(d, 'list_quotes'))[0].id)).notes === 'Net 30', { what: 'the update' });

    await p.openQuoteByNumber(d, 'QT-0001');
    assert.deepEqual(await buttons(d), ['Save Quote', 'Print / PDF', 'Save as PDF…', 'Email', 'WhatsApp', 'Duplicate', 'Delete']);
    const firstId = await d.executeScript('return Editor.currentId');

    await p.clickButton(d, 'Duplicate');
    await p.toast(d, 'Quote duplicated');
    await h.waitFor(async () => (await d.executeScript('return Editor.currentId')) !== firstId, { what: 'the copy opened' });
    const list = await p.call(d, 'list_quotes');
    assert.equal(list.length, 2);
    assert.equal(await d.executeScript('return Editor.currentId'), list[0].id);
    await h.waitFor(async () => (await p.value(d, 'fNum')) === list[0].quote_number, { what: 'the copy in the editor' });
    assert.equal(await p.value(d, 'fNotes'), 'Net 30');
    assert.equal((await p.listItems(d)).filter((i) => i.selected).length, 1);

    // Delete asks first; Cancel keeps the quote.
    await p.clickButton(d, 'Delete');
    assert.equal(await p.answerDialog(d, { accept: false }), 'Delete this quote?');
    await h.settled(d);
    assert.equal((await p.call(d, 'list_quotes')).length, 2);
    await p.clickButton(d, 'Delete');
    await p.answerDialog(d);
    await p.toast(d, 'Quote deleted');
    assert.equal(await d.findElement(By.css('#mainArea .ph-text')).getText(), 'Quote deleted');
    assert.equal(await d.executeScript('return Editor.currentId'), null);
    assert.deepEqual((await p.call(d, 'list_quotes')).map((q) => q.id), [firstId]);
    assert.deepEqual((await p.listItems(d)).map((i) => i.number), ['QT-0001']);
  } finally {
    await app.stop();
  }
});

test('failed commands show their toasts and keep the form', async () => {
  const app = await p.startWith({ quotes: [{ quote_number: 'QT-0001', customer_name: 'Harbor Bakery' }] });
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0001');
    await p.type(d, 'fNotes', 'typed, not yet saved');
    h.sqlite(app.dbPath, 'ALTER TABLE quotes RENAME TO quotes_away');

    await p.clickButton(d, 'Save Quote');
    await h.waitFor(async () => /^Save failed: .*no such table: quotes/.test(await p.toastText(d)), {
      what: 'the save failure toast',
    });
    await p.clickButton(d, 'Duplicate');
    await p.toast(d, 'Duplicate failed');
    await p.clickButton(d, 'Delete');
    await p.answerDialog(d);
    await p.toast(d, 'Delete failed');
    assert.equal(await p.value(d, 'fNotes'), 'typed, not yet saved');
    await d.findElement(By.css('#quoteList .qi')).click();
    await p.toast(d, 'Could not open quote');
    assert.equal(await p.value(d, 'fNotes'), 'typed, not yet saved');

    // Once the database answers again the same form saves.
    h.sqlite(app.dbPath, 'ALTER TABLE quotes_away RENAME TO quotes');
    await p.clickButton(d, 'Save Quote');
    await p.toast(d, 'Quote saved');
    const [q] = await p.call(d, 'list_quotes');
    assert.equal((await storedQuote(d, q.id)).notes, 'typed, not yet saved');
    assert.equal((await p.call(d, 'list_quotes')).length, 1);
  } finally {
    await app.stop();
  }
});

test('stored line-items texts: numbers as text, empty, and unreadable', async () => {
  const cases = [
    // [items text, rows drawn, subtotal shown, note shown]
    ['[{"description":"A","qty":"3","price":"12.5"},{"description":"B","qty":2,"price":1}]', 2, '$39.50', false],
    ['', 1, '$0.00', false],
    ['[]', 0, '$0.00', false],
    ['not json{', 0, '$0.00', true],
    ['{"description":"A"}', 0, '$0.00', true],
    ['[1,2]', 0, '$0.00', true],
  ];
  const app = await p.startWith({
    quotes: cases.map(([items], i) => ({ quote_number: `QT-${String(i + 1).padStart(4, '0')}`, items })),
  });
  try {
    const d = app.driver;
    for (const [i, [items, rows, sub, note]] of cases.entries()) {
      const number = `QT-${String(i + 1).padStart(4, '0')}`;
      await p.openQuoteByNumber(d, number);
      assert.equal(await rowCount(d), rows, `rows of ${JSON.stringify(items)}`);
      assert.equal(await p.text(d, 'tSub'), sub, `subtotal of ${JSON.stringify(items)}`);
      const noteShown = await d.executeScript('return !!document.querySelector("#mainArea .items-note")');
      assert.equal(noteShown, note, `note for ${JSON.stringify(items)}`);
    }
    // Opening an unreadable quote does not change what is stored...
    const stored = h.sqlite(app.dbPath, "SELECT items FROM quotes WHERE quote_number='QT-0004'");
    assert.deepEqual(stored, [{ items: 'not json{' }]);
    // ...and saving it stores the rows on screen.
    await p.openQuoteByNumber(d, 'QT-0004');
    await p.clickButton(d, '+ Add line item');
    await p.clickButton(d, 'Save Quote');
    await p.toast(d, 'Quote saved');
    assert.deepEqual(h.sqlite(app.dbPath, "SELECT items FROM quotes WHERE quote_number='QT-0004'"), [
      { items: '[{"description":"","qty":1,"price":0}]' },
    ]);
  } finally {
    await app.stop();
  }
});
