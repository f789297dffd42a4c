// The looks the desktop asks for: dark or light and high contrast, each set
// the way a user's desktop sets it (GTK theme, GTK's settings.ini, GNOME's
// keys), the printed quote on white paper whatever the look, every view
// checked by axe-core inside the real program, and the zoom keys.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { By } = require('selenium-webdriver');
const axe = require('axe-core');
const h = require('./lib/harness');
const p = require('./page-helpers');
const { waitForPdf } = require('./print-helpers');

const LIGHT_PAGE = 'rgb(240, 242, 245)'; // the page colour the design fixes
const DARK_PAGE = 'rgb(15, 20, 27)';
const WHITE = 'rgb(255, 255, 255)';

// How a desktop says what it wants, each a real setting a user has.
function settingsIni(lines) {
  return (dirs) => {
    fs.mkdirSync(path.join(dirs.configHome, 'gtk-3.0'), { recursive: true });
    fs.writeFileSync(path.join(dirs.configHome, 'gtk-3.0', 'settings.ini'), `[Settings]\n${lines}\n`);
  };
}

// GNOME's keys through GSettings' key-file back end, which also tells the
// program when the file changes.
function gnomeKeyfile(dirs) {
  return path.join(dirs.configHome, 'glib-2.0', 'settings', 'keyfile');
}
function writeGnomeKeys(dirs, { colorScheme = 'default', highContrast = false } = {}) {
  fs.mkdirSync(path.dirname(gnomeKeyfile(dirs)), { recursive: true });
  fs.writeFileSync(
    gnomeKeyfile(dirs),
    `[org/gnome/desktop/interface]\ncolor-scheme='${colorScheme}'\n\n` +
      `[org/gnome/desktop/a11y/interface]\nhigh-contrast=${highContrast}\n`,
  );
}
const GNOME_ENV = { GSETTINGS_BACKEND: 'keyfile' };

const LOOKS = {
  light: {},
  dark: { env: { GTK_THEME: 'Adwaita:dark' } },
  'dark (settings.ini)': { setup: settingsIni('gtk-application-prefer-dark-theme=1') },
  'dark (GNOME)': { env: GNOME_ENV, setup: (dirs) => writeGnomeKeys(dirs, { colorScheme: 'prefer-dark' }) },
  'high contrast (GNOME)': { env: GNOME_ENV, setup: (dirs) => writeGnomeKeys(dirs, { highContrast: true }) },
  'high contrast, dark (GTK theme)': { env: { GTK_THEME: 'HighContrastInverse' } },
};

const ITEMS = JSON.stringify([
  { description: 'Oak door, fitted', qty: 2, price: 450 },
  { description: 'Brass hinges', qty: 6, price: 12.5 },
]);
const monthsAgo = (n) => {
  const d = new Date();
  return new Date(d.getFullYear(), d.getMonth() - n, 10, 12).toISOString().slice(0, 10);
};
// One quote of each status, two of them accepted for the chart.
const DATA = {
  business: { name: 'Northgate Joinery', currency: 'GBP', quote_prefix: 'QT-' },
  quotes: ['draft', 'sent', 'accepted', 'declined', 'expired', 'accepted'].map((status, i) => ({
    quote_number: `QT-000${i + 1}`,
    customer_name: ['Harbor Bakery', 'Moss & Co', 'Lark Studio', 'Pine Dental', 'Fern Hotel', 'Harbor Bakery'][i],
    quote_date: monthsAgo(i),
    valid_until: monthsAgo(i - 1),
    items: ITEMS,
    subtotal: 975,
    total: 975 + i * 100,
    status,
    currency: 'GBP',
  })),
  catalog: [{ name: 'Oak door, fitted', price: 450 }],
};

function startLook(look, extra = {}) {
  const { env = {}, setup } = LOOKS[look];
  return p.startWith({ ...DATA, env: { ...env, ...(extra.env || {}) }, setup });
}

const pageBackground = (d) => d.executeScript('return getComputedStyle(document.body).backgroundColor');

// ---------------------------------------------------------------- dark and light

