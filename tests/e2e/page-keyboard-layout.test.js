// The report and the business dialog at the smallest window, 820 by 520.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const p = require('./page-helpers');

function thisMonth(day) {
  const n = new Date();
  return `${n.getFullYear()}-${String(n.getMonth() + 1).padStart(2, '0')}-${day}`;
}

test('at 820×520 the report wraps its cards, clips no value into another and ellipsises long names', async () => {
  const LONG = 'Bartholomew Featherstonehaugh-Worthington Holdings';
  const quotes = [
    { quote_number: 'QT-0001', customer_name: LONG, status: 'accepted', total: 1234567.89, quote_date: thisMonth('02') },
    { quote_number: 'QT-0002', customer_name: 'Ann', status: 'sent', total: 98765.43 },
  ];
  const app = await p.startWith({ quotes, business: { name: 'Biz', currency: 'GBP', quote_prefix: 'QT-' } });
  try {
    const d = app.driver;
    await d.manage().window().setRect({ width: 820, height: 520 });
    await p.clickButton(d, 'Reports');
    const shot = (name) => d.takeScreenshot().then((b) => fs.writeFileSync(path.join(os.tmpdir(), name), Buffer.from(b, 'base64')));
    await shot('quotes-e2e-report-820.png');
    const r = await d.executeScript(`
      const m = document.getElementById('mainArea');
      const box = (e) => e.getBoundingClientRect();
      const cards = Array.from(document.querySelectorAll('.stat-card')).map(box);
      const vals = Array.from(document.querySelectorAll('.chart-val')).filter((v) => v.textContent).map((v) => {
        const b = box(v), col = box(v.parentElement);
        return { text: v.textContent, title: v.title, inside: b.left >= col.left - 0.5 && b.right <= col.right + 0.5 };
      });
      const name = document.querySelector('.top-name');
      return {
        inner: innerWidth, sideways: m.scrollWidth > m.clientWidth,
        rows: new Set(cards.map((c) => Math.round(c.top))).size, cardsFit: cards.every((c) => c.right <= box(m).right),
        valueOverflow: Array.from(document.querySelectorAll('.stat-value')).some((v) => v.scrollWidth > v.clientWidth),
        vals, name: { text: name.textContent, title: name.title, clipped: name.scrollWidth > name.clientWidth, width: name.clientWidth,
          ellipsis: getComputedStyle(name).textOverflow },
      };`);
    assert.equal(r.inner, 820);
    assert.equal(r.sideways, false, 'no sideways scrolling');
    assert.equal(r.rows, 2, 'the four cards in two rows');
    assert.ok(r.cardsFit);
    assert.equal(r.valueOverflow, false);
    assert.ok(r.vals.length >= 1);
    for (const v of r.vals) assert.ok(v.inside && v.title === v.text, JSON.stringify(v));
    assert.deepEqual({ ...r.name, width: undefined },
      { text: LONG, title: LONG, clipped: true, width: undefined, ellipsis: 'ellipsis' });
    assert.ok(r.name.width > 200, `the name shows ${r.name.width} px`);
    await d.executeScript('document.getElementById("mainArea").scrollTop = 100000');
    await shot('quotes-e2e-report-820-bottom.png');

    await p.clickButton(d, 'Business');
    await d.executeScript('document.querySelector("#bizModal .modal-box").scrollTop = 100000');
    await shot('quotes-e2e-business-820.png');
    const fit = await d.executeScript(`
      const s = document.getElementById('bizCurrency');
      const c = getComputedStyle(s);
      const room = s.clientWidth - parseFloat(c.paddingLeft) - parseFloat(c.paddingRight);
      const probe = document.createElement('span');
      probe.style.font = c.font;
      probe.style.whiteSpace = 'pre';
      probe.textContent = 'GBP — British Pound';
      document.body.appendChild(probe);
      const need = probe.getBoundingClientRect().width;
      probe.remove();
      const box = document.querySelector('#bizModal .modal-box');
      return { room, need, sideways: box.scrollWidth > box.clientWidth };`);
    assert.ok(fit.room >= fit.need, `currency list: ${fit.room} px for ${fit.need} px`);
    assert.equal(fit.sideways, false);
  } finally {
    await app.stop();
  }
});
