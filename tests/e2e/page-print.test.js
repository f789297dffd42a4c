// The printable quote: built from the editor as it stands, printed through the
// web view's real print path to a PDF (QUOTES_PRINT_TO_PDF) and read back with
// pdftotext, so what is checked is what lands on paper.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('./lib/harness');
const p = require('./page-helpers');
const { PAGE_FOOT, waitForPdf, pdfInfo, pdfPages, pdfFonts } = require('./print-helpers');

const ICON = path.join(h.repoRoot, 'host', 'icons', 'quotes-32.png');
const LOGO = 'data:image/png;base64,' + fs.readFileSync(ICON).toString('base64');

function pdfPath(tag) {
  return path.join(os.tmpdir(), `quotes-print-${process.pid}-${tag}.pdf`);
}

async function startPrinting(tag, data, env = {}) {
  const pdf = pdfPath(tag);
  fs.rmSync(pdf, { force: true });
  const app = await p.startWith({ ...data, env: { QUOTES_PRINT_TO_PDF: pdf, ...env } });
  app.pdf = pdf;
  const stop = app.stop;
  app.stop = async () => {
    await stop();
    fs.rmSync(pdf, { force: true });
  };
  return app;
}

// Presses "Print / PDF" and returns the PDF's text: `pages` as lines per
// page, and `lines` (and `flat`) the document's own lines without the page
// feet.
async function printed(app) {
  fs.rmSync(app.pdf, { force: true });
  // The page is hidden for half a second after the previous print.
  await h.waitFor(() => app.driver.executeScript('return !document.body.classList.contains("printing")'), {
    what: 'the end of print mode',
  });
  // The editor is taller than the window; bring the button into view first.
  const button = await app.driver.findElement(p.byText('button', 'Print / PDF'));
  await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', button);
  await button.click();
  await waitForPdf(app.pdf);
  // The file can be complete before the page leaves print mode; the next step
  // needs the editor back.
  await h.waitFor(() => app.driver.executeScript('return !Sheets.busy && !document.body.classList.contains("printing")'), {
    what: 'the end of the print',
  });
  const pages = pdfPages(app.pdf);
  const lines = pages.flatMap((page) => page.filter((l) => !PAGE_FOOT.test(l)));
  return { pages, lines, flat: lines.join('\n') };
}

// Upper-case headings are letter-spaced, which pdftotext splits into pieces.
const squash = (s) => s.replace(/\s+/g, '');

function hasLine(lines, re, what) {
  assert.ok(lines.some((l) => re.test(l)), `${what}: no line matches ${re}\n${lines.join('\n')}`);
}

function noLine(lines, re, what) {
  assert.ok(!lines.some((l) => re.test(l)), `${what}: a line matches ${re}\n${lines.join('\n')}`);
}

const BUSINESS = {
  name: 'Northgate Joinery',
  email: 'hello@northgate.example',
  phone: '+44 20 7946 0000',
  address: 'Unit 4, Mill Lane\nLeeds LS1 4AB',
  currency: 'GBP',
  quote_prefix: 'QT-',
};

const FULL_QUOTE = {
  quote_number: 'QT-0042',
  customer_name: 'Harbor Bakery',
  customer_email: 'orders@harbor.example',
  customer_phone: '+1 555 010 2233',
  customer_address: '12 Quay St, Portland',
  quote_date: '2026-11-02',
  valid_until: '2026-12-01',
  status: 'accepted',
  currency: 'EUR',
  discount_type: 'percent',
  discount_value: 10,
  tax: 8,
  notes: 'Deposit of half on acceptance.\nBalance on completion.\n\nPrices include delivery.',
  items: JSON.stringify([
    { description: 'Oak shelving', qty: '3', price: '120' },
    { description: 'Fitting (hours)', qty: 2.5, price: 40 },
    { description: 'Materials', qty: '', price: '10' },
    { description: '', qty: '', price: 0 },
    { description: '', qty: 1, price: 0 },
    { description: 'Site visit', price: '35.5' },
  ]),
};

