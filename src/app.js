// Marrowfield Quotes: all interface behaviour, one section per concept, in
// this order:
//
//   PAGE STATE       the page-level variables that handlers and tests read by name
//   FORMATTING       money text, currency symbols, escaping              (pure)
//   THE QUOTE MODEL  line items, totals, numbering                       (pure)
//   THE PAGE FRAME   element access and the toast
//   THE LIST VIEW    sidebar list, search, status tabs, CSV export, promo link
//   THE EDITOR       draws a quote record into the form, reads it back
//   PRINTING         printed markup from a quote record                  (pure part)
//   REPORTS          report figures from list records, and their markup  (pure part)
//   SHARING          e-mail and WhatsApp messages and links from a record (pure part)
//   DIALOGS          business profile and catalog
//   START-UP         loading at start, then the export for node's unit tests
//
// The pure parts take plain records and arguments and touch neither the DOM
// nor the page state, so tests/page runs them under node without a window.
// Handler attributes in the markup call the page-level functions by name;
// each section's own helpers and state live in one namespace object.
// Regions are redrawn by replacing their markup; every text from a record or
// a field goes through esc() before it enters markup, and ids enter handler
// attributes only as numbers.
'use strict';

// ===========================================================================
// PAGE STATE
// ===========================================================================

var CURRENCY_SYMBOLS = {
  USD: '$', EUR: '€', GBP: '£', CAD: 'C$', AUD: 'A$', NGN: '₦', ZAR: 'R', KES: 'KSh',
  GHS: 'GH₵', XOF: 'CFA', XAF: 'FCFA', INR: '₹', MXN: 'MX$', BRL: 'R$', JPY: '¥', PHP: '₱'
};

var quotes = [];           // list records, newest first, as list_quotes returns them
var currentId = null;      // the editor's stored quote; null for a new quote or no editor
var currentFilter = 'all'; // the selected status tab
// "No logo" is the empty text everywhere, as get_business sends it.
var bizData = { name: '', email: '', phone: '', address: '', logo: '', currency: 'USD', quote_prefix: 'QT-' };
var customerCache = [];
var catalogCache = [];
var productCache = [];
var _items = [];           // the editor's working line items; row fields change them in place

// ===========================================================================
// FORMATTING (pure)
// ===========================================================================

// A missing text (null or absent) reads as empty.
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

var Format = (function () {
  // Reads an amount the way the money text does: text by its leading number,
  // anything unreadable as 0.
  function amount(v) {
    if (v === null || v === undefined || v === '') return 0;
    var n = typeof v === 'number' ? v : parseFloat(String(v));
    return isFinite(n) ? n : 0;
  }

  // Two decimals, half away from zero on the exact binary value (so 1.005
  // gives 1.00). toFixed already rounds that way (ties go to the larger
  // magnitude) but switches to exponent form from 1e21 on; every double that
  // large is a whole number, so its exact digits come from BigInt.
  function money2(n) {
    if (typeof n !== 'number' || !isFinite(n)) n = 0;
    if (Math.abs(n) >= 1e21) return (n < 0 ? '-' : '') + BigInt(Math.abs(n)).toString() + '.00';
    return n.toFixed(2);
  }

  // The shortest decimal text of a number: an entered 7.50 shows as 7.5.
  function decimal(n) {
    return String(n);
  }

  // Escaped text with each line break kept as <br>.
  function lines(s) {
    return esc(s).replace(/\r\n|\r|\n/g, '<br>');
  }

  // encodeURIComponent throws on lone surrogates; a pasted broken character
  // becomes U+FFFD instead of stopping the share. (In a /u pattern a paired
  // surrogate is one code point, so \p{Cs} matches only lone halves.)
  function uri(s) {
    return encodeURIComponent(String(s).replace(/\p{Cs}/gu, '\uFFFD'));
  }

  // A command's rejection as text: the bridge rejects with the text itself.
  function errorText(e) {
    if (typeof e === 'string') return e;
    if (e && typeof e.message === 'string') return e.message;
    return String(e);
  }

  return { amount: amount, money2: money2, decimal: decimal, lines: lines, uri: uri, errorText: errorText };
})();

function fmt(amount, code) {
  return sym(code) + Format.money2(Format.amount(amount));
}

function statusClass(status) {
  return 'b-' + (status ? status : 'draft');
}

// ===========================================================================
// THE QUOTE MODEL (pure)
// ===========================================================================
// A quote record has the keys of save_quote / get_quote; its `items` is the
// line-items JSON text. Rows hold `qty` and `price` as numbers or as the
// numeric text a field reported ("" when cleared); every reader takes both.

var QuoteModel = (function () {
  var STATUSES = ['draft', 'sent', 'accepted', 'declined', 'expired'];
  var DEFAULT_ITEMS = '[{"description":"","qty":1,"price":0}]';

  function newRow() {
    return { description: '', qty: 1, price: 0 };
  }

  // A line's quantity or price: empty or absent takes the default, numbers and
  // numeric texts are both accepted, anything else reads as 0.
  function readNum(v, dflt) {
    if (v === null || v === undefined || v === '') return dflt;
    var n = typeof v === 'number' ? v : parseFloat(String(v));
    return isNaN(n) ? 0 : n;
  }

  // A cleared quantity counts as 1, while "0" is a zero quantity.
  function lineTotal(row) {
    return readNum(row.qty, 1) * readNum(row.price, 0);
  }

  // The rows of a line-items text; an empty text gives the one default row.
  // Returns null for a text that is not an array of row objects.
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

  // The totals rule over `rows` with the record's discount and tax. Nothing
  // is rounded on the way. A flat discount above the subtotal floors the
  // amount at 0, and the tax applies after the discount. Out-of-range
  // discount or tax values (a negative discount) are used as they are: the
  // fields' limits bound only their spin buttons, deliberately.
  function totals(rows, q) {
    var S = 0;
    for (var i = 0; i < rows.length; i++) S += lineTotal(rows[i]);
    var D = readNum(q.discount_value, 0);
    var type = txt(q.discount_type) || 'percent';
    var discount = type === 'flat' ? D : S * (D / 100);
    var A = S - discount;
    if (A < 0) A = 0;
    var T = readNum(q.tax, 0);
    var taxAmount = A * (T / 100);
    return { S: S, D: D, type: type, discount: discount, A: A, T: T, taxAmount: taxAmount, total: A + taxAmount };
  }

  // A stored amount: rounded as its money text shows it, read back as a number.
  function roundMoney(n) {
    return Number(Format.money2(n));
  }

  // The number for a new quote: the prefix ("QT-" when empty) and one more
  // than the largest number among `list`, at least four digits. Deliberately
  // the largest of all quotes (the core numbers a duplicate from the newest),
  // read from every digit of the quote number, a prefix's digits included
  // (Q2-0001 gives Q2-20002); two unsaved new quotes get the same number.
  function nextNumber(list, prefix) {
    prefix = txt(prefix) || 'QT-';
    var max = 0n;
    for (var i = 0; i < list.length; i++) {
      var digits = txt(list[i].quote_number).replace(/[^0-9]/g, '');
      if (digits) {
        var n = BigInt(digits);
        if (n > max) max = n;
      }
    }
    return prefix + (max + 1n).toString().padStart(4, '0');
  }

  // The record a new quote starts from; every other field starts empty.
  function fresh(number, date, currency) {
    return {
      quote_number: number,
      quote_date: date,
      status: 'draft',
      items: DEFAULT_ITEMS,
      currency: currency,
      discount_type: 'percent',
      discount_value: 0,
      tax: 0
    };
  }

  // The name a message gives a line's number field: "Unit Price on line 2".
  function fieldLabel(key, index) {
    return (key === 'qty' ? 'Qty' : 'Unit Price') + ' on line ' + (index + 1);
  }

  // The refusal for number fields whose text is not a number, named by label
  // (a number field reports such text as empty, which would count as 0).
  function notANumber(labels) {
    return 'Not a number: ' + labels.join(', ') + '. Type digits with a "." for decimals, for example 1.5.';
  }

  // Why the quote of `rows` with the discount and tax of `q` cannot be saved,
  // or null when it can. `unreadable` labels the number fields whose text is
  // not a number. Amounts past the largest double are refused: they would
  // show and store as 0.
  function saveProblem(rows, q, unreadable) {
    if (unreadable && unreadable.length) return notANumber(unreadable);
    var parts = [];
    for (var i = 0; i < rows.length; i++) {
      if (!isFinite(lineTotal(rows[i]))) parts.push('line ' + (i + 1));
    }
    var t = totals(rows, q);
    if (!isFinite(t.S)) parts.push('subtotal');
    if (!isFinite(t.total)) parts.push('total');
    if (!parts.length) return null;
    return 'The amounts are too large to work out (' + parts.join(', ') + '). Check the quantities and prices.';
  }

  function find(list, id) {
    for (var i = 0; i < list.length; i++) {
      if (Number(list[i].id) === Number(id)) return list[i];
    }
    return null;
  }

  return {
    STATUSES: STATUSES, DEFAULT_ITEMS: DEFAULT_ITEMS, newRow: newRow, readNum: readNum, lineTotal: lineTotal,
    parseItems: parseItems, totals: totals, roundMoney: roundMoney, nextNumber: nextNumber, fresh: fresh, find: find,
    fieldLabel: fieldLabel, notANumber: notANumber, saveProblem: saveProblem
  };
})();

// ===========================================================================
// THE PAGE FRAME: element access and the toast
// ===========================================================================

function el(id) { return document.getElementById(id); }

// Each message sets its own timer: deliberately, a newer message does not
// cancel an older one's, so it may be hidden early.
function showToast(msg) {
  var t = el('toast');
  t.textContent = msg;
  t.classList.add('show');
  setTimeout(function () { t.classList.remove('show'); }, 2500);
}

// ===========================================================================
// THE LIST VIEW
// ===========================================================================
// Long lists are drawn as a window of items around the visible part, between
// two spacers that stand for the rest, so a keystroke or a scroll only lays
// out a few dozen items however many quotes there are. Items all have one
// height (every line is a single, clipped line), measured from a drawn item.

