// Marrowfield Quotes: all interface behaviour. Regions are redrawn by
// replacing their markup; every text from a record or a field goes through
// esc() before it enters markup, and ids enter handler attributes only as
// numbers.
'use strict';

var CURRENCY_SYMBOLS = {
  USD: '$', EUR: '€', GBP: '£', CAD: 'C$', AUD: 'A$', NGN: '₦', ZAR: 'R', KES: 'KSh',
  GHS: 'GH₵', XOF: 'CFA', XAF: 'FCFA', INR: '₹', MXN: 'MX$', BRL: 'R$', JPY: '¥', PHP: '₱'
};
var STATUSES = ['draft', 'sent', 'accepted', 'declined', 'expired'];
var MONTH_NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
var DEFAULT_ITEMS = '[{"description":"","qty":1,"price":0}]';
var TOOLKIT_URL = 'https://marrowfield.app/toolkit';

var quotes = [];
var currentId = null;
var currentFilter = 'all';
var bizData = { name: '', email: '', phone: '', address: '', logo: '', currency: 'USD', quote_prefix: 'QT-' };
var customerCache = [];
var catalogCache = [];
var productCache = [];

var _items = [];
var _itemsUnreadable = false;
var _formGen = 0;      // bumped on every editor drawing; lets a late reply see the form changed
var _savePending = null;

function el(id) { return document.getElementById(id); }

// ---------------------------------------------------------------- formatting

function txt(v) { return v === null || v === undefined ? '' : String(v); }