test('a stored quote prints its business, customer, rows, totals, notes and footer', async () => {
  const app = await startPrinting('full', { business: BUSINESS, quotes: [FULL_QUOTE] });
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0042');
    const { lines, flat } = await printed(app);

    // Business block: wordmark with the name, then the details in order.
    const i = lines.indexOf('Northgate Joinery QUOTE');
    assert.ok(i >= 0, `wordmark and heading on one line:\n${flat}`);
    for (const t of ['hello@northgate.example', '+44 20 7946 0000', 'Unit 4, Mill Lane', 'Leeds LS1 4AB']) {
      hasLine(lines, new RegExp('^' + t.replace(/[.+()]/g, '\\$&') + '( |$)'), 'business details');
    }
    hasLine(lines, /Quote # QT-0042$/, 'number');
    hasLine(lines, /Date 2026-11-02$/, 'date');
    hasLine(lines, /Valid Until 2026-12-01$/, 'validity');
    assert.ok(lines.some((l) => squash(l).endsWith('StatusACCEPTED')), 'status stamp in upper case');

    assert.ok(squash(flat).includes('PREPAREDFOR'), 'bill-to heading');
    for (const t of ['Harbor Bakery', 'orders@harbor.example', '+1 555 010 2233', '12 Quay St, Portland']) {
      assert.ok(lines.includes(t), `customer line "${t}":\n${flat}`);
    }

    // Rows: the empty row without quantity is left out, the untouched
    // default row is printed, an empty quantity prints as an empty cell and
    // a row without any quantity prints 1.
    hasLine(lines, /^DESCRIPTION QTY UNIT PRICE TOTAL$/, 'table heading');
    const rows = lines.filter((l) => /€\d+\.\d\d €\d+\.\d\d$/.test(l));
    assert.deepEqual(rows, [
      'Oak shelving 3 €120.00 €360.00',
      'Fitting (hours) 2.5 €40.00 €100.00',
      'Materials €10.00 €10.00',
      '1 €0.00 €0.00',
      'Site visit 1 €35.50 €35.50',
    ]);

    // S 505.50, 10 % off 50.55, tax 8 % of 454.95.
    const totals = lines.slice(lines.findIndex((l) => l.startsWith('Subtotal')));
    assert.deepEqual(totals.slice(0, 4), [
      'Subtotal €505.50',
      'Discount (10%) -€50.55',
      'Tax (8%) €36.40',
      'Total €491.35',
    ]);

    // Notes keep their line breaks, the empty line included.
    assert.ok(squash(flat).includes('NOTES/TERMS'), 'notes heading');
    const n = lines.indexOf('Deposit of half on acceptance.');
    assert.ok(n > 0, `notes:\n${flat}`);
    assert.deepEqual(lines.slice(n, n + 3), [
      'Deposit of half on acceptance.',
      'Balance on completion.',
      'Prices include delivery.',
    ]);
    assert.equal(lines[lines.length - 1], 'This quote is valid until 2026-12-01. Thank you for your business.');

    // The blank line inside the notes is kept as two breaks.
    const notesHtml = await d.executeScript('return document.querySelector("#printArea .notes-block p").innerHTML');
    assert.equal(notesHtml, 'Deposit of half on acceptance.<br>Balance on completion.<br><br>Prices include delivery.');
    const stamp = await d.executeScript('return document.querySelector("#printArea .status-stamp").className');
    assert.equal(stamp, 'status-stamp status-accepted');
    // Print mode ends half a second after printing; the document stays, hidden.
    await h.waitFor(() => d.executeScript('return !document.body.classList.contains("printing")'), {
      what: 'print mode to end',
    });
    assert.equal(await d.executeScript('return getComputedStyle(document.getElementById("printArea")).display'), 'none');
    assert.equal(await d.executeScript('return document.querySelectorAll("#printArea .page").length'), 1);
  } finally {
    await app.stop();
  }
});