// The printed sheets are built in the page; shown as print mode shows them,
// they must be black on white whatever the screen's look.
async function printedColours(d) {
  return d.executeScript(`
    document.body.classList.add('printing');
    const sheet = document.querySelector('#printArea .sheet');
    const s = getComputedStyle(sheet);
    const r = { body: getComputedStyle(document.body).backgroundColor, sheet: s.backgroundColor, text: s.color,
                label: getComputedStyle(sheet.querySelector('.invoice-meta td')).color };
    document.body.classList.remove('printing');
    return r;`);
}

// The share of the first page's pixels that are near white.
function whiteShare(pdf) {
  const out = path.join(os.tmpdir(), `quotes-looks-${process.pid}`);
  execFileSync('pdftoppm', ['-r', '30', '-f', '1', '-l', '1', pdf, out]);
  const file = fs.readdirSync(os.tmpdir()).find((f) => f.startsWith(path.basename(out)) && f.endsWith('.ppm'));
  const ppm = fs.readFileSync(path.join(os.tmpdir(), file));
  fs.rmSync(path.join(os.tmpdir(), file));
  // P6 header: magic, width, height, maximum, each followed by white space.
  let at = 0;
  const fields = [];
  while (fields.length < 4) {
    const m = /^\s*(\S+)\s/.exec(ppm.subarray(at, at + 32).toString('latin1'));
    fields.push(m[1]);
    at += m[0].length;
  }
  const pixels = ppm.subarray(at);
  let white = 0;
  for (let i = 0; i < pixels.length; i += 3) {
    if (pixels[i] > 240 && pixels[i + 1] > 240 && pixels[i + 2] > 240) white++;
  }
  return white / (pixels.length / 3);
}

for (const look of ['light', 'dark']) {
  test(`with the desktop ${look}, the page is ${look} and the printed quote and its PDF are on white`, async () => {
    const pdf = path.join(os.tmpdir(), `quotes-looks-${process.pid}-${look}.pdf`);
    fs.rmSync(pdf, { force: true });
    const app = await startLook(look, { env: { QUOTES_PRINT_TO_PDF: pdf } });
    try {
      const d = app.driver;
      assert.equal(await pageBackground(d), look === 'dark' ? DARK_PAGE : LIGHT_PAGE);
      await p.openQuoteByNumber(d, 'QT-0002');
      const button = await d.findElement(p.byText('button', 'Print / PDF'));
      await d.executeScript('arguments[0].scrollIntoView({ block: "center" })', button);
      await button.click();
      await waitForPdf(pdf);
      await h.waitFor(() => d.executeScript('return !Sheets.busy && !document.body.classList.contains("printing")'), {
        what: 'the end of the print',
      });
      assert.deepEqual(await printedColours(d), {
        body: WHITE,
        sheet: WHITE,
        text: 'rgb(17, 17, 17)',
        label: 'rgb(107, 114, 128)',
      });
      const share = whiteShare(pdf);
      assert.ok(share > 0.8, `only ${Math.round(share * 100)} % of the printed page is white`);
      // After printing, the screen has its own look back.
      assert.equal(await pageBackground(d), look === 'dark' ? DARK_PAGE : LIGHT_PAGE);
    } finally {
      await app.stop();
      fs.rmSync(pdf, { force: true });
    }
  });
}

test('each way a desktop asks for dark turns the page dark; GNOME switching back while it runs turns it light', async () => {
  for (const look of ['dark (settings.ini)', 'dark (GNOME)']) {
    const app = await startLook(look);
    try {
      const d = app.driver;
      assert.equal(await pageBackground(d), DARK_PAGE, look);
      assert.equal(await d.executeScript('return matchMedia("(prefers-color-scheme: dark)").matches'), true, look);
      if (look === 'dark (GNOME)') {
        writeGnomeKeys(app, { colorScheme: 'default' });
        await h.waitFor(async () => (await pageBackground(d)) === LIGHT_PAGE, { what: 'the page turning light' });
        writeGnomeKeys(app, { colorScheme: 'prefer-dark', highContrast: true });
        await h.waitFor(
          async () =>
            (await pageBackground(d)) === 'rgb(0, 0, 0)' &&
            (await d.executeScript('return document.documentElement.classList.contains("high-contrast")')),
          { what: 'the page turning dark with high contrast' },
        );
      }
    } finally {
      await app.stop();
    }
  }
});