function esc(v) {
  if (v === null || v === undefined) return '';
  return String(v)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

function sym(code) {
  if (code === null || code === undefined || code === '') return '$';
  code = String(code);
  return Object.prototype.hasOwnProperty.call(CURRENCY_SYMBOLS, code) ? CURRENCY_SYMBOLS[code] : code;
}

// Reads an amount the way the money text does: text by its leading number,
// anything unreadable as 0.
function toAmount(v) {
  if (v === null || v === undefined || v === '') return 0;
  var n = typeof v === 'number' ? v : parseFloat(String(v));
  return isFinite(n) ? n : 0;
}

// Two decimals, half away from zero on the exact binary value. toFixed already
// rounds that way (ties go to the larger magnitude) but switches to exponent
// form from 1e21 on; every double that large is a whole number, so its exact
// digits come from BigInt.
function money2(n) {
  if (typeof n !== 'number' || !isFinite(n)) n = 0;
  if (Math.abs(n) >= 1e21) return (n < 0 ? '-' : '') + BigInt(Math.abs(n)).toString() + '.00';
  return n.toFixed(2);
}

function fmt(amount, code) {
  return sym(code) + money2(toAmount(amount));
}

function statusClass(status) {
  return 'b-' + (status ? status : 'draft');
}

// A line's quantity or price: empty or absent takes the default, numbers and
// numeric texts are both accepted, anything else reads as 0.
function readNum(v, dflt) {
  if (v === null || v === undefined || v === '') return dflt;
  var n = typeof v === 'number' ? v : parseFloat(String(v));
  return isNaN(n) ? 0 : n;
}

function lineTotal(row) {
  return readNum(row.qty, 1) * readNum(row.price, 0);
}

function fieldVal(id) {
  var f = el(id);
  return f ? f.value : '';
}

function fieldNum(id) {
  var n = parseFloat(fieldVal(id));
  return isNaN(n) ? 0 : n;
}

// encodeURIComponent throws on lone surrogates; a pasted broken character
// becomes U+FFFD instead of stopping the share.
function enc(s) {
  s = String(s);
  if (typeof s.toWellFormed === 'function') s = s.toWellFormed();
  return encodeURIComponent(s);
}

function errText(e) {
  if (typeof e === 'string') return e;
  if (e && typeof e.message === 'string') return e.message;
  return String(e);
}

// ---------------------------------------------------------------- toast

function showToast(msg) {
  var t = el('toast');
  t.textContent = msg;
  t.classList.add('show');
  setTimeout(function () { t.classList.remove('show'); }, 2500);
}

// ---------------------------------------------------------------- start-up and loading

async function init() {
  try {
    var b = await DB.getBusiness();
    if (b && typeof b === 'object') bizData = b;
  } catch (e) {
    console.error('Could not load the business profile:', e);
  }
  prefillBiz();
  await loadList();
  document.dispatchEvent(new Event('quotes-list-shown'));  // start-up trace: the list is in the DOM
  await loadCustomers();
  await loadCatalog();
}

async function loadList() {
  try {
    var r = await DB.listQuotes();
    quotes = Array.isArray(r) ? r : [];
  } catch (e) {
    console.error('Could not load quotes:', e);
    quotes = [];
  }
  applyFilters();
}

async function loadCustomers() {
  try {
    var r = await DB.listCustomers();
    customerCache = Array.isArray(r) ? r : [];
  } catch (e) {
    customerCache = [];
  }
  var dl = el('custList');
  if (dl) dl.innerHTML = customerOptions();
}

function customerOptions() {
  return customerCache.map(function (c) {
    return '<option value="' + esc(c && c.name) + '"></option>';
  }).join('');
}

async function loadCatalog() {
  try {
    var r = await DB.listCatalog();
    catalogCache = Array.isArray(r) ? r : [];
  } catch (e) {
    catalogCache = [];
  }
  try {
    var p = await DB.getProducts();
    productCache = Array.isArray(p) ? p : [];
  } catch (e) {
    productCache = catalogCache.map(function (c) { return { name: c.name, price: c.price }; });
  }
  var dl = el('catalogDL');
  if (!dl) {
    dl = document.createElement('datalist');
    dl.id = 'catalogDL';
    document.body.appendChild(dl);
  }
  var cur = bizData.currency;
  dl.innerHTML = productCache.map(function (p) {
    var name = esc(p && p.name);
    return '<option value="' + name + '" label="' + name + ' — ' + esc(fmt(p && p.price, cur)) + '"></option>';
  }).join('');
  renderCatalogList();
}

// ---------------------------------------------------------------- quote list

// Lower-case search texts and status counts of `quotes`, rebuilt whenever
// `quotes` is replaced, so a keystroke only scans flat arrays.
var _index = { of: null, n: 0, names: [], numbers: [], counts: null };
var _itemHtml = new WeakMap();

function quoteIndex() {
  if (_index.of === quotes && _index.n === quotes.length) return _index;
  var n = quotes.length;
  var names = new Array(n);
  var numbers = new Array(n);
  var counts = { draft: 0, sent: 0, accepted: 0, declined: 0 };
  for (var i = 0; i < n; i++) {
    var q = quotes[i];
    names[i] = txt(q.customer_name).toLowerCase();
    numbers[i] = txt(q.quote_number).toLowerCase();
    var s = q.status;
    if (s === 'draft' || s === 'sent' || s === 'accepted' || s === 'declined') counts[s]++;
  }
  _index = { of: quotes, n: n, names: names, numbers: numbers, counts: counts };
  return _index;
}

function filterList() {
  applyFilters();
}

function applyFilters() {
  var query = (el('searchInput').value || '').toLowerCase();
  var idx = quoteIndex();
  var all = currentFilter === 'all';
  var list = [];
  if (all && !query) {
    list = quotes;
  } else {
    for (var i = 0; i < quotes.length; i++) {
      if (!all && quotes[i].status !== currentFilter) continue;
      if (query && idx.names[i].indexOf(query) === -1 && idx.numbers[i].indexOf(query) === -1) continue;
      list.push(quotes[i]);
    }
  }
  renderList(list);
}

function setFilter(f) {
  currentFilter = f;
  var tabs = document.querySelectorAll('.tabs .tab');
  for (var i = 0; i < tabs.length; i++) {
    tabs[i].classList.toggle('active', tabs[i].getAttribute('data-filter') === f);
  }
  applyFilters();
}

// Everything of an item but its opening tag, which carries the selection mark.
function itemBody(q) {
  var cur = txt(q.currency) || bizData.currency;
  var c = _itemHtml.get(q);
  if (c && c.cur === cur) return c.html;
  var id = Number(q.id);
  var status = txt(q.status);
  var html = ' onclick="loadQuote(' + id + ')">' +
    '<div class="qi-top"><span class="qi-num">' + esc(txt(q.quote_number) || 'Draft') + '</span>' +
    '<span class="badge ' + esc(statusClass(status)) + '">' + esc(status || 'draft') + '</span></div>' +
    '<div class="qi-cust">' + esc(txt(q.customer_name) || 'No customer') + '</div>' +
    '<div class="qi-meta"><span>' + esc(q.quote_date) + '</span><span class="qi-total">' + esc(fmt(q.total, cur)) + '</span></div>' +
    '</div>';
  _itemHtml.set(q, { cur: cur, html: html });
  return html;
}

function renderList(list) {
  var counts = quoteIndex().counts;
  el('cAll').textContent = String(quotes.length);
  el('cDraft').textContent = String(counts.draft);
  el('cSent').textContent = String(counts.sent);
  el('cAccepted').textContent = String(counts.accepted);
  el('cDeclined').textContent = String(counts.declined);

  var box = el('quoteList');
  _listView = list;
  if (!list.length) {
    _listWindow = null;
    box.innerHTML = '<div class="empty">No quotes match this filter.</div>';
    return;
  }
  if (list.length <= LIST_FULL_LIMIT) {
    _listWindow = null;
    box.innerHTML = itemsHTML(list, 0, list.length);
    return;
  }
  drawListWindow(true);
}

function itemsHTML(list, from, to) {
  var parts = new Array(to - from);
  var sel = currentId === null ? null : Number(currentId);
  for (var j = from; j < to; j++) {
    var q = list[j];
    parts[j - from] = (sel !== null && Number(q.id) === sel ? '<div class="qi selected"' : '<div class="qi"') + itemBody(q);
  }
  return parts.join('');
}

// Long lists are drawn as a window of items around the visible part, between
// two spacers that stand for the rest, so a keystroke or a scroll only lays out
// a few dozen items however many quotes there are. Items all have one height
// (every line is a single, clipped line), measured from a drawn item.
var LIST_FULL_LIMIT = 60;
var LIST_OVERSCAN = 10;
var _listView = [];
var _listWindow = null;   // {from, to} of the drawn items, or null when all are drawn
var _itemHeight = 0;

function drawListWindow(force) {
  var box = el('quoteList');
  var list = _listView;
  var h = _itemHeight || 80;
  var visible = Math.ceil((box.clientHeight || 600) / h);
  var first = Math.floor(box.scrollTop / h);
  if (!force && _listWindow && first - LIST_OVERSCAN / 3 >= _listWindow.from &&
      first + visible + LIST_OVERSCAN / 3 <= _listWindow.to) {
    return;
  }
  var from = Math.max(0, first - LIST_OVERSCAN);
  var to = Math.min(list.length, first + visible + LIST_OVERSCAN);
  if (to <= from) {
    from = Math.max(0, list.length - visible - LIST_OVERSCAN);
    to = list.length;
  }
  _listWindow = { from: from, to: to };
  box.innerHTML = '<div class="qi-spacer" style="height:' + (from * h) + 'px"></div>' +
    itemsHTML(list, from, to) +
    '<div class="qi-spacer" style="height:' + ((list.length - to) * h) + 'px"></div>';
  if (!_itemHeight) {
    var item = box.querySelector('.qi');
    if (item && item.offsetHeight) {
      _itemHeight = item.offsetHeight;
      if (_itemHeight !== h) drawListWindow(true);
    }
  }
}

function onListScroll() {
  if (_listWindow) drawListWindow(false);
}

function exportCSV() {
  DB.exportCsv().then(function (path) {
    if (path) showToast('Saved: ' + path);
    else showToast('Export cancelled');
  }, function () {
    showToast('Export failed');
  });
}

function openToolkit(ev) {
  if (ev) ev.preventDefault();
  DB.openUrl(TOOLKIT_URL).catch(function () {});
}

function placeholderHTML(text) {
  return '<div class="placeholder"><div class="ph-icon">📋</div><div class="ph-text">' + esc(text) + '</div></div>';
}

// ---------------------------------------------------------------- editor

function todayUTC() {
  return new Date().toISOString().slice(0, 10);
}

function nextNumber() {
  var prefix = txt(bizData.quote_prefix) || 'QT-';
  var max = 0n;
  for (var i = 0; i < quotes.length; i++) {
    var digits = txt(quotes[i].quote_number).replace(/[^0-9]/g, '');
    if (digits) {
      var n = BigInt(digits);
      if (n > max) max = n;
    }
  }
  return prefix + (max + 1n).toString().padStart(4, '0');
}

function newQuote() {
  currentId = null;
  renderForm({
    quote_number: nextNumber(),
    quote_date: todayUTC(),
    status: 'draft',
    items: DEFAULT_ITEMS,
    currency: bizData.currency,
    discount_type: 'percent',
    discount_value: 0,
    tax: 0
  });
}

function loadQuote(id) {
  DB.getQuote(id).then(function (q) {
    currentId = id;
    applyFilters();
    renderForm(q);
  }, function () {
    showToast('Could not open quote');
  });
}

// A stored line-items text that is not an array of row objects is not used;
// the quote opens without rows and keeps that text until it is saved.
function parseItems(text) {
  text = txt(text) || DEFAULT_ITEMS;
  try {
    var v = JSON.parse(text);
    if (Array.isArray(v) && v.every(function (r) { return r && typeof r === 'object' && !Array.isArray(r); })) {
      return v;
    }
  } catch (e) { /* fall through */ }
  return null;
}

function currencyFor(q) {
  var c = txt(q.currency);
  if (c) return c;
  return txt(bizData.currency) || 'USD';
}

function renderForm(q) {
  q = q || {};
  _formGen++;
  var parsed = parseItems(q.items);
  _itemsUnreadable = parsed === null;
  _items = parsed || [];

  var cur = currencyFor(q);
  var curOptions = Object.keys(CURRENCY_SYMBOLS).map(function (code) {
    return '<option value="' + code + '"' + (code === cur ? ' selected' : '') + '>' + esc(code + ' ' + CURRENCY_SYMBOLS[code]) + '</option>';
  });
  // A code outside the table stays selectable so saving does not change it.
  if (!Object.prototype.hasOwnProperty.call(CURRENCY_SYMBOLS, cur)) {
    curOptions.push('<option value="' + esc(cur) + '" selected>' + esc(cur) + '</option>');
  }
  var status = txt(q.status);
  if (STATUSES.indexOf(status) === -1) status = 'draft';
  var statusOptions = STATUSES.map(function (s) {
    return '<option value="' + s + '"' + (s === status ? ' selected' : '') + '>' + s.charAt(0).toUpperCase() + s.slice(1) + '</option>';
  }).join('');
  var flat = txt(q.discount_type) === 'flat';
  var saved = currentId !== null;
  var id = Number(currentId);

  var h = '<div class="editor">' +
    '<div class="card">' +
      '<div class="card-head"><h3 class="card-title">Quote Details</h3>' +
        '<div class="head-controls"><select id="fCurrency" onchange="renderRows();calcTotals()">' + curOptions.join('') + '</select>' +
        '<select id="fStatus">' + statusOptions + '</select></div></div>' +
      '<div class="grid3">' +
        '<div><label for="fNum">Quote #</label><input type="text" id="fNum" value="' + esc(q.quote_number) + '"></div>' +
        '<div><label for="fDate">Quote Date</label><input type="date" id="fDate" value="' + esc(q.quote_date) + '"></div>' +
        '<div><label for="fValid">Valid Until</label><input type="date" id="fValid" value="' + esc(q.valid_until) + '"></div>' +
      '</div>' +
    '</div>' +
    '<div class="card">' +
      '<div class="card-head"><h3 class="card-title">Customer</h3>' +
        '<button class="btn btn-secondary btn-sm" onclick="pickCustomer()">Pick from saved</button></div>' +
      '<div class="grid2">' +
        '<div><label for="fCustName">Name</label><input type="text" id="fCustName" list="custList" autocomplete="off" oninput="autofillCustomer(this.value)" value="' + esc(q.customer_name) + '">' +
          '<datalist id="custList">' + customerOptions() + '</datalist></div>' +
        '<div><label for="fCustEmail">Email</label><input type="email" id="fCustEmail" value="' + esc(q.customer_email) + '"></div>' +
        '<div><label for="fCustPhone">Phone</label><input type="text" id="fCustPhone" value="' + esc(q.customer_phone) + '"></div>' +
        '<div><label for="fCustAddr">Address</label><input type="text" id="fCustAddr" value="' + esc(q.customer_address) + '"></div>' +
      '</div>' +
    '</div>' +
    '<div class="card">' +
      '<h3 class="card-title">Line Items</h3>' +
      (_itemsUnreadable ? '<div class="items-note">The saved line items of this quote could not be read. They stay as stored until this quote is saved (sharing a draft saves it too); saving stores the rows shown here.</div>' : '') +
      '<table class="items-table"><thead><tr><th>Description</th><th>Qty</th><th>Unit Price</th><th>Total</th><th class="col-x"></th></tr></thead>' +
      '<tbody id="itemsBody"></tbody></table>' +
      '<button class="add-row" onclick="addRow()">+ Add line item</button>' +
      '<div class="totals">' +
        '<div class="t-row"><span class="t-label">Subtotal</span><span class="t-val" id="tSub"></span></div>' +
        '<div class="t-row"><span class="t-label">Discount</span><span class="t-val">' +
          '<input type="number" id="fDiscVal" class="f-disc" min="0" step="0.01" value="' + esc(readNum(q.discount_value, 0)) + '" oninput="calcTotals()">' +
          '<select id="fDiscType" class="f-disctype" onchange="calcTotals()"><option value="percent"' + (flat ? '' : ' selected') + '>%</option>' +
          '<option value="flat"' + (flat ? ' selected' : '') + '>' + esc(sym(cur)) + '</option></select></span></div>' +
        '<div class="t-row"><span class="t-label">Tax %</span><span class="t-val">' +
          '<input type="number" id="fTax" class="f-tax" min="0" max="100" step="0.1" value="' + esc(readNum(q.tax, 0)) + '" oninput="calcTotals()"></span></div>' +
        '<div class="t-row grand"><span class="t-label">Total</span><span class="t-val" id="tTotal"></span></div>' +
      '</div>' +
    '</div>' +
    '<div class="card">' +
      '<h3 class="card-title">Notes / Terms</h3>' +
      '<textarea id="fNotes" placeholder="Scope, terms, validity notes…">' + esc(q.notes) + '</textarea>' +
    '</div>' +
    '<div class="actions">' +
      '<button class="btn btn-primary" onclick="saveQuote()">Save Quote</button>' +
      '<button class="btn btn-secondary" onclick="printQuote()">Print / PDF</button>' +
      (saved
        ? '<button class="btn btn-secondary" onclick="emailQuote(' + id + ')">Email</button>' +
          '<button class="btn btn-secondary btn-wa" onclick="whatsappQuote(' + id + ')">WhatsApp</button>' +
          '<button class="btn btn-secondary" onclick="duplicateQuote(' + id + ')">Duplicate</button>' +
          '<button class="btn btn-danger btn-sm push-right" onclick="deleteQuote(' + id + ')">Delete</button>'
        : '') +
    '</div>' +
  '</div>';

  el('mainArea').innerHTML = h;
  renderRows();
  calcTotals();
}

function editorCurrency() {
  return fieldVal('fCurrency') || 'USD';
}

function renderRows() {
  var body = el('itemsBody');
  if (!body) return;
  var s = sym(editorCurrency());
  body.innerHTML = _items.map(function (row, i) {
    var qty = row.qty === null || row.qty === undefined || row.qty === '' ? 1 : row.qty;
    return '<tr>' +
      '<td><input type="text" list="catalogDL" value="' + esc(row.description) + '" oninput="updateRow(' + i + ',\'description\',this.value)" onchange="pickCatalog(' + i + ',this.value)"></td>' +
      '<td><input type="number" class="f-qty" min="0" value="' + esc(qty) + '" oninput="updateRow(' + i + ',\'qty\',this.value)"></td>' +
      '<td><input type="number" class="f-price" min="0" step="0.01" value="' + esc(money2(readNum(row.price, 0))) + '" oninput="updateRow(' + i + ',\'price\',this.value)"></td>' +
      '<td class="line-total">' + esc(s + money2(lineTotal(row))) + '</td>' +
      '<td><button class="row-x" title="Remove line" onclick="removeRow(' + i + ')">×</button></td>' +
      '</tr>';
  }).join('');
}

function addRow() {
  _items.push({ description: '', qty: 1, price: 0 });
  renderRows();
  calcTotals();
}

function removeRow(i) {
  _items.splice(i, 1);
  renderRows();
  calcTotals();
}

function updateRow(i, key, value) {
  var row = _items[i];
  if (!row) return;
  row[key] = value;
  var body = el('itemsBody');
  var tr = body && body.rows[i];
  if (tr && tr.cells[3]) tr.cells[3].textContent = sym(editorCurrency()) + money2(lineTotal(row));
  calcTotals();
}

function pickCatalog(i, description) {
  var row = _items[i];
  if (!row) return;
  var wanted = txt(description).toLowerCase();
  var hit = null;
  for (var k = 0; k < productCache.length; k++) {
    if (txt(productCache[k] && productCache[k].name).toLowerCase() === wanted) { hit = productCache[k]; break; }
  }
  if (!hit || readNum(row.price, 0) !== 0) return;
  row.price = readNum(hit.price, 0);
  renderRows();
  calcTotals();
}

function computeTotals(items) {
  var S = 0;
  for (var i = 0; i < items.length; i++) S += lineTotal(items[i]);
  var D = fieldNum('fDiscVal');
  var type = fieldVal('fDiscType') || 'percent';
  var discount = type === 'flat' ? D : S * (D / 100);
  var A = S - discount;
  if (A < 0) A = 0;
  var T = fieldNum('fTax');
  var taxAmount = A * (T / 100);
  return { S: S, D: D, type: type, discount: discount, A: A, T: T, taxAmount: taxAmount, total: A + taxAmount };
}

function calcTotals() {
  var t = computeTotals(_items);
  var s = sym(editorCurrency());
  var sub = el('tSub');
  var tot = el('tTotal');
  if (sub) sub.textContent = s + money2(t.S);
  if (tot) tot.textContent = s + money2(t.total);
  return t;
}

function autofillCustomer(name) {
  var wanted = txt(name).toLowerCase();
  var c = null;
  for (var i = 0; i < customerCache.length; i++) {
    if (txt(customerCache[i] && customerCache[i].name).toLowerCase() === wanted) { c = customerCache[i]; break; }
  }
  if (!c) return;
  var fill = function (id, v) {
    var f = el(id);
    if (f && f.value === '') f.value = txt(v);
  };
  fill('fCustPhone', c.phone);
  fill('fCustEmail', c.email);
  fill('fCustAddr', c.address);
}

function pickCustomer() {
  if (!customerCache.length) {
    alert('No saved customers yet. They are auto-saved when you create quotes.');
    return;
  }
  var lines = customerCache.map(function (c, i) {
    return (i + 1) + '. ' + txt(c.name) + (txt(c.email) ? ' — ' + txt(c.email) : '');
  });
  var answer = prompt('Select a customer by number:\n\n' + lines.join('\n'));
  if (answer === null || answer === undefined) return;
  var n = parseInt(answer, 10);
  if (isNaN(n) || n < 1 || n > customerCache.length) return;
  var c = customerCache[n - 1];
  var set = function (id, v) { var f = el(id); if (f) f.value = txt(v); };
  set('fCustName', c.name);
  set('fCustEmail', c.email);
  set('fCustPhone', c.phone);
  set('fCustAddr', c.address);
}

function buildQuoteRecord() {
  var t = computeTotals(_items);
  return {
    id: currentId !== null ? currentId : 0,
    quote_number: fieldVal('fNum'),
    customer_name: fieldVal('fCustName'),
    customer_email: fieldVal('fCustEmail'),
    customer_phone: fieldVal('fCustPhone'),
    customer_address: fieldVal('fCustAddr'),
    quote_date: fieldVal('fDate'),
    valid_until: fieldVal('fValid'),
    items: JSON.stringify(_items),
    subtotal: Number(money2(t.S)),
    tax: t.T,
    total: Number(money2(t.total)),
    notes: fieldVal('fNotes'),
    currency: fieldVal('fCurrency'),
    discount_type: fieldVal('fDiscType') || 'percent',
    discount_value: t.D,
    status: fieldVal('fStatus')
  };
}

// One save at a time: a second press while the first is on its way would
// otherwise insert a new quote twice. Returns the running save's promise.
function saveQuote() {
  if (_savePending) return _savePending;
  if (!el('fNum')) return Promise.resolve();
  _savePending = runSave().then(function () { _savePending = null; }, function () { _savePending = null; });
  return _savePending;
}

async function runSave() {
  var gen = _formGen;
  var record = buildQuoteRecord();
  var id;
  try {
    id = await DB.saveQuote(record);
  } catch (e) {
    showToast('Save failed: ' + errText(e));
    return;
  }
  // The user may have moved on to another quote while this one was saving.
  if (gen === _formGen) currentId = id;
  showToast('Quote saved');
  await loadList();
  await loadCustomers();
}

async function deleteQuote(id) {
  if (!confirm('Delete this quote?')) return;
  try {
    await DB.deleteQuote(id);
  } catch (e) {
    showToast('Delete failed');
    return;
  }
  currentId = null;
  _formGen++;
  el('mainArea').innerHTML = placeholderHTML('Quote deleted');
  await loadList();
  showToast('Quote deleted');
}

async function duplicateQuote(id) {
  var newId;
  try {
    newId = await DB.duplicateQuote(id);
  } catch (e) {
    showToast('Duplicate failed');
    return;
  }
  showToast('Quote duplicated');
  await loadList();
  loadQuote(newId);
}

// ---------------------------------------------------------------- sharing

function findRecord(id) {
  for (var i = 0; i < quotes.length; i++) {
    if (Number(quotes[i].id) === Number(id)) return quotes[i];
  }
  return null;
}

function recordMoney(q) {
  return fmt(q.total, txt(q.currency) || bizData.currency);
}

function buildMsg(q) {
  var name = txt(q.customer_name);
  var greeting = name ? 'Hi ' + name.split(' ')[0] : 'Hello';
  return greeting + ', here is quote ' + txt(q.quote_number) + ' for ' + recordMoney(q) +
    ' from ' + (txt(bizData.name) || 'us') + '.';
}

function emailQuote(id) {
  var q = findRecord(id);
  if (!q) return;
  var address = fieldVal('fCustEmail');
  if (!address) {
    alert('Add a customer email first.');
    return;
  }
  var biz = txt(bizData.name);
  var subject = 'Quote ' + txt(q.quote_number) + ' from ' + (biz || 'us');
  var body = [
    'Hi ' + (txt(q.customer_name) || 'there') + ',',
    '',
    'Please find quote ' + txt(q.quote_number) + ' for ' + recordMoney(q) + '.',
    '',
    'Valid until ' + (txt(q.valid_until) || 'the date shown') + '.',
    '',
    'Thank you,',
    biz
  ].join('\n');
  var link = 'mailto:' + enc(address) + '?subject=' + enc(subject) + '&body=' + enc(body);
  DB.openUrl(link).catch(function () {});
  markSent();
}

function whatsappQuote(id) {
  var q = findRecord(id);
  if (!q) return;
  var digits = fieldVal('fCustPhone').replace(/[^0-9]/g, '');
  if (!digits) {
    alert('Add a customer phone number (with country code, e.g. 12145551234).');
    return;
  }
  var link = 'https://wa.me/' + digits + '?text=' + enc(buildMsg(q));
  DB.openUrl(link).catch(function () {});
  markSent();
}

function markSent() {
  var st = el('fStatus');
  if (!st || st.value !== 'draft') return;
  st.value = 'sent';
  // A save already on its way holds the old status; store the new one after it.
  if (_savePending) _savePending.then(function () { saveQuote(); });
  else saveQuote();
}

// ---------------------------------------------------------------- printable quote

function nl2br(s) {
  return esc(s).replace(/\r\n|\r|\n/g, '<br>');
}

function shortNum(n) {
  return String(n);
}

function isPrintedRow(row) {
  if (txt(row.description) !== '') return true;
  if (readNum(row.price, 0) !== 0) return true;
  if (readNum(row.qty, 0) !== 0) return true;
  return false;
}

function buildPrintHTML() {
  var cur = fieldVal('fCurrency') || txt(bizData.currency) || 'USD';
  var m = function (n) { return esc(fmt(n, cur)); };
  var name = txt(bizData.name);
  var logo = txt(bizData.logo);
  var email = txt(bizData.email);
  var phone = txt(bizData.phone);
  var address = txt(bizData.address);

  var brand = '';
  if (logo) {
    brand += '<img class="biz-logo" src="' + esc(logo) + '" alt="">';
    if (name) brand += '<div class="biz-name">' + esc(name) + '</div>';
  } else {
    brand += '<div class="logo">' + esc(name || 'Marrowfield') + '</div>';
  }
  if (name) {
    brand += '<div class="biz-detail">' +
      (email ? esc(email) + '<br>' : '') +
      (phone ? esc(phone) + '<br>' : '') +
      nl2br(address) + '</div>';
  }

  var status = fieldVal('fStatus') || 'draft';
  var valid = fieldVal('fValid');
  var meta = '<div class="invoice-meta"><h1>QUOTE</h1><table>' +
    '<tr><td>Quote #</td><td><strong>' + esc(fieldVal('fNum')) + '</strong></td></tr>' +
    '<tr><td>Date</td><td>' + esc(fieldVal('fDate')) + '</td></tr>' +
    (valid ? '<tr><td>Valid Until</td><td>' + esc(valid) + '</td></tr>' : '') +
    '<tr><td>Status</td><td><span class="status-stamp status-' + esc(status) + '">' +
      esc(status.charAt(0).toUpperCase() + status.slice(1)) + '</span></td></tr>' +
    '</table></div>';

  var cEmail = fieldVal('fCustEmail');
  var cPhone = fieldVal('fCustPhone');
  var billTo = '<div class="bill-to"><h3>Prepared For</h3><p>' +
    '<strong>' + esc(fieldVal('fCustName')) + '</strong><br>' +
    (cEmail ? esc(cEmail) + '<br>' : '') +
    (cPhone ? esc(cPhone) + '<br>' : '') +
    esc(fieldVal('fCustAddr')) + '</p></div>';

  var rows = _items.filter(isPrintedRow).map(function (row) {
    var qty = row.qty === null || row.qty === undefined ? '1' : String(row.qty);
    return '<tr><td>' + esc(row.description) + '</td>' +
      '<td class="num">' + esc(qty) + '</td>' +
      '<td class="num">' + m(readNum(row.price, 0)) + '</td>' +
      '<td class="num">' + m(lineTotal(row)) + '</td></tr>';
  }).join('');
  var items = '<table class="items"><thead><tr><th style="width:50%">Description</th>' +
    '<th class="num">Qty</th><th class="num">Unit Price</th><th class="num">Total</th></tr></thead>' +
    '<tbody>' + rows + '</tbody></table>';

  var t = computeTotals(_items);
  var totals = '<div class="totals-block"><table class="totals-table">' +
    '<tr><td>Subtotal</td><td>' + m(t.S) + '</td></tr>' +
    (t.D > 0
      ? '<tr><td>Discount' + (t.type === 'flat' ? '' : ' (' + esc(shortNum(t.D)) + '%)') + '</td><td>-' + m(t.discount) + '</td></tr>'
      : '') +
    (t.T > 0 ? '<tr><td>Tax (' + esc(shortNum(t.T)) + '%)</td><td>' + m(t.taxAmount) + '</td></tr>' : '') +
    '<tr class="grand"><td>Total</td><td>' + m(t.total) + '</td></tr>' +
    '</table></div>';

  var notes = fieldVal('fNotes');
  var notesBlock = notes ? '<div class="notes-block"><h3>Notes / Terms</h3><p>' + nl2br(notes) + '</p></div>' : '';
  var footer = '<div class="footer-note">' +
    (valid ? 'This quote is valid until ' + esc(valid) + '. ' : '') +
    'Thank you for your business.</div>';

  return '<div class="page">' +
    '<div class="header"><div class="brand-block">' + brand + '</div>' + meta + '</div>' +
    '<div class="divider"></div>' + billTo + items + totals + notesBlock + footer +
    '</div>';
}

function printQuote() {
  if (!el('fNum')) {
    showToast('Open a quote first');
    return;
  }
  el('printArea').innerHTML = buildPrintHTML();
  document.body.classList.add('printing');
  window.print();
  setTimeout(function () { document.body.classList.remove('printing'); }, 500);
}

// ---------------------------------------------------------------- reports

function showReports() {
  currentId = null;
  _formGen++;
  applyFilters();

  var cur = txt(bizData.currency) || 'USD';
  var sums = { accepted: 0, sent: 0, declined: 0, draft: 0 };
  var counts = { accepted: 0, sent: 0, declined: 0, draft: 0 };
  for (var i = 0; i < quotes.length; i++) {
    var s = quotes[i].status;
    if (s === 'accepted' || s === 'sent' || s === 'declined' || s === 'draft') {
      counts[s]++;
      sums[s] += toAmount(quotes[i].total);
    }
  }
  var decided = counts.accepted + counts.declined;
  // Multiply first: 23 / 40 * 100 comes out just under 57.5 and would round down.
  var rate = decided === 0 ? 0 : Math.round(counts.accepted * 100 / decided);

  // Six calendar months ending with the current one, in local time.
  var now = new Date();
  var months = [];
  for (var k = 5; k >= 0; k--) {
    var d = new Date(now.getFullYear(), now.getMonth() - k, 1);
    var key = String(d.getFullYear()).padStart(4, '0') + '-' + String(d.getMonth() + 1).padStart(2, '0');
    months.push({ key: key, label: MONTH_NAMES[d.getMonth()], value: 0 });
  }
  for (var j = 0; j < quotes.length; j++) {
    if (quotes[j].status !== 'accepted') continue;
    var date = txt(quotes[j].quote_date);
    for (var mi = 0; mi < months.length; mi++) {
      if (date.indexOf(months[mi].key) === 0) { months[mi].value += toAmount(quotes[j].total); break; }
    }
  }
  var scale = Math.max.apply(null, months.map(function (x) { return x.value; }));
  if (scale < 1) scale = 1;
  var bars = months.map(function (mo) {
    var h = Math.max(4, mo.value / scale * 140);
    var label = '';
    if (mo.value > 0) {
      label = fmt(mo.value, cur);
      if (label.slice(-3) === '.00') label = label.slice(0, -3);
    }
    return '<div class="chart-col">' +
      '<div class="chart-val">' + esc(label) + '</div>' +
      '<div class="chart-bar" style="height:' + h + 'px"></div>' +
      '<div class="chart-label">' + mo.label + '</div></div>';
  }).join('');

  var byName = new Map();
  for (var c = 0; c < quotes.length; c++) {
    var nm = txt(quotes[c].customer_name).trim();
    if (!nm) continue;
    byName.set(nm, (byName.get(nm) || 0) + toAmount(quotes[c].total));
  }
  var top = Array.from(byName.entries()).sort(function (a, b) { return b[1] - a[1]; }).slice(0, 5);
  var topHTML = top.length
    ? top.map(function (e) {
      return '<div class="top-row"><span class="top-name">' + esc(e[0]) + '</span><span class="top-sum">' + esc(fmt(e[1], cur)) + '</span></div>';
    }).join('')
    : '<div class="no-data">No data yet</div>';

  var card = function (label, value, note) {
    return '<div class="stat-card"><div class="stat-label">' + esc(label) + '</div>' +
      '<div class="stat-value">' + esc(value) + '</div><div class="stat-note">' + esc(note) + '</div></div>';
  };

  el('mainArea').innerHTML = '<div class="report">' +
    '<h1 class="report-title">Quotes Report</h1>' +
    '<p class="report-sub">Overview of your quoting activity</p>' +
    '<div class="stat-grid">' +
      card('Accepted value', fmt(sums.accepted, cur), counts.accepted + ' accepted') +
      card('Awaiting response', fmt(sums.sent, cur), counts.sent + ' sent') +
      card('Acceptance rate', rate + '%', counts.accepted + ' of ' + decided + ' decided') +
      card('Total quotes', String(quotes.length), counts.draft + ' in draft') +
    '</div>' +
    '<div class="report-panels">' +
      '<div class="panel"><h3 class="panel-title">Accepted value — last 6 months</h3><div class="chart">' + bars + '</div></div>' +
      '<div class="panel"><h3 class="panel-title">Top Customers</h3><div class="top-list">' + topHTML + '</div></div>' +
    '</div>' +
  '</div>';
}

// ---------------------------------------------------------------- business dialog

function openBizModal() { el('bizModal').classList.add('open'); }
function closeBizModal() { el('bizModal').classList.remove('open'); }

function selectValue(select, value) {
  select.value = value;
  if (select.value !== value) {
    // Keep an unlisted stored code rather than silently swapping it on save.
    var o = document.createElement('option');
    o.value = value;
    o.textContent = value;
    select.appendChild(o);
    select.value = value;
  }
}

function prefillBiz() {
  el('bizName').value = txt(bizData.name);
  el('bizEmail').value = txt(bizData.email);
  el('bizPhone').value = txt(bizData.phone);
  el('bizAddress').value = txt(bizData.address);
  selectValue(el('bizCurrency'), txt(bizData.currency) || 'USD');
  el('bizPrefix').value = txt(bizData.quote_prefix) || 'QT-';
  renderLogo();
}

function renderLogo() {
  var logo = txt(bizData.logo);
  el('logoImg').innerHTML = logo
    ? '<img src="' + esc(logo) + '" alt="Logo">'
    : '<span class="no-logo">No logo</span>';
  el('removeLogoBtn').style.display = logo ? '' : 'none';
}

var LOGO_LIMIT = 2 * 1024 * 1024;

function uploadLogo(ev) {
  var input = ev && ev.target;
  var file = input && input.files && input.files[0];
  if (!file) return;
  // Let the same file be chosen again later.
  var reset = function () { try { input.value = ''; } catch (e) { /* ignore */ } };
  if (file.size > LOGO_LIMIT) {
    alert('Image too large — keep it under 2MB');
    reset();
    return;
  }
  var reader = new FileReader();
  reader.onload = function () {
    var url = String(reader.result);
    DB.saveLogo(url).then(function () {
      bizData.logo = url;
      renderLogo();
      showToast('Logo uploaded');
    }, function () {
      alert('Upload failed');
    });
    reset();
  };
  reader.onerror = function () {
    alert('Upload failed');
    reset();
  };
  reader.readAsDataURL(file);
}

async function removeLogo() {
  if (!confirm('Remove the logo?')) return;
  try { await DB.removeLogo(); } catch (e) { /* removed from the page all the same */ }
  bizData.logo = null;
  renderLogo();
  showToast('Logo removed');
}

async function saveBiz() {
  var b = {
    name: el('bizName').value,
    email: el('bizEmail').value,
    phone: el('bizPhone').value,
    address: el('bizAddress').value,
    currency: el('bizCurrency').value,
    quote_prefix: el('bizPrefix').value || 'QT-'
  };
  try {
    await DB.saveBusiness(b);
  } catch (e) {
    showToast('Save failed');
    return;
  }
  bizData.name = b.name;
  bizData.email = b.email;
  bizData.phone = b.phone;
  bizData.address = b.address;
  bizData.currency = b.currency;
  bizData.quote_prefix = b.quote_prefix;
  closeBizModal();
  showToast('Business info saved');
}

// ---------------------------------------------------------------- catalog dialog

function openCatalogModal() {
  el('catalogModal').classList.add('open');
  renderCatalogList();
}

function closeCatalogModal() { el('catalogModal').classList.remove('open'); }

function renderCatalogList() {
  var box = el('catalogList');
  if (!box) return;
  if (!catalogCache.length) {
    box.innerHTML = '<div class="cat-empty">No saved items yet. Add your first above.</div>';
    return;
  }
  var cur = bizData.currency;
  box.innerHTML = catalogCache.map(function (it) {
    return '<div class="cat-row"><span class="cat-name">' + esc(it.name) + '</span>' +
      '<span class="cat-price">' + esc(fmt(it.price, cur)) + '</span>' +
      '<button class="btn btn-danger btn-sm" onclick="deleteCatalogItem(' + Number(it.id) + ')">Remove</button></div>';
  }).join('');
}

async function saveCatalogItem() {
  var name = el('catName').value.trim();
  var price = parseFloat(el('catPrice').value);
  if (isNaN(price)) price = 0;
  if (!name) {
    alert('Enter an item name.');
    return;
  }
  try {
    await DB.saveCatalogItem({ name: name, price: price });
  } catch (e) {
    showToast('Save failed');
    return;
  }
  el('catName').value = '';
  el('catPrice').value = '';
  await loadCatalog();
  showToast('Item saved');
}

async function deleteCatalogItem(id) {
  if (!confirm('Remove this item from your catalog?')) return;
  try { await DB.deleteCatalogItem(id); } catch (e) { /* the list below shows what is stored */ }
  await loadCatalog();
}

// ---------------------------------------------------------------- go

if (window.DB) {
  el('quoteList').addEventListener('scroll', onListScroll, { passive: true });
  window.addEventListener('resize', onListScroll);
  init();
}