test('discount and tax rows print only when above 0, with their amounts', async () => {
  const app = await startPrinting('totals', {
    quotes: [{ quote_number: 'QT-0001', customer_name: 'Acme', items: '[{"description":"Work","qty":2,"price":100}]' }],
  });
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0001');
    const cases = [
      // discount, type, tax -> the totals rows as printed
      ['10', 'percent', '0', ['Subtotal $200.00', 'Discount (10%) -$20.00', 'Total $180.00']],
      ['25', 'flat', '0', ['Subtotal $200.00', 'Discount -$25.00', 'Total $175.00']],
      ['0', 'percent', '0', ['Subtotal $200.00', 'Total $200.00']],
      ['0', 'flat', '12.5', ['Subtotal $200.00', 'Tax (12.5%) $25.00', 'Total $225.00']],
      ['500', 'flat', '10', ['Subtotal $200.00', 'Discount -$500.00', 'Tax (10%) $0.00', 'Total $0.00']],
      ['7.50', 'percent', '12.5', ['Subtotal $200.00', 'Discount (7.5%) -$15.00', 'Tax (12.5%) $23.13', 'Total $208.13']],
      ['', 'percent', '', ['Subtotal $200.00', 'Total $200.00']],
    ];
    for (const [disc, type, tax, expected] of cases) {
      await p.setValue(d, 'fDiscType', type);
      await p.setValue(d, 'fDiscVal', disc);
      await p.setValue(d, 'fTax', tax);
      const { lines } = await printed(app);
      assert.equal(await d.executeScript('return document.querySelector("#printArea .status-stamp").textContent'), 'Draft');
      const from = lines.findIndex((l) => l.startsWith('Subtotal'));
      const to = lines.findIndex((l) => l.startsWith('Total '));
      assert.deepEqual(lines.slice(from, to + 1), expected, `discount ${disc} ${type}, tax ${tax}`);
    }
  } finally {
    await app.stop();
  }
});