var ListView = {
  TOOLKIT_URL: 'https://marrowfield.app/toolkit',
  loadError: null,         // why the last load of the list failed; null once one worked
  FULL_LIMIT: 60,          // up to this many items are drawn whole
  OVERSCAN: 10,
  // The list arrives in pages by id: a first one that fills the screen, drawn
  // at once, then large ones (about 2 MB of reply each; fewer round trips and
  // redraws save more than a larger page costs), each appended and
  // drawn while the next is on its way, so a long list never holds the page
  // in one piece of work and the window answers input between pages.
  // The program reads the first pages ahead in these sizes (kListFirstPage,
  // kListPage in host/src/core/commands.h): change both together, or the
  // read-ahead goes unused.
  FIRST_PAGE: 100,
  PAGE: 50000,
  // While pages arrive the list is drawn again at most this often (and
  // after the last): each drawing repaints the list area in software, which
  // took a third of the time per page; the screen shows the newest quotes,
  // which later pages do not change, so only the counts and the scroll bar lag.
  DRAW_EVERY_MS: 250,
  loading: null,           // the running load's promise; null when none runs
  loadGen: 0,              // bumped by every load, so a load that was overtaken stops
  version: 0,              // bumped whenever a record of `quotes` is put or dropped
  // Status counts of `quotes`, and its lower-case search texts once a search
  // has needed them; both kept in step as pages arrive and records are put
  // or dropped, so neither a page nor a save rescans every quote.
  index: { of: null, n: 0, counts: null, names: null, numbers: null },
  filtered: null,          // the last filtered list: { of, version, n, query, filter, list }
  itemHtml: new WeakMap(), // list record -> { cur, html } of its item
  view: [],                // the filtered list as last drawn
  drawn: null,             // {from, to} of the drawn items, or null when all are drawn
  itemHeight: 0,
  focusId: null,           // the id of the item that takes Tab into the list

  tally: function (counts, status, by) {
    if (status === 'draft' || status === 'sent' || status === 'accepted' || status === 'declined') counts[status] += by;
  },

  // The index of `quotes`, brought up to its length: records appended since
  // the last call are counted (and their search texts added, if made).
  quoteIndex: function () {
    var idx = ListView.index;
    if (idx.of !== quotes) {
      idx = ListView.index = {
        of: quotes, n: 0, counts: { draft: 0, sent: 0, accepted: 0, declined: 0 }, names: null, numbers: null
      };
    }
    console.assert(idx.n <= quotes.length, 'list index ahead of the list');
    for (; idx.n < quotes.length; idx.n++) {
      var q = quotes[idx.n];
      ListView.tally(idx.counts, q.status, 1);
      if (idx.names) {
        idx.names.push(txt(q.customer_name).toLowerCase());
        idx.numbers.push(txt(q.quote_number).toLowerCase());
      }
    }
    return idx;
  },

  // The index with its search texts, made at the first search: most sessions
  // never search, and at a million quotes the texts cost a hundred megabytes.
  searchIndex: function () {
    var idx = ListView.quoteIndex();
    if (!idx.names) {
      var n = idx.n;
      idx.names = new Array(n);
      idx.numbers = new Array(n);
      for (var i = 0; i < n; i++) {
        idx.names[i] = txt(quotes[i].customer_name).toLowerCase();
        idx.numbers[i] = txt(quotes[i].quote_number).toLowerCase();
      }
    }
    return idx;
  },

  // Where quote `id` is in `quotes` (ids descending), or where it would go.
  position: function (id) {
    var lo = 0;
    var hi = quotes.length;
    while (lo < hi) {
      var mid = (lo + hi) >>> 1;
      if (Number(quotes[mid].id) > id) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  },

  // Puts list record `r` into `quotes` in its place by id, over the record
  // of the same id if there is one, keeping the index in step.
  put: function (r) {
    var idx = ListView.quoteIndex();
    var id = Number(r.id);
    var at = ListView.position(id);
    var name = idx.names ? txt(r.customer_name).toLowerCase() : null;
    var number = idx.names ? txt(r.quote_number).toLowerCase() : null;
    if (at < quotes.length && Number(quotes[at].id) === id) {
      ListView.tally(idx.counts, quotes[at].status, -1);
      quotes[at] = r;
      if (idx.names) { idx.names[at] = name; idx.numbers[at] = number; }
    } else {
      quotes.splice(at, 0, r);
      idx.n++;
      if (idx.names) { idx.names.splice(at, 0, name); idx.numbers.splice(at, 0, number); }
    }
    ListView.tally(idx.counts, r.status, 1);
    ListView.version++;
  },

  // Takes quote `id` out of `quotes`, if it is there.
  drop: function (id) {
    var idx = ListView.quoteIndex();
    id = Number(id);
    var at = ListView.position(id);
    if (at >= quotes.length || Number(quotes[at].id) !== id) return;
    ListView.tally(idx.counts, quotes[at].status, -1);
    quotes.splice(at, 1);
    idx.n--;
    if (idx.names) { idx.names.splice(at, 1); idx.numbers.splice(at, 1); }
    ListView.version++;
  },

  // The list records of a page as list_quotes_page sends it: numbers as an
  // array per key; texts as each distinct text once and a reference per
  // record, or, where most of them differ (quote numbers), as a plain array.
  // Records that repeat a text share its one string, which at a million
  // quotes saves hundreds of megabytes. Key order as list_quotes'. Appended
  // to `into` when given (a page-sized array between cost a copy per page),
  // else to a new array; returns that array. A malformed page throws before
  // any record is appended.
  pageRecords: function (c, into) {
    var out = into || [];
    var ids = c && c.id;
    if (!Array.isArray(ids)) return out;
    var n = ids.length;
    // [texts, refs]: refs null for a plain column.
    var col = function (key) {
      var t = c[key];
      if (Array.isArray(t) && t.length === n) return [t, null];
      if (!t || !Array.isArray(t.texts) || typeof t.refs !== 'string' || !(t.width >= 1 && t.width <= 3) ||
          t.refs.length !== n * t.width) {
        throw new Error('the list page is malformed at ' + key);
      }
      return [t.texts, ListView.refsOf(t.refs, t.width, n, t.texts.length, key)];
    };
    var number = col('quote_number'), name = col('customer_name'), date = col('quote_date');
    var valid = col('valid_until'), status = col('status'), currency = col('currency');
    var total = c.total;
    if (!Array.isArray(total) || total.length !== n) throw new Error('the list page is malformed at total');
    // Straight into one object literal per record (no column arrays between):
    // every record gets the same shape, in list_quotes' key order.
    var nt = number[0], nr = number[1], ct = name[0], cr = name[1], dt = date[0], dr = date[1];
    var vt = valid[0], vr = valid[1], st = status[0], sr = status[1], yt = currency[0], yr = currency[1];
    for (var i = 0, at = out.length; i < n; i++) {
      out[at + i] = {
        id: ids[i], quote_number: nr ? nt[nr[i]] : nt[i], customer_name: cr ? ct[cr[i]] : ct[i],
        quote_date: dr ? dt[dr[i]] : dt[i], valid_until: vr ? vt[vr[i]] : vt[i], total: total[i],
        status: sr ? st[sr[i]] : st[i], currency: yr ? yt[yr[i]] : yt[i]
      };
    }
    return out;
  },

  // A text column's references: `n` numbers of `width` base64url digits
  // each (most significant first), each below `count`.
  refsOf: function (text, width, n, count, key) {
    var digit = ListView.refDigits;
    if (!digit) {
      digit = ListView.refDigits = new Int8Array(128).fill(-1);
      var alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
      for (var a = 0; a < 64; a++) digit[alphabet.charCodeAt(a)] = a;
    }
    var refs = new Int32Array(n);
    var bad = false;
    for (var i = 0, at = 0; i < n; i++) {
      var ref = 0;
      for (var d = 0; d < width; d++) {
        var code = text.charCodeAt(at++);
        var v = code < 128 ? digit[code] : -1;
        bad = bad || v < 0;
        ref = ref * 64 + v;
      }
      refs[i] = ref;
      bad = bad || ref >= count;
    }
    if (bad) throw new Error('the list page is malformed at ' + key);
    return refs;
  },
  refDigits: null,

  // Loads the list page by page into a new array, which becomes `quotes`
  // with the first page. Each large page is asked for before the one in hand
  // is read, so the backend sends while the page works; the first of them
  // from the frame that paints the first screen, so it comes while that
  // frame paints, and it is read once that is painted (read before, it
  // would hold the first screen back). Pages are drawn at most every
  // DRAW_EVERY_MS and after the last. Stops when a newer load has started.
  loadPages: async function (gen, firstPage) {
    var fresh = null;
    var drawnAt = 0;
    var limit = ListView.FIRST_PAGE;
    var next = firstPage || DB.listQuotesPage(null, limit);
    try {
      for (;;) {
        var cols = await next;
        if (gen !== ListView.loadGen) return;
        var n = cols && Array.isArray(cols.id) ? cols.id.length : 0;
        var more = n === limit && n > 0;
        var last = more ? Number(cols.id[n - 1]) : null;
        limit = ListView.PAGE;
        if (more && fresh !== null) next = DB.listQuotesPage(last, limit);
        var first = fresh === null;
        fresh = ListView.pageRecords(cols, fresh);
        if (first) {
          quotes = fresh;
          ListView.loadError = null;
          reveal();
          applyFilters();
          document.dispatchEvent(new Event('quotes-list-first-screen'));  // start-up trace
          if (!more) return;
          await ListView.painted(function () {
            if (gen === ListView.loadGen) next = DB.listQuotesPage(last, limit);
          });
          if (gen !== ListView.loadGen) return;
          drawnAt = performance.now();
        } else if (!more || performance.now() - drawnAt >= ListView.DRAW_EVERY_MS) {
          applyFilters();
          drawnAt = performance.now();
        }
        if (!more) return;
      }
    } catch (e) {
      if (gen !== ListView.loadGen) return;
      console.error('Could not load quotes:', e);
      quotes = [];
      ListView.loadError = Format.errorText(e);
      reveal();
      applyFilters();
    }
  },

  // Runs `during` in the frame that paints what is in the DOM, before the
  // paint (the frame's work is one task, so a reply it asks for is read only
  // after the paint), and resolves in the frame after, once painted. In a
  // window that paints no frames, both after a short while.
  painted: function (during) {
    return new Promise(function (resolve) {
      var ran = false;
      var run = function () {
        if (!ran) { ran = true; during(); }
      };
      setTimeout(function () { run(); resolve(); }, 100);
      requestAnimationFrame(function () { run(); requestAnimationFrame(resolve); });
    });
  },

  // Everything of an item but its opening tag, which carries the selection mark.
  itemBody: function (q) {
    var cur = txt(q.currency) || bizData.currency;
    var c = ListView.itemHtml.get(q);
    if (c && c.cur === cur) return c.html;
    var id = Number(q.id);
    var status = txt(q.status);
    var html = ' data-id="' + id + '" onclick="loadQuote(' + id + ')">' +
      '<div class="qi-top"><span class="qi-num">' + esc(txt(q.quote_number) || 'Draft') + '</span>' +
      '<span class="badge ' + esc(statusClass(status)) + '">' + esc(status || 'draft') + '</span></div>' +
      '<div class="qi-cust">' + esc(txt(q.customer_name) || 'No customer') + '</div>' +
      '<div class="qi-meta"><span>' + esc(q.quote_date) + '</span><span class="qi-total">' + esc(fmt(q.total, cur)) + '</span></div>' +
      '</div>';
    ListView.itemHtml.set(q, { cur: cur, html: html });
    return html;
  },

  // One item takes Tab (roving tabindex): the one last focused, else the
  // selected one, else the first drawn; the others are reached by arrow keys.
  itemsHTML: function (list, from, to) {
    var parts = new Array(to - from);
    var sel = currentId === null ? null : Number(currentId);
    var tabId = ListView.tabTarget(list, from, to, sel);
    for (var j = from; j < to; j++) {
      var q = list[j];
      var id = Number(q.id);
      parts[j - from] = (sel !== null && id === sel ? '<div class="qi selected" aria-selected="true"' : '<div class="qi" aria-selected="false"') +
        ' role="option" tabindex="' + (id === tabId ? '0' : '-1') + '"' + ListView.itemBody(q);
    }
    return parts.join('');
  },

  tabTarget: function (list, from, to, sel) {
    var fallback = null;
    var hasSel = false;
    for (var j = from; j < to; j++) {
      var id = Number(list[j].id);
      if (id === ListView.focusId) return id;
      if (id === sel) hasSel = true;
      if (fallback === null) fallback = id;
    }
    return hasSel ? sel : fallback;
  },

  // Moves the selection mark, and the Tab stop where it follows the
  // selection, to `currentId` among the drawn items without drawing them
  // again: opening a quote changes nothing else in the list.
  markSelected: function () {
    var list = ListView.view;
    var drawn = ListView.drawn;
    var sel = currentId === null ? null : Number(currentId);
    var tabId = ListView.tabTarget(list, drawn ? drawn.from : 0, drawn ? drawn.to : list.length, sel);
    var items = el('quoteList').querySelectorAll('.qi');
    for (var k = 0; k < items.length; k++) {
      var id = Number(items[k].getAttribute('data-id'));
      items[k].classList.toggle('selected', id === sel);
      items[k].setAttribute('aria-selected', id === sel ? 'true' : 'false');
      items[k].setAttribute('tabindex', id === tabId ? '0' : '-1');
    }
  },

  // The drawn item of quote `id`, or null.
  itemEl: function (id) {
    return el('quoteList').querySelector('.qi[data-id="' + Number(id) + '"]');
  },

  // Replaces the list's markup; a focused item gets its focus back when it
  // is drawn again, else the list itself keeps it so the arrow keys go on.
  replace: function (box, html) {
    var active = document.activeElement;
    var hadFocus = active && (active === box || box.contains(active));
    box.innerHTML = html;
    if (!hadFocus) return;
    var item = ListView.focusId !== null ? ListView.itemEl(ListView.focusId) : null;
    if (item) item.focus({ preventScroll: true });
    else box.focus({ preventScroll: true });
  },

  // Moves the focus to item `index` of the drawn view, scrolling it in.
  focusIndex: function (index) {
    var list = ListView.view;
    if (!list.length) return;
    index = Math.max(0, Math.min(list.length - 1, index));
    var id = Number(list[index].id);
    ListView.focusId = id;
    var box = el('quoteList');
    if (ListView.drawn) {
      var h = ListView.itemHeight || 80;
      var top = index * h;
      if (top < box.scrollTop) box.scrollTop = top;
      else if (top + h > box.scrollTop + box.clientHeight) box.scrollTop = top + h - box.clientHeight;
      // The scroll event comes later; draw the window for the new place now.
      ListView.drawWindow(true);
    }
    var item = ListView.itemEl(id);
    if (!item) return;
    var old = box.querySelectorAll('.qi[tabindex="0"]');
    for (var k = 0; k < old.length; k++) old[k].setAttribute('tabindex', '-1');
    item.setAttribute('tabindex', '0');
    item.focus({ preventScroll: !!ListView.drawn });
    if (!ListView.drawn) item.scrollIntoView({ block: 'nearest' });
  },

  // Up and Down, Page Up and Page Down, Home and End move between items;
  // Enter and Space open the focused one.
  onKeyDown: function (ev) {
    if (ev.altKey || ev.ctrlKey || ev.metaKey) return;
    var list = ListView.view;
    if (!list.length) return;
    var at = -1;
    if (ListView.focusId !== null) {
      for (var i = 0; i < list.length; i++) if (Number(list[i].id) === ListView.focusId) { at = i; break; }
    }
    var page = Math.max(1, Math.floor(el('quoteList').clientHeight / (ListView.itemHeight || 80)) - 1);
    var to;
    switch (ev.key) {
      case 'ArrowDown': to = at + 1; break;
      case 'ArrowUp': to = at < 0 ? 0 : at - 1; break;
      case 'PageDown': to = at + page; break;
      case 'PageUp': to = at - page; break;
      case 'Home': to = 0; break;
      case 'End': to = list.length - 1; break;
      case 'Enter':
      case ' ':
        if (at < 0 || !ev.target.classList.contains('qi')) return;
        ev.preventDefault();
        loadQuote(ListView.focusId);
        return;
      default: return;
    }
    ev.preventDefault();
    ListView.focusIndex(to);
  },

  onFocusIn: function (ev) {
    var item = ev.target.closest && ev.target.closest('.qi');
    if (item) ListView.focusId = Number(item.getAttribute('data-id'));
  },

  drawWindow: function (force) {
    var box = el('quoteList');
    var list = ListView.view;
    var h = ListView.itemHeight || 80;
    var visible = Math.ceil((box.clientHeight || 600) / h);
    var first = Math.floor(box.scrollTop / h);
    var drawn = ListView.drawn;
    if (!force && drawn && first - ListView.OVERSCAN / 3 >= drawn.from &&
        first + visible + ListView.OVERSCAN / 3 <= drawn.to) {
      return;
    }
    var from = Math.max(0, first - ListView.OVERSCAN);
    var to = Math.min(list.length, first + visible + ListView.OVERSCAN);
    if (to <= from) {
      from = Math.max(0, list.length - visible - ListView.OVERSCAN);
      to = list.length;
    }
    ListView.drawn = { from: from, to: to };
    ListView.replace(box, '<div class="qi-spacer" style="height:' + (from * h) + 'px"></div>' +
      ListView.itemsHTML(list, from, to) +
      '<div class="qi-spacer" style="height:' + ((list.length - to) * h) + 'px"></div>');
    if (!ListView.itemHeight) {
      var item = box.querySelector('.qi');
      if (item && item.offsetHeight) {
        ListView.itemHeight = item.offsetHeight;
        if (ListView.itemHeight !== h) ListView.drawWindow(true);
      }
    }
  },

  onScroll: function () {
    if (ListView.drawn) ListView.drawWindow(false);
  }
};

// A failed load leaves `quotes` empty and keeps the reason in
// ListView.loadError (null after a load that worked): the list area shows it
// instead of an empty list, and nothing numbers or reports from the empty one.
// A failure of any page fails the whole load. Resolves when the whole list
// is loaded and drawn (or a newer load took over).
function loadList(firstPage) {
  var gen = ++ListView.loadGen;
  var run = ListView.loadPages(gen, firstPage).then(function () {
    if (ListView.loadGen === gen) ListView.loading = null;
  });
  ListView.loading = run;
  return run;
}

// Resolves once no load of the list is running.
async function listSettled() {
  while (ListView.loading) await ListView.loading;
}

// Runs `then` on the whole list once it has loaded, at once when the last
// load worked; after a failure the load is tried once more, and `otherwise`
// runs if it fails again.
function withLoadedList(then, otherwise) {
  return listSettled().then(function () {
    if (ListView.loadError === null) return then();
    return loadList().then(function () {
      return ListView.loadError === null ? then() : otherwise(ListView.loadError);
    });
  });
}

// Brings the list up to date after quote `id` was saved or duplicated, or
// deleted (`gone`), without loading every quote again: its record is read on
// its own and put in its place by id (a quote that is not stored is taken
// out). A load under way finishes first, as its later pages already read
// the change; a list that failed, or a record that cannot be read, is
// loaded again whole.
async function refreshQuote(id, gone) {
  await listSettled();
  var gen = ListView.loadGen;
  if (ListView.loadError !== null) return loadList();
  var r = null;
  if (!gone) {
    try {
      r = await DB.getListRecord(id);
    } catch (e) {
      console.error('Could not read the saved quote for the list:', e);
      return loadList();
    }
    // A load that started meanwhile read the change itself.
    if (gen !== ListView.loadGen) return listSettled();
    if (r !== null && !(r && typeof r === 'object' && Number(r.id) === Number(id))) return loadList();
  }
  if (r === null) ListView.drop(id);
  else ListView.put(r);
  applyFilters();
}

function filterList() {
  applyFilters();
}

// The query is deliberately not trimmed: a trailing space is part of it.
// While the list loads, the last filtered list is extended by the new page
// alone rather than filtered again from the start.
function applyFilters() {
  var query = (el('searchInput').value || '').toLowerCase();
  var all = currentFilter === 'all';
  var list = quotes;
  if (!all || query) {
    var f = ListView.filtered;
    var from = 0;
    if (f && f.of === quotes && f.version === ListView.version && f.query === query &&
        f.filter === currentFilter && f.n <= quotes.length) {
      list = f.list;
      from = f.n;
    } else {
      list = [];
    }
    var idx = query ? ListView.searchIndex() : null;
    for (var i = from; i < quotes.length; i++) {
      if (!all && quotes[i].status !== currentFilter) continue;
      if (query && idx.names[i].indexOf(query) === -1 && idx.numbers[i].indexOf(query) === -1) continue;
      list.push(quotes[i]);
    }
    ListView.filtered = { of: quotes, version: ListView.version, n: quotes.length, query: query, filter: currentFilter, list: list };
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

// The counts are of all quotes, whatever the search and the tab.
function renderList(list) {
  if (ListView.loadError !== null) {
    renderListFailure(ListView.loadError);
    return;
  }
  var counts = ListView.quoteIndex().counts;
  el('cAll').textContent = String(quotes.length);
  el('cDraft').textContent = String(counts.draft);
  el('cSent').textContent = String(counts.sent);
  el('cAccepted').textContent = String(counts.accepted);
  el('cDeclined').textContent = String(counts.declined);

  var box = el('quoteList');
  ListView.view = list;
  if (!list.length) {
    ListView.drawn = null;
    ListView.replace(box, '<div class="empty">No quotes match this filter.</div>');
    return;
  }
  if (list.length <= ListView.FULL_LIMIT) {
    ListView.drawn = null;
    ListView.replace(box, ListView.itemsHTML(list, 0, list.length));
    return;
  }
  ListView.drawWindow(true);
}

// Counts of a list that did not load would read as "no quotes": they show a
// dash, and the list area says why, with a way to try again.
function renderListFailure(reason) {
  ['cAll', 'cDraft', 'cSent', 'cAccepted', 'cDeclined'].forEach(function (id) { el(id).textContent = '–'; });
  ListView.view = [];
  ListView.drawn = null;
  el('quoteList').innerHTML = '<div class="list-error" role="alert">Could not load quotes: ' + esc(reason) +
    '<button class="btn btn-secondary btn-sm" onclick="loadList()">Try again</button></div>';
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
  DB.openUrl(ListView.TOOLKIT_URL).catch(function () {});
}

// ===========================================================================
// THE EDITOR
// ===========================================================================
// The editor keeps its quote as a plain record (Editor.quote). renderForm is
// the one place a record is drawn into the form; Editor.read is the one place
// the form is read back into a record. Totals, saving and printing all work
// from what Editor.read returns.

var Editor = {
  quote: null,             // the record last drawn or read
  gen: 0,                  // bumped whenever the editor is drawn or ends; lets a late reply see it
  itemsUnreadable: false,  // the drawn record's line-items text could not be read
  savePending: null,       // the running save's promise, until the quote is stored
  // Row fields whose text was not a number: row -> { qty, price } set to true.
  // A number field reports such text as empty; redrawing the rows would
  // otherwise show the row's default in its place and count it silently.
  unreadableRows: new Map(),
  customersError: null,    // why the last list_customers failed; null once one answered
  // Rows whose quantity or price was typed since they were drawn: the only
  // ones whose fields can differ from what drawing them would show.
  typedRows: new Set(),

  field: function (id) {
    var f = el(id);
    return f ? f.value : '';
  },

  number: function (id) {
    var n = parseFloat(Editor.field(id));
    return isNaN(n) ? 0 : n;
  },

  currency: function () {
    return Editor.field('fCurrency') || 'USD';
  },

  // `now`'s local calendar date as YYYY-MM-DD, as duplicates and the export
  // file name are dated (toISOString would give the UTC date, a day off in
  // the evening west of Greenwich).
  localDate: function (now) {
    return String(now.getFullYear()).padStart(4, '0') + '-' + String(now.getMonth() + 1).padStart(2, '0') + '-' +
      String(now.getDate()).padStart(2, '0');
  },

  // The field a drawn form starts in.
  FIRST_FIELD: 'fNum',

  customerOptions: function () {
    return customerCache.map(function (c) {
      return '<option value="' + esc(c && c.name) + '"></option>';
    }).join('');
  },

  // An amount for the editor's totals; one past the largest double is not
  // shown as 0.
  amountText: function (symbol, n) {
    return isFinite(n) ? symbol + Format.money2(n) : 'Too large';
  },

  // Marks a number field whose text is not a number, for sight and for
  // assistive technology.
  markNumber: function (f, bad) {
    f.classList.toggle('invalid', bad);
    if (bad) f.setAttribute('aria-invalid', 'true');
    else f.removeAttribute('aria-invalid');
  },

  // Every input event of a number field, in the editor or a dialog, after the
  // field's own handler: marks it, and remembers a row field's state.
  onNumberInput: function (ev) {
    var f = ev.target;
    if (!f || f.tagName !== 'INPUT' || f.type !== 'number') return;
    var bad = !!(f.validity && f.validity.badInput);
    Editor.markNumber(f, bad);
    var tr = f.closest('tr');
    var body = el('itemsBody');
    if (!tr || !body || tr.parentNode !== body) return;
    var row = _items[Editor.rowOf(f)];
    var key = f.classList.contains('f-qty') ? 'qty' : f.classList.contains('f-price') ? 'price' : null;
    if (!row || !key) return;
    var marks = Editor.unreadableRows.get(row) || {};
    if (bad) marks[key] = true;
    else delete marks[key];
    if (marks.qty || marks.price) Editor.unreadableRows.set(row, marks);
    else Editor.unreadableRows.delete(row);
  },

  // Labels of the editor's number fields whose text is not a number, marking
  // each; rows in their order, then the discount and the tax.
  unreadable: function () {
    var labels = [];
    var body = el('itemsBody');
    for (var i = 0; i < _items.length; i++) {
      var marks = Editor.unreadableRows.get(_items[i]) || {};
      var tr = body && Editor.rowTr(body, i);
      ['qty', 'price'].forEach(function (key) {
        var f = tr && tr.querySelector('.f-' + key);
        var bad = !!marks[key] || !!(f && f.validity && f.validity.badInput);
        if (f) Editor.markNumber(f, bad);
        if (bad) labels.push(QuoteModel.fieldLabel(key, i));
      });
    }
    [['fDiscVal', 'Discount'], ['fTax', 'Tax %']].forEach(function (pair) {
      var f = el(pair[0]);
      if (f && f.validity && f.validity.badInput) {
        Editor.markNumber(f, true);
        labels.push(pair[1]);
      }
    });
    return labels;
  },

  placeholderHTML: function (text) {
    return '<div class="placeholder"><div class="ph-icon">📋</div><div class="ph-text">' + esc(text) + '</div></div>';
  },

  // The form as a quote record, in the key order save_quote is sent; a
  // missing field reads as empty. Subtotal and total by the totals rule.
  read: function () {
    var f = Editor.field;
    var q = {
      id: currentId !== null ? currentId : 0,
      quote_number: f('fNum'),
      customer_name: f('fCustName'),
      customer_email: f('fCustEmail'),
      customer_phone: f('fCustPhone'),
      customer_address: f('fCustAddr'),
      quote_date: f('fDate'),
      valid_until: f('fValid'),
      items: JSON.stringify(_items),
      subtotal: 0,
      tax: Editor.number('fTax'),
      total: 0,
      notes: Editor.notesText(),
      currency: f('fCurrency'),
      discount_type: f('fDiscType') || 'percent',
      discount_value: Editor.number('fDiscVal'),
      status: f('fStatus')
    };
    var t = QuoteModel.totals(_items, q);
    q.subtotal = QuoteModel.roundMoney(t.S);
    q.total = QuoteModel.roundMoney(t.total);
    Editor.quote = q;
    return q;
  },

  // The record's currency, else the business currency, else USD.
  currencyFor: function (q) {
    var c = txt(q.currency);
    if (c) return c;
    return txt(bizData.currency) || 'USD';
  },

  // The one place the DOM is drawn from a record; rows and totals come after.
  formHTML: function (q) {
    var cur = Editor.currencyFor(q);
    var curOptions = Object.keys(CURRENCY_SYMBOLS).map(function (code) {
      return '<option value="' + code + '"' + (code === cur ? ' selected' : '') + '>' + esc(code + ' ' + CURRENCY_SYMBOLS[code]) + '</option>';
    });
    // A code outside the table stays selectable so saving does not change it.
    if (!Object.prototype.hasOwnProperty.call(CURRENCY_SYMBOLS, cur)) {
      curOptions.push('<option value="' + esc(cur) + '" selected>' + esc(cur) + '</option>');
    }
    var status = txt(q.status);
    if (QuoteModel.STATUSES.indexOf(status) === -1) status = 'draft';
    var statusOptions = QuoteModel.STATUSES.map(function (s) {
      return '<option value="' + s + '"' + (s === status ? ' selected' : '') + '>' + s.charAt(0).toUpperCase() + s.slice(1) + '</option>';
    }).join('');
    var flat = txt(q.discount_type) === 'flat';
    var saved = currentId !== null;
    var id = Number(currentId);
    var readNum = QuoteModel.readNum;

    return '<div class="editor">' +
      '<div class="card">' +
        '<div class="card-head"><h3 class="card-title">Quote Details</h3>' +
          '<div class="head-controls"><select id="fCurrency" aria-label="Currency" onchange="renderRows();calcTotals()">' + curOptions.join('') + '</select>' +
          '<select id="fStatus" aria-label="Status">' + statusOptions + '</select></div></div>' +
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
          '<div><label for="fCustName">Name</label><input type="text" id="fCustName" list="custList" autocomplete="off" oninput="autofillCustomer(this.value)" value="' + esc(q.customer_name) + '"></div>' +
          '<div><label for="fCustEmail">Email</label><input type="email" id="fCustEmail" value="' + esc(q.customer_email) + '"></div>' +
          '<div><label for="fCustPhone">Phone</label><input type="text" id="fCustPhone" value="' + esc(q.customer_phone) + '"></div>' +
          '<div><label for="fCustAddr">Address</label><input type="text" id="fCustAddr" value="' + esc(q.customer_address) + '"></div>' +
        '</div>' +
      '</div>' +
      '<div class="card">' +
        '<h3 class="card-title">Line Items</h3>' +
        (Editor.itemsUnreadable ? '<div class="items-note">The saved line items of this quote could not be read. They stay as stored until this quote is saved (sharing a draft saves it too); saving stores the rows shown here.</div>' : '') +
        '<table class="items-table"><thead><tr><th>Description</th><th>Qty</th><th>Unit Price</th><th>Total</th><th class="col-x"></th></tr></thead>' +
        '<tbody id="itemsBody"></tbody></table>' +
        '<button class="add-row" onclick="addRow()">+ Add line item</button>' +
        '<div class="totals">' +
          '<div class="t-row"><span class="t-label">Subtotal</span><span class="t-val" id="tSub"></span></div>' +
          '<div class="t-row"><span class="t-label">Discount</span><span class="t-val">' +
            '<input type="number" id="fDiscVal" class="f-disc" aria-label="Discount" min="0" step="0.01" value="' + esc(readNum(q.discount_value, 0)) + '" oninput="calcTotals()">' +
            // The flat option keeps the symbol it was drawn with when the
            // currency changes; deliberate, it is redrawn with the form.
            '<select id="fDiscType" class="f-disctype" aria-label="Discount type" onchange="calcTotals()"><option value="percent"' + (flat ? '' : ' selected') + '>%</option>' +
            '<option value="flat"' + (flat ? ' selected' : '') + '>' + esc(sym(cur)) + '</option></select></span></div>' +
          '<div class="t-row"><span class="t-label">Tax %</span><span class="t-val">' +
            '<input type="number" id="fTax" class="f-tax" aria-label="Tax %" min="0" max="100" step="0.1" value="' + esc(readNum(q.tax, 0)) + '" oninput="calcTotals()"></span></div>' +
          '<div class="t-row grand"><span class="t-label">Total</span><span class="t-val" id="tTotal"></span></div>' +
        '</div>' +
      '</div>' +
      '<div class="card">' + Editor.notesHeadHTML() +
        // Filled by property after drawing: as markup the parser would drop
        // a leading line break.
        '<textarea id="fNotes" aria-label="Notes / Terms" placeholder="Scope, terms, validity notes…"></textarea>' +
      '</div>' +
      '<div class="actions">' +
        '<button class="btn btn-primary" title="Save (Ctrl+S)" onclick="saveQuote()">Save Quote</button>' +
        '<button class="btn btn-secondary" title="Print (Ctrl+P)" onclick="printQuote()">Print / PDF</button>' +
        '<button class="btn btn-secondary" onclick="savePdf()">Save as PDF…</button>' +
        (saved
          ? '<button class="btn btn-secondary" onclick="emailQuote(' + id + ')">Email</button>' +
            '<button class="btn btn-secondary btn-wa" onclick="whatsappQuote(' + id + ')">WhatsApp</button>' +
            '<button class="btn btn-secondary" onclick="duplicateQuote(' + id + ')">Duplicate</button>' +
            '<button class="btn btn-danger btn-sm push-right" onclick="deleteQuote(' + id + ')">Delete</button>'
          : '') +
      '</div>' +
    '</div>';
  },

  // Notes longer than this many characters are shown one part at a time.
  // WebKit lays out a text area's whole text when it is drawn and again at
  // every keystroke, about a second per megabyte, so megabytes of notes in
  // one field would hold the window for a minute. A part lays out in a blink.
  NOTES_PART: 65536,
  // The drawn notes: `parts` joined are the notes; part `at` is in fNotes,
  // which showed `shown` when it was filled. Parts the user has not changed
  // are kept as they came, so saving gives back the notes exactly.
  notes: { parts: [''], at: 0, shown: '' },

  // `text` in parts of at most NOTES_PART characters whose concatenation is
  // `text`. A part ends after a line break near its end, else after a space,
  // else at its size, but never inside a surrogate pair or a CR LF.
  splitNotes: function (text) {
    var size = Editor.NOTES_PART;
    var parts = [];
    var from = 0;
    while (text.length - from > size) {
      var end = from + size;
      var cut = text.lastIndexOf('\n', end - 1) + 1;
      if (cut <= from + size / 2) cut = text.lastIndexOf(' ', end - 1) + 1;
      if (cut <= from + size / 2) {
        cut = end;
        var c = text.charCodeAt(cut - 1);
        if ((c >= 0xD800 && c <= 0xDBFF) || c === 13) cut--;
      }
      parts.push(text.slice(from, cut));
      from = cut;
    }
    parts.push(text.slice(from));
    return parts;
  },

  // The card's heading; long notes get the part they show and the buttons
  // to the others.
  notesHeadHTML: function () {
    var n = Editor.notes;
    if (n.parts.length < 2) return '<h3 class="card-title">Notes / Terms</h3>';
    return '<div class="card-head"><h3 class="card-title">Notes / Terms</h3>' +
      '<div class="head-controls">' +
        '<button class="btn btn-secondary btn-sm" id="notesPrev" onclick="showNotesPart(-1)">‹ Previous part</button>' +
        '<button class="btn btn-secondary btn-sm" id="notesNext" onclick="showNotesPart(1)">Next part ›</button></div></div>' +
      '<div class="items-note" id="notesPart" role="status"></div>';
  },

  // Puts part `k` of the notes into fNotes, keeping what was typed into the
  // part shown before. A field just drawn is at its top already: setting its
  // scroll position would lay the form out before its rows are in.
  showNotes: function (k, fresh) {
    var n = Editor.notes;
    var f = el('fNotes');
    if (!f) return;
    Editor.notesText();
    n.at = Math.max(0, Math.min(k, n.parts.length - 1));
    f.value = n.parts[n.at];
    n.shown = f.value;
    if (!fresh) f.scrollTop = 0;
    var label = el('notesPart');
    if (label) {
      var chars = n.parts.reduce(function (sum, p) { return sum + p.length; }, 0);
      label.textContent = 'These notes are long (' + chars.toLocaleString('en-US') + ' characters), so they are shown in parts: part ' +
        (n.at + 1) + ' of ' + n.parts.length + '. Saving keeps all parts.';
      el('notesPrev').disabled = n.at === 0;
      el('notesNext').disabled = n.at === n.parts.length - 1;
    }
  },

  // The whole notes, with what was typed into the part on show; empty
  // without an editor.
  notesText: function () {
    var n = Editor.notes;
    var f = el('fNotes');
    if (!f) return '';
    if (f.value !== n.shown) {
      n.parts[n.at] = f.value;
      n.shown = f.value;
    }
    return n.parts.length === 1 ? n.parts[0] : n.parts.join('');
  },

  // A row's handlers find their row's index when they run, so rows after a
  // removed one need no new handlers; only their labels are renumbered.
  rowHTML: function (row, i, symbol) {
    var qty = row.qty === null || row.qty === undefined || row.qty === '' ? 1 : row.qty;
    var n = i + 1;
    return '<tr>' +
      '<td><input type="text" list="catalogDL" aria-label="Description, line ' + n + '" value="' + esc(row.description) + '" oninput="updateRow(Editor.rowOf(this),\'description\',this.value)" onchange="pickCatalog(Editor.rowOf(this),this.value)"></td>' +
      '<td><input type="number" class="f-qty" aria-label="Quantity, line ' + n + '" min="0" value="' + esc(qty) + '" oninput="updateRow(Editor.rowOf(this),\'qty\',this.value)"></td>' +
      '<td><input type="number" class="f-price" aria-label="Unit price, line ' + n + '" min="0" step="0.01" value="' + esc(Format.money2(QuoteModel.readNum(row.price, 0))) + '" oninput="updateRow(Editor.rowOf(this),\'price\',this.value)"></td>' +
      '<td class="line-total">' + esc(Editor.amountText(symbol, QuoteModel.lineTotal(row))) + '</td>' +
      '<td><button class="row-x" title="Remove line" aria-label="Remove line ' + n + '" onclick="removeRow(Editor.rowOf(this))">×</button></td>' +
      '</tr>';
  },

  // The index in _items of the row that holds field `f`.
  rowOf: function (f) {
    return f.closest('tr').sectionRowIndex + (Editor.win ? Editor.win.from - 1 : 0);
  },

  // The drawn row of line `i` in the rows' table `body`; null when that line
  // is not drawn.
  rowTr: function (body, i) {
    var w = Editor.win;
    if (!w) return body.rows[i] || null;
    return i >= w.from && i < w.to ? body.rows[i - w.from + 1] : null;
  },

  // Quotes of more lines than this draw only the lines around the view, with
  // a spacer row above and below standing in for the others: WebKit takes
  // seconds to lay out thousands of rows of fields, and lays the whole table
  // out again when one row is added. Fewer lines are all drawn.
  WINDOW_FROM: 300,
  WINDOW_MARGIN: 30,       // lines drawn beyond each edge of the view
  // Lines drawn before a jump (opening, a line added far from the view) is
  // painted; each costs most of a millisecond to lay out, and the margins
  // come after the paint (fillSoon), where the user does not wait for them.
  WINDOW_FIRST: 8,
  // The drawn lines [from, to) and the height of one line in px, while the
  // lines are drawn in part; null while all are drawn.
  win: null,

  // Markup of lines [from, to).
  rowsHTML: function (from, to, symbol) {
    var html = [];
    for (var i = from; i < to; i++) html.push(Editor.rowHTML(_items[i], i, symbol));
    return html.join('');
  },

  gapHTML: function () {
    return '<tr class="rows-gap" aria-hidden="true"><td colspan="5" style="height:0;padding:0;border:0"></td></tr>';
  },

  // Draws lines [from, to) between the spacers of `body`, keeping the drawn
  // rows that stay (and so the focus in them), and sizes the spacers.
  setWindow: function (body, from, to) {
    var w = Editor.win;
    var s = sym(Editor.currency());
    var before = w.to - w.from;
    if (to <= w.from || from >= w.to) {
      for (var k = 0; k < before; k++) body.deleteRow(1);
      body.rows[0].insertAdjacentHTML('afterend', Editor.rowsHTML(from, to, s));
    } else {
      if (from > w.from) for (var a = w.from; a < from; a++) body.deleteRow(1);
      else if (from < w.from) body.rows[0].insertAdjacentHTML('afterend', Editor.rowsHTML(from, w.from, s));
      if (to < w.to) for (var b = to; b < w.to; b++) body.deleteRow(body.rows.length - 2);
      else if (to > w.to) body.rows[body.rows.length - 1].insertAdjacentHTML('beforebegin', Editor.rowsHTML(w.to, to, s));
    }
    w.from = from;
    w.to = to;
    if (Editor.unreadableRows.size) {
      for (var i = from; i < to; i++) Editor.showUnreadable(body.rows[i - from + 1], _items[i]);
    }
    Editor.sizeGaps(body);
  },

  sizeGaps: function (body) {
    var w = Editor.win;
    body.rows[0].cells[0].style.height = (w.from * w.height) + 'px';
    body.rows[body.rows.length - 1].cells[0].style.height = ((_items.length - w.to) * w.height) + 'px';
  },

  // The lines to draw for the view of mainArea as it is scrolled now, with
  // `margin` lines (WINDOW_MARGIN unless given) beyond each edge.
  wantedWindow: function (body, margin) {
    var w = Editor.win;
    if (margin === undefined) margin = Editor.WINDOW_MARGIN;
    var main = el('mainArea');
    var top = main.getBoundingClientRect().top - body.rows[0].getBoundingClientRect().top;
    // Lines [first, last) meet the view; a table starting below the view's
    // top (top < 0) shows fewer.
    var first = Math.max(0, Math.floor(top / w.height));
    var last = Math.max(0, Math.ceil((top + main.clientHeight) / w.height));
    var from = Math.max(0, Math.min(first, _items.length) - margin);
    var to = Math.min(_items.length, last + margin);
    return { from: Math.min(from, to), to: to };
  },

  // Draws the lines in view now unless `later` (the view is about to move),
  // and the margins once the next frame is painted too, so they hold up
  // neither the frame that shows the lines nor the one after it. Kept to the
  // editor that asked: a quote opened meanwhile has its own window.
  fillSoon: function (body, later) {
    var w = Editor.win;
    var want = later ? w : Editor.wantedWindow(body, 0);
    if (want.from < w.from || want.to > w.to) {
      var overlap = want.from <= w.to && want.to >= w.from;
      Editor.setWindow(body, overlap ? Math.min(want.from, w.from) : want.from, overlap ? Math.max(want.to, w.to) : want.to);
    }
    var gen = Editor.gen;
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        setTimeout(function () {
          if (gen === Editor.gen) Editor.onScroll();
        }, 0);
      });
    });
  },

  // Scrolling the editor brings the lines into view before they are seen.
  onScroll: function () {
    var body = el('itemsBody');
    if (!Editor.win || !body) return;
    var want = Editor.wantedWindow(body);
    var w = Editor.win;
    var slack = Editor.WINDOW_MARGIN / 3;
    if (Math.abs(want.from - w.from) < slack && Math.abs(want.to - w.to) < slack &&
        (want.to < _items.length || w.to === _items.length) && (want.from > 0 || w.from === 0)) return;
    Editor.setWindow(body, want.from, want.to);
  },

  // Gives the rows from `from` on the line numbers of their places.
  renumber: function (body, from) {
    var labels = ['Description, line ', 'Quantity, line ', 'Unit price, line '];
    var last = Editor.win ? Editor.win.to : body.rows.length;
    for (var i = from; i < last; i++) {
      var tr = Editor.rowTr(body, i);
      if (!tr) continue;
      var fields = tr.querySelectorAll('input');
      for (var k = 0; k < fields.length; k++) fields[k].setAttribute('aria-label', labels[k] + (i + 1));
      var x = tr.querySelector('.row-x');
      if (x) x.setAttribute('aria-label', 'Remove line ' + (i + 1));
    }
  },

  // Puts the focus in field `f` (or the form's first field) without scrolling.
  focus: function (f) {
    f = f || el(Editor.FIRST_FIELD);
    if (f) f.focus({ preventScroll: true });
  },

  // The field in column `col` (0 description, 1 quantity, 2 price) of row `i`.
  rowField: function (i, col) {
    var body = el('itemsBody');
    var tr = body && Editor.rowTr(body, i);
    return tr ? tr.querySelectorAll('input')[col] || null : null;
  },

  // Sends the form as it stands; a failed save leaves form and currentId as
  // they were so the user can try again.
  runSave: async function () {
    var gen = Editor.gen;
    var record = Editor.read();
    // Refused before anything is stored: a field that is not a number would
    // count as 0, and an amount past the largest double would store as 0.
    var problem = QuoteModel.saveProblem(_items, record, Editor.unreadable());
    if (problem) {
      alert(problem);
      return;
    }
    var id;
    try {
      id = await DB.saveQuote(record);
    } catch (e) {
      showToast('Save failed: ' + Format.errorText(e));
      return;
    }
    // The user may have moved on to another quote while this one was saving.
    if (gen === Editor.gen) currentId = id;
    showToast('Quote saved');
    // The list and the customers catch up on their own: the guard against a
    // second insert only needs the id, and a Save pressed meanwhile (during
    // a long list load the refresh waits for it) must not be dropped.
    refreshQuote(id, false).then(loadCustomers).catch(function (e) {
      console.error('Could not bring the list up to date after saving:', e);
    });
  }
};

