// Sharing: the WhatsApp message and the mailto and click-to-chat links.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { ShareLinks, Format } = require('./parts').load(['format', 'share-links'], ['ShareLinks', 'Format']);

const REC = { id: 7, quote_number: 'QT-0007', customer_name: 'Harbor Bakery', valid_until: '2026-04-01', total: 150, currency: 'USD' };
const BIZ = { name: 'Northgate Joinery', currency: 'EUR' };

test('the WhatsApp message', () => {
  const cases = [
    ['the first name and the business', REC, BIZ, 'Hi Harbor, here is quote QT-0007 for $150.00 from Northgate Joinery.'],
    ['no customer, no business name', { ...REC, customer_name: '' }, { name: '' }, 'Hello, here is quote QT-0007 for $150.00 from us.'],
    ['null names', { ...REC, customer_name: null }, { name: null }, 'Hello, here is quote QT-0007 for $150.00 from us.'],
    ['a leading space gives an empty first name', { ...REC, customer_name: ' Ann Lee' }, BIZ,
      'Hi , here is quote QT-0007 for $150.00 from Northgate Joinery.'],
    ['no currency: the business currency', { ...REC, currency: '' }, BIZ, 'Hi Harbor, here is quote QT-0007 for €150.00 from Northgate Joinery.'],
    ['no currency anywhere', { ...REC, currency: null }, { name: 'X' }, 'Hi Harbor, here is quote QT-0007 for $150.00 from X.'],
  ];
  for (const [what, q, biz, want] of cases) assert.equal(ShareLinks.message(q, biz), want, what);
});

test('the mailto link', () => {
  assert.equal(ShareLinks.emailLink(REC, 'orders+1@harbor.test', BIZ),
    'mailto:orders%2B1%40harbor.test' +
    '?subject=Quote%20QT-0007%20from%20Northgate%20Joinery' +
    '&body=Hi%20Harbor%20Bakery%2C%0A%0APlease%20find%20quote%20QT-0007%20for%20%24150.00.%0A%0A' +
    'Valid%20until%202026-04-01.%0A%0AThank%20you%2C%0ANorthgate%20Joinery');
  const body = (q, biz) => decodeURIComponent(ShareLinks.emailLink(q, 'a@b.test', biz).split('&body=')[1]);
  const subject = (q, biz) => decodeURIComponent(ShareLinks.emailLink(q, 'a@b.test', biz).split('?subject=')[1].split('&')[0]);
  const bare = { id: 1, quote_number: 'QT-0001', customer_name: '', valid_until: '', total: 0, currency: 'JPY' };
  assert.equal(subject(bare, { name: '' }), 'Quote QT-0001 from us');
  assert.equal(body(bare, { name: '' }),
    'Hi there,\n\nPlease find quote QT-0001 for ¥0.00.\n\nValid until the date shown.\n\nThank you,\n');
});

test('URI-component encoding keeps only letters, digits and - _ . ! ~ * \' ( )', () => {
  const cases = [
    ["AZaz09-_.!~*'()", "AZaz09-_.!~*'()"],
    [' \n@&=?#/+%', '%20%0A%40%26%3D%3F%23%2F%2B%25'],
    ['é€', '%C3%A9%E2%82%AC'],
    ['😀', '%F0%9F%98%80'],
    ['a\uD800b', 'a%EF%BF%BDb'], // a lone surrogate becomes U+FFFD instead of failing
    ['\uDC00\uD800', '%EF%BF%BD%EF%BF%BD'],
  ];
  for (const [s, want] of cases) assert.equal(Format.uri(s), want, JSON.stringify(s));
});

test('the phone number keeps only ASCII digits; the click-to-chat link', () => {
  const cases = [['+1 (214) 555-1234', '12145551234'], ['', ''], [null, ''], ['call me', ''], ['٠١٢', ''], ['00 44 7700', '00447700']];
  for (const [text, want] of cases) assert.equal(ShareLinks.phoneDigits(text), want, String(text));
  assert.equal(ShareLinks.whatsappLink(REC, '12145551234', BIZ),
    'https://wa.me/12145551234?text=Hi%20Harbor%2C%20here%20is%20quote%20QT-0007%20for%20%24150.00%20from%20Northgate%20Joinery.');
});