// ---------------------------------------------------------------- axe-core

// Colour pairs the design fixes for the light look, below 4.5:1 (or 3:1 for
// large text): the light look keeps them; a desktop asking for high contrast
// gets colours that pass. Foreground on background, as axe reports them.
const FIXED_LIGHT_PAIRS = [
  ['#9ca3af', '#ffffff'], // faint text: list dates, the tagline, stat notes, "No logo" (2.53)
  ['#9ca3af', '#f0f2f5'], // the start placeholder's text on the page (2.26)
  ['#9ca3af', '#eff6ff'], // a selected list item's date (2.33)
  ['#6b7280', '#eff6ff'], // a selected list item's customer (4.44)
  ['#6b7280', '#f0f2f5'], // the report's subtitle on the page (4.31)
  ['#6b7280', '#f3f4f6'], // the draft badge (4.39)
  ['#1768ff', '#eff6ff'], // the selected status tab (4.32)
  ['#dc2626', '#fee2e2'], // the declined badge (3.95)
  ['#ef4444', '#fef2f2'], // danger buttons: the editor's Delete, the catalog's Remove (3.44)
  ['#ffffff', '#25d366'], // the WhatsApp button (1.98)
];
const fixedPair = (data) =>
  data && FIXED_LIGHT_PAIRS.some(([fg, bg]) => data.fgColor === fg && data.bgColor === bg);

async function runAxe(d) {
  if (!(await d.executeScript('return typeof window.axe === "object"'))) await d.executeScript(axe.source);
  const r = await d.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    axe.run(document, { resultTypes: ['violations'] }).then(
      (r) => done(r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => ({
        target: n.target.join(' '), data: n.any.concat(n.all, n.none).map((c) => c.data).find((x) => x && x.fgColor) || null,
        summary: n.failureSummary })) }))),
      (e) => done({ error: String(e) }));`);
  assert.ok(Array.isArray(r), `axe failed: ${r && r.error}`);
  return r;
}

const inDialog = (d, id, text) =>
  d.findElement(By.xpath(`//*[@id="${id}"]//button[normalize-space()="${text}"]`)).click();

// Each view the user meets, drawn in turn on one running program.
const VIEWS = [
  ['list', async () => {}],
  ['list on the Declined tab', async (d) => p.clickButton(d, 'Declined 1')],
  ['editor with lines', async (d) => {
    await p.clickButton(d, 'All 6');
    await p.openQuoteByNumber(d, 'QT-0002');
  }],
  ['report', async (d) => p.clickButton(d, 'Reports')],
  ['business dialog', async (d) => p.clickButton(d, 'Business')],
  ['catalog dialog', async (d) => {
    await inDialog(d, 'bizModal', 'Cancel');
    await p.clickButton(d, 'Catalog');
  }],
  ['customers dialog with a customer open', async (d) => {
    await inDialog(d, 'catalogModal', 'Done');
    await p.clickButton(d, 'Customers');
    await h.waitFor(() => d.executeScript('return document.querySelectorAll("#custRows .cu-row").length > 0'), {
      what: 'the saved customers',
    });
    await d.findElement(By.css('#custRows .cu-row')).click();
  }],
  ['toast', async (d) => {
    await inDialog(d, 'customersModal', 'Done');
    await d.executeScript('showToast("Business info saved")');
    await h.settled(d); // its fade-in
  }],
];

async function violationsPerView(look) {
  const app = await startLook(look);
  const found = {};
  try {
    const d = app.driver;
    for (const [view, show] of VIEWS) {
      await show(d);
      await h.settled(d);
      found[view] = await runAxe(d);
    }
  } finally {
    await app.stop();
  }
  return found;
}