function nextNumber() {
  return QuoteModel.nextNumber(quotes, bizData.quote_prefix);
}

// Numbers come only from a list that loaded: from a failed load's empty list
// the new number would repeat ones that are stored.
// A profile that failed to load is tried again first, for its prefix and
// currency; if it fails again the quote opens with the defaults and says so.
function newQuote() {
  var open = function () {
    currentId = null;
    renderForm(QuoteModel.fresh(nextNumber(), Editor.localDate(new Date()), bizData.currency));
    Editor.focus();
  };
  return withLoadedList(function () {
    if (Dialogs.bizError === null) return open();
    return Dialogs.retryBusiness().then(function (ok) {
      open();
      if (!ok) showToast('Could not load the business profile (' + Dialogs.bizError + '): the prefix and currency are defaults');
    });
  }, function (reason) {
    alert('A new quote cannot be numbered because the quotes could not be loaded: ' + reason);
  });
}

function loadQuote(id) {
  DB.getQuote(id).then(function (q) {
    currentId = id;
    ListView.markSelected();
    renderForm(q);
    Editor.focus();
  }, function () {
    showToast('Could not open quote');
  });
}

// A stored line-items text that is not an array of row objects is not used:
// the quote opens without rows and keeps that text until it is saved.
function renderForm(q) {
  q = q || {};
  Editor.gen++;
  Editor.quote = q;
  var parsed = QuoteModel.parseItems(q.items);
  Editor.itemsUnreadable = parsed === null;
  _items = parsed || [];
  Editor.unreadableRows = new Map();
  Editor.typedRows = new Set();
  Editor.win = null;
  Editor.notes = { parts: Editor.splitNotes(txt(q.notes)), at: 0, shown: '' };
  var main = el('mainArea');
  // A quote opens at its top, not where the last view was scrolled to. Done
  // before the new form is in, whose layout it would otherwise force twice.
  main.scrollTop = 0;
  main.innerHTML = Editor.formHTML(q);
  Editor.showNotes(0, true);
  renderRows();
  calcTotals();
}