test('the brand block follows the logo and the name; the footer follows the validity date', async () => {
  const app = await startPrinting('brand');
  try {
    const d = app.driver;
    const cases = [
      {
        what: 'no logo, no name: wordmark and no details',
        business: { name: '', email: 'a@b.example', phone: '555 0101', address: '1 Road' },
        logo: false,
        wordmark: 'Marrowfield',
        present: [],
        absent: ['a@b.example', '555 0101', '1 Road'],
      },
      {
        what: 'name, no logo: the name as wordmark and the details',
        business: { name: 'Kiln & Co', email: 'a@b.example', phone: '', address: '1 Road\nYork' },
        logo: false,
        wordmark: 'Kiln & Co',
        present: ['a@b.example', '1 Road', 'York'],
        absent: ['Marrowfield'],
      },
      {
        what: 'logo, no name: the logo alone',
        business: { name: '', email: 'a@b.example', phone: '555 0101', address: '1 Road' },
        logo: true,
        wordmark: null,
        present: [],
        absent: ['Marrowfield', 'a@b.example', '555 0101', '1 Road'],
      },
      {
        what: 'logo and name: logo, name and details',
        business: { name: 'Kiln & Co', email: '', phone: '555 0101', address: '' },
        logo: true,
        wordmark: null,
        present: ['Kiln & Co', '555 0101'],
        absent: ['Marrowfield'],
      },
    ];
    for (const c of cases) {
      await p.call(d, 'save_business', { business: { currency: 'USD', quote_prefix: 'QT-', ...c.business } });
      if (c.logo) await p.call(d, 'save_logo', { logo: LOGO });
      else await p.call(d, 'remove_logo');
      await p.reload(d);
      // A new, unsaved quote prints as it stands.
      await p.clickButton(d, '+ New');
      await h.waitFor(() => p.value(d, 'fNum'), { what: 'the new quote' });
      const { lines, flat } = await printed(app);

      const brand = await d.executeScript(`
        const b = document.querySelector('#printArea .brand-block');
        const q = (s) => b.querySelector(s);
        return { logo: q('.logo') && q('.logo').textContent, img: !!q('img'),
                 src: q('img') && q('img').getAttribute('src'),
                 name: q('.biz-name') && q('.biz-name').textContent, detail: !!q('.biz-detail') };`);
      assert.equal(brand.logo, c.wordmark, c.what);
      assert.equal(brand.img, c.logo, c.what);
      if (c.logo) assert.equal(brand.src, LOGO, 'the logo is printed from its stored data URL');
      assert.equal(brand.name, c.logo && c.business.name ? c.business.name : null, c.what);
      assert.equal(brand.detail, !!c.business.name, c.what);
      const images = execFileSync('pdfimages', ['-list', app.pdf], { encoding: 'utf8' })
        .split('\n').slice(2).filter((l) => /^\s*\d+\s+\d+\s+image\s/.test(l)).length;
      assert.equal(images, c.logo ? 1 : 0, `${c.what}: images in the PDF`);
      if (c.wordmark) assert.equal(lines[0], `${c.wordmark} QUOTE`, c.what);
      for (const t of c.present) assert.ok(flat.includes(t), `${c.what}: "${t}" printed\n${flat}`);
      for (const t of c.absent) assert.ok(!flat.includes(t), `${c.what}: "${t}" not printed\n${flat}`);

      // No validity date: no "Valid Until" row and the short footer.
      noLine(lines, /Valid Until/, c.what);
      assert.equal(lines[lines.length - 1], 'Thank you for your business.', c.what);
      // No notes: no notes block.
      assert.ok(!squash(flat).includes('NOTES/TERMS'), c.what);
    }

    // Typing a validity date into the unsaved quote brings both back.
    await p.setValue(d, 'fValid', '2027-01-15');
    await p.setValue(d, 'fStatus', 'declined');
    const { lines } = await printed(app);
    hasLine(lines, /Valid Until 2027-01-15$/, 'validity row');
    assert.ok(lines.some((l) => squash(l).endsWith('StatusDECLINED')), 'status');
    assert.equal(lines[lines.length - 1], 'This quote is valid until 2027-01-15. Thank you for your business.');
  } finally {
    await app.stop();
  }
});

test('printing without an open quote only shows a toast', async () => {
  const app = await startPrinting('none');
  try {
    const d = app.driver;
    await d.executeScript('printQuote()');
    await p.toast(d, 'Open a quote first');
    assert.equal(await d.executeScript('return document.getElementById("printArea").innerHTML'), '');
    assert.equal(await d.executeScript('return document.body.classList.contains("printing")'), false);
    await h.settled(d);  // a print, had one been asked for, has been answered
    assert.equal(fs.existsSync(app.pdf), false, 'nothing was printed');
  } finally {
    await app.stop();
  }
});

test('a print job that starts after print mode has ended still prints the quote', async () => {
  const app = await startPrinting('late', { quotes: [{ quote_number: 'QT-0007', customer_name: 'Late Lane' }] });
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0007');
    // The web view lays the sheet out when the job starts, not when print() returns.
    await d.executeScript('printQuote(); document.body.classList.remove("printing");');
    await waitForPdf(app.pdf);
    const text = execFileSync('pdftotext', ['-layout', app.pdf, '-'], { encoding: 'utf8' });
    assert.match(text, /Quote #\s+QT-0007/);
    assert.match(text, /Late Lane/);
    assert.doesNotMatch(text, /Search quotes|Save Quote|QUOTE DETAILS/);
  } finally {
    await app.stop();
  }
});

