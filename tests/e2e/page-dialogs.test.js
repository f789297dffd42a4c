// The business and catalog dialogs: prefill, saving the profile, the logo
// with its size limit, and adding and removing catalog items, with every
// alert, confirmation and toast they show.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { By, Key } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');

// Toasts of quick succession can be hidden early by an older toast's timer,
// so a toast is awaited by its text, cleared before each action.
const clearToast = (d) => d.executeScript('document.getElementById("toast").textContent = ""');
const toastSays = (d, msg) =>
  h.waitFor(async () => (await p.toastText(d)) === msg, { what: `the toast "${msg}"` });

const LIMIT = 2 * 1024 * 1024;
const ICON = fs.readFileSync(path.join(h.repoRoot, 'host', 'icons', 'quotes-32.png'));

// A real PNG padded to `size` bytes (decoders stop at the image's end).
function pngFile(dir, name, size) {
  const buf = Buffer.alloc(size, 0);
  ICON.copy(buf, 0, 0, Math.min(ICON.length, size));
  const file = path.join(dir, name);
  fs.writeFileSync(file, buf);
  return { file, dataUrl: 'data:image/png;base64,' + buf.toString('base64') };
}

const isOpen = (d, id) => d.executeScript('return document.getElementById(arguments[0]).classList.contains("open")', id);
// The stored logo can be megabytes: read it with a buffer to match.
const business = (app) => {
  const out = execFileSync('sqlite3', ['-json', app.dbPath, 'SELECT name,email,phone,address,logo,currency,quote_prefix FROM business WHERE id=1'], {
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
  return JSON.parse(out)[0];
};

async function openBiz(d) {
  await p.clickButton(d, 'Business');
  await h.waitFor(() => isOpen(d, 'bizModal'), { what: 'the business dialog' });
}

async function logoState(d) {
  return d.executeScript(`
    const img = document.querySelector('#logoImg img');
    return { src: img ? img.getAttribute('src') : null, text: document.getElementById('logoImg').textContent,
             remove: getComputedStyle(document.getElementById('removeLogoBtn')).display !== 'none',
             page: Stores.biz.logo || '' };`);
}

// Chooses a file whose change handler opens an alert: the upload command
// returns only once the alert is answered, so it is answered meanwhile.
async function chooseFileAnswering(d, input, file, options) {
  const sent = input.sendKeys(file);
  const text = await p.answerDialog(d, options);
  await sent;
  return text;
}

// A picture of the whole screen for a person to look at, taken from the X
// server (WebDriver's own screenshot can stall while a dialog is open).
function screenshot(app, name) {
  const file = path.join(os.tmpdir(), name);
  execFileSync('import', ['-display', app.display, '-window', 'root', file], { timeout: 20000 });
  return file;
}

// Clicks outside the dialog box, on the darkened page, and presses Escape.
async function pokeAround(d) {
  await d.actions({ async: true }).move({ x: 8, y: 300 }).click().perform();
  await d.findElement(By.css('body')).sendKeys(Key.ESCAPE);
}

const STORED = {
  name: 'Northgate Joinery',
  email: 'hello@northgate.example',
  phone: '+44 20 7946 0000',
  address: 'Unit 4, Mill Lane\nLeeds',
  currency: 'GBP',
  quote_prefix: 'NJ-',
};

test('the business dialog is prefilled, keeps typed text on cancel and saves an empty prefix as QT-', async () => {
  const app = await p.startWith({ business: STORED });
  try {
    const d = app.driver;
    assert.equal(await isOpen(d, 'bizModal'), false);
    await openBiz(d);
    const fields = async () => ({
      name: await p.value(d, 'bizName'),
      email: await p.value(d, 'bizEmail'),
      phone: await p.value(d, 'bizPhone'),
      address: await p.value(d, 'bizAddress'),
      currency: await p.value(d, 'bizCurrency'),
      prefix: await p.value(d, 'bizPrefix'),
    });
    assert.deepEqual(await fields(), {
      name: STORED.name, email: STORED.email, phone: STORED.phone, address: STORED.address,
      currency: 'GBP', prefix: 'NJ-',
    });
    assert.deepEqual(await logoState(d), { src: null, text: 'No logo', remove: false, page: '' });
    assert.equal(
      await d.executeScript('return document.querySelector("#bizModal .hint").textContent'),
      'PNG, JPG, SVG — max 1MB. Appears on printed quotes.',
    );
    const currencies = await d.executeScript('return Array.from(document.getElementById("bizCurrency").options).map((o) => o.value)');
    assert.deepEqual(currencies, ['USD', 'EUR', 'GBP', 'CAD', 'AUD', 'NGN', 'ZAR', 'KES', 'GHS', 'XOF', 'INR', 'MXN', 'BRL', 'JPY', 'PHP']);

    // Only its own buttons close it.
    await pokeAround(d);
    assert.equal(await isOpen(d, 'bizModal'), true, 'a click outside or Escape does not close it');

    // Cancel: nothing saved, the typed text shows again at the next opening.
    await p.type(d, 'bizName', 'Typed but cancelled');
    await p.clickButton(d, 'Cancel');
    assert.equal(await isOpen(d, 'bizModal'), false);
    assert.equal(business(app).name, STORED.name);
    assert.equal(await d.executeScript('return Stores.biz.name'), STORED.name);
    await openBiz(d);
    assert.equal(await p.value(d, 'bizName'), 'Typed but cancelled');

    // Save: texts as typed (untrimmed), an empty prefix stored as QT-.
    await p.type(d, 'bizName', '  Kiln & Co  ');
    await p.type(d, 'bizPhone', '');
    await p.type(d, 'bizPrefix', '');
    await d.findElement(By.css('#bizCurrency option[value="EUR"]')).click();
    await clearToast(d);
    await p.clickButton(d, 'Save');
    await toastSays(d, 'Business info saved');
    assert.equal(await isOpen(d, 'bizModal'), false);
    assert.deepEqual(business(app), {
      name: '  Kiln & Co  ', email: STORED.email, phone: '', address: STORED.address,
      logo: null, currency: 'EUR', quote_prefix: 'QT-',
    });
    const viaBridge = await p.call(d, 'get_business');
    assert.equal(viaBridge.quote_prefix, 'QT-');
    assert.equal(await d.executeScript('return Stores.biz.quote_prefix'), 'QT-');
    assert.equal(await p.value(d, 'bizPrefix'), '', 'the field still shows what was typed');

    // A new quote takes the new prefix and currency.
    await p.clickButton(d, '+ New');
    await h.waitFor(() => p.value(d, 'fNum'), { what: 'the new quote' });
    assert.equal(await p.value(d, 'fNum'), 'QT-0001');
    assert.equal(await p.value(d, 'fCurrency'), 'EUR');

    // At the next start the prefix field shows the stored QT-.
    await p.reload(d);
    await openBiz(d);
    assert.equal(await p.value(d, 'bizPrefix'), 'QT-');
    assert.equal(await p.value(d, 'bizName'), '  Kiln & Co  ');

    // A failing save keeps the dialog open with its fields.
    h.sqlite(app.dbPath, 'ALTER TABLE business RENAME TO business_away');
    await p.type(d, 'bizName', 'Will not be stored');
    await clearToast(d);
    await p.clickButton(d, 'Save');
    await toastSays(d, 'Save failed');
    assert.equal(await isOpen(d, 'bizModal'), true);
    assert.equal(await p.value(d, 'bizName'), 'Will not be stored');
    assert.equal(await d.executeScript('return Stores.biz.name'), '  Kiln & Co  ');
    h.sqlite(app.dbPath, 'ALTER TABLE business_away RENAME TO business');
  } finally {
    await app.stop();
  }
});

test('a logo of exactly 2 MiB is uploaded, one byte more is refused, and removal asks first', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quotes-logo-'));
  const app = await p.startWith({ business: STORED });
  try {
    const d = app.driver;
    const exact = pngFile(dir, 'exact.png', LIMIT);
    const over = pngFile(dir, 'over.png', LIMIT + 1);
    const input = await d.findElement(By.id('logoFile'));
    await openBiz(d);

    // One byte over the limit: the alert, and nothing changes.
    assert.equal(await chooseFileAnswering(d, input, over.file), 'Image too large — keep it under 2MB');
    assert.equal(business(app).logo, null);
    assert.deepEqual(await logoState(d), { src: null, text: 'No logo', remove: false, page: '' });

    // Exactly the limit: stored at once as a data URL and shown.
    await clearToast(d);
    await input.sendKeys(exact.file);
    await toastSays(d, 'Logo uploaded');
    assert.equal(business(app).logo, exact.dataUrl);
    let s = await logoState(d);
    assert.equal(s.src, exact.dataUrl);
    assert.equal(s.page, exact.dataUrl);
    assert.equal(s.remove, true);
    const preview = await d.executeScript(`
      const img = document.querySelector('#logoImg img').getBoundingClientRect();
      const box = document.getElementById('logoImg').getBoundingClientRect();
      return [img.width <= box.width, img.height <= box.height, box.width, box.height];`);
    assert.deepEqual(preview, [true, true, 60, 60]);

    // The upload does not wait for Save: Cancel keeps it.
    await p.clickButton(d, 'Cancel');
    assert.equal(business(app).logo, exact.dataUrl);

    // Removal: Cancel in the confirmation keeps the logo.
    await openBiz(d);
    await d.findElement(By.id('removeLogoBtn')).click();
    assert.equal(await p.answerDialog(d, { accept: false }), 'Remove the logo?');
    assert.equal(business(app).logo, exact.dataUrl);
    assert.equal((await logoState(d)).remove, true);

    await clearToast(d);
    await d.findElement(By.id('removeLogoBtn')).click();
    assert.equal(await p.answerDialog(d), 'Remove the logo?');
    await toastSays(d, 'Logo removed');
    assert.equal(business(app).logo, null);
    assert.deepEqual(await logoState(d), { src: null, text: 'No logo', remove: false, page: '' });

    // The same file can be chosen again after a refusal or an upload.
    await clearToast(d);
    await input.sendKeys(exact.file);
    await toastSays(d, 'Logo uploaded');
    assert.equal(business(app).logo, exact.dataUrl);

    // A failing save_logo shows the alert and keeps the logo as it was.
    const small = pngFile(dir, 'small.png', ICON.length);
    h.sqlite(app.dbPath, 'ALTER TABLE business RENAME TO business_away');
    assert.equal(await chooseFileAnswering(d, input, small.file), 'Upload failed');
    assert.equal((await logoState(d)).src, exact.dataUrl);
    h.sqlite(app.dbPath, 'ALTER TABLE business_away RENAME TO business');
    assert.equal(business(app).logo, exact.dataUrl);
  } finally {
    await app.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the catalog dialog adds trimmed items, refuses a blank name and removes with confirmation', async () => {
  const app = await p.startWith({ business: { ...STORED, currency: 'EUR' } });
  try {
    const d = app.driver;
    const rows = () =>
      d.executeScript(`return Array.from(document.querySelectorAll('#catalogList .cat-row')).map((r) =>
        [r.querySelector('.cat-name').textContent, r.querySelector('.cat-price').textContent])`);
    const stored = () => h.sqlite(app.dbPath, 'SELECT name, price FROM catalog ORDER BY id').map((r) => [r.name, r.price]);
    const suggestions = () =>
      d.executeScript('return Array.from(document.querySelectorAll("#catalogDL option")).map((o) => [o.value, o.label])');

    await p.clickButton(d, 'Catalog');
    await h.waitFor(() => isOpen(d, 'catalogModal'), { what: 'the catalog dialog' });
    const EMPTY = 'No saved items yet. Add your first above.';
    assert.equal(await p.text(d, 'catalogList'), EMPTY);

    const adds = [
      // name typed, price typed -> stored name and price
      ['  Oak shelf  ', '', 'Oak shelf', 0],
      ['Fitting (hour)', '45.5', 'Fitting (hour)', 45.5],
      ['Oak shelf', '12', 'Oak shelf', 12], // the same name twice is allowed
    ];
    for (const [name, price] of adds) {
      await p.type(d, 'catName', name);
      await p.setValue(d, 'catPrice', price);
      await clearToast(d);
      await p.clickButton(d, 'Add');
      await toastSays(d, 'Item saved');
      assert.equal(await p.value(d, 'catName'), '');
      assert.equal(await p.value(d, 'catPrice'), '');
    }
    assert.deepEqual(stored(), adds.map((a) => [a[2], a[3]]));
    assert.deepEqual(await rows(), [['Fitting (hour)', '€45.50'], ['Oak shelf', '€0.00'], ['Oak shelf', '€12.00']]);
    assert.deepEqual((await suggestions()).map((s) => s[0]), ['Fitting (hour)', 'Oak shelf', 'Oak shelf']);
    assert.equal((await suggestions())[0][1], 'Fitting (hour) — €45.50');

    // Blank names are refused with the alert and keep the fields.
    for (const blank of ['', '   ', '\t ']) {
      await d.executeScript('document.getElementById("toast").textContent = ""');
      await p.type(d, 'catName', blank);
      await p.setValue(d, 'catPrice', '10');
      await p.clickButton(d, 'Add');
      assert.equal(await p.answerDialog(d), 'Enter an item name.', JSON.stringify(blank));
      assert.equal(await p.value(d, 'catPrice'), '10');
      assert.equal(await p.toastText(d), '');
    }
    assert.equal(stored().length, 3);

    // Removal asks first; Cancel keeps the item; no toast either way.
    const removeButton = (n) => d.findElement(By.xpath(`(//div[@id='catalogList']//button[normalize-space()='Remove'])[${n}]`));
    await d.executeScript('document.getElementById("toast").textContent = ""');
    await (await removeButton(1)).click();
    assert.equal(await p.answerDialog(d, { accept: false }), 'Remove this item from your catalog?');
    assert.equal(stored().length, 3);
    for (let left = 3; left > 0; left--) {
      await (await removeButton(1)).click();
      assert.equal(await p.answerDialog(d), 'Remove this item from your catalog?');
      await h.waitFor(async () => stored().length === left - 1 && (await rows()).length === left - 1, { what: `${left - 1} items` });
    }
    assert.equal(await p.text(d, 'catalogList'), EMPTY);
    assert.deepEqual(await suggestions(), []);
    assert.equal(await p.toastText(d), '');

    await pokeAround(d);
    assert.equal(await isOpen(d, 'catalogModal'), true, 'a click outside or Escape does not close it');
    await p.clickButton(d, 'Done');
    assert.equal(await isOpen(d, 'catalogModal'), false);
  } finally {
    await app.stop();
  }
});

test('both dialogs follow the dialog look', async () => {
  const app = await p.startWith({
    business: STORED,
    catalog: [{ name: 'Oak shelf', price: 120 }, { name: 'Fitting (hour)', price: 45.5 }],
  });
  try {
    const d = app.driver;
    await p.call(d, 'save_logo', { logo: 'data:image/png;base64,' + ICON.toString('base64') });
    await p.reload(d);
    const look = (id) =>
      d.executeScript(`
        const m = document.getElementById(arguments[0]);
        const box = m.querySelector('.modal-box');
        const cs = getComputedStyle(m), bs = getComputedStyle(box), hs = getComputedStyle(box.querySelector('h2'));
        const r = box.getBoundingClientRect();
        return { position: cs.position, overlay: cs.backgroundColor, boxBg: bs.backgroundColor,
                 radius: bs.borderTopLeftRadius, padding: bs.paddingTop, width: r.width,
                 centred: Math.abs((r.left + r.right) / 2 - innerWidth / 2) < 1 && Math.abs((r.top + r.bottom) / 2 - innerHeight / 2) < 1,
                 h2: [hs.fontSize, hs.fontWeight] };`, id);

    await openBiz(d);
    const biz = await look('bizModal');
    assert.deepEqual(biz, {
      position: 'fixed', overlay: 'rgba(0, 0, 0, 0.4)', boxBg: 'rgb(255, 255, 255)', radius: '14px', padding: '28px',
      width: 420, centred: true, h2: ['16px', '700'],
    });
    const logoBox = await d.executeScript(`
      const s = getComputedStyle(document.querySelector('#bizModal .logo-box'));
      const pv = getComputedStyle(document.getElementById('logoImg'));
      return [s.borderTopStyle, s.borderTopColor, s.borderTopLeftRadius, s.backgroundColor, pv.width, pv.height, pv.borderTopLeftRadius];`);
    assert.deepEqual(logoBox, ['dashed', 'rgb(209, 213, 219)', '10px', 'rgb(249, 250, 251)', '60px', '60px', '8px']);
    assert.ok(fs.statSync(screenshot(app, 'quotes-e2e-business-dialog.png')).size > 0);
    await p.clickButton(d, 'Cancel');

    await p.clickButton(d, 'Catalog');
    await h.waitFor(() => isOpen(d, 'catalogModal'), { what: 'the catalog dialog' });
    const cat = await look('catalogModal');
    assert.equal(cat.width, 480);
    assert.equal(cat.centred, true);
    const row = await d.executeScript(`
      const s = getComputedStyle(document.querySelector('#catalogList .cat-row'));
      const l = getComputedStyle(document.getElementById('catalogList'));
      const n = document.getElementById('catName').getBoundingClientRect().width;
      const pr = document.getElementById('catPrice').getBoundingClientRect().width;
      return [s.backgroundColor, s.borderTopLeftRadius, l.maxHeight, Math.round(n / pr)];`);
    assert.deepEqual(row, ['rgb(249, 250, 251)', '8px', '320px', 2]);
    assert.ok(fs.statSync(screenshot(app, 'quotes-e2e-catalog-dialog.png')).size > 0);
  } finally {
    await app.stop();
  }
});