function renderRows() {
  var body = el('itemsBody');
  if (!body) return;
  var s = sym(Editor.currency());
  Editor.typedRows = new Set();
  if (_items.length > Editor.WINDOW_FROM) {
    // Drawn from where the view is (the first lines on opening), then sized
    // to it once a drawn line gives the height of one.
    var from = Editor.win ? Math.min(Editor.win.from, _items.length) : 0;
    var to = Math.min(_items.length, from + Editor.WINDOW_FIRST);
    body.innerHTML = Editor.gapHTML() + Editor.rowsHTML(from, to, s) + Editor.gapHTML();
    Editor.win = { from: from, to: to, height: 1 };
    if (to > from) Editor.win.height = (body.rows[to - from + 1].offsetTop - body.rows[1].offsetTop) / (to - from) || 1;
    if (Editor.unreadableRows.size) {
      for (var i = from; i < to; i++) Editor.showUnreadable(body.rows[i - from + 1], _items[i]);
    }
    Editor.sizeGaps(body);
    if (!Editor.scrollHooked) {
      el('mainArea').addEventListener('scroll', Editor.onScroll, { passive: true });
      Editor.scrollHooked = true;
    }
    Editor.fillSoon(body);
    return;
  }
  Editor.win = null;
  body.innerHTML = _items.map(function (row, i) { return Editor.rowHTML(row, i, s); }).join('');
  if (Editor.unreadableRows.size) {
    _items.forEach(function (row, i) { Editor.showUnreadable(body.rows[i], row); });
  }
}

