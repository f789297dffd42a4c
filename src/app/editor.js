'use strict';

// The editor: the open quote as one record, drawn into the form and read
// back. Editor.open is the one place a record is drawn, Editor.read the one
// place the form is read back into it, Editor.close the one place the editor
// ends, and Editor.setCurrent the one place `currentId` changes. Totals,
// saving, printing and sharing all go through the editor for its fields.

var Editor = {
  currentId: null,         // the open quote's id; null for a new quote or no editor
  quote: null,             // the open quote as last drawn or read; null while no editor is open
  gen: 0,                  // bumped whenever the editor is drawn or ends; lets a late reply see it
  itemsUnreadable: false,  // the drawn record's line-items text could not be read
  savePending: null,       // the running save's promise, until the quote is stored

  // The form's field for each key of a quote record that has one.
  FIELDS: Fields.quoteCustomer().reduce(function (m, f) {
    m[f.quoteKey] = f.editor;
    return m;
  }, {
    quote_number: 'fNum', quote_date: 'fDate', valid_until: 'fValid', currency: 'fCurrency',
    discount_type: 'fDiscType', discount_value: 'fDiscVal', tax: 'fTax', status: 'fStatus'
  }),

  isOpen: function () {
    return Editor.quote !== null;
  },

  // The text of the field for record key `key`; empty without an editor.
  value: function (key) {
    console.assert(Editor.FIELDS[key], 'no field for ' + key);
    var f = Frame.el(Editor.FIELDS[key]);
    return f ? f.value : '';
  },

  setValue: function (key, text) {
    var f = Frame.el(Editor.FIELDS[key]);
    if (f) f.value = Format.txt(text);
  },

  number: function (key) {
    var n = parseFloat(Editor.value(key));
    return isNaN(n) ? 0 : n;
  },

  currency: function () {
    return Editor.value('currency') || 'USD';
  },

  // The field a drawn form starts in.
  FIRST_FIELD: 'fNum',

  customerOptions: function () {
    return Stores.customers.map(function (c) {
      return '<option value="' + esc(c && c.name) + '"></option>';
    }).join('');
  },

  // The items table's headings; the remove column's is for screen readers only.
  itemsHeadHTML: function () {
    return Fields.LINE.map(function (f) {
      var cls = Fields.cellClass(f.key);
      return f.input === 'remove'
        ? '<th class="' + cls + ' col-x"><span class="visually-hidden">' + esc(f.label) + '</span></th>'
        : '<th class="' + cls + '">' + esc(f.label) + '</th>';
    }).join('');
  },

  placeholderHTML: function (text) {
    return '<div class="placeholder"><div class="ph-icon">📋</div><div class="ph-text">' + esc(text) + '</div></div>';
  },

  // The form as a quote record, in the key order save_quote is sent; a
  // missing field reads as empty. Subtotal and total by the totals rule.
  read: function () {
    var v = Editor.value;
    var q = {
      id: Editor.currentId !== null ? Editor.currentId : 0,
      quote_number: v('quote_number'),
      customer_name: v('customer_name'),
      customer_email: v('customer_email'),
      customer_phone: v('customer_phone'),
      customer_address: v('customer_address'),
      quote_date: v('quote_date'),
      valid_until: v('valid_until'),
      items: JSON.stringify(EditorRows.items),
      subtotal: 0,
      tax: Editor.number('tax'),
      total: 0,
      notes: EditorNotes.text(),
      currency: v('currency'),
      discount_type: v('discount_type') || 'percent',
      discount_value: Editor.number('discount_value'),
      status: v('status')
    };
    var t = QuoteModel.totals(EditorRows.items, q);
    q.subtotal = QuoteModel.roundMoney(t.S);
    q.total = QuoteModel.roundMoney(t.total);
    Editor.quote = q;
    return q;
  },

  // The record's currency, else the business currency, else USD.
  currencyFor: function (q) {
    var c = Format.txt(q.currency);
    if (c) return c;
    return Format.txt(Stores.biz.currency) || 'USD';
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
    var status = Format.txt(q.status);
    if (QuoteModel.STATUSES.indexOf(status) === -1) status = 'draft';
    var statusOptions = QuoteModel.STATUSES.map(function (s) {
      return '<option value="' + s + '"' + (s === status ? ' selected' : '') + '>' + s.charAt(0).toUpperCase() + s.slice(1) + '</option>';
    }).join('');
    var flat = Format.txt(q.discount_type) === 'flat';
    var saved = Editor.currentId !== null;
    var id = Number(Editor.currentId);
    var readNum = QuoteModel.readNum;

    return '<div class="editor">' +
      '<div class="card">' +
        '<div class="card-head"><h2 class="card-title">Quote Details</h2>' +
          '<div class="head-controls"><select id="fCurrency" aria-label="Currency" onchange="Editor.currencyChanged()">' + curOptions.join('') + '</select>' +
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
        '<div class="grid2">' + Fields.quoteCustomer().map(function (f) {
          // Typing a saved customer's name fills the rest.
          var named = f.key === 'name' ? ' list="custList" autocomplete="off" oninput="autofillCustomer(this.value)"' : '';
          return '<div><label for="' + f.editor + '">' + esc(f.label) + '</label><input type="' + f.editorInput + '" id="' + f.editor + '"' + named +
            ' value="' + esc(q[f.quoteKey]) + '"></div>';
        }).join('') +
        '</div>' +
      '</div>' +
      '<div class="card">' +
        '<h2 class="card-title">Line Items</h2>' +
        (Editor.itemsUnreadable ? '<div class="items-note">The saved line items of this quote could not be read. They stay as stored until this quote is saved (sharing a draft saves it too); saving stores the rows shown here.</div>' : '') +
        '<table class="items-table"><thead><tr>' + Editor.itemsHeadHTML() + '</tr></thead>' +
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
      '<div class="card">' + EditorNotes.headHTML() +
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

  // Labels of the editor's number fields whose text is not a number, marking
  // each; rows in their order, then the discount and the tax.
  unreadable: function () {
    var labels = EditorRows.unreadableLabels();
    [['fDiscVal', 'Discount'], ['fTax', 'Tax %']].forEach(function (pair) {
      var f = Frame.el(pair[0]);
      if (f && f.validity && f.validity.badInput) {
        Frame.markNumber(f, true);
        labels.push(pair[1]);
      }
    });
    return labels;
  },

  // The one place `currentId` changes; the list's selection mark follows it.
  setCurrent: function (id) {
    Editor.currentId = id;
    ListView.markSelected(id);
  },

  // Draws record `q` of stored quote `id` (null for a quote not stored yet).
  // A stored line-items text that is not an array of row objects is not
  // used: the quote opens without rows and keeps that text until it is saved.
  open: function (q, id) {
    q = q || {};
    // Told before anything changes: what ends here may be put aside (recovery.js).
    if (Editor.isOpen()) Events.emit(Events.EDITOR_ENDING);
    Editor.setCurrent(id);
    Editor.gen++;
    Editor.quote = q;
    var parsed = QuoteModel.parseItems(q.items);
    Editor.itemsUnreadable = parsed === null;
    EditorRows.items = parsed || [];
    EditorRows.reset(sym(Editor.currencyFor(q)));
    EditorNotes.reset(Format.txt(q.notes));
    var main = Frame.el('mainArea');
    // A quote opens at its top, not where the last view was scrolled to. Done
    // before the new form is in, whose layout it would otherwise force twice.
    main.scrollTop = 0;
    main.innerHTML = Editor.formHTML(q);
    EditorNotes.show(0, true);
    renderRows();
    calcTotals();
    Events.emit(Events.EDITOR_DRAWN);
  },

  // Ends the editor and its unsaved changes; the main area shows `html`
  // instead, or keeps what it shows until the caller draws it.
  close: function (html) {
    if (Editor.isOpen()) Events.emit(Events.EDITOR_ENDING);
    Editor.gen++;
    Editor.quote = null;
    EditorRows.reset('$');
    Editor.setCurrent(null);
    if (html !== undefined) Frame.el('mainArea').innerHTML = html;
  },

  currencyChanged: function () {
    EditorRows.symbol = sym(Editor.currency());
    renderRows();
    calcTotals();
  },

  // Puts the focus in field `f` (or the form's first field) without scrolling.
  focus: function (f) {
    f = f || Frame.el(Editor.FIRST_FIELD);
    if (f) f.focus({ preventScroll: true });
  },

  // Sends the form as it stands; a failed save leaves form and currentId as
  // they were so the user can try again.
  runSave: async function () {
    var gen = Editor.gen;
    var record = Editor.read();
    // Refused before anything is stored: a field that is not a number would
    // count as 0, and an amount past the largest double would store as 0.
    var problem = QuoteModel.saveProblem(EditorRows.items, record, Editor.unreadable());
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
    if (gen === Editor.gen) {
      Editor.setCurrent(id);
      Events.emit(Events.EDITOR_SAVED, { record: record });
    }
    showToast('Quote saved');
    // The list and the customers catch up on their own: the guard against a
    // second insert only needs the id, and a Save pressed meanwhile (during
    // a long list load the refresh waits for it) must not be dropped.
    QuoteList.refresh(id, false).then(loadCustomers).catch(function (e) {
      console.error('Could not bring the list up to date after saving:', e);
    });
  }
};

Events.on(Events.ROWS_CHANGED, function () { calcTotals(); });

function nextNumber() {
  return QuoteModel.nextNumber(QuoteList.quotes, Stores.biz.quote_prefix);
}

// Numbers come only from a list that loaded: from a failed load's empty list
// the new number would repeat ones that are stored.
// A profile that failed to load is tried again first, for its prefix and
// currency; if it fails again the quote opens with the defaults and says so.
function newQuote() {
  var open = function () {
    Editor.open(QuoteModel.fresh(nextNumber(), QuoteModel.localDate(new Date()), Stores.biz.currency), null);
    Editor.focus();
  };
  return QuoteList.withLoaded(function () {
    if (Stores.bizError === null) return open();
    return Stores.loadBusiness().then(function (ok) {
      open();
      if (!ok) showToast('Could not load the business profile (' + Stores.bizError + '): the prefix and currency are defaults');
    });
  }, function (reason) {
    alert('A new quote cannot be numbered because the quotes could not be loaded: ' + reason);
  });
}

function loadQuote(id) {
  DB.getQuote(id).then(function (q) {
    Editor.open(q, id);
    Editor.focus();
  }, function () {
    showToast('Could not open quote');
  });
}

// Reads only the fields the totals need: the whole form (the notes may run to
// megabytes) is read when saving or printing, not at every keystroke.
function calcTotals() {
  var t = QuoteModel.totals(EditorRows.items, {
    discount_value: Editor.number('discount_value'),
    discount_type: Editor.value('discount_type') || 'percent',
    tax: Editor.number('tax')
  });
  var s = sym(Editor.currency());
  var sub = Frame.el('tSub');
  var tot = Frame.el('tTotal');
  if (sub) sub.textContent = LineCells.amountText(s, t.S);
  if (tot) tot.textContent = LineCells.amountText(s, t.total);
  return t;
}

// One save at a time: a second press while the first is on its way would
// otherwise insert a new quote twice. Returns the running save's promise.
function saveQuote() {
  if (Editor.savePending) return Editor.savePending;
  if (!Editor.isOpen()) return Promise.resolve();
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
  // Its unsaved changes go with it: the deletion was confirmed.
  Events.emit(Events.EDITOR_DELETED);
  Editor.close(Editor.placeholderHTML('Quote deleted'));
  await QuoteList.refresh(id, true);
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
  await QuoteList.refresh(newId, false);
  loadQuote(newId);
}
