// "Save as PDF…" and the print dialog, driven as a person does: the real GTK
// dialogs under Xvfb, answered with xdotool, and the files read back.
'use strict';

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('./lib/harness');
const p = require('./page-helpers');
const ph = require('./print-helpers');

const QUOTE = {
  quote_number: 'QT-0077',
  customer_name: 'Harbor Bakery',
  quote_date: '2026-12-15',
  items: JSON.stringify([{ description: 'Oak shelving', qty: 3, price: 120 }]),
};

async function press(app, text) {
  const b = await app.driver.findElement(p.byText('button', text));
  await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', b);
  await b.click();
}

// Types `target` into the open dialog's name field and accepts.
function answer(app, target) {
  if (target !== null) {
    h.xdotool(app.display, 'key', 'ctrl+a');
    h.xdotool(app.display, 'type', '--delay', '5', target);
  }
  h.xdotool(app.display, 'key', 'Return');
}

function pdfText(pdf) {
  return execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
}

async function idle(app) {
  await h.waitFor(() => app.driver.executeScript('return !Sheets.busy && !document.body.classList.contains("printing")'), {
    what: 'the end of print mode',
  });
}

describe('Save as PDF…', () => {
  let app;
  let out;
  before(async () => {
    app = await p.startWith({ quotes: [QUOTE] });
    out = path.join(app.root, 'out');
    fs.mkdirSync(out);
    await p.openQuoteByNumber(app.driver, 'QT-0077');
  });
  after(async () => {
    await app?.stop();
  });

  it('writes the printed quote to exactly the file chosen, then offers the quote number in that folder', async () => {
    const target = path.join(out, 'for harbor.pdf');
    let before = ph.visibleWindows(app);
    await press(app, 'Save as PDF…');
    let dialog = await ph.newWindow(app, before, 'the save dialog');
    answer(app, target);
    await ph.windowGone(app, dialog);
    await p.toast(app.driver, 'PDF saved');
    assert.deepEqual(fs.readdirSync(out), ['for harbor.pdf'], 'the one file, no temporary left');
    assert.equal(ph.pdfInfo(target).pages, 1);
    const text = pdfText(target);
    assert.match(text, /Quote # QT-0077/);
    assert.match(text, /Oak shelving 3 \$120\.00 \$360\.00/);
    assert.match(text, /QT-0077 Page 1 of 1/);
    for (const f of ph.pdfFonts(target)) assert.deepEqual([f.embedded, f.subset], ['yes', 'yes'], f.name);
    assert.ok(fs.statSync(target).size < 300 * 1024);

    // Next time the dialog proposes "<quote number>.pdf" in the folder last used.
    await idle(app);
    before = ph.visibleWindows(app);
    await press(app, 'Save as PDF…');
    dialog = await ph.newWindow(app, before, 'the save dialog');
    answer(app, null);
    await ph.windowGone(app, dialog);
    await p.toast(app.driver, 'PDF saved');
    assert.deepEqual(fs.readdirSync(out).sort(), ['QT-0077.pdf', 'for harbor.pdf']);
    assert.match(pdfText(path.join(out, 'QT-0077.pdf')), /Quote # QT-0077/);
  });

  it('changes nothing when the dialog is closed with Escape', async () => {
    await idle(app);
    await app.driver.executeScript('document.getElementById("toast").textContent = ""');
    const files = fs.readdirSync(app.root, { recursive: true }).sort();
    const before = ph.visibleWindows(app);
    await press(app, 'Save as PDF…');
    const dialog = await ph.newWindow(app, before, 'the save dialog');
    h.xdotool(app.display, 'key', 'Escape');
    await ph.windowGone(app, dialog);
    await idle(app);
    assert.equal(await p.toastText(app.driver), '');
    assert.deepEqual(fs.readdirSync(app.root, { recursive: true }).sort(), files);
  });

  it('says why when the file cannot be written, and keeps what was there', async () => {
    await idle(app);
    const before = ph.visibleWindows(app);
    await press(app, 'Save as PDF…');
    const dialog = await ph.newWindow(app, before, 'the save dialog');
    // No file can be made in /proc.
    answer(app, '/proc/quote.pdf');
    await ph.windowGone(app, dialog);
    await h.waitFor(async () => (await p.toastText(app.driver)).startsWith('Save failed: '), { what: 'the failure toast' });
    assert.ok((await p.toastText(app.driver)).length > 'Save failed: '.length);
    assert.equal(fs.existsSync('/proc/quote.pdf'), false);
  });
});

describe('the print dialog', () => {
  let app;
  before(async () => {
    app = await p.startWith({ quotes: [QUOTE, { ...QUOTE, quote_number: 'QT-0078', customer_name: 'Quay Cafe' }] });
  });
  after(async () => {
    await app?.stop();
  });

  // Opens the dialog for the quote and answers it with one key.
  async function printWith(number, key) {
    await idle(app);
    await p.openQuoteByNumber(app.driver, number);
    const before = ph.visibleWindows(app);
    await press(app, 'Print / PDF');
    const dialog = await ph.newWindow(app, before, 'the print dialog');
    h.xdotool(app.display, 'key', key);
    await ph.windowGone(app, dialog);
  }

  it('starts with "Print to File" proposing "<quote number>.pdf", then the folder a PDF was last put in', async () => {
    // Cancelling prints nothing.
    const files = fs.readdirSync(app.home).sort();
    await printWith('QT-0077', 'Escape');
    await idle(app);
    assert.deepEqual(fs.readdirSync(app.home).sort(), files);

    // Accepting the proposal writes a compact PDF of the quote in the home folder.
    await printWith('QT-0077', 'Return');
    const first = path.join(app.home, 'QT-0077.pdf');
    await ph.waitForPdf(first);
    assert.match(pdfText(first), /Quote # QT-0077 .*QT-0077 Page 1 of 1/);
    assert.match(execFileSync('pdfinfo', [first], { encoding: 'utf8' }), /Producer:\s+cairo/);
    assert.deepEqual(fs.readdirSync(app.home).filter((f) => f.endsWith('.pdf')), ['QT-0077.pdf'], 'no temporary left');

    // A PDF saved elsewhere moves the proposal there; the printer stays chosen.
    const out = path.join(app.root, 'elsewhere');
    fs.mkdirSync(out);
    await idle(app);
    const before = ph.visibleWindows(app);
    await press(app, 'Save as PDF…');
    const dialog = await ph.newWindow(app, before, 'the save dialog');
    answer(app, path.join(out, 'copy.pdf'));
    await ph.windowGone(app, dialog);
    await p.toast(app.driver, 'PDF saved');
    await printWith('QT-0078', 'Return');
    const second = path.join(out, 'QT-0078.pdf');
    await ph.waitForPdf(second);
    assert.match(pdfText(second), /Quay Cafe/);
  });
});