test('the printed quote follows the print look', async () => {
  const app = await startPrinting('look', { business: BUSINESS, quotes: [FULL_QUOTE] });
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0042');
    await printed(app);
    // Read the styles in print mode, as the sheet lays them out.
    const look = await d.executeScript(`
      document.body.classList.add('printing');
      const cs = (s) => getComputedStyle(document.querySelector('#printArea ' + s));
      const pick = (s, keys) => { const c = cs(s); return Object.fromEntries(keys.map((k) => [k, c[k]])); };
      const out = {
        topbar: getComputedStyle(document.querySelector('.topbar')).display,
        app: getComputedStyle(document.querySelector('.app')).display,
        printArea: getComputedStyle(document.getElementById('printArea')).display,
        logo: pick('.logo', ['fontSize', 'fontWeight', 'color', 'letterSpacing']),
        detail: pick('.biz-detail', ['fontSize', 'color', 'marginTop']),
        heading: pick('.invoice-meta h1', ['fontSize', 'fontWeight', 'color']),
        metaCell: pick('.invoice-meta td', ['fontSize', 'color', 'paddingLeft']),
        divider: pick('.divider', ['borderTopWidth', 'borderTopColor', 'marginTop', 'marginBottom']),
        billTo: pick('.bill-to h3', ['fontSize', 'fontWeight', 'textTransform', 'color']),
        th: pick('.items th', ['fontSize', 'fontWeight', 'textTransform', 'color']),
        thead: pick('.items thead tr', ['borderBottomWidth', 'borderBottomColor']),
        td: pick('.items td', ['fontSize', 'borderBottomColor', 'verticalAlign']),
        num: pick('.items td.num', ['textAlign']),
        totals: pick('.totals-table', ['width']),
        grand: pick('.totals-table tr.grand td', ['fontSize', 'fontWeight', 'borderTopWidth', 'borderTopColor']),
        stamp: pick('.status-stamp', ['display', 'fontSize', 'fontWeight', 'textTransform', 'backgroundColor', 'color', 'borderTopColor', 'borderTopWidth', 'borderTopLeftRadius']),
        footer: pick('.footer-note', ['textAlign', 'fontSize', 'color', 'marginTop']),
      };
      document.body.classList.remove('printing');
      return out;`);
    assert.equal(look.topbar, 'none');
    assert.equal(look.app, 'none');
    assert.equal(look.printArea, 'block');
    assert.deepEqual(look.logo, { fontSize: '28px', fontWeight: '900', color: 'rgb(23, 104, 255)', letterSpacing: '-1px' });
    assert.deepEqual(look.detail, { fontSize: '13px', color: 'rgb(107, 114, 128)', marginTop: '2px' });
    assert.deepEqual(look.heading, { fontSize: '32px', fontWeight: '900', color: 'rgb(23, 104, 255)' });
    assert.deepEqual(look.metaCell, { fontSize: '13px', color: 'rgb(107, 114, 128)', paddingLeft: '16px' });
    assert.deepEqual(look.divider, { borderTopWidth: '1px', borderTopColor: 'rgb(229, 231, 235)', marginTop: '28px', marginBottom: '28px' });
    assert.deepEqual(look.billTo, { fontSize: '11px', fontWeight: '700', textTransform: 'uppercase', color: 'rgb(107, 114, 128)' });
    assert.deepEqual(look.th, { fontSize: '12px', fontWeight: '700', textTransform: 'uppercase', color: 'rgb(107, 114, 128)' });
    assert.deepEqual(look.thead, { borderBottomWidth: '2px', borderBottomColor: 'rgb(17, 17, 17)' });
    assert.deepEqual(look.td, { fontSize: '14px', borderBottomColor: 'rgb(243, 244, 246)', verticalAlign: 'top' });
    assert.deepEqual(look.num, { textAlign: 'right' });
    assert.deepEqual(look.totals, { width: '260px' });
    assert.deepEqual(look.grand, { fontSize: '18px', fontWeight: '700', borderTopWidth: '2px', borderTopColor: 'rgb(17, 17, 17)' });
    assert.deepEqual(look.stamp, {
      display: 'inline-block', fontSize: '12px', fontWeight: '700', textTransform: 'uppercase',
      backgroundColor: 'rgb(220, 252, 231)', color: 'rgb(21, 128, 61)', borderTopColor: 'rgb(134, 239, 172)',
      borderTopWidth: '1px', borderTopLeftRadius: '20px',
    });
    // The stamp's 1.5 px border is drawn snapped to whole pixels; the sheet asks for 1.5 px.
    const stampBorder = await d.executeScript(`
      for (const sheet of document.styleSheets) for (const r of sheet.cssRules) {
        if (r.selectorText === '#printArea .status-stamp') return r.style.borderTopWidth;
      }
      return null;`);
    assert.equal(stampBorder, '1.5px');
    assert.deepEqual(look.footer, { textAlign: 'center', fontSize: '12px', color: 'rgb(156, 163, 175)', marginTop: '40px' });

    // A picture of the sheet for a person to look at.
    const png = path.join(os.tmpdir(), 'quotes-e2e-printed-quote');
    execFileSync('pdftoppm', ['-png', '-r', '80', '-singlefile', app.pdf, png]);
    assert.ok(fs.statSync(png + '.png').size > 0);
    // A4 or Letter, one page.
    const info = execFileSync('pdfinfo', [app.pdf], { encoding: 'utf8' });
    assert.match(info, /Pages:\s+1\n/);
  } finally {
    await app.stop();
  }
});

