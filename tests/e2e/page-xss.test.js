// Stored texts never become markup: script-bearing texts in every text field
// of a quote, the business profile, the catalog and the saved customers are
// drawn in every view, printed, and no injected script runs.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { By } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');
const { waitForPdf } = require('./print-helpers');

// Toasts of quick succession can be hidden early by an older toast's timer,
// so a toast is awaited by its text, cleared before each action.
const clearToast = (d) => d.executeScript('document.getElementById("toast").textContent = ""');
const toastSays = (d, msg) =>
  h.waitFor(async () => (await p.toastText(d)) === msg, { what: `the toast "${msg}"` });

// Each field gets its own mark, so a run script names the field it came from.
let marks = 0;
const MARKS = {};
function hostile(field) {
  const k = ++marks;
  MARKS[k] = field;
  return [
    `${field} <img src=x onerror=window.__pwned=${k}>`,
    `"><script>window.__pwned=${k}</script>`,
    `'><svg onload=window.__pwned=${k}>`,
    `x" onerror="window.__pwned=${k}`,
    `</textarea></option></datalist><img src=x onerror=window.__pwned=${k}>`,
    `&lt;img src=x onerror=window.__pwned=${k}&gt; &amp;`,
  ].join(' ');
}

const Q = {
  quote_number: hostile('quote_number'),
  customer_name: hostile('customer_name'),
  customer_email: hostile('customer_email'),
  customer_phone: hostile('customer_phone'),
  customer_address: hostile('customer_address'),
  quote_date: hostile('quote_date'),
  valid_until: hostile('valid_until'),
  notes: hostile('notes') + '\nsecond line',
  currency: hostile('currency'),
  discount_type: hostile('discount_type'),
  status: hostile('status'),
  items: JSON.stringify([
    { description: hostile('description'), qty: hostile('qty'), price: hostile('price') },
    { description: 'Plain row', qty: 2, price: 10 },
  ]),
  total: 42,
  subtotal: 42,
};
// An accepted quote dated this month feeds the chart and the cards as well.
const Q2 = {
  quote_number: 'QT-0002',
  customer_name: hostile('accepted customer'),
  status: 'accepted',
  total: 10,
  currency: 'USD',
};
const BIZ = {
  name: hostile('business name'),
  email: hostile('business email'),
  phone: hostile('business phone'),
  address: hostile('business address') + '\nline two',
  currency: hostile('business currency'),
  quote_prefix: hostile('prefix').slice(0, 400),
};
const LOGO = 'x" onerror="window.__pwned=' + ++marks + '" data-x="';
MARKS[marks] = 'logo';
const CATALOG = [
  { name: hostile('catalog name'), price: 5 },
  { name: hostile('catalog name 2'), price: 7.5 },
];
const CUSTOMER = {
  name: hostile('saved customer name'),
  email: hostile('saved customer email'),
  phone: hostile('saved customer phone'),
  address: hostile('saved customer address'),
  notes: hostile('saved customer notes'),
};

// What an injection would leave behind: a run script, or an element or
// attribute the page never writes itself.
// The page's own scripts: db.js and the parts app.js is joined from.
const ownScripts = ['db.js', ...require('../page/parts').partNames()];

async function injected(d) {
  return d.executeScript(`
    // The page's own scripts come inside the document, named by their last line.
    const own = new Set(arguments[0]);
    const name = (s) => (s.text.match(/\\n\\/\\/# sourceURL=(\\S+)\\n$/) || [])[1] || '';
    const scripts = Array.from(document.scripts).filter((s) => !own.has(name(s)));
    const attrs = Array.from(document.querySelectorAll('*')).filter((e) =>
      e.hasAttribute('onerror') || e.hasAttribute('onload') || e.hasAttribute('data-x'));
    const imgs = Array.from(document.images).filter((i) => /\\/x$/.test(i.src) || i.getAttribute('src') === 'x');
    return { pwned: window.__pwned === undefined ? null : window.__pwned,
             scripts: scripts.length, svgs: document.querySelectorAll('svg').length,
             attrs: attrs.map((e) => e.outerHTML.slice(0, 80)), imgs: imgs.length };`, ownScripts);
}

// Texts this long widen the editor far past the window: bring a button into
// view before pressing it.
async function press(d, label) {
  const b = await d.findElement(p.byText('button', label));
  await d.executeScript('arguments[0].scrollIntoView({ block: "center", inline: "center" })', b);
  await b.click();
}

async function assertClean(d, view) {
  // Failed images report their error a moment later: once every image has
  // loaded or failed, and the page has handled what it started.
  await h.waitFor(() => d.executeScript('return Array.from(document.images).every((i) => i.complete)'), {
    what: 'every image loaded or failed',
  });
  await h.settled(d);
  const r = await injected(d);
  assert.deepEqual(r, { pwned: null, scripts: 0, svgs: 0, attrs: [], imgs: 0 },
    `${view}: injected (${r.pwned !== null ? 'from ' + MARKS[r.pwned] : 'elements'})`);
}

