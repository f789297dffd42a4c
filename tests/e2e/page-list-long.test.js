// A list longer than one page of loading: what it shows once loaded, and how
// saves, deletes and duplicates change it without a reload.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { By } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');

// More than the first page and two full pages after it, so the last page is
// a short one. The oldest quote carries the largest number and a customer of
// its own, so numbering and search must reach the last page.
const N = 45000;
const FILL = `
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ${N})
INSERT INTO quotes (quote_number, customer_name, quote_date, total, currency, status)
SELECT printf('QT-%05d', i), CASE i % 5 WHEN 0 THEN 'Harbor Bakery' ELSE 'Acme ' || i END,
       printf('2026-%02d-%02d', 1 + i % 12, 1 + i % 28), i + 0.5, 'USD',
       CASE i % 6 WHEN 0 THEN 'draft' WHEN 1 THEN 'sent' WHEN 2 THEN 'accepted'
                  WHEN 3 THEN 'declined' WHEN 4 THEN 'expired' ELSE '' END
FROM k;
UPDATE quotes SET quote_number = 'QT-99999', customer_name = 'Zephyr Mills' WHERE id = 1;`;

function storedCounts(app) {
  const [r] = h.sqlite(app.dbPath, `SELECT count(*) AS a,
    sum(status = 'draft') AS d, sum(status = 'sent') AS s, sum(status = 'accepted') AS ac, sum(status = 'declined') AS de
    FROM quotes`);
  return { cAll: String(r.a), cDraft: String(r.d), cSent: String(r.s), cAccepted: String(r.ac), cDeclined: String(r.de) };
}

