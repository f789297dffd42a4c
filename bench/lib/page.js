// The real program under the end-to-end harness, for the page benchmarks:
// starting builds side by side on copies of one database, waiting for the
// page to settle, and timing a user's action inside the page to the frame
// that shows its result painted.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const h = require(path.join(__dirname, '..', '..', 'tests', 'e2e', 'lib', 'harness.js'));
const { settleDisk } = require('./bench.js');

// Starts each of `bins` on its own copy of `dbFile` (with `env` added to the
// program's environment); returns the harness apps, each with `bin`.
// Waits until each page shows `minItems` list items and has gone quiet.
async function startApps(bins, dbFile, { env = {}, minItems = 2 } = {}) {
  const apps = [];
  try {
    for (const bin of bins) {
      process.env.QUOTES_BIN = bin;
      const dirs = h.makeDirs();
      fs.mkdirSync(dirs.dataDir, { recursive: true });
      fs.copyFileSync(dbFile, dirs.dbPath);
      settleDisk();
      const app = await h.startApp({ root: dirs.root, env });
      app.ownRoot = dirs.root;
      app.bin = bin;
      apps.push(app);
      await h.waitFor(() => app.driver.executeScript("return document.querySelectorAll('#quoteList .qi').length >= arguments[0]", minItems), {
        timeout: 180000,
        what: 'the quote list',
      });
      await settle(app);
    }
  } catch (e) {
    await stopApps(apps);
    throw e;
  }
  return apps;
}

async function stopApps(apps) {
  for (const app of apps) {
    await app.stop();
    fs.rmSync(app.ownRoot, { recursive: true, force: true, maxRetries: 5 });
  }
}

// Waits until the page has drawn `frames` frames in a row each within 50 ms
// of the last (nothing long runs), and no save is under way.
const SETTLE = `
const [frames, done] = arguments;
const end = performance.now() + 170000;
let last = performance.now();
let calm = 0;
const tick = (t) => {
  const busy = window.Editor && window.Editor.savePending;
  calm = t - last < 50 && !busy ? calm + 1 : 0;
  last = t;
  if (calm >= frames || t > end) done(calm >= frames);
  else requestAnimationFrame(tick);
};
requestAnimationFrame(tick);`;

async function settle(app, frames = 20) {
  if (!(await app.driver.executeAsyncScript(SETTLE, frames))) throw new Error('the page never went quiet');
}

// One timed action in the page, from the click to the first animation frame
// after the one in which its result is in the DOM, i.e. to that result
// painted. The result is polled once a frame, so the frame in which it first
// holds is the frame that paints it.
//   open  clicks whichever of the first two list items the editor does not
//         show (so every round opens another quote); the result is the
//         editor showing that item's quote number.
//   save  types a new customer name into the open quote and clicks Save
//         Quote; the result is a list item showing that name.
const ACTION = `
const [kind, round, tag, done] = arguments;
const frame = () => new Promise((r) => requestAnimationFrame(r));
(async () => {
  await frame();
  let ready;
  let click;
  if (kind === 'open') {
    // Of the first two items, the one the editor does not show.
    const shown = document.getElementById('fNum');
    const items = [...document.querySelectorAll('#quoteList .qi')].slice(0, 2);
    const item = items.find((i) => !shown || i.querySelector('.qi-num').textContent !== shown.value);
    if (items.length < 2 || !item) throw new Error('no list item to open');
    const want = item.querySelector('.qi-num').textContent;
    ready = () => { const f = document.getElementById('fNum'); return !!f && f.value === want; };
    click = () => item.click();
  } else {
    const name = 'Bench ' + tag + ' #' + round + '#';
    const field = document.getElementById('fCustName');
    const button = [...document.querySelectorAll('#mainArea button')].find((b) => b.textContent.trim() === 'Save Quote');
    if (!field || !button) throw new Error('no open quote to save');
    field.value = name;
    const items = document.getElementById('quoteList').getElementsByClassName('qi');
    ready = () => { for (const q of items) if (q.textContent.indexOf(name) !== -1) return true; return false; };
    click = () => button.click();
  }
  const t0 = performance.now();
  click();
  const end = t0 + 55000;
  while (!ready()) {
    await frame();
    if (performance.now() > end) throw new Error(kind + ': no result after 55 s');
  }
  await frame();
  done({ ms: performance.now() - t0 });
})().catch((e) => done({ error: String(e && e.stack || e) }));`;

async function action(app, kind, round, tag) {
  const res = await app.driver.executeAsyncScript(ACTION, kind, round, tag);
  if (res.error) throw new Error(`${path.basename(app.bin)}: ${res.error}`);
  return res.ms;
}

module.exports = { h, startApps, stopApps, settle, action };