// Drawn from the row, a field whose text was not a number would show the
// default; it stays empty and marked until a number is typed.
Editor.showUnreadable = function (tr, row) {
  var marks = Editor.unreadableRows.get(row);
  if (!marks) return;
  ['qty', 'price'].forEach(function (key) {
    var f = marks[key] && tr.querySelector('.f-' + key);
    if (f) {
      f.value = '';
      Editor.markNumber(f, true);
    }
  });
};

// Brings the drawn rows' number fields to what drawing them afresh would
// show (a cleared quantity shows 1, a price two decimals, a field whose text
// was not a number stays empty and marked), without drawing them: adding or
// removing a row leaves the others' elements in place, which on a long quote
// is the difference between a blink and seconds.
Editor.refreshRows = function (body) {
  if (!Editor.typedRows.size && !Editor.unreadableRows.size) return;
  for (var i = 0; i < _items.length; i++) {
    var row = _items[i];
    if (!Editor.typedRows.has(row) && !Editor.unreadableRows.has(row)) continue;
    var tr = Editor.rowTr(body, i);
    if (!tr) continue;
    var marks = Editor.unreadableRows.get(row) || {};
    var qty = row.qty === null || row.qty === undefined || row.qty === '' ? 1 : row.qty;
    var shown = { qty: String(qty), price: Format.money2(QuoteModel.readNum(row.price, 0)) };
    ['qty', 'price'].forEach(function (key, k) {
      var f = tr.cells[k + 1].firstChild;
      if (marks[key]) {
        f.value = '';
        Editor.markNumber(f, true);
      } else if (f.value !== shown[key]) {
        f.value = shown[key];
      }
    });
  }
};

// The new line's description takes the focus. Only the new row is drawn: the
// others have not changed, and a long quote would redraw thousands.
function addRow() {
  var row = QuoteModel.newRow();
  // Lines that fill the view, for a new line far from the drawn ones; read
  // while the layout is still clean.
  var fill = Editor.win && Editor.win.to !== _items.length ? Math.min(2 * Editor.WINDOW_MARGIN, Math.ceil(el('mainArea').clientHeight / Editor.win.height) + 2) : 0;
  _items.push(row);
  var body = el('itemsBody');
  if (body) {
    Editor.refreshRows(body);
    var html = Editor.rowHTML(row, _items.length - 1, sym(Editor.currency()));
    var w = Editor.win;
    if (!w && _items.length > Editor.WINDOW_FROM) {
      renderRows();
    } else if (!w) {
      body.insertAdjacentHTML('beforeend', html);
    } else if (w.to === _items.length - 1) {
      body.rows[body.rows.length - 1].insertAdjacentHTML('beforebegin', html);
      w.to++;
      Editor.sizeGaps(body);
    } else {
      // The focus brings the new line into view: the lines above it fill it.
      Editor.setWindow(body, Math.max(0, _items.length - fill), _items.length);
      Editor.fillSoon(body, true);
    }
  }
  calcTotals();
  Editor.focus(Editor.rowField(_items.length - 1, 0));
}

// The focus goes to the line that takes the removed one's place, else to "+ Add line item".
function removeRow(i) {
  if (i < 0 || i >= _items.length) return;
  var body = el('itemsBody');
  var tr = body && Editor.rowTr(body, i);
  _items.splice(i, 1);
  if (tr) {
    tr.parentNode.removeChild(tr);
    if (Editor.win) {
      Editor.win.to--;
      Editor.sizeGaps(body);
    }
    Editor.renumber(body, i);
    Editor.refreshRows(body);
  }
  calcTotals();
  var next = body && (Editor.rowTr(body, i) || Editor.rowTr(body, i - 1));
  var b = next ? next.querySelector('.row-x') : document.querySelector('.add-row');
  if (b) b.focus({ preventScroll: true });
  if (Editor.win) Editor.onScroll();
}

// Stores the field's text as typed; only this row's total cell is redrawn so
// the field being typed in keeps its focus.
function updateRow(i, key, value) {
  var row = _items[i];
  if (!row) return;
  row[key] = value;
  if (key !== 'description') Editor.typedRows.add(row);
  var body = el('itemsBody');
  var tr = body && Editor.rowTr(body, i);
  if (tr && tr.cells[3]) tr.cells[3].textContent = Editor.amountText(sym(Editor.currency()), QuoteModel.lineTotal(row));
  calcTotals();
}

// A catalog price fills only a row whose price reads as 0; a priced row keeps its own.
function pickCatalog(i, description) {
  var row = _items[i];
  if (!row) return;
  var wanted = txt(description).toLowerCase();
  var hit = null;
  for (var k = 0; k < productCache.length; k++) {
    if (txt(productCache[k] && productCache[k].name).toLowerCase() === wanted) { hit = productCache[k]; break; }
  }
  if (!hit || QuoteModel.readNum(row.price, 0) !== 0) return;
  row.price = QuoteModel.readNum(hit.price, 0);
  var marks = Editor.unreadableRows.get(row);
  if (marks) {
    delete marks.price;
    if (!marks.qty) Editor.unreadableRows.delete(row);
  }
  // Only this row's price and total change: redrawing the rows would take
  // the focus out of the description, and the next Tab to another line.
  var price = Editor.rowField(i, 2);
  if (price) {
    price.value = Format.money2(row.price);
    price.classList.remove('invalid');
    price.removeAttribute('aria-invalid');
  }
  updateRow(i, 'price', row.price);
}

