// Big quotes in the editor: thousands of line items, where adding and
// removing a row touches only that row, and notes of megabytes, which are
// shown in parts and saved exactly as they are.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { By } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');
const { QuoteModel, NotesParts } = require('../page/parts').load(['format', 'quote-model', 'notes-parts'], ['QuoteModel', 'NotesParts']);
const Editor = { splitNotes: NotesParts.split };

const ROWS = 3000;
// Line n (from 1), scrolled into view and so drawn; its row element.
async function line(d, n) {
  await d.executeScript(`const body = document.getElementById('itemsBody'); const main = document.getElementById('mainArea');
    const tr = EditorRows.rowTr(body, arguments[0] - 1);
    if (tr) tr.scrollIntoView({ block: 'center' });
    else main.scrollTop += body.rows[0].getBoundingClientRect().top - main.getBoundingClientRect().top +
      (arguments[0] - 1) * EditorRows.win.height - main.clientHeight / 2;`, n);
  return h.waitFor(() => d.executeScript('return EditorRows.rowTr(document.getElementById("itemsBody"), arguments[0] - 1)', n),
    { what: `line ${n} drawn` });
}
const inLine = async (d, n, css) => (await line(d, n)).findElement(By.css(css));
const focused = (d) =>
  d.executeScript(`const e = document.activeElement; const tr = e.closest('#itemsBody tr');
    return { label: e.getAttribute('aria-label'), row: tr ? EditorRows.rowOf(e) + 1 : null };`);
const rowState = async (d, n) =>
  d.executeScript(`const tr = arguments[0]; const f = tr.querySelectorAll('input');
    return { description: f[0].value, qty: f[1].value, price: f[2].value, total: tr.cells[3].textContent,
             labels: [...f, tr.querySelector('.row-x')].map((e) => e.getAttribute('aria-label')) };`, await line(d, n));
const drawn = (d) => d.executeScript('return document.querySelectorAll("#itemsBody tr:not(.rows-gap)").length');
const money = (n) => '$' + n.toFixed(2);
// Megabytes of text compared without printing them: where they part.
function sameText(got, want, what) {
  if (got === want) return;
  let i = 0;
  while (i < got.length && got[i] === want[i]) i++;
  assert.fail(`${what}: lengths ${got.length} and ${want.length}, first difference at ${i}: ` +
    `${JSON.stringify(got.slice(i, i + 40))} instead of ${JSON.stringify(want.slice(i, i + 40))}`);
}

// Presses "Save Quote" and waits until the save has answered.
async function save(d) {
  await p.clickButton(d, 'Save Quote');
  await h.waitFor(() => d.executeScript('return Editor.savePending === null'), { what: 'the save' });
}

test('a quote of thousands of rows: adding and removing keep rows, labels, focus, totals and the saved text', async () => {
  const items = Array.from({ length: ROWS }, (_, i) => ({ description: `Item ${i + 1}`, qty: i % 3 ? i % 7 : '2', price: i + 0.5 }));
  const app = await p.startWith({ quotes: [{ quote_number: 'QT-BIG', items: JSON.stringify(items), tax: 10 }] });
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-BIG');
    assert.equal(await d.executeScript('return EditorRows.items.length'), ROWS);
    assert.ok((await drawn(d)) < 400, 'only the lines around the view are drawn');
    // The lines beyond the view's edge follow the first paint without a scroll.
    await h.waitFor(() => d.executeScript('return EditorRows.win.to >= EditorRows.wantedWindow(document.getElementById("itemsBody")).to'),
      { what: 'the lines below the view drawn' });
    const expected = items.map((r) => ({ ...r }));
    const totals = () => {
      const t = QuoteModel.totals(expected, { tax: 10, discount_value: 0, discount_type: 'percent' });
      return [money(t.S), money(t.total)];
    };
    assert.deepEqual([await p.text(d, 'tSub'), await p.text(d, 'tTotal')], totals());

    // A cleared quantity, then a row removed in the middle: the next row takes
    // its place and the focus, the rows after it are renumbered, and the
    // cleared field shows 1 as a redraw would.
    await p.typeIn(await inLine(d, 2, '.f-qty'), '');
    expected[1].qty = '';
    await (await inLine(d, 1500, '.row-x')).click();
    expected.splice(1499, 1);
    assert.equal(await d.executeScript('return EditorRows.items.length'), ROWS - 1);
    assert.deepEqual(await focused(d), { label: 'Remove line 1500', row: 1500 });
    const moved = await rowState(d, 1500);
    assert.equal(moved.description, 'Item 1501');
    assert.deepEqual(moved.labels, ['Description, line 1500', 'Quantity, line 1500', 'Unit price, line 1500', 'Remove line 1500']);
    assert.deepEqual((await rowState(d, ROWS - 1)).labels.slice(-1), [`Remove line ${ROWS - 1}`]);
    assert.equal((await rowState(d, 2)).qty, '1');
    assert.deepEqual([await p.text(d, 'tSub'), await p.text(d, 'tTotal')], totals());

    // The moved rows' fields still change their own rows.
    await p.typeIn(await inLine(d, 1500, 'input'), 'Oak shelving');
    expected[1499].description = 'Oak shelving';
    await p.typeIn(await inLine(d, 2000, '.f-qty'), '4');
    expected[1999].qty = '4';
    assert.equal((await rowState(d, 2000)).total, money(4 * expected[1999].price));
    assert.deepEqual([await p.text(d, 'tSub'), await p.text(d, 'tTotal')], totals());

    // Removing the last row moves the focus to the one before it.
    await (await inLine(d, ROWS - 1, '.row-x')).click();
    expected.pop();
    assert.deepEqual(await focused(d), { label: `Remove line ${ROWS - 2}`, row: ROWS - 2 });

    // A new row at the end, its description focused.
    await p.clickButton(d, '+ Add line item');
    expected.push(QuoteModel.newRow());
    assert.deepEqual(await focused(d), { label: `Description, line ${ROWS - 1}`, row: ROWS - 1 });
    await d.switchTo().activeElement().sendKeys('Site visit');
    expected[ROWS - 2].description = 'Site visit';
    await p.typeIn(await inLine(d, ROWS - 1, '.f-price'), '75');
    expected[ROWS - 2].price = '75';
    assert.deepEqual([await p.text(d, 'tSub'), await p.text(d, 'tTotal')], totals());

    // Added while the view is at the top, far from the lines drawn: the new
    // line is drawn, focused and brought into view, the lines above it follow.
    await d.executeScript('document.getElementById("mainArea").scrollTop = 0');
    await line(d, 1);
    await d.executeScript('document.querySelector(".add-row").click()');
    expected.push(QuoteModel.newRow());
    assert.deepEqual(await focused(d), { label: `Description, line ${ROWS}`, row: ROWS });
    await h.waitFor(() => d.executeScript(`const r = document.activeElement.getBoundingClientRect();
      const m = document.getElementById('mainArea').getBoundingClientRect();
      return r.bottom > m.top && r.top < m.bottom && EditorRows.win.to === EditorRows.items.length &&
        EditorRows.win.from <= EditorRows.wantedWindow(document.getElementById('itemsBody')).from;`), { what: 'the new line in view, the lines above it drawn' });
    assert.deepEqual([await p.text(d, 'tSub'), await p.text(d, 'tTotal')], totals());

    await save(d);
    assert.equal(await p.toastText(d), 'Quote saved');
    const saved = await p.call(d, 'get_quote', { id: app.ids[0] });
    assert.equal(saved.items, JSON.stringify(expected));
    const t = QuoteModel.totals(expected, { tax: 10, discount_value: 0, discount_type: 'percent' });
    assert.equal(saved.subtotal, QuoteModel.roundMoney(t.S));
    assert.equal(saved.total, QuoteModel.roundMoney(t.total));
  } finally {
    await app.stop();
  }
});