test('script-bearing texts stay text in every view and on paper', async () => {
  const pdf = path.join(os.tmpdir(), `quotes-xss-${process.pid}.pdf`);
  fs.rmSync(pdf, { force: true });
  const app = await p.startWith({
    business: BIZ,
    quotes: [Q, Q2],
    catalog: CATALOG,
    customers: [CUSTOMER],
    env: { QUOTES_PRINT_TO_PDF: pdf },
  });
  try {
    const d = app.driver;
    // Q2 dated this month, in the page's own calendar.
    const today = await d.executeScript('const n = new Date(); return n.getFullYear() + "-" + String(n.getMonth() + 1).padStart(2, "0") + "-15";');
    h.sqlite(app.dbPath, `UPDATE quotes SET quote_date='${today}' WHERE quote_number='QT-0002'`);
    await p.call(d, 'save_logo', { logo: LOGO });
    // The stored texts came back unchanged: nothing was cleaned on the way in.
    const stored = h.sqlite(app.dbPath, 'SELECT quote_number, customer_name, status, currency FROM quotes ORDER BY id')[0];
    assert.deepEqual(stored, { quote_number: Q.quote_number, customer_name: Q.customer_name, status: Q.status, currency: Q.currency });
    await p.reload(d);

    // The detector works: a handler written as markup does run in this page.
    await d.executeScript(`const s = document.createElement('span'); s.id = 'probe';
      s.innerHTML = '<img src=x onerror="window.__probe=1">'; document.body.appendChild(s);`);
    await h.waitFor(() => d.executeScript('return window.__probe === 1'), { what: 'the control injection to run' });
    await d.executeScript('document.getElementById("probe").remove(); delete window.__probe;');

    // The list, at start-up, searched and filtered.
    await assertClean(d, 'list');
    const items = await p.listItems(d);
    const item = items.find((i) => i.number === Q.quote_number);
    assert.ok(item, 'the hostile quote is listed by its number, as text');
    assert.equal(item.customer, Q.customer_name);
    assert.equal(item.badge, Q.status);
    assert.equal(item.date, Q.quote_date);
    assert.equal(item.total, Q.currency + '42.00');
    for (const query of ['<img', '"><script>', "'><svg", 'onerror=']) {
      await p.type(d, 'searchInput', query);
      await assertClean(d, `search ${query}`);
    }
    await p.type(d, 'searchInput', '');
    for (const tab of ['Draft', 'Accepted', 'All']) {
      await d.findElement(By.xpath(`//div[@class='tabs']/button[starts-with(normalize-space(), '${tab} ')]`)).click();
      await assertClean(d, `tab ${tab}`);
    }

    // The editor with the stored quote, its suggestions and its rows.
    const idx = await d.executeScript(
      'return Array.from(document.querySelectorAll("#quoteList .qi")).findIndex((e) => e.querySelector(".qi-num").textContent === arguments[0])',
      Q.quote_number,
    );
    await (await d.findElements(By.css('#quoteList .qi')))[idx].click();
    await h.waitFor(async () => (await p.value(d, 'fNum')) === Q.quote_number, { what: 'the hostile quote in the editor' });
    await assertClean(d, 'editor');
    const fields = await d.executeScript(`return ['fNum','fCustName','fCustEmail','fCustPhone','fCustAddr','fNotes','fCurrency']
      .map((id) => document.getElementById(id).value)`);
    assert.deepEqual(fields, [Q.quote_number, Q.customer_name, Q.customer_email, Q.customer_phone, Q.customer_address, Q.notes, Q.currency]);
    const rowDescription = await d.executeScript('return document.querySelector("#itemsBody input").value');
    assert.equal(rowDescription, JSON.parse(Q.items)[0].description);
    const suggestions = await d.executeScript(`return {
      cust: Array.from(document.querySelectorAll('#custList option')).map((o) => o.value),
      cat: Array.from(document.querySelectorAll('#catalogDL option')).map((o) => o.value) }`);
    assert.ok(suggestions.cust.includes(CUSTOMER.name) && suggestions.cust.includes(Q.customer_name), 'customer suggestions');
    assert.deepEqual(suggestions.cat.slice().sort(), CATALOG.map((c) => c.name).sort());

    // Choosing a hostile catalog item on a row, adding and removing rows.
    await p.setValue(d, await d.findElement(By.css('#itemsBody tr:nth-child(2) input.f-price')), '');
    await p.setValue(d, await d.findElement(By.css('#itemsBody tr:nth-child(2) input')), CATALOG[0].name);
    assert.equal(await d.executeScript('return EditorRows.items[1].price'), 5, 'the catalog price filled in');
    await press(d, '+ Add line item');
    await assertClean(d, 'editor rows');
    // Picking the saved customer fills the fields with its texts.
    const position = (await d.executeScript('return Stores.customers.map((c) => c.name)')).indexOf(CUSTOMER.name) + 1;
    await press(d, 'Pick from saved');
    const promptText = await p.answerDialog(d, { keys: String(position) });
    assert.ok(promptText.includes(CUSTOMER.name));
    assert.equal(await p.value(d, 'fCustName'), CUSTOMER.name);
    await assertClean(d, 'picked customer');

    // Printing the quote as it stands: the texts reach paper as text.
    await press(d, 'Print / PDF');
    await waitForPdf(pdf);
    await assertClean(d, 'printed quote');
    const sheet = await d.executeScript(`const a = document.getElementById('printArea'); return {
      cust: a.querySelector('.bill-to strong').textContent, row: a.querySelector('.items tbody td').textContent,
      name: a.querySelector('.logo, .biz-name') && a.querySelector('.logo, .biz-name').textContent,
      img: a.querySelector('img') && a.querySelector('img').getAttribute('src'),
      notes: a.querySelector('.notes-block p').innerHTML }`);
    assert.equal(sheet.cust, CUSTOMER.name);
    assert.equal(sheet.img, LOGO, 'the logo text stays one attribute value');
    assert.equal(sheet.name, BIZ.name);
    assert.ok(sheet.notes.endsWith('<br>second line'), 'line breaks still become breaks');
    const text = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
    for (const s of ['<img src=x onerror=window.__pwned=', '"><script>window.__pwned=', '&lt;img src=x']) {
      assert.ok(text.includes(s), `the PDF shows ${s} as text`);
    }

    // A new quote numbered with the hostile prefix; saving a typed hostile name.
    // The editor comes back once the print has settled.
    await h.waitFor(() => d.executeScript('return !Sheets.busy && !document.body.classList.contains("printing")'), {
      what: 'the end of the print',
    });
    await press(d, '+ New');
    await h.waitFor(async () => (await p.value(d, 'fNum')) !== Q.quote_number, { what: 'the new quote' });
    assert.ok((await p.value(d, 'fNum')).startsWith(BIZ.quote_prefix));
    await p.type(d, 'fCustName', '<b id=typed>typed</b><img src=x onerror=window.__pwned=999>');
    await clearToast(d);
    await press(d, 'Save Quote');
    await toastSays(d, 'Quote saved');
    await assertClean(d, 'saved typed quote');
    assert.equal(await d.executeScript('return document.getElementById("typed")'), null);

    // Reports: top customers, cards and chart in the hostile business currency.
    await press(d, 'Reports');
    await h.waitFor(() => d.executeScript('return !!document.querySelector("#mainArea .report")'), { what: 'the report' });
    await assertClean(d, 'reports');
    const top = await d.executeScript('return Array.from(document.querySelectorAll(".top-name")).map((e) => e.textContent)');
    assert.ok(top.includes(Q.customer_name.trim()), 'a hostile customer is listed by its text');
    const accepted = await d.executeScript('return document.querySelector(".stat-value").textContent');
    assert.equal(accepted, BIZ.currency + '10.00');

    // The catalog dialog.
    await press(d, 'Catalog');
    await h.waitFor(() => d.executeScript('return document.getElementById("catalogModal").classList.contains("open")'), { what: 'catalog' });
    await assertClean(d, 'catalog dialog');
    const names = await d.executeScript('return Array.from(document.querySelectorAll(".cat-name")).map((e) => e.textContent)');
    assert.deepEqual(names.slice().sort(), CATALOG.map((c) => c.name).sort());
    await press(d, 'Done');

    // The business dialog, prefilled with the hostile texts.
    await press(d, 'Business');
    await h.waitFor(() => d.executeScript('return document.getElementById("bizModal").classList.contains("open")'), { what: 'business' });
    await assertClean(d, 'business dialog');
    const biz = await d.executeScript(`return ['bizName','bizEmail','bizPhone','bizAddress','bizCurrency']
      .map((id) => document.getElementById(id).value).concat([document.querySelector('#logoImg img').getAttribute('src')])`);
    assert.deepEqual(biz, [BIZ.name, BIZ.email, BIZ.phone, BIZ.address, BIZ.currency, LOGO]);
    // Saving it back stores the same texts.
    await clearToast(d);
    await press(d, 'Save');
    await toastSays(d, 'Business info saved');
    await assertClean(d, 'business saved');
    assert.equal(h.sqlite(app.dbPath, 'SELECT name FROM business')[0].name, BIZ.name);

    // A last look after everything has settled (assertClean waits for that).
    await assertClean(d, 'the end');
  } finally {
    await app.stop();
    fs.rmSync(pdf, { force: true });
  }
});
