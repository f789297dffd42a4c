// Helpers for the page tests: start the program with stored data, and act on
// the page as a person does (clicks, typing, the web view's own dialogs).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { By, Key, until } = require('selenium-webdriver');
const h = require('./lib/harness');

// A quote record as the editor would send it, with overrides.
function quote(fields = {}) {
  return {
    quote_number: '',
    customer_name: '',
    customer_email: '',
    customer_phone: '',
    customer_address: '',
    quote_date: '',
    valid_until: '',
    items: '[{"description":"","qty":1,"price":0}]',
    subtotal: 0,
    tax: 0,
    total: 0,
    notes: '',
    currency: 'USD',
    discount_type: 'percent',
    discount_value: 0,
    status: 'draft',
    ...fields,
  };
}

async function call(driver, name, args) {
  const r = await h.invoke(driver, name, args);
  assert.ok(r.ok, `${name} failed: ${r.error}`);
  return r.value;
}

// Reloads the page and waits until start-up has loaded everything (the
// catalog suggestions list is created by the last start-up step).
async function reload(driver) {
  await driver.navigate().refresh();
  await h.waitForPage(driver);
  await h.waitFor(() => driver.executeScript('return !!document.getElementById("catalogDL")'), {
    what: 'start-up loading',
  });
}

// Starts the program, stores the given data through the program's own
// commands, and reloads the page so it starts up with that data.
// quotes are saved in order, so the last one is the newest.
async function startWith({ business, quotes = [], catalog = [], customers = [], setup, env } = {}) {
  const app = await h.startApp({ setup, env });
  // WebKit's helper processes can still be writing their caches while the
  // temp folder is removed; try the removal again rather than fail the test.
  const stop = app.stop;
  app.stop = async () => {
    try {
      await stop();
    } catch (e) {
      if (e.code !== 'ENOTEMPTY' && e.code !== 'EBUSY') throw e;
      fs.rmSync(app.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  };
  try {
    const d = app.driver;
    if (business) await call(d, 'save_business', { business });
    app.ids = [];
    for (const q of quotes) app.ids.push(await call(d, 'save_quote', { quote: quote(q) }));
    for (const item of catalog) await call(d, 'save_catalog_item', { item });
    for (const customer of customers) await call(d, 'save_customer', { customer });
    await reload(d);
  } catch (e) {
    await app.stop();
    throw e;
  }
  return app;
}

const byText = (tag, text) => By.xpath(`//${tag}[normalize-space()=${xpathString(text)}]`);

function xpathString(s) {
  if (!s.includes('"')) return `"${s}"`;
  return `concat(${s.split('"').map((p) => `"${p}"`).join(`, '"', `)})`;
}

async function clickButton(driver, text) {
  const b = await driver.findElement(byText('button', text));
  await b.click();
}

async function field(driver, id) {
  return driver.findElement(By.id(id));
}

async function value(driver, id) {
  return driver.executeScript('const e = document.getElementById(arguments[0]); return e ? e.value : null;', id);
}

// Replaces a field's text by typing (select all, then the new text or a
// Backspace), so the page sees the input events a person's typing fires.
async function typeIn(el, text) {
  await el.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await el.sendKeys(text === '' ? Key.BACK_SPACE : text);
}

async function type(driver, id, text) {
  await typeIn(await field(driver, id), text);
}

// For fields that typing cannot fill reliably (date and number fields):
// sets the value and fires the events a user's edit fires.
async function setValue(driver, el, v) {
  await driver.executeScript(
    `const e = typeof arguments[0] === 'string' ? document.getElementById(arguments[0]) : arguments[0];
     e.value = arguments[1];
     e.dispatchEvent(new Event('input', { bubbles: true }));
     e.dispatchEvent(new Event('change', { bubbles: true }));`,
    el,
    v,
  );
}

async function text(driver, id) {
  return driver.executeScript('const e = document.getElementById(arguments[0]); return e ? e.textContent : null;', id);
}

// Waits for the toast to say exactly `message`, then takes the text down, so
// the next wait for the same message needs a toast of its own. The shown
// state is not waited for: an earlier toast's timer may hide this one early.
async function toast(driver, message) {
  await h.waitFor(
    () =>
      driver.executeScript(
        `const t = document.getElementById("toast");
         if (t.textContent !== arguments[0]) return false;
         t.textContent = "";
         return true;`,
        message,
      ),
    { what: `the toast "${message}"` },
  );
}

async function toastText(driver) {
  return driver.executeScript('return document.getElementById("toast").textContent');
}

// The web view's alert, confirmation or prompt: returns its text and answers it.
async function answerDialog(driver, { accept = true, keys } = {}) {
  await driver.wait(until.alertIsPresent(), 10000);
  const a = await driver.switchTo().alert();
  const t = await a.getText();
  if (keys !== undefined) await a.sendKeys(keys);
  if (accept) await a.accept();
  else await a.dismiss();
  return t;
}

// The quote list as the user reads it, item by item.
async function listItems(driver) {
  return driver.executeScript(`
    return Array.from(document.querySelectorAll('#quoteList .qi')).map((e) => ({
      number: e.querySelector('.qi-num').textContent,
      badge: e.querySelector('.badge').textContent,
      badgeClass: e.querySelector('.badge').className,
      customer: e.querySelector('.qi-cust').textContent,
      date: e.querySelector('.qi-meta span').textContent,
      total: e.querySelector('.qi-total').textContent,
      selected: e.classList.contains('selected'),
    }));`);
}

async function counts(driver) {
  return driver.executeScript(
    `return Object.fromEntries(['cAll','cDraft','cSent','cAccepted','cDeclined']
       .map((id) => [id, document.getElementById(id).textContent]));`,
  );
}

async function openQuoteByNumber(driver, number) {
  const item = await driver.findElement(
    By.xpath(`//div[contains(@class,'qi')][.//span[@class='qi-num' and normalize-space()=${xpathString(number)}]]`),
  );
  await item.click();
  await h.waitFor(async () => (await value(driver, 'fNum')) === number, { what: `quote ${number} in the editor` });
}

module.exports = {
  quote,
  call,
  reload,
  startWith,
  byText,
  clickButton,
  field,
  value,
  type,
  typeIn,
  setValue,
  text,
  toast,
  toastText,
  answerDialog,
  listItems,
  counts,
  openQuoteByNumber,
};