// The page's list against list_quotes, record for record; and its drawn view.
async function listMatchesStore(d) {
  return d.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    window.__MARROWFIELD__.invoke('list_quotes', {}).then(
      (all) => done(JSON.stringify(all) === JSON.stringify(QuoteList.quotes) ? 'same' : 'differs: page ' + QuoteList.quotes.length + ', store ' + all.length),
      (e) => done('list_quotes failed: ' + e));`);
}

const viewSize = (d) => d.executeScript('return ListView.view.length');

async function searchFor(d, text) {
  await p.type(d, 'searchInput', text);
}

test('a list of many pages loads whole: counts, order, search and tabs', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    h.sqlite(app.dbPath, FILL);
    await p.reload(d);
    assert.deepEqual(await p.counts(d), storedCounts(app));
    assert.equal(await listMatchesStore(d), 'same');
    assert.equal(await viewSize(d), N);
    assert.deepEqual((await p.listItems(d)).slice(0, 2).map((i) => i.number), ['QT-45000', 'QT-44999']);

    // Search and tabs reach the oldest quote, which came with the last page.
    await searchFor(d, 'zephyr');
    assert.deepEqual((await p.listItems(d)).map((i) => [i.number, i.customer]), [['QT-99999', 'Zephyr Mills']]);
    await searchFor(d, 'bakery');
    assert.equal(await viewSize(d), N / 5);
    await d.findElement(By.css('.tabs .tab[data-filter="declined"]')).click();
    const [{ n }] = h.sqlite(app.dbPath, "SELECT count(*) AS n FROM quotes WHERE status = 'declined' AND customer_name LIKE '%bakery%'");
    assert.equal(await viewSize(d), n);
    await searchFor(d, '');
    assert.equal(String(await viewSize(d)), storedCounts(app).cDeclined);
    assert.deepEqual(await p.counts(d), storedCounts(app), 'counts ignore search and tab');

    // Loaded in many pages, drawn only at the end: the same list, counts and tab.
    await d.executeAsyncScript(`const done = arguments[arguments.length - 1];
      QuoteList.PAGE = 7000;
      QuoteList.DRAW_EVERY_MS = 1e9;
      document.getElementById('cAll').textContent = '';
      loadList().then(() => done(), (e) => done(String(e)));`);
    assert.deepEqual(await p.counts(d), storedCounts(app));
    assert.equal(String(await viewSize(d)), storedCounts(app).cDeclined);
    assert.equal(await listMatchesStore(d), 'same');
  } finally {
    await app.stop();
  }
});

test('saves, new quotes, deletes and duplicates change a long list in place', async () => {
  const app = await p.startWith({ business: { name: 'Northgate', currency: 'USD', quote_prefix: 'QT-' } });
  try {
    const d = app.driver;
    h.sqlite(app.dbPath, FILL);
    await p.reload(d);

    // An existing quote: its item changes where it stands, the counts follow its status.
    await p.openQuoteByNumber(d, 'QT-44999');
    await p.type(d, 'fCustName', 'Renamed Customer');
    await p.setValue(d, 'fStatus', 'declined');
    await p.clickButton(d, 'Save Quote');
    await p.toast(d, 'Quote saved');
    await h.waitFor(async () => (await p.listItems(d))[1].customer === 'Renamed Customer', { what: 'the item updated' });
    const items = await p.listItems(d);
    assert.deepEqual(items.slice(0, 3).map((i) => [i.number, i.badge, i.selected]),
      [['QT-45000', 'draft', false], ['QT-44999', 'declined', true], ['QT-44998', 'expired', false]]);
    assert.deepEqual(await p.counts(d), storedCounts(app));
    assert.equal(await listMatchesStore(d), 'same');

    // "+ New" numbers from the largest number of all, held by the oldest quote.
    await p.clickButton(d, '+ New');
    await h.waitFor(() => p.value(d, 'fNum'), { what: 'the new quote' });
    assert.equal(await p.value(d, 'fNum'), 'QT-100000');
    await p.type(d, 'fCustName', 'Brand New Ltd');
    await p.clickButton(d, 'Save Quote');
    await p.toast(d, 'Quote saved');
    await h.waitFor(async () => (await p.listItems(d))[0].number === 'QT-100000', { what: 'the new quote on top' });
    assert.deepEqual((await p.listItems(d))[0], {
      number: 'QT-100000', badge: 'draft', badgeClass: 'badge b-draft', customer: 'Brand New Ltd',
      date: await p.value(d, 'fDate'), total: '$0.00', selected: true,
    });
    assert.deepEqual(await p.counts(d), storedCounts(app));
    assert.equal((await p.counts(d)).cAll, String(N + 1));

    // A duplicate goes on top and opens; a delete takes its item out.
    await p.openQuoteByNumber(d, 'QT-44999');
    await p.clickButton(d, 'Duplicate');
    await p.toast(d, 'Quote duplicated');
    await h.waitFor(async () => (await p.value(d, 'fNum')) === 'QT-100001', { what: 'the copy in the editor' });
    const top = (await p.listItems(d))[0];
    assert.deepEqual([top.number, top.customer, top.badge, top.selected], ['QT-100001', 'Renamed Customer', 'draft', true]);
    assert.equal((await p.counts(d)).cAll, String(N + 2));

    await p.openQuoteByNumber(d, 'QT-44998');
    await p.clickButton(d, 'Delete');
    await p.answerDialog(d);
    await p.toast(d, 'Quote deleted');
    assert.ok(!(await p.listItems(d)).some((i) => i.number === 'QT-44998'));
    assert.deepEqual(await p.counts(d), storedCounts(app));
    assert.equal((await p.counts(d)).cAll, String(N + 1));

    // A search open while saving shows the saved quote as it now is.
    await searchFor(d, 'renamed');
    assert.deepEqual((await p.listItems(d)).map((i) => i.number), ['QT-100001', 'QT-44999']);
    await p.openQuoteByNumber(d, 'QT-44999');
    await p.type(d, 'fCustName', 'Other Name');
    await p.clickButton(d, 'Save Quote');
    await p.toast(d, 'Quote saved');
    await h.waitFor(async () => (await p.listItems(d)).length === 1, { what: 'the renamed quote out of the search' });
    assert.equal(await listMatchesStore(d), 'same');
  } finally {
    await app.stop();
  }
});

test('an unreadable row in a late page fails the whole list, and it loads again once repaired', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    h.sqlite(app.dbPath, `${FILL}\nUPDATE quotes SET total = x'00' WHERE id = 7;`);
    await p.reload(d);
    assert.match(await p.text(d, 'quoteList'), /^Could not load quotes: .*total.*Try again$/);
    assert.deepEqual(Object.values(await p.counts(d)), ['–', '–', '–', '–', '–']);
    assert.equal(await d.executeScript('return QuoteList.quotes.length'), 0);

    h.sqlite(app.dbPath, 'UPDATE quotes SET total = 7 WHERE id = 7');
    await p.clickButton(d, 'Try again');
    await h.waitFor(async () => (await p.counts(d)).cAll === String(N), { what: 'the list loaded' });
    assert.deepEqual(await p.counts(d), storedCounts(app));
    assert.equal(await listMatchesStore(d), 'same');
  } finally {
    await app.stop();
  }
});