const describe = (v) =>
  `${v.id} (${v.impact}): ` +
  v.nodes.map((n) => n.target + (n.data ? ` ${n.data.fgColor} on ${n.data.bgColor} ${n.data.contrastRatio}` : '')).join('; ');

test('axe-core: the light look has no violation but the contrast of colours the design fixes', async () => {
  const found = await violationsPerView('light');
  const unexpected = [];
  for (const [view, violations] of Object.entries(found)) {
    for (const v of violations) {
      const nodes = v.id === 'color-contrast' ? v.nodes.filter((n) => !fixedPair(n.data)) : v.nodes;
      if (nodes.length) unexpected.push(`${view}: ${describe({ ...v, nodes })}`);
    }
  }
  assert.deepEqual(unexpected, []);
});

for (const look of ['dark', 'high contrast (GNOME)', 'high contrast, dark (GTK theme)']) {
  test(`axe-core: the ${look} look has no serious or critical violation in any view`, async () => {
    const found = await violationsPerView(look);
    const bad = [];
    for (const [view, violations] of Object.entries(found)) {
      for (const v of violations) {
        if (v.impact === 'serious' || v.impact === 'critical') bad.push(`${view}: ${describe(v)}`);
      }
    }
    assert.deepEqual(bad, []);
  });
}

// ---------------------------------------------------------------- zoom

// The page's zoom as its width in CSS pixels shows it (the window is 1200 wide).
const zoomOf = async (d) => Math.round((1200 / (await d.executeScript('return innerWidth'))) * 100) / 100;
const near = (a, b) => Math.abs(a - b) < 0.015;
const zoomFile = (app) => path.join(app.configHome, h.IDENTIFIER, 'settings.ini');

// Real keys from X, the way a person's keys come.
function press(app, combo) {
  const [win] = h.xdotool(app.display, 'search', '--onlyvisible', '--classname', 'quotes').trim().split('\n');
  h.xdotool(app.display, 'windowfocus', '--sync', win);
  h.xdotool(app.display, 'key', combo);
}

async function pressAndWait(app, combo, want) {
  press(app, combo);
  await h.waitFor(async () => near(await zoomOf(app.driver), want), { what: `zoom ${want} after ${combo}` });
}

test('the zoom keys zoom the page and the level outlasts a restart', async () => {
  const dirs = h.makeDirs(); // kept across both runs
  try {
    let app = await h.startApp({ root: dirs.root });
    try {
      assert.equal(await zoomOf(app.driver), 1);
      await pressAndWait(app, 'ctrl+plus', 1.1);
      await pressAndWait(app, 'ctrl+plus', 1.25);
      assert.match(fs.readFileSync(zoomFile(app), 'utf8'), /^zoom=1\.25$/m);
    } finally {
      await app.stop();
    }
    app = await h.startApp({ root: dirs.root });
    try {
      assert.equal(await zoomOf(app.driver), 1.25);
      for (const [combo, want] of [
        ['ctrl+equal', 1.5],
        ['ctrl+KP_Add', 1.75],
        ['ctrl+minus', 1.5],
        ['ctrl+KP_Subtract', 1.25],
        ['ctrl+0', 1],
      ]) {
        await pressAndWait(app, combo, want);
      }
      // Without Ctrl, "=" is typed as ever.
      await p.type(app.driver, 'searchInput', '=');
      assert.equal(await p.value(app.driver, 'searchInput'), '=');
    } finally {
      await app.stop();
    }
  } finally {
    fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 5 });
  }
});

test("the desktop's text scaling multiplies the zoom, also when it changes", async () => {
  // GNOME's "Large Text" (no settings daemon here to pass it on to GTK).
  const scaling = (dirs, factor) => {
    fs.mkdirSync(path.dirname(gnomeKeyfile(dirs)), { recursive: true });
    fs.writeFileSync(gnomeKeyfile(dirs), `[org/gnome/desktop/interface]\ntext-scaling-factor=${factor}\n`);
  };
  const app = await p.startWith({ env: GNOME_ENV, setup: (dirs) => scaling(dirs, 1.25) });
  try {
    assert.equal(await zoomOf(app.driver), 1.25);
    await pressAndWait(app, 'ctrl+plus', 1.375); // 110 % of 125 %
    scaling(app, 1.5);
    await h.waitFor(async () => near(await zoomOf(app.driver), 1.65), { what: 'zoom 110 % of 150 %' });
    await pressAndWait(app, 'ctrl+0', 1.5);
  } finally {
    await app.stop();
  }
});