// Reads only the fields the totals need: the whole form (the notes may run to
// megabytes) is read when saving or printing, not at every keystroke.
function calcTotals() {
  var t = QuoteModel.totals(_items, {
    discount_value: Editor.number('fDiscVal'),
    discount_type: Editor.field('fDiscType') || 'percent',
    tax: Editor.number('fTax')
  });
  var s = sym(Editor.currency());
  var sub = el('tSub');
  var tot = el('tTotal');
  if (sub) sub.textContent = Editor.amountText(s, t.S);
  if (tot) tot.textContent = Editor.amountText(s, t.total);
  return t;
}

// Long notes: the part before (-1) or after (1) the one shown.
function showNotesPart(step) {
  Editor.showNotes(Editor.notes.at + step);
  Editor.focus(el('fNotes'));
}

// Fills only the empty ones of Phone, Email and Address, deliberately.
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

// With customers that failed to load, "No saved customers yet" would not be
// true: the load is tried again, and its failure named.
async function pickCustomer() {
  if (Editor.customersError !== null) await loadCustomers();
  if (Editor.customersError !== null) {
    alert('Saved customers could not be loaded: ' + Editor.customersError);
    return;
  }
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

// One save at a time: a second press while the first is on its way would
// otherwise insert a new quote twice. Returns the running save's promise.
function saveQuote() {
  if (Editor.savePending) return Editor.savePending;
  if (!el('fNum')) return Promise.resolve();
  var done = function () { Editor.savePending = null; };
  Editor.savePending = Editor.runSave().then(done, done);
  return Editor.savePending;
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
  Editor.gen++;
  el('mainArea').innerHTML = Editor.placeholderHTML('Quote deleted');
  await refreshQuote(id, true);
  showToast('Quote deleted');
}

// The copy is made from the stored quote: unsaved changes in the form are not in it.
async function duplicateQuote(id) {
  var newId;
  try {
    newId = await DB.duplicateQuote(id);
  } catch (e) {
    showToast('Duplicate failed');
    return;
  }
  showToast('Quote duplicated');
  await refreshQuote(newId, false);
  loadQuote(newId);
}

// ===========================================================================
// PRINTING
// ===========================================================================

var Printing = (function () {
  // Printed rows: those with a description, a price or a quantity. Here an
  // empty quantity reads as 0 (in the totals it counts as 1), deliberately:
  // the untouched default row prints, a cleared empty row does not.
  function isPrintedRow(row) {
    if (txt(row.description) !== '') return true;
    if (QuoteModel.readNum(row.price, 0) !== 0) return true;
    if (QuoteModel.readNum(row.qty, 0) !== 0) return true;
    return false;
  }

  // Without a business name no details print even when they are set; deliberate.
  function brandHTML(biz) {
    var name = txt(biz.name);
    var logo = txt(biz.logo);
    var email = txt(biz.email);
    var phone = txt(biz.phone);
    var html = '';
    if (logo) {
      html += '<img class="biz-logo" src="' + esc(logo) + '" alt="">';
      if (name) html += '<div class="biz-name">' + esc(name) + '</div>';
    } else {
      html += '<div class="logo">' + esc(name || 'Marrowfield') + '</div>';
    }
    if (name) {
      html += '<div class="biz-detail">' +
        (email ? esc(email) + '<br>' : '') +
        (phone ? esc(phone) + '<br>' : '') +
        Format.lines(txt(biz.address)) + '</div>';
    }
    return html;
  }

  // The printed document of quote record `q` (as Editor.read gives it) for
  // the business profile `biz`. Rows come from q.items; an unreadable text
  // prints no rows.
  function markup(q, biz) {
    var cur = txt(q.currency) || txt(biz.currency) || 'USD';
    var m = function (n) { return esc(fmt(n, cur)); };
    var rowsOf = QuoteModel.parseItems(q.items) || [];

    var status = txt(q.status) || 'draft';
    var valid = txt(q.valid_until);
    var meta = '<div class="invoice-meta"><h1>QUOTE</h1><table>' +
      '<tr><td>Quote #</td><td><strong>' + esc(txt(q.quote_number)) + '</strong></td></tr>' +
      '<tr><td>Date</td><td>' + esc(txt(q.quote_date)) + '</td></tr>' +
      (valid ? '<tr><td>Valid Until</td><td>' + esc(valid) + '</td></tr>' : '') +
      '<tr><td>Status</td><td><span class="status-stamp status-' + esc(status) + '">' +
        esc(status.charAt(0).toUpperCase() + status.slice(1)) + '</span></td></tr>' +
      '</table></div>';

    var cEmail = txt(q.customer_email);
    var cPhone = txt(q.customer_phone);
    var billTo = '<div class="bill-to"><h3>Prepared For</h3><p>' +
      '<strong>' + esc(txt(q.customer_name)) + '</strong><br>' +
      (cEmail ? esc(cEmail) + '<br>' : '') +
      (cPhone ? esc(cPhone) + '<br>' : '') +
      esc(txt(q.customer_address)) + '</p></div>';

    var rows = rowsOf.filter(isPrintedRow).map(function (row) {
      // The quantity exactly as stored: a cleared one prints empty, a row without one prints 1.
      var qty = row.qty === null || row.qty === undefined ? '1' : String(row.qty);
      return '<tr><td>' + esc(row.description) + '</td>' +
        '<td class="num">' + esc(qty) + '</td>' +
        '<td class="num">' + m(QuoteModel.readNum(row.price, 0)) + '</td>' +
        '<td class="num">' + m(QuoteModel.lineTotal(row)) + '</td></tr>';
    }).join('');
    var items = '<table class="items"><thead><tr><th style="width:50%">Description</th>' +
      '<th class="num">Qty</th><th class="num">Unit Price</th><th class="num">Total</th></tr></thead>' +
      '<tbody>' + rows + '</tbody></table>';

    var t = QuoteModel.totals(rowsOf, q);
    var totals = '<div class="totals-block"><table class="totals-table">' +
      '<tr><td>Subtotal</td><td>' + m(t.S) + '</td></tr>' +
      (t.D > 0
        ? '<tr><td>Discount' + (t.type === 'flat' ? '' : ' (' + esc(Format.decimal(t.D)) + '%)') + '</td><td>-' + m(t.discount) + '</td></tr>'
        : '') +
      (t.T > 0 ? '<tr><td>Tax (' + esc(Format.decimal(t.T)) + '%)</td><td>' + m(t.taxAmount) + '</td></tr>' : '') +
      '<tr class="grand"><td>Total</td><td>' + m(t.total) + '</td></tr>' +
      '</table></div>';

    var notes = txt(q.notes);
    var notesBlock = notes ? '<div class="notes-block"><h3>Notes / Terms</h3><p>' + Format.lines(notes) + '</p></div>' : '';
    var footer = '<div class="footer-note">' +
      (valid ? 'This quote is valid until ' + esc(valid) + '. ' : '') +
      'Thank you for your business.</div>';

    return '<div class="page">' +
      '<div class="header"><div class="brand-block">' + brandHTML(biz) + '</div>' + meta + '</div>' +
      '<div class="divider"></div>' + billTo + items + totals + notesBlock + footer +
      '</div>';
  }

  // The file name a PDF of the quote numbered `number` is offered under.
  function fileName(number) {
    var name = txt(number).replace(/[\/\\:*?"<>|\u0000-\u001f]/g, '-').trim();
    return (name || 'quote') + '.pdf';
  }

  // The sheet, in CSS px, for a printable area of area.width × area.height
  // points. WebKit lays a printout out at 1.25 px to the point or more, and
  // fits a wider document to the paper up to 2 px to the point; a sheet of a
  // fixed width in between fills the printable width exactly, so its height
  // follows the paper's proportions. A few px are kept back for rounding.
  function sheetSize(area) {
    var w = Math.min(Math.max(760, Math.ceil(area.width * 1.25)), Math.floor(area.width * 2));
    return { width: w, height: Math.floor(w * area.height / area.width) - 6 };
  }

  return { isPrintedRow: isPrintedRow, markup: markup, fileName: fileName, sheetSize: sheetSize };
})();

// The document of what the editor shows now, saved or not.
function buildPrintHTML() {
  return Printing.markup(Editor.read(), bizData);
}

// Laying the printed document out into sheets, and the program's printing.
var Sheets = {
  busy: false,  // a print or a save is under way

  // The desktop program's printing (printing.h in the shell); null in a
  // plain browser, which gets one flowing sheet and its own print dialog.
  host: function () {
    return window.__MARROWFIELD_PRINT__ || null;
  },

  // Lays the document `html` (from buildPrintHTML) out in printArea into
  // sheets of one printed page each for the printable `area`: a line item is
  // never split, the column headings open the rows of every sheet, the
  // totals stay with the last row, the footer with what precedes it, and
  // every sheet ends with the quote number and "Page X of Y". Leaves the
  // body in print mode (it measures). Resolves once laid out: the logo must
  // have its size first.
  layout: function (html, area) {
    var pa = el('printArea');
    var number = Editor.field('fNum');
    pa.innerHTML = html;
    document.body.classList.add('printing');
    var images = Array.prototype.slice.call(pa.querySelectorAll('img'));
    return Promise.all(images.map(Sheets.loaded)).then(function () {
      Sheets.paginate(pa, Printing.sheetSize(area), number);
    });
  },

  // Resolves when `img` has loaded or failed (a broken logo takes no room),
  // or after two seconds at most.
  loaded: function (img) {
    return new Promise(function (resolve) {
      if (img.complete) return resolve();
      img.addEventListener('load', resolve, { once: true });
      img.addEventListener('error', resolve, { once: true });
      setTimeout(resolve, 2000);
    });
  },

  // The sheets of `size` px from the flowing document in `pa`.
  paginate: function (pa, size, number) {
    var src = pa.querySelector('.page');
    var part = function (c) { return src.querySelector(':scope > .' + c); };
    var table = part('items');
    var thead = table.querySelector('thead');
    var rows = Array.prototype.slice.call(table.querySelectorAll('tbody tr'));
    var top = [part('header'), part('divider'), part('bill-to')];
    var totals = part('totals-block');
    var notes = part('notes-block');
    var footer = part('footer-note');
    pa.innerHTML = '';

    var sheets = [];
    var sheet = null, body = null, tbody = null;
    // Filled sheets wait outside the document, so measuring the one being
    // filled lays out that sheet alone, not every sheet before it (a quote of
    // thousands of pages would otherwise take minutes).
    var filled = document.createDocumentFragment();
    function newSheet() {
      if (sheet) filled.appendChild(sheet);
      sheet = document.createElement('div');
      sheet.className = 'page sheet';
      sheet.style.width = size.width + 'px';
      sheet.style.height = size.height + 'px';
      body = document.createElement('div');
      body.className = 'sheet-body';
      var foot = document.createElement('div');
      foot.className = 'sheet-foot';
      foot.innerHTML = Sheets.foot(number, 1, 1);  // its height counts while filling
      sheet.appendChild(body);
      sheet.appendChild(foot);
      pa.appendChild(sheet);
      sheets.push(sheet);
      tbody = null;
    }
    // The rows' table on this sheet, opened with the column headings.
    function rowsIn(added) {
      if (!tbody) {
        var t = table.cloneNode(false);
        t.appendChild(thead.cloneNode(true));
        tbody = document.createElement('tbody');
        t.appendChild(tbody);
        body.appendChild(t);
        added.push(t);
      }
      return tbody;
    }
    function fits() {
      var cs = getComputedStyle(sheet);
      return parseFloat(cs.paddingTop) + body.offsetHeight + sheet.lastChild.offsetHeight +
        parseFloat(cs.paddingBottom) <= sheet.clientHeight;
    }
    function undo(added) {
      added.forEach(function (n) { n.parentNode.removeChild(n); });
      if (tbody && !tbody.isConnected) tbody = null;
    }
    // A unit is a list of nodes that share a sheet; it moves to a new sheet
    // when it does not fit under what is there already. One taller than a
    // whole sheet stays where it starts, overflowing, unless it can be
    // split: then it is taken back and false returned.
    function place(unit, splittable) {
      var wasEmpty = body.childNodes.length === 0;
      var added = unit();
      if (fits()) return true;
      if (!wasEmpty) {
        undo(added);
        newSheet();
        added = unit();
      }
      if (fits() || !splittable) return true;
      undo(added);
      return false;
    }
    // Notes longer than a sheet go line by line, the heading with the first:
    // each sheet takes as many whole lines as fit, found by trying runs of
    // lines (doubling, then halving) rather than one line at a time. A run
    // of lines is one block; it looks the same as that many one-line blocks.
    var noteTexts = notes ? notes.querySelector('p').innerHTML.split('<br>') : [];
    function noteBlock(from, to) {
      var block = notes.cloneNode(from === 0);
      var html = noteTexts.slice(from, to).join('<br>');
      // A line break at the end of a paragraph draws no line of its own.
      if (noteTexts[to - 1] === '') html += '<br>';
      if (from === 0) block.querySelector('p').innerHTML = html;
      else {
        block.classList.add('notes-more');
        block.innerHTML = '<p>' + html + '</p>';
      }
      return block;
    }
    // Lines [from, end) onto sheets; the next sheet opens when a line does
    // not fit, and a line taller than a whole sheet overflows its own.
    function placeNoteLines(from, end) {
      while (from < end) {
        var fitsCount = function (k) {
          var added = blocks([noteBlock(from, from + k)])();
          var ok = fits();
          undo(added);
          return ok;
        };
        var good = 0;
        var bad = 0;
        for (var k = 1; ; k *= 2) {
          if (from + k >= end) {
            if (fitsCount(end - from)) good = end - from;
            else bad = end - from;
            break;
          }
          if (!fitsCount(k)) { bad = k; break; }
          good = k;
        }
        while (bad && bad - good > 1) {
          var mid = (good + bad) >>> 1;
          if (fitsCount(mid)) good = mid;
          else bad = mid;
        }
        if (good === 0) {
          if (body.childNodes.length !== 0) {
            newSheet();
            continue;
          }
          good = 1;
        }
        blocks([noteBlock(from, from + good)])();
        from += good;
      }
    }
    function blocks(list) {
      return function () {
        var added = [];
        list.forEach(function (n) {
          (n.tagName === 'TR' ? rowsIn(added) : body).appendChild(n);
          added.push(n);
        });
        return added;
      };
    }

    newSheet();
    place(blocks(top));
    rows.slice(0, -1).forEach(function (r) { place(blocks([r])); });
    // The totals with the last row (or, without rows, the column headings).
    var tail = function (extra) {
      return function () {
        var added = [];
        if (!rows.length) rowsIn(added);
        return added.concat(blocks(rows.slice(-1).concat([totals], extra))());
      };
    };
    if (notes) {
      place(tail([]));
      if (!place(blocks([notes, footer]), true)) {
        var last = noteTexts.length - 1;
        placeNoteLines(0, last);
        place(blocks([noteBlock(last, last + 1), footer]));
      }
    } else {
      place(tail([footer]));
    }

    pa.insertBefore(filled, sheet);
    sheets.forEach(function (s, i) { s.lastChild.innerHTML = Sheets.foot(number, i + 1, sheets.length); });
  },

  foot: function (number, page, pages) {
    return '<span>' + esc(number) + '</span><span>Page ' + page + ' of ' + pages + '</span>';
  },

  // Print mode ends half a second after the job, as after window.print().
  end: function () {
    setTimeout(function () {
      document.body.classList.remove('printing');
      Sheets.busy = false;
    }, 500);
  }
};

// Whether the open quote can be printed; says why not. A quote whose amounts
// cannot be worked out would print as 0.00.
function printable() {
  if (!el('fNum')) {
    showToast('Open a quote first');
    return false;
  }
  var problem = QuoteModel.saveProblem(_items, Editor.read(), Editor.unreadable());
  if (problem) {
    alert(problem);
    return false;
  }
  return true;
}

function printQuote() {
  if (!printable()) return;
  var host = Sheets.host();
  var html = buildPrintHTML();
  if (!host) {
    el('printArea').innerHTML = html;
    document.body.classList.add('printing');
    window.print();
    setTimeout(function () { document.body.classList.remove('printing'); }, 500);
    return;
  }
  if (Sheets.busy) return;
  Sheets.busy = true;
  // The paper is known once the print dialog closes; the sheets follow it.
  host.choosePrinter(Printing.fileName(Editor.field('fNum'))).then(function (area) {
    if (!area) return null;
    return Sheets.layout(html, area).then(function () { return host.print(); });
  }).catch(function (e) {
    showToast('Print failed: ' + Format.errorText(e));
  }).then(Sheets.end);
}

function savePdf() {
  if (!printable()) return;
  var host = Sheets.host();
  if (!host) {
    showToast('Save failed: saving a PDF needs the desktop program');
    return;
  }
  if (Sheets.busy) return;
  Sheets.busy = true;
  var html = buildPrintHTML();
  host.pageSize().then(function (area) {
    return Sheets.layout(html, area);
  }).then(function () {
    return host.savePdf(Printing.fileName(Editor.field('fNum')));
  }).then(function (path) {
    if (path) showToast('PDF saved');
  }, function (e) {
    showToast('Save failed: ' + Format.errorText(e));
  }).then(Sheets.end);
}

// ===========================================================================
// REPORTS
// ===========================================================================

var Reports = (function () {
  var MONTH_NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  var GROUPS = ['accepted', 'sent', 'declined', 'draft'];
  var BAR_MAX = 140;   // px, the tallest bar
  var BAR_MIN = 4;     // px, an empty month's bar

  // The report's figures from list records, with `now` as the current moment
  // (months are local calendar months). Totals are added as plain numbers
  // whatever each quote's currency, deliberately: the report shows them all
  // in the business currency.
  function figures(list, now) {
    var sums = { accepted: 0, sent: 0, declined: 0, draft: 0 };
    var counts = { accepted: 0, sent: 0, declined: 0, draft: 0 };
    for (var i = 0; i < list.length; i++) {
      var s = list[i].status;
      if (GROUPS.indexOf(s) !== -1) {
        counts[s]++;
        sums[s] += Format.amount(list[i].total);
      }
    }
    var decided = counts.accepted + counts.declined;
    // Multiply first: 23 / 40 * 100 comes out just under 57.5 and would round down.
    var rate = decided === 0 ? 0 : Math.round(counts.accepted * 100 / decided);

    // Six calendar months ending with the current one. Day 1 of each, so the
    // 29th to 31st of a month cannot skip a short month.
    var months = [];
    for (var k = 5; k >= 0; k--) {
      var d = new Date(now.getFullYear(), now.getMonth() - k, 1);
      var key = String(d.getFullYear()).padStart(4, '0') + '-' + String(d.getMonth() + 1).padStart(2, '0');
      months.push({ key: key, label: MONTH_NAMES[d.getMonth()], value: 0, height: 0 });
    }
    for (var j = 0; j < list.length; j++) {
      if (list[j].status !== 'accepted') continue;
      var date = txt(list[j].quote_date);
      for (var mi = 0; mi < months.length; mi++) {
        if (date.indexOf(months[mi].key) === 0) { months[mi].value += Format.amount(list[j].total); break; }
      }
    }
    var scale = Math.max.apply(null, months.map(function (x) { return x.value; }));
    if (scale < 1) scale = 1;
    months.forEach(function (mo) { mo.height = Math.max(BAR_MIN, mo.value / scale * BAR_MAX); });

    // Names are trimmed but compared exactly (another letter case is another
    // customer); equal sums keep the order of first appearance (stable sort).
    var byName = new Map();
    for (var c = 0; c < list.length; c++) {
      var nm = txt(list[c].customer_name).trim();
      if (!nm) continue;
      byName.set(nm, (byName.get(nm) || 0) + Format.amount(list[c].total));
    }
    var top = Array.from(byName.entries())
      .sort(function (a, b) { return b[1] - a[1]; })
      .slice(0, 5)
      .map(function (e) { return { name: e[0], sum: e[1] }; });

    return {
      count: list.length, counts: counts, sums: sums, decided: decided, rate: rate,
      months: months, scale: scale, top: top
    };
  }

  // A bar's value text: money without a trailing ".00"; nothing for 0.
  function barLabel(value, cur) {
    if (!(value > 0)) return '';
    var label = fmt(value, cur);
    return label.slice(-3) === '.00' ? label.slice(0, -3) : label;
  }

  function card(label, value, note) {
    return '<div class="stat-card"><div class="stat-label">' + esc(label) + '</div>' +
      '<div class="stat-value">' + esc(value) + '</div><div class="stat-note">' + esc(note) + '</div></div>';
  }

  // The report's markup from `fig` (as figures gives it), amounts in `cur`.
  function markup(fig, cur) {
    var bars = fig.months.map(function (mo) {
      // A narrow column clips its value text; the whole text shows on hover.
      var label = barLabel(mo.value, cur);
      return '<div class="chart-col">' +
        '<div class="chart-val"' + (label ? ' title="' + esc(label) + '"' : '') + '>' + esc(label) + '</div>' +
        '<div class="chart-bar" style="height:' + mo.height + 'px"></div>' +
        '<div class="chart-label">' + mo.label + '</div></div>';
    }).join('');
    var topHTML = fig.top.length
      ? fig.top.map(function (e) {
        return '<div class="top-row"><span class="top-name" title="' + esc(e.name) + '">' + esc(e.name) + '</span><span class="top-sum">' + esc(fmt(e.sum, cur)) + '</span></div>';
      }).join('')
      : '<div class="no-data">No data yet</div>';

    return '<div class="report">' +
      '<h1 class="report-title">Quotes Report</h1>' +
      '<p class="report-sub">Overview of your quoting activity</p>' +
      '<div class="stat-grid">' +
        card('Accepted value', fmt(fig.sums.accepted, cur), fig.counts.accepted + ' accepted') +
        card('Awaiting response', fmt(fig.sums.sent, cur), fig.counts.sent + ' sent') +
        card('Acceptance rate', fig.rate + '%', fig.counts.accepted + ' of ' + fig.decided + ' decided') +
        card('Total quotes', String(fig.count), fig.counts.draft + ' in draft') +
      '</div>' +
      '<div class="report-panels">' +
        '<div class="panel"><h3 class="panel-title">Accepted value — last 6 months</h3><div class="chart">' + bars + '</div></div>' +
        '<div class="panel"><h3 class="panel-title">Top Customers</h3><div class="top-list">' + topHTML + '</div></div>' +
      '</div>' +
    '</div>';
  }

  return { figures: figures, barLabel: barLabel, markup: markup };
})();

// Drawn once from the list as last loaded; ends the editor and its unsaved
// changes. A list that failed to load is tried once more; figures of its
// empty stand-in would read as no activity, so the failure shows instead.
function showReports() {
  currentId = null;
  var gen = ++Editor.gen;
  applyFilters();
  return withLoadedList(function () {
    if (gen !== Editor.gen) return;
    var fig = Reports.figures(quotes, new Date());
    var main = el('mainArea');
    main.innerHTML = Reports.markup(fig, txt(bizData.currency) || 'USD');
    main.scrollTop = 0;
  }, function (reason) {
    if (gen === Editor.gen) el('mainArea').innerHTML = Editor.placeholderHTML('Could not load quotes: ' + reason);
  });
}

// ===========================================================================
// SHARING
// ===========================================================================
// Number, customer, total and validity come from the list record as last
// saved, while the address and phone are the editor's fields as typed;
// deliberate, the message describes what was stored.

var Sharing = (function () {
  function money(q, biz) {
    return fmt(q.total, txt(q.currency) || biz.currency);
  }

  // The WhatsApp message of list record `q` from the business `biz`.
  function message(q, biz) {
    var name = txt(q.customer_name);
    var greeting = name ? 'Hi ' + name.split(' ')[0] : 'Hello';
    return greeting + ', here is quote ' + txt(q.quote_number) + ' for ' + money(q, biz) +
      ' from ' + (txt(biz.name) || 'us') + '.';
  }

  function emailLink(q, address, biz) {
    var bizName = txt(biz.name);
    var subject = 'Quote ' + txt(q.quote_number) + ' from ' + (bizName || 'us');
    var body = [
      'Hi ' + (txt(q.customer_name) || 'there') + ',',
      '',
      'Please find quote ' + txt(q.quote_number) + ' for ' + money(q, biz) + '.',
      '',
      'Valid until ' + (txt(q.valid_until) || 'the date shown') + '.',
      '',
      'Thank you,',
      bizName
    ].join('\n');
    return 'mailto:' + Format.uri(address) + '?subject=' + Format.uri(subject) + '&body=' + Format.uri(body);
  }

  // The ASCII digits of a phone text: "+1 (214) 555-1234" gives 12145551234.
  function phoneDigits(text) {
    return txt(text).replace(/[^0-9]/g, '');
  }

  function whatsappLink(q, digits, biz) {
    return 'https://wa.me/' + digits + '?text=' + Format.uri(message(q, biz));
  }

  return { message: message, emailLink: emailLink, phoneDigits: phoneDigits, whatsappLink: whatsappLink };
})();

function buildMsg(q) {
  return Sharing.message(q, bizData);
}

// The list record a share describes; without one nothing is shared, and the
// toast says why.
function shareRecord(id) {
  var q = QuoteModel.find(quotes, id);
  if (!q) {
    showToast(ListView.loadError !== null ? 'Could not load quotes: ' + ListView.loadError
      : 'Could not share: the quote is not in the list');
  }
  return q;
}

function emailQuote(id) {
  var q = shareRecord(id);
  if (!q) return;
  var address = Editor.field('fCustEmail');
  if (!address) {
    alert('Add a customer email first.');
    return;
  }
  DB.openUrl(Sharing.emailLink(q, address, bizData)).catch(function () {});
  markSent();
}

function whatsappQuote(id) {
  var q = shareRecord(id);
  if (!q) return;
  var digits = Sharing.phoneDigits(Editor.field('fCustPhone'));
  if (!digits) {
    alert('Add a customer phone number (with country code, e.g. 12145551234).');
    return;
  }
  DB.openUrl(Sharing.whatsappLink(q, digits, bizData)).catch(function () {});
  markSent();
}

// Sharing a draft saves the whole form as it stands, with the status "sent".
function markSent() {
  var st = el('fStatus');
  if (!st || st.value !== 'draft') return;
  st.value = 'sent';
  // A save already on its way holds the old status; store the new one after it.
  if (Editor.savePending) Editor.savePending.then(function () { saveQuote(); });
  else saveQuote();
}

// ===========================================================================
// DIALOGS: business profile and catalog
// ===========================================================================
// Opening a dialog only shows it: fields keep what was typed after Cancel,
// deliberately, until the next start-up refills them.

var Dialogs = {
  // Deliberate: the hint under "Upload Logo" says "max 1MB" while the limit
  // that applies is this 2 MiB one.
  LOGO_LIMIT: 2 * 1024 * 1024,
  bizError: null,          // why the last get_business failed; null once one answered
  catalogError: null,      // why the last list_catalog failed; null once one answered

  // get_business into bizData; true when it answered. A failure keeps the
  // reason, and the dialog shows it instead of saving over the stored profile.
  loadBusiness: async function () {
    try {
      var b = await DB.getBusiness();
      if (b && typeof b === 'object') bizData = b;
      Dialogs.bizError = null;
    } catch (e) {
      console.error('Could not load the business profile:', e);
      Dialogs.bizError = Format.errorText(e);
    }
    Dialogs.drawBizLoadState();
    return Dialogs.bizError === null;
  },

  // Loads the profile again after a failure; once it loads, the dialog's
  // fields (holding only defaults until then) are filled from it.
  retryBusiness: function () {
    return Dialogs.loadBusiness().then(function (ok) {
      if (ok) prefillBiz();
      return ok;
    });
  },

  // Fields of a profile that did not load hold defaults, not what is stored:
  // Save would overwrite the stored details, so it is off and the dialog says why.
  drawBizLoadState: function () {
    var box = el('bizModal').querySelector('.modal-box');
    var note = el('bizLoadError');
    if (!note) {
      note = document.createElement('div');
      note.id = 'bizLoadError';
      note.className = 'load-error';
      note.setAttribute('role', 'alert');
      box.insertBefore(note, box.querySelector('.form-col'));
    }
    var err = Dialogs.bizError;
    note.textContent = err === null ? ''
      : 'The business profile could not be loaded: ' + err + '. Saving is off so the stored details are not overwritten.';
    note.hidden = err === null;
    box.querySelector('.modal-actions .btn-primary').disabled = err !== null;
  },

  // Selects `value`, adding it when the list lacks it (a stored code such as
  // XAF, which the business list deliberately does not offer), so saving does
  // not silently swap it.
  selectValue: function (select, value) {
    select.value = value;
    if (select.value !== value) {
      var o = document.createElement('option');
      o.value = value;
      o.textContent = value;
      select.appendChild(o);
      select.value = value;
    }
  },

  openModal: null,         // the open dialog's element, or null
  opener: null,            // what had the focus when it opened

  // Everything in `box` that Tab stops at, in order.
  tabStops: function (box) {
    var all = box.querySelectorAll('button, input, select, textarea, a[href], [tabindex]');
    return Array.prototype.filter.call(all, function (e) {
      return !e.disabled && e.tabIndex >= 0 && e.getClientRects().length > 0;
    });
  },

  // Shows dialog `id` and moves the focus into it, onto `first`. The page
  // behind it is inert until it closes.
  open: function (id, first) {
    var m = el(id);
    if (Dialogs.openModal !== m) Dialogs.opener = document.activeElement;
    Dialogs.openModal = m;
    m.classList.add('open');
    el('topbar').inert = true;
    el('appRow').inert = true;
    var f = el(first) || Dialogs.tabStops(m)[0];
    if (f) f.focus();
  },

  // Hides dialog `id`; the focus goes back to what opened it.
  close: function (id) {
    var m = el(id);
    m.classList.remove('open');
    if (Dialogs.openModal !== m) return;
    Dialogs.openModal = null;
    el('topbar').inert = false;
    el('appRow').inert = false;
    var back = Dialogs.opener;
    Dialogs.opener = null;
    if (back && back.isConnected && typeof back.focus === 'function') back.focus();
  },

  // Tab and Shift+Tab go round the open dialog's own controls. No key closes
  // a dialog, Escape included: deliberately, only its buttons do.
  onKeyDown: function (ev) {
    var m = Dialogs.openModal;
    if (!m || ev.key !== 'Tab' || ev.altKey || ev.ctrlKey || ev.metaKey) return;
    var stops = Dialogs.tabStops(m);
    if (!stops.length) return;
    var at = stops.indexOf(document.activeElement);
    var to = ev.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : (at === -1 || at === stops.length - 1 ? 0 : at + 1);
    ev.preventDefault();
    stops[to].focus();
  },

  // Focus that lands outside the open dialog (a click on the overlay, the
  // web view itself) is brought back into it.
  onFocusIn: function (ev) {
    var m = Dialogs.openModal;
    if (!m || m.contains(ev.target)) return;
    var stops = Dialogs.tabStops(m);
    if (stops.length) stops[0].focus();
  }
};

// A profile that failed to load is tried again on opening.
function openBizModal() {
  Dialogs.open('bizModal', 'bizName');
  if (Dialogs.bizError !== null) return Dialogs.retryBusiness();
}
function closeBizModal() { Dialogs.close('bizModal'); }

function prefillBiz() {
  el('bizName').value = txt(bizData.name);
  el('bizEmail').value = txt(bizData.email);
  el('bizPhone').value = txt(bizData.phone);
  el('bizAddress').value = txt(bizData.address);
  Dialogs.selectValue(el('bizCurrency'), txt(bizData.currency) || 'USD');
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

// Saved at once, whichever dialog button is pressed afterwards.
function uploadLogo(ev) {
  var input = ev && ev.target;
  var file = input && input.files && input.files[0];
  if (!file) return;
  // Let the same file be chosen again later.
  var reset = function () { try { input.value = ''; } catch (e) { /* ignore */ } };
  if (file.size > Dialogs.LOGO_LIMIT) {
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

// A failed removal says so and leaves the logo shown, as it is still stored.
async function removeLogo() {
  if (!confirm('Remove the logo?')) return;
  try {
    await DB.removeLogo();
  } catch (e) {
    showToast('Remove failed: ' + Format.errorText(e));
    return;
  }
  bizData.logo = '';
  renderLogo();
  showToast('Logo removed');
}

// Fields are sent as typed, untrimmed. An empty prefix stores "QT-" while
// the field stays empty until the next start-up; deliberate.
async function saveBiz() {
  if (Dialogs.bizError !== null) {
    showToast('Save failed: the business profile could not be loaded');
    return;
  }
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

// A catalog that failed to load is tried again on opening.
function openCatalogModal() {
  renderCatalogList();
  Dialogs.open('catalogModal', 'catName');
  if (Dialogs.catalogError !== null) return loadCatalog();
}

function closeCatalogModal() { Dialogs.close('catalogModal'); }

// Enter in the name or price field adds the item, as "Add" does.
function catalogKey(ev) {
  if (ev.key !== 'Enter' || ev.isComposing) return;
  ev.preventDefault();
  saveCatalogItem();
}

function renderCatalogList() {
  var box = el('catalogList');
  if (!box) return;
  // Not "No saved items yet": the items are there, they could not be read.
  if (Dialogs.catalogError !== null) {
    box.innerHTML = '<div class="list-error" role="alert">Could not load the catalog: ' + esc(Dialogs.catalogError) + '</div>';
    return;
  }
  if (!catalogCache.length) {
    box.innerHTML = '<div class="cat-empty">No saved items yet. Add your first above.</div>';
    return;
  }
  var cur = bizData.currency;
  box.innerHTML = catalogCache.map(function (it) {
    return '<div class="cat-row"><span class="cat-name">' + esc(it.name) + '</span>' +
      '<span class="cat-price">' + esc(fmt(it.price, cur)) + '</span>' +
      '<button class="btn btn-danger btn-sm" aria-label="Remove ' + esc(it.name) + '" onclick="deleteCatalogItem(' + Number(it.id) + ')">Remove</button></div>';
  }).join('');
}

// Every save adds an item: two items may share a name, and items are never edited.
async function saveCatalogItem() {
  var name = el('catName').value.trim();
  var priceField = el('catPrice');
  var price = parseFloat(priceField.value);
  if (isNaN(price)) price = 0;
  if (!name) {
    alert('Enter an item name.');
    el('catName').focus();
    return;
  }
  // Text that is not a number reads as empty; it is not stored as 0.
  if (priceField.validity && priceField.validity.badInput) {
    Editor.markNumber(priceField, true);
    alert(QuoteModel.notANumber(['Price']));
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
  // Ready for the next item.
  el('catName').focus();
  await loadCatalog();
  showToast('Item saved');
}

async function deleteCatalogItem(id) {
  if (!confirm('Remove this item from your catalog?')) return;
  try {
    await DB.deleteCatalogItem(id);
  } catch (e) {
    showToast('Remove failed: ' + Format.errorText(e));
    return;
  }
  await loadCatalog();
}

// ===========================================================================
// START-UP
// ===========================================================================

// The desktop's usual shortcuts: Ctrl+N new quote, Ctrl+S save, Ctrl+P
// print, Ctrl+F find. None acts while a dialog is open.
var Shortcuts = {
  onKeyDown: function (ev) {
    if (!ev.ctrlKey || ev.altKey || ev.metaKey || ev.shiftKey || Dialogs.openModal) return;
    var k = String(ev.key).toLowerCase();
    if (k === 'n') newQuote();
    else if (k === 's') saveQuote();
    else if (k === 'p') printQuote();
    else if (k === 'f') { var s = el('searchInput'); s.focus(); s.select(); }
    else return;
    ev.preventDefault();
  }
};

// The window's content is held back at start until the list's first screen
// is in (styles.css), or for a second at most.
function reveal() {
  document.documentElement.classList.remove('starting');
}

// Each step waits for the one before; a failed load leaves the defaults and
// the page stays usable, with the failure shown where that data is used.
async function init() {
  // Asked for with the business profile, drawn after it (items show its currency).
  var firstPage = DB.listQuotesPage(null, ListView.FIRST_PAGE);
  firstPage.catch(function () {});  // the list's load reports it
  if (!(await Dialogs.loadBusiness())) showToast('Could not load the business profile: ' + Dialogs.bizError);
  prefillBiz();
  await loadList(firstPage);
  document.dispatchEvent(new Event('quotes-list-shown'));  // start-up trace: the list is in the DOM
  await loadCustomers();
  await loadCatalog();
}

async function loadCustomers() {
  try {
    var r = await DB.listCustomers();
    customerCache = Array.isArray(r) ? r : [];
    Editor.customersError = null;
  } catch (e) {
    console.error('Could not load customers:', e);
    customerCache = [];
    Editor.customersError = Format.errorText(e);
  }
  var dl = el('custList');
  if (dl) dl.innerHTML = Editor.customerOptions();
}

// The suggestions keep the currency symbol of the moment they were built
// until the next reload; deliberate.
async function loadCatalog() {
  try {
    var r = await DB.listCatalog();
    catalogCache = Array.isArray(r) ? r : [];
    Dialogs.catalogError = null;
  } catch (e) {
    console.error('Could not load the catalog:', e);
    catalogCache = [];
    Dialogs.catalogError = Format.errorText(e);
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

// In the window (db.js has set up DB) the page starts; under node nothing runs.
if (typeof window === 'object' && window && window.DB) {
  el('quoteList').addEventListener('scroll', ListView.onScroll, { passive: true });
  document.addEventListener('input', Editor.onNumberInput);
  el('quoteList').addEventListener('keydown', ListView.onKeyDown);
  el('quoteList').addEventListener('focusin', ListView.onFocusIn);
  window.addEventListener('resize', ListView.onScroll);
  document.addEventListener('keydown', Dialogs.onKeyDown);
  document.addEventListener('focusin', Dialogs.onFocusIn);
  document.addEventListener('keydown', Shortcuts.onKeyDown);
  setTimeout(reveal, 1000);
  init();
}

// The pure parts, for the unit tests in tests/page. The page has no `module`.
if (typeof module === 'object' && module && module.exports) {
  module.exports = {
    CURRENCY_SYMBOLS: CURRENCY_SYMBOLS,
    txt: txt, esc: esc, sym: sym, fmt: fmt, statusClass: statusClass,
    Format: Format, QuoteModel: QuoteModel, Editor: Editor, Printing: Printing, Reports: Reports, Sharing: Sharing,
    ListView: ListView
  };
}