// Rows of the long quotes: every seventh has a description that wraps over
// several lines, marked at its end to find where its last line landed.
function rows(n) {
  return Array.from({ length: n }, (_, i) => {
    const k = i + 1;
    const long = k % 7 === 0 ? ' with trim ' + 'and fitting '.repeat(12) + `end${k}` : '';
    return { description: `Sash window ${k}${long}`, qty: 1, price: 100 + k };
  });
}

const PAPERS = [
  { name: 'iso_a4', width: 595, height: 842 },
  { name: 'na_letter', width: 612, height: 792 },
];

const PAGED = [
  // 6 lines and three lines of notes fit one page; 40 lines do not.
  { number: 'QT-0006', rows: 6, pages: 1 },
  { number: 'QT-0040', rows: 40, minPages: 3 },
  // Notes longer than a page go on line by line.
  { number: 'QT-0090', rows: 3, notes: 90, minPages: 3 },
  // Around a full first page: the last row and the totals, then the notes
  // and the footer, have to move to the next page together.
  ...[13, 14, 15, 16, 17, 18].map((n) => ({ number: `QT-01${n}`, rows: n, minPages: 2 })),
];

const notesOf = (c) => (c.notes
  ? Array.from({ length: c.notes }, (_, i) => `Note line ${i + 1}.`)
  : ['Deposit of half on acceptance.', 'Balance on completion.', 'Prices include delivery.']);

const pagedQuote = (c) => ({
  quote_number: c.number,
  customer_name: 'Harbor Bakery',
  quote_date: '2026-12-15',
  valid_until: '2027-01-14',
  currency: 'GBP',
  items: JSON.stringify(rows(c.rows)),
  notes: notesOf(c).join('\n'),
});

