'use strict';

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

  localDate: QuoteModel.localDate,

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
        '<div class="card-head"><h2 class="card-title">Quote Details</h2>' +
          '<div class="head-controls"><select id="fCurrency" aria-label="Currency" onchange="renderRows();calcTotals()">' + curOptions.join('') + '</select>' +
          '<select id="fStatus" aria-label="Status">' + statusOptions + '</select></div></div>' +
        '<div class="grid3">' +
          '<div><label for="fNum">Quote #</label><input type="text" id="fNum" value="' + esc(q.quote_number) + '"></div>' +
          '<div><label for="fDate">Quote Date</label><input type="date" id="fDate" value="' + esc(q.quote_date) + '"></div>' +
          '<div><label for="fValid">Valid Until</label><input type="date" id="fValid" value="' + esc(q.valid_until) + '"></div>' +
        '</div>' +
      '</div>' +
      '<div class="card">' +
        '<div class="card-head"><h2 class="card-title">Customer</h2>' +
          '<button class="btn btn-secondary btn-sm" onclick="pickCustomer()">Pick from saved</button></div>' +
        '<div class="grid2">' +
          '<div><label for="fCustName">Name</label><input type="text" id="fCustName" list="custList" autocomplete="off" oninput="autofillCustomer(this.value)" value="' + esc(q.customer_name) + '"></div>' +
          '<div><label for="fCustEmail">Email</label><input type="email" id="fCustEmail" value="' + esc(q.customer_email) + '"></div>' +
          '<div><label for="fCustPhone">Phone</label><input type="text" id="fCustPhone" value="' + esc(q.customer_phone) + '"></div>' +
          '<div><label for="fCustAddr">Address</label><input type="text" id="fCustAddr" value="' + esc(q.customer_address) + '"></div>' +
        '</div>' +
      '</div>' +
      '<div class="card">' +
        '<h2 class="card-title">Line Items</h2>' +
        (Editor.itemsUnreadable ? '<div class="items-note">The saved line items of this quote could not be read. They stay as stored until this quote is saved (sharing a draft saves it too); saving stores the rows shown here.</div>' : '') +
        '<table class="items-table"><thead><tr><th>Description</th><th>Qty</th><th>Unit Price</th><th>Total</th><th class="col-x"><span class="visually-hidden">Remove</span></th></tr></thead>' +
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

  NOTES_PART: NotesParts.SIZE,
  splitNotes: NotesParts.split,
  // The drawn notes: `parts` joined are the notes; part `at` is in fNotes,
  // which showed `shown` when it was filled. Parts the user has not changed
  // are kept as they came, so saving gives back the notes exactly.
  notes: { parts: [''], at: 0, shown: '' },

  // The card's heading; long notes get the part they show and the buttons
  // to the others.
  notesHeadHTML: function () {
    var n = Editor.notes;
    if (n.parts.length < 2) return '<h2 class="card-title">Notes / Terms</h2>';
    return '<div class="card-head"><h2 class="card-title">Notes / Terms</h2>' +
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
