// Sharing a quote: the exact mailto and WhatsApp links handed to the system
// (caught by handlers installed in the test's own XDG folders), a draft
// turning into "sent", and the alerts when a contact detail is missing.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./lib/harness');
const p = require('./page-helpers');

const QUOTES = [
  {
    quote_number: 'QT-0007', customer_name: 'Harbor Bakery', customer_phone: '+1 (214) 555-1234',
    customer_email: 'orders@harbor.example', total: 150, subtotal: 150, currency: 'USD', status: 'draft',
    valid_until: '2026-12-31', items: '[{"description":"Wedding cake stand","qty":1,"price":150}]',
  },
  {
    quote_number: 'QT-0008', customer_name: 'Acme Builders', customer_email: 'old@acme.example',
    total: 99.5, subtotal: 99.5, currency: 'EUR', status: 'accepted',
    items: '[{"description":"Survey","qty":"1","price":"99.5"}]',
  },
  {
    quote_number: 'QT-0009', customer_name: '', total: 20, subtotal: 20, currency: 'USD', status: 'draft',
    items: '[{"description":"Delivery","qty":2,"price":10}]',
  },
];

async function start() {
  let log;
  const app = await p.startWith({
    business: { name: 'Northgate Joinery', currency: 'USD', quote_prefix: 'QT-' },
    quotes: QUOTES,
    setup: (dirs) => {
      log = path.join(dirs.root, 'opened.log');
      h.installUrlHandler(dirs, 'mailto', log);
      h.installUrlHandler(dirs, 'https', log);
    },
  });
  app.opened = () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
  app.waitOpened = (n) => h.waitFor(() => app.opened().length >= n && app.opened(), { what: `${n} opened link(s)` });
  return app;
}

const stored = async (d, number) => {
  const q = (await p.call(d, 'list_quotes')).find((x) => x.quote_number === number);
  return p.call(d, 'get_quote', { id: q.id });
};

test('WhatsApp hands the click-to-chat link to the system and a draft becomes sent', async () => {
  const app = await start();
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0007');
    await p.clickButton(d, 'WhatsApp');
    const [link] = await app.waitOpened(1);
    assert.equal(
      link,
      'https://wa.me/12145551234?text=Hi%20Harbor%2C%20here%20is%20quote%20QT-0007%20for%20%24150.00%20from%20Northgate%20Joinery.',
    );
    assert.equal(
      await d.executeScript('return buildMsg(QuoteList.quotes.find((q) => q.quote_number === "QT-0007"))'),
      'Hi Harbor, here is quote QT-0007 for $150.00 from Northgate Joinery.',
    );
    await p.toast(d, 'Quote saved');
    assert.equal(await p.value(d, 'fStatus'), 'sent');
    await h.waitFor(async () => (await stored(d, 'QT-0007')).status === 'sent', { what: 'the stored status' });
    await h.waitFor(
      async () => (await p.listItems(d)).find((i) => i.number === 'QT-0007').badge === 'sent',
      { what: 'the list badge' },
    );
  } finally {
    await app.stop();
  }
});

test('Email uses the typed address with the stored figures and leaves a non-draft alone', async () => {
  const app = await start();
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0008');
    // Unsaved changes: the typed address is used, the changed number is not.
    await p.type(d, 'fCustEmail', 'new@acme.example');
    await p.type(d, 'fNum', 'CHANGED');
    await p.clickButton(d, 'Email');
    const [link] = await app.waitOpened(1);
    assert.equal(
      link,
      'mailto:new%40acme.example?subject=Quote%20QT-0008%20from%20Northgate%20Joinery&body=' +
        'Hi%20Acme%20Builders%2C%0A%0APlease%20find%20quote%20QT-0008%20for%20%E2%82%AC99.50.%0A%0A' +
        'Valid%20until%20the%20date%20shown.%0A%0AThank%20you%2C%0ANorthgate%20Joinery',
    );
    await h.settled(d);
    assert.equal(await p.value(d, 'fStatus'), 'accepted');
    const q = await stored(d, 'QT-0008');
    assert.equal(q.status, 'accepted');
    assert.equal(q.customer_email, 'old@acme.example', 'nothing was saved');

    // The validity date, when set, goes into the body.
    await p.openQuoteByNumber(d, 'QT-0007');
    await p.clickButton(d, 'Email');
    const links = await app.waitOpened(2);
    assert.equal(
      links[1],
      'mailto:orders%40harbor.example?subject=Quote%20QT-0007%20from%20Northgate%20Joinery&body=' +
        'Hi%20Harbor%20Bakery%2C%0A%0APlease%20find%20quote%20QT-0007%20for%20%24150.00.%0A%0A' +
        'Valid%20until%202026-12-31.%0A%0AThank%20you%2C%0ANorthgate%20Joinery',
    );
    await p.toast(d, 'Quote saved');
    await h.waitFor(async () => (await stored(d, 'QT-0007')).status === 'sent', { what: 'the draft saved as sent' });
  } finally {
    await app.stop();
  }
});

test('missing contact details alert and open nothing; no names greet with Hello and sign with us', async () => {
  const app = await start();
  try {
    const d = app.driver;
    await p.openQuoteByNumber(d, 'QT-0009');
    const cases = [
      ['Email', 'fCustEmail', '', 'Add a customer email first.'],
      ['WhatsApp', 'fCustPhone', '', 'Add a customer phone number (with country code, e.g. 12145551234).'],
      ['WhatsApp', 'fCustPhone', 'call me (no digits)', 'Add a customer phone number (with country code, e.g. 12145551234).'],
    ];
    for (const [button, fieldId, typed, alertText] of cases) {
      await p.type(d, fieldId, typed);
      await p.clickButton(d, button);
      assert.equal(await p.answerDialog(d), alertText);
    }
    await h.settled(d);
    assert.deepEqual(app.opened(), []);
    assert.equal(await p.value(d, 'fStatus'), 'draft');
    assert.equal((await stored(d, 'QT-0009')).status, 'draft');

    // Without a business name the messages come "from us".
    await p.call(d, 'save_business', { business: { name: '', currency: 'USD', quote_prefix: 'QT-' } });
    await p.reload(d);
    await p.openQuoteByNumber(d, 'QT-0009');
    await p.type(d, 'fCustPhone', '555 0100');
    await p.clickButton(d, 'WhatsApp');
    const [wa] = await app.waitOpened(1);
    assert.equal(wa, 'https://wa.me/5550100?text=Hello%2C%20here%20is%20quote%20QT-0009%20for%20%2420.00%20from%20us.');
    await p.toast(d, 'Quote saved');

    await p.type(d, 'fCustEmail', 'a.b+c@example.org');
    await p.clickButton(d, 'Email');
    const links = await app.waitOpened(2);
    assert.equal(
      links[1],
      'mailto:a.b%2Bc%40example.org?subject=Quote%20QT-0009%20from%20us&body=' +
        'Hi%20there%2C%0A%0APlease%20find%20quote%20QT-0009%20for%20%2420.00.%0A%0A' +
        'Valid%20until%20the%20date%20shown.%0A%0AThank%20you%2C%0A',
    );
  } finally {
    await app.stop();
  }
});
