// The Backups dialog: backing up to a chosen file, restoring it after a
// change (the list shows the old quote again), restoring a listed copy, and
// a refused file, with GTK's own file dialogs played by xdotool.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { By } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');

function visibleWindows(app) {
  try {
    return h.xdotool(app.display, 'search', '--onlyvisible', '--name', '.*').trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

// Clicks `button`, waits for the file dialog it opens and types `keys` in it.
async function inFileDialog(app, button, keys) {
  const before = new Set(visibleWindows(app));
  await p.clickButton(app.driver, button);
  const ids = await h.waitFor(
    () => {
      const fresh = visibleWindows(app).filter((w) => !before.has(w));
      return fresh.length ? fresh : null;
    },
    { timeout: 15000, what: `the file dialog of "${button}"` },
  );
  // Paced: GTK's open dialog does part of its work on a key (the location
  // entry, its completion) later, and none of it shows outside the program.
  await h.sleep(700);
  h.xdotool(app.display, 'windowfocus', '--sync', ids[ids.length - 1]);
  for (const k of keys) {
    if (k.type) h.xdotool(app.display, 'type', '--delay', '20', k.type);
    else h.xdotool(app.display, 'key', k.key);
    await h.sleep(200);
  }
}

const customers = async (d) => (await p.listItems(d)).map((q) => q.customer);

const CONFIRM = /^Replace the current 1 quotes with the 1 quotes of the copy of \d{4}-\d\d-\d\d \d\d:\d\d\? The current data is copied to Backups first\.$/;

test('back up, change a quote, restore: the list shows the old quote again', async () => {
  const app = await p.startWith({ quotes: [{ quote_number: 'QT-0001', customer_name: 'Old Name', total: 10 }] });
  try {
    const d = app.driver;
    const copy = path.join(app.root, 'mine.db');
    await p.clickButton(d, 'Backups');
    assert.equal(await d.executeScript('return document.activeElement.id'), 'backupNow');
    await inFileDialog(app, 'Back up now…', [{ key: 'ctrl+a' }, { type: copy }, { key: 'Return' }]);
    await p.toast(d, 'Backup saved');
    assert.ok(fs.statSync(copy).size > 0);
    await d.findElement(By.css('#backupsModal .modal-actions button')).click();

    await p.openQuoteByNumber(d, 'QT-0001');
    await p.type(d, 'fCustName', 'New Name');
    await p.clickButton(d, 'Save Quote');
    await p.toast(d, 'Quote saved');
    assert.deepEqual(await customers(d), ['New Name']);

    // A file that is no quotes database: refused, nothing changes.
    const text = path.join(app.root, 'notes.txt');
    fs.writeFileSync(text, 'not a database\n'.repeat(200));
    await p.clickButton(d, 'Backups');
    await inFileDialog(app, 'Restore from file…', [{ key: 'ctrl+l' }, { type: text }, { key: 'Return' }]);
    await p.toast(d, 'Restore failed: file is not a database');
    assert.deepEqual(await customers(d), ['New Name']);

    await inFileDialog(app, 'Restore from file…', [{ key: 'ctrl+l' }, { type: copy }, { key: 'Return' }]);
    assert.match(await p.answerDialog(d), CONFIRM);
    await p.toast(d, 'Backup restored');
    await h.waitFor(async () => (await customers(d))[0] === 'Old Name', { what: 'the old quote in the list' });
    assert.deepEqual(h.sqlite(app.dbPath, 'SELECT customer_name FROM quotes'), [{ customer_name: 'Old Name' }]);

    // The data replaced was kept: listed (beside the automatic copy taken
    // after start), and it restores in turn.
    const beforeRestore = By.xpath("//div[@id='backupsList']/div[contains(., '(before a restore)')]");
    await h.waitFor(async () => (await d.findElements(beforeRestore)).length === 1, {
      what: 'the copy taken before the restore in the list',
    });
    assert.match(await (await d.findElement(beforeRestore)).getText(), /1 quote/);
    await (await d.findElement(beforeRestore)).findElement(By.css('button')).click();
    assert.match(await p.answerDialog(d, { accept: false }), CONFIRM);
    assert.deepEqual(await customers(d), ['Old Name']);
    await (await d.findElement(beforeRestore)).findElement(By.css('button')).click();
    await p.answerDialog(d);
    await p.toast(d, 'Backup restored');
    await h.waitFor(async () => (await customers(d))[0] === 'New Name', { what: 'the newer quote back in the list' });
  } finally {
    await app.stop();
  }
});