test('notes of megabytes open in parts, and edited or not are saved exactly', async () => {
  const line = 'Delivery within thirty days of the signed order; payment net 30. ';
  // A leading line break, lines, a stretch without breaks, CR LF and a pair
  // of surrogates: all must come back as they were.
  const long = '\n' + Array.from({ length: 20000 }, (_, i) => `${i}. ${line}\n`).join('') +
    'x'.repeat(200000) + '\r\nend 😀\r\n';
  const short = '\nPayment within 30 days.\r\nThank you.';
  const app = await p.startWith({
    quotes: [
      { quote_number: 'QT-LONG', notes: long },
      { quote_number: 'QT-SHORT', notes: short },
    ],
  });
  try {
    const d = app.driver;
    const parts = Editor.splitNotes(long);
    assert.ok(parts.length > 10);
    const stored = (i) => p.call(d, 'get_quote', { id: app.ids[i] }).then((q) => q.notes);

    // Ordinary notes: one field, no parts, saved unchanged.
    await p.openQuoteByNumber(d, 'QT-SHORT');
    assert.equal(await d.executeScript('return document.getElementById("notesPart")'), null);
    assert.equal(await p.value(d, 'fNotes'), short.replace(/\r\n/g, '\n'));
    await save(d);
    assert.equal(await stored(1), short);

    // Long notes: the first part in the field, the others a button away.
    await p.openQuoteByNumber(d, 'QT-LONG');
    sameText(await p.value(d, 'fNotes'), parts[0], 'part 1');
    assert.match(await p.text(d, 'notesPart'), new RegExp(`part 1 of ${parts.length}\\.`));
    assert.equal(await d.executeScript('return document.getElementById("notesPrev").disabled'), true);
    await p.clickButton(d, 'Next part ›');
    sameText(await p.value(d, 'fNotes'), parts[1], 'part 2');
    assert.equal(await d.executeScript('return document.activeElement.id'), 'fNotes');
    assert.match(await p.text(d, 'notesPart'), new RegExp(`part 2 of ${parts.length}\\.`));

    // Unchanged, they save exactly as stored.
    await save(d);
    sameText(await stored(0), long, 'the unchanged notes');

    // Typed into part 2, then to the last part and back: the typing stays.
    const f = await p.field(d, 'fNotes');
    // WebDriver types at the end of the field.
    await f.sendKeys(' EDITED');
    sameText(await p.value(d, 'fNotes'), parts[1] + ' EDITED', 'part 2 typed into');
    for (let i = 2; i < parts.length; i++) await p.clickButton(d, 'Next part ›');
    assert.equal(await d.executeScript('return document.getElementById("notesNext").disabled'), true);
    await p.clickButton(d, '‹ Previous part');
    await save(d);
    sameText(await stored(0), parts[0] + parts[1] + ' EDITED' + parts.slice(2).join(''), 'the edited notes');
  } finally {
    await app.stop();
  }
});