test('a broken settings file means no zoom, and is replaced whole by the next zoom', async () => {
  const app = await p.startWith({
    setup: (dirs) => {
      fs.mkdirSync(path.join(dirs.configHome, h.IDENTIFIER), { recursive: true });
      fs.writeFileSync(path.join(dirs.configHome, h.IDENTIFIER, 'settings.ini'), '[View]\nzoom=99\n\u0000garbage');
    },
  });
  try {
    assert.equal(await zoomOf(app.driver), 1);
    await pressAndWait(app, 'ctrl+minus', 0.9);
    assert.match(fs.readFileSync(zoomFile(app), 'utf8'), /^zoom=0\.9$/m);
  } finally {
    await app.stop();
  }
});

test('at 200 % in the smallest window the window scrolls to every part, and the list keeps room', async () => {
  const app = await p.startWith({
    ...DATA,
    setup: (dirs) => {
      fs.mkdirSync(path.join(dirs.configHome, h.IDENTIFIER), { recursive: true });
      fs.writeFileSync(path.join(dirs.configHome, h.IDENTIFIER, 'settings.ini'), '[View]\nzoom=2\n');
    },
  });
  try {
    const d = app.driver;
    await d.manage().window().setRect({ width: 820, height: 520 });
    await h.waitFor(async () => (await d.executeScript('return innerWidth')) === 410, { what: 'the small window' });
    const room = await d.executeScript(`
      const doc = document.documentElement;
      const buttons = Array.from(document.querySelectorAll('.top-actions .btn')).map((b) => b.getBoundingClientRect());
      return { width: doc.scrollWidth, height: doc.scrollHeight, list: Frame.el('quoteList').clientHeight,
               item: document.querySelector('#quoteList .qi').offsetHeight,
               buttonsEnd: Math.max(...buttons.map((r) => r.right + scrollX)),
               footEnd: document.querySelector('.sidebar-foot').getBoundingClientRect().bottom + scrollY };`);
    assert.ok(room.buttonsEnd <= room.width, `the top bar's buttons end at ${room.buttonsEnd}, past ${room.width}`);
    assert.ok(room.footEnd <= room.height, `the sidebar's foot ends at ${room.footEnd}, past ${room.height}`);
    assert.ok(room.list >= 2.5 * room.item, `the list is ${room.list} px high for items of ${room.item}`);
    // Every view can still be reached and used: the business dialog from the
    // far end of the top bar, a quote from the list. Clicked with the real
    // mouse (the window's top left is the screen's; 2 device px a CSS px).
    const click = async (element) => {
      await d.executeScript('arguments[0].scrollIntoView({ block: "nearest", inline: "nearest" })', element);
      const r = await d.executeScript('const r = arguments[0].getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];', element);
      h.xdotool(app.display, 'mousemove', String(Math.round(r[0] * 2)), String(Math.round(r[1] * 2)), 'click', '1');
    };
    await click(await d.findElement(p.byText('button', 'Business')));
    await h.waitFor(() => d.executeScript('return Frame.el("bizModal").classList.contains("open")'), { what: 'the dialog' });
    await click(await d.findElement(By.xpath('//*[@id="bizModal"]//button[normalize-space()="Cancel"]')));
    await h.waitFor(() => d.executeScript('return !Frame.el("bizModal").classList.contains("open")'), { what: 'the dialog closing' });
    await d.executeScript('scrollTo(0, 0)');
    await click(await d.findElement(By.css('#quoteList .qi[data-id]')));
    await h.waitFor(() => d.executeScript('return !!Frame.el("fNum")'), { what: 'the editor' });
  } finally {
    await app.stop();
  }
});
