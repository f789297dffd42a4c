// Helpers for the printing tests: reading printed PDFs back, and the
// program's own windows (the save and print dialogs).
'use strict';

const fs = require('node:fs');
const { execFileSync } = require('node:child_process');
const h = require('./lib/harness');

// The line each printed page ends with: the quote number and its place.
const PAGE_FOOT = /^(?:.* )?Page (\d+) of (\d+)$/;

// How long a print may take to reach its file; every test that prints waits
// through waitForPdf, so a slow machine needs this one raised, not one a test.
const PDF_TIMEOUT = 30000;

// Waits until the PDF at `pdf` is written whole: it ends with its %%EOF
// marker and no longer grows. Throws, naming the file, when it is not
// finished within PDF_TIMEOUT ms.
async function waitForPdf(pdf) {
  let last = -1;
  await h.waitFor(
    () => {
      if (!fs.existsSync(pdf)) return false;
      const size = fs.statSync(pdf).size;
      const done = size > 0 && size === last && fs.readFileSync(pdf).subarray(-16).toString('latin1').includes('%%EOF');
      last = size;
      return done;
    },
    { timeout: PDF_TIMEOUT, interval: 200, what: `the printed PDF ${pdf}` },
  );
}

function pdfInfo(pdf) {
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
  return { pages: Number(/Pages:\s+(\d+)/.exec(info)[1]), width: Number(size[1]), height: Number(size[2]) };
}

// The PDF's text page by page, as lines with runs of spaces folded.
function pdfPages(pdf) {
  const pages = [];
  for (let i = 1; i <= pdfInfo(pdf).pages; i++) {
    const text = execFileSync('pdftotext', ['-layout', '-f', String(i), '-l', String(i), pdf, '-'], { encoding: 'utf8' });
    pages.push(text.split('\n').map((l) => l.replace(/\s+/g, ' ').trim()).filter(Boolean));
  }
  return pages;
}

// pdffonts' table: one { name, type, embedded, subset, unicode } per font.
function pdfFonts(pdf) {
  return execFileSync('pdffonts', [pdf], { encoding: 'utf8' })
    .split('\n').slice(2).filter(Boolean)
    .map((l) => {
      const f = l.trim().split(/\s+/);
      // name ... emb sub uni objectID gen
      return { name: f[0], embedded: f[f.length - 5], subset: f[f.length - 4], unicode: f[f.length - 3] };
    });
}

// The program's visible windows, to tell a newly opened dialog apart.
function visibleWindows(app) {
  return h.xdotool(app.display, 'search', '--onlyvisible', '--classname', 'quotes').trim().split('\n').filter(Boolean);
}

async function newWindow(app, before, what) {
  const id = await h.waitFor(() => visibleWindows(app).find((w) => !before.includes(w)), { timeout: 15000, what });
  // Viewable means mapped, which GTK asks for after the dialog's initial
  // focus is set; the keys that follow come in order once it has the focus.
  h.xdotool(app.display, 'windowfocus', '--sync', id);
  return id;
}

async function windowGone(app, id) {
  await h.waitFor(() => !visibleWindows(app).includes(id), { what: 'the dialog to close' });
}

module.exports = { PAGE_FOOT, waitForPdf, pdfInfo, pdfPages, pdfFonts, visibleWindows, newWindow, windowGone };
