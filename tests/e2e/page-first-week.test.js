// What a new user trips over in the first week of real work, walked with
// real keys through WebDriver's actions: a new quote's actions after its
// first save, where dialogs start, addresses that keep their lines, nothing
// typed lost in the Customers and Catalog dialogs, and the narrow window.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { Key } = require('selenium-webdriver');
const h = require('./lib/harness');
const p = require('./page-helpers');

async function keys(d, ...k) {
  await d.actions().sendKeys(...k).perform();
}

async function ctrl(d, key) {
  await d.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

const actionButtons = (d) =>
  d.executeScript('return Array.from(document.querySelectorAll("#mainArea .actions button")).map((b) => b.textContent)');

const activeId = (d) => d.executeScript('return document.activeElement ? document.activeElement.id : ""');

test('a new quote shows Email, WhatsApp, Duplicate and Delete as soon as it is first saved', async () => {
  const app = await p.startWith();
  try {
    const d = app.driver;
    await ctrl(d, 'n');
    await h.waitFor(async () => (await activeId(d)) === 'fNum', { what: 'the new quote' });
    assert.deepEqual(await actionButtons(d), ['Save Quote', 'Print / PDF', 'Save as PDF…']);
    await (await p.field(d, 'fCustName')).click();
    await keys(d, 'Hollin & Daughters');
    await ctrl(d, 's');
    await p.toast(d, 'Quote saved');
    assert.deepEqual(await actionButtons(d),
      ['Save Quote', 'Print / PDF', 'Save as PDF…', 'Email', 'WhatsApp', 'Duplicate', 'Delete']);
    // The form was not redrawn under the user: the focus is where it was.
    assert.equal(await activeId(d), 'fCustName');
    // The buttons act on the quote just stored.
    const [stored] = await p.call(d, 'list_quotes');
    await p.clickButton(d, 'Duplicate');
    await p.toast(d, 'Quote duplicated');
    const list = await p.call(d, 'list_quotes');
    assert.equal(list.length, 2);
    assert.ok(list.every((q) => q.customer_name === 'Hollin & Daughters'));
    // A second save of the copy does not add its buttons twice.
    await h.waitFor(async () => (await d.executeScript('return Editor.currentId')) !== stored.id, { what: 'the copy' });
    await ctrl(d, 's');
    await p.toast(d, 'Quote saved');
    assert.deepEqual(await actionButtons(d),
      ['Save Quote', 'Print / PDF', 'Save as PDF…', 'Email', 'WhatsApp', 'Duplicate', 'Delete']);
  } finally {
    await app.stop();
  }
});