// What a customer expects of the printed pages, read from the PDF's text.
function checkPages(pages, c, what) {
  const n = pages.length;
  if (c.pages) assert.equal(n, c.pages, `${what}: pages\n${pages.map((pg) => pg.join('\n')).join('\n----\n')}`);
  const pageOf = (re) => pages.findIndex((pg) => pg.some((l) => re.test(l)));
  pages.forEach((pg, i) => {
    assert.equal(pg[pg.length - 1], `${c.number} Page ${i + 1} of ${n}`, `${what}: foot of page ${i + 1}`);
    // The column headings open the rows of every page that has rows.
    const first = pg.findIndex((l) => /^Sash window \d+/.test(l));
    if (first >= 0) assert.equal(pg[first - 1], 'DESCRIPTION QTY UNIT PRICE TOTAL', `${what}: headings on page ${i + 1}`);
    // The footer is never alone: its page holds more of the quote.
    const footer = pg.findIndex((l) => l.startsWith('This quote is valid until 2027-01-14.'));
    if (footer >= 0) assert.ok(pg.length - 2 >= 1, `${what}: the footer alone on page ${i + 1}`);
  });
  // Every row is printed once, whole, on one page.
  const all = pages.flat();
  for (let k = 1; k <= c.rows; k++) {
    const amount = `£${100 + k}.00`;
    const starts = all.filter((l) => l.startsWith(`Sash window ${k} `) || l === `Sash window ${k}`);
    assert.equal(starts.length, 1, `${what}: row ${k} printed once`);
    assert.ok(starts[0].endsWith(` 1 ${amount} ${amount}`), `${what}: row ${k} with its amounts: ${starts[0]}`);
    if (k % 7 === 0) {
      assert.equal(pageOf(new RegExp(`end${k}$`)), pageOf(new RegExp(`^Sash window ${k} `)), `${what}: row ${k} on one page`);
    }
  }
  // The totals stay with the last row; the notes and the footer are there.
  const last = pageOf(new RegExp(`^Sash window ${c.rows}( |$)`));
  assert.equal(pageOf(/^Subtotal £/), last, `${what}: subtotal with the last row`);
  assert.equal(pageOf(/^Total £/), last, `${what}: total with the last row`);
  for (const line of notesOf(c)) {
    assert.equal(all.filter((l) => l === line).length, 1, `${what}: notes line "${line}"`);
    assert.ok(pageOf(new RegExp(`^${line}$`)) >= last, `${what}: "${line}" after the totals`);
  }
  assert.ok(pageOf(/^This quote is valid until 2027-01-14\. Thank you for your business\.$/) >= 0, `${what}: footer`);
}

test('printed pages: whole rows, headings and numbers on every page, totals with the last row, no lone footer; small PDFs', async () => {
  const logo = 'data:image/png;base64,' +
    fs.readFileSync(path.join(h.repoRoot, 'host', 'icons', 'quotes-256.png')).toString('base64');
  for (const paper of PAPERS) {
    const app = await startPrinting(`pages-${paper.name}`, { business: BUSINESS, quotes: PAGED.map(pagedQuote) },
      { QUOTES_PRINT_PAPER: paper.name });
    try {
      const d = app.driver;
      await p.call(d, 'save_logo', { logo });
      await p.reload(d);
      for (const c of PAGED) {
        const what = `${c.rows} lines on ${paper.name}`;
        await p.openQuoteByNumber(d, c.number);
        const { pages } = await printed(app);
        const info = pdfInfo(app.pdf);
        assert.deepEqual([Math.round(info.width), Math.round(info.height)], [paper.width, paper.height], what);
        checkPages(pages, c, what);
        if (c.minPages) assert.ok(pages.length >= c.minPages, `${what}: ${pages.length} pages`);

        // Mailable: small, every font embedded as a subset, text with Unicode.
        const size = fs.statSync(app.pdf).size;
        if (c.pages === 1) assert.ok(size <= 300 * 1024, `${what}: ${size} bytes`);
        const fonts = pdfFonts(app.pdf);
        assert.ok(fonts.length > 0, what);
        for (const f of fonts) assert.deepEqual([f.embedded, f.subset, f.unicode], ['yes', 'yes', 'yes'], `${what}: ${f.name}`);
        assert.equal(execFileSync('pdfimages', ['-list', app.pdf], { encoding: 'utf8' })
          .split('\n').filter((l) => /^\s*1\s+\d+\s+image\s/.test(l)).length, 1, `${what}: the logo on page 1`);
      }
    } finally {
      await app.stop();
    }
  }
});
