// The page talks to no server: nothing it shows or runs reaches a web
// address, while its own documents, data: images and the bridge keep working.
'use strict';

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const h = require('./lib/harness');
const { waitForPdf } = require('./print-helpers');

// A 1x1 PNG, as the logo upload stores it.
const DATA_LOGO =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

describe('the page reaches no server', () => {
  let app;
  let server;
  let base;
  let pdf;
  const requests = [];

  before(async () => {
    server = http.createServer((req, res) => {
      requests.push(`${req.method} ${req.url}`);
      res.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' });
      res.end(Buffer.from(DATA_LOGO.split(',')[1], 'base64'));
    });
    server.on('upgrade', (req, socket) => {
      requests.push(`UPGRADE ${req.url}`);
      socket.destroy();
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    base = `http://127.0.0.1:${server.address().port}`;
    // The server itself answers: a silent server below means a blocked page.
    await new Promise((resolve, reject) => http.get(`${base}/probe`, (res) => res.resume().on('end', resolve)).on('error', reject));
    assert.deepEqual(requests.splice(0), ['GET /probe']);

    const dirs = h.makeDirs();
    pdf = path.join(dirs.root, 'quote.pdf');
    app = await h.startApp({ root: dirs.root, printToPdf: pdf });
    app.ownRoot = dirs.root;
  });

  after(async () => {
    await app?.stop();
    if (app) fs.rmSync(app.ownRoot, { recursive: true, force: true, maxRetries: 5 });
    await new Promise((r) => server.close(r));
  });

  it('does not load a logo stored as a web address, in the dialog, the editor or the printed quote', async () => {
    assert.deepEqual(await h.invoke(app.driver, 'save_logo', { logo: `${base}/logo.png` }), { ok: true, value: null });
    const saved = await h.invoke(app.driver, 'save_quote', {
      quote: { id: 0, quote_number: 'QT-0001', customer_name: 'Ada Obi', items: '[{"description":"Work","qty":1,"price":10}]', total: 10 },
    });
    assert.equal(saved.ok, true, saved.error);
    await app.driver.get('quotes://app/index.html');
    await h.waitForPage(app.driver);
    await h.waitFor(() => app.driver.executeScript("return document.querySelectorAll('#quoteList .qi').length === 1"), {
      what: 'the quote list',
    });

    await app.driver.executeScript('openBizModal()');
    const dialogLogo = await h.waitFor(
      () => app.driver.executeScript("const i = document.querySelector('#logoImg img'); return i && i.getAttribute('src');"),
      { what: 'the logo in the business dialog' },
    );
    assert.equal(dialogLogo, `${base}/logo.png`);
    await app.driver.executeScript('closeBizModal()');

    await app.driver.executeScript("document.querySelector('#quoteList .qi').click()");
    await h.waitFor(() => app.driver.executeScript("return !!document.getElementById('fNum')"), { what: 'the editor' });
    await app.driver.executeScript('printQuote()');
    await waitForPdf(pdf);
    const text = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' });
    assert.match(text, /QT-0001/);
    assert.match(await app.driver.executeScript("return document.querySelector('#printArea img.biz-logo').getAttribute('src')"), /^http:/);
    await h.settled(app.driver);  // a request the print made has reached the server by now
    assert.deepEqual(requests, []);
  });

  it('blocks fetch, XHR, images, frames, style sheets and WebSockets to a web address', async () => {
    const res = await app.driver.executeAsyncScript(
      `const [base, done] = arguments;
       const settle = (p) => Promise.race([p, new Promise((r) => setTimeout(() => r('timed out'), 5000))]);
       const loaded = (node) => new Promise((r) => { node.onload = () => r('loaded'); node.onerror = () => r('failed'); });
       const img = new Image(); const imgDone = loaded(img); img.src = base + '/img.png';
       const css = document.createElement('link'); css.rel = 'stylesheet'; const cssDone = loaded(css);
       css.href = base + '/style.css'; document.head.appendChild(css);
       const frame = document.createElement('iframe'); frame.src = base + '/frame.html'; document.body.appendChild(frame);
       const xhr = new Promise((r) => { const x = new XMLHttpRequest(); x.open('GET', base + '/xhr');
         x.onload = () => r('loaded'); x.onerror = () => r('failed'); x.send(); });
       const ws = new Promise((r) => { try { const s = new WebSocket(base.replace('http', 'ws') + '/ws');
         s.onopen = () => r('open'); s.onerror = () => r('failed'); } catch (e) { r('failed'); } });
       navigator.sendBeacon(base + '/beacon', 'x');
       Promise.all([
         settle(fetch(base + '/fetch').then(() => 'loaded', () => 'failed')),
         settle(fetch(base.replace('127.0.0.1', 'localhost') + '/fetch2', { mode: 'no-cors' }).then(() => 'loaded', () => 'failed')),
         settle(xhr), settle(imgDone), settle(cssDone), settle(ws),
       ]).then((r) => { frame.remove(); css.remove(); done(r); });`,
      base,
    );
    assert.deepEqual(res, ['failed', 'failed', 'failed', 'failed', 'failed', 'failed']);
    await h.settled(app.driver);  // a late request has reached the server by now
    assert.deepEqual(requests, []);
  });

  it('still loads its own documents, data: images and the bridge', async () => {
    const res = await app.driver.executeAsyncScript(
      `const [logo, done] = arguments;
       const img = new Image();
       const shown = new Promise((r) => { img.onload = () => r(img.naturalWidth); img.onerror = () => r(-1); });
       img.src = logo;
       Promise.all([fetch('/db.js').then((r) => r.status), shown,
                    window.__MARROWFIELD__.invoke('get_business').then((b) => b.name)]).then(done, (e) => done(String(e)));`,
      DATA_LOGO,
    );
    assert.deepEqual(res, [200, 1, 'My Business']);
  });
});
