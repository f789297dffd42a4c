'use strict';

// The customers dialog: the saved customers, searched, corrected, added and
// removed, and imported from a CSV file. A quote keeps its own copy of its
// customer's details, so nothing here changes a quote already written.

var CustomersDialog = {
  view: [],          // the customers the search lets through, in Stores.customers order
  query: '',
  chosen: null,      // the id of the customer in the form; 0 for a new one; null for none
  focusIndex: 0,     // the row that takes Tab into the list
  rows: null,        // the list's RowWindow
  haystack: new WeakMap(),  // customer record -> its searched text, lower case
  counts: null,      // { of, version, map: name key -> quotes } of the quote list

  IMPORT: {
    panel: 'custImport', button: 'custImportBtn', command: 'importCustomers',
    nouns: ['customer', 'customers'],
    done: function () { return loadCustomers(); }
  },

  isOpen: function () {
    return Frame.el('customersModal').classList.contains('open');
  },

  // The quotes whose customer is `name`: trimmed, in any letter case.
  quoteCount: function (name) {
    var c = CustomersDialog.counts;
    if (!c || c.of !== QuoteList.quotes || c.version !== QuoteList.version || c.n !== QuoteList.quotes.length) {
      var map = new Map();
      for (var i = 0; i < QuoteList.quotes.length; i++) {
        var k = Format.txt(QuoteList.quotes[i].customer_name).trim().toLowerCase();
        if (k) map.set(k, (map.get(k) || 0) + 1);
      }
      c = CustomersDialog.counts = { of: QuoteList.quotes, version: QuoteList.version, n: QuoteList.quotes.length, map: map };
    }
    return c.map.get(Format.txt(name).trim().toLowerCase()) || 0;
  },

  searchText: function (c) {
    var s = CustomersDialog.haystack.get(c);
    if (s === undefined) {
      s = (Format.txt(c.name) + '\n' + Format.txt(c.email) + '\n' + Format.txt(c.phone)).toLowerCase();
      CustomersDialog.haystack.set(c, s);
    }
    return s;
  },

  filter: function () {
    var q = CustomersDialog.query.trim().toLowerCase();
    CustomersDialog.view = q ? Stores.customers.filter(function (c) {
      return CustomersDialog.searchText(c).indexOf(q) !== -1;
    }) : Stores.customers;
    CustomersDialog.focusIndex = Math.min(CustomersDialog.focusIndex, Math.max(0, CustomersDialog.view.length - 1));
    CustomersDialog.drawList();
  },

  rowHtml: function (i) {
    var c = CustomersDialog.view[i];
    var id = Number(c.id);
    var n = CustomersDialog.quoteCount(c.name);
    var meta = [Format.txt(c.email), Format.txt(c.phone)].filter(Boolean).join(' · ');
    var chosen = CustomersDialog.chosen === id;
    return '<div class="cu-row' + (chosen ? ' selected' : '') + '" role="option" aria-selected="' + chosen + '" data-index="' + i + '"' +
      ' tabindex="' + (i === CustomersDialog.focusIndex ? '0' : '-1') + '" onclick="chooseCustomer(' + id + ', ' + i + ')">' +
      '<div class="cu-top"><span class="cu-name">' + esc(Format.txt(c.name) || '(no name)') + '</span>' +
      '<span class="cu-quotes">' + esc(n === 1 ? '1 quote' : n + ' quotes') + '</span></div>' +
      '<div class="cu-meta">' + esc(meta || 'No e-mail or phone') + '</div></div>';
  },

  drawList: function () {
    var box = Frame.el('custRows');
    if (!CustomersDialog.rows) CustomersDialog.rows = new RowWindow(box, CustomersDialog.rowHtml);
    var total = Stores.customers.length;
    var shown = CustomersDialog.view.length;
    Frame.el('custCount').textContent = Stores.customersError !== null ? ''
      : (shown === total ? CustomersDialog.countText(total) : shown + ' of ' + CustomersDialog.countText(total));
    if (Stores.customersError !== null) {
      CustomersDialog.rows.show(0, '<div class="list-error" role="alert">Could not load customers: ' + esc(Stores.customersError) + '</div>');
      return;
    }
    CustomersDialog.rows.show(shown, '<div class="cat-empty">' +
      (total ? 'No customer matches this search.' : 'No saved customers yet. Add one, import a list, or save a quote.') + '</div>');
  },

  countText: function (n) {
    return n === 1 ? '1 customer' : n + ' customers';
  },

  // The chosen customer's record, or null (a new or deleted one).
  record: function () {
    var id = CustomersDialog.chosen;
    if (!id) return null;
    for (var i = 0; i < Stores.customers.length; i++) if (Number(Stores.customers[i].id) === id) return Stores.customers[i];
    return null;
  },

  // Fills the form from `c` (empty fields for a new customer).
  drawDetail: function () {
    var box = Frame.el('custDetail');
    var id = CustomersDialog.chosen;
    if (id === null) {
      box.innerHTML = '<div class="cu-none">Choose a customer to see or correct their details, or add a new one.</div>';
      return;
    }
    var c = CustomersDialog.record() || {};
    var saved = id > 0;
    box.innerHTML =
      '<h3 class="cu-title">' + (saved ? 'Edit customer' : 'New customer') + '</h3>' +
      '<div class="form-col cu-form">' +
        CustomersDialog.fieldHTML('name') +
        '<div class="grid2 gap12">' + CustomersDialog.fieldHTML('email') + CustomersDialog.fieldHTML('phone') + '</div>' +
        '<div class="grid2 gap12">' + CustomersDialog.fieldHTML('address') + CustomersDialog.fieldHTML('notes') + '</div>' +
      '</div>' +
      '<p class="hint cu-note">Quotes keep their own copy of the customer\'s details: editing or deleting a customer never rewrites a quote already written.</p>' +
      '<div class="cu-actions">' +
        '<button class="btn btn-primary btn-sm" onclick="saveCustomer()">Save</button>' +
        (saved ? '<button class="btn btn-secondary btn-sm" onclick="quoteForCustomer()">New quote for this customer</button>' +
          '<button class="btn btn-danger btn-sm" onclick="deleteCustomer()">Delete</button>' : '') +
      '</div>';
    Fields.CUSTOMER.forEach(function (f) { Frame.el(f.dialog).value = Format.txt(c[f.key]); });
  },

  // The labelled field of customer key `key`; Enter in a one-line field saves.
  fieldHTML: function (key) {
    var f = Fields.customer(key);
    var label = '<label for="' + f.dialog + '">' + esc(f.label) + '</label>';
    if (f.input === 'textarea') return '<div>' + label + '<textarea id="' + f.dialog + '" rows="3"></textarea></div>';
    return '<div>' + label + '<input type="' + f.input + '" id="' + f.dialog + '" onkeydown="customerKey(event)"></div>';
  },

  // Up and Down, Page Up and Page Down, Home and End move between rows;
  // Enter and Space choose the focused one.
  onListKey: function (ev) {
    if (ev.altKey || ev.ctrlKey || ev.metaKey) return;
    var n = CustomersDialog.view.length;
    if (!n) return;
    var at = CustomersDialog.focusIndex;
    var page = Math.max(1, Math.floor(Frame.el('custRows').clientHeight / 56) - 1);
    var to;
    switch (ev.key) {
      case 'ArrowDown': to = at + 1; break;
      case 'ArrowUp': to = at - 1; break;
      case 'PageDown': to = at + page; break;
      case 'PageUp': to = at - page; break;
      case 'Home': to = 0; break;
      case 'End': to = n - 1; break;
      case 'Enter':
      case ' ':
        if (!ev.target.classList.contains('cu-row')) return;
        ev.preventDefault();
        ev.target.click();
        return;
      default: return;
    }
    ev.preventDefault();
    CustomersDialog.focusRow(Math.max(0, Math.min(n - 1, to)));
  },

  focusRow: function (index) {
    CustomersDialog.focusIndex = index;
    var row = CustomersDialog.rows.reveal(index);
    var box = Frame.el('custRows');
    var old = box.querySelectorAll('.cu-row[tabindex="0"]');
    for (var k = 0; k < old.length; k++) old[k].setAttribute('tabindex', '-1');
    if (row) {
      row.setAttribute('tabindex', '0');
      row.focus({ preventScroll: true });
    }
  }
};

// Every load of the customers redraws the open dialog; a customer that is
// gone leaves the form.
Events.on(Events.CUSTOMERS_LOADED, function () {
  if (!CustomersDialog.isOpen()) return;
  if (CustomersDialog.chosen > 0 && !CustomersDialog.record()) {
    CustomersDialog.chosen = null;
    CustomersDialog.drawDetail();
  }
  CustomersDialog.filter();
});

function openCustomersModal() {
  Frame.el('custSearch').value = CustomersDialog.query;
  CustomersDialog.filter();
  CustomersDialog.drawDetail();
  Dialogs.open('customersModal', 'custSearch');
  if (Stores.customersError !== null) return loadCustomers();
}

function closeCustomersModal() {
  ImportPanel.close(CustomersDialog.IMPORT);
  Dialogs.close('customersModal');
}

function searchCustomers() {
  CustomersDialog.query = Frame.el('custSearch').value;
  CustomersDialog.focusIndex = 0;
  Frame.el('custRows').scrollTop = 0;
  CustomersDialog.filter();
}

// Down from the search field goes into the list.
function customerSearchKey(ev) {
  if (ev.key !== 'ArrowDown' || !CustomersDialog.view.length) return;
  ev.preventDefault();
  CustomersDialog.focusRow(0);
}

function chooseCustomer(id, index) {
  CustomersDialog.chosen = Number(id);
  if (index !== undefined) CustomersDialog.focusIndex = Number(index);
  CustomersDialog.drawList();
  CustomersDialog.drawDetail();
  Frame.el('custName').focus();
}

function newCustomer() {
  CustomersDialog.chosen = 0;
  CustomersDialog.drawList();
  CustomersDialog.drawDetail();
  Frame.el('custName').focus();
}

// Enter in a one-line field saves, as "Save" does.
function customerKey(ev) {
  if (ev.key !== 'Enter' || ev.isComposing) return;
  ev.preventDefault();
  saveCustomer();
}

// A blank name is refused by save_customer; its message is shown as it is.
async function saveCustomer() {
  var id = CustomersDialog.chosen;
  if (id === null) return;
  var c = { id: id > 0 ? id : 0 };
  Fields.CUSTOMER.forEach(function (f) { c[f.key] = Frame.el(f.dialog).value; });
  var saved;
  try {
    saved = await DB.saveCustomer(c);
  } catch (e) {
    alert(Format.errorText(e));
    Frame.el('custName').focus();
    return;
  }
  CustomersDialog.chosen = Number(saved);
  await loadCustomers();
  CustomersDialog.drawDetail();
  // Where the saved customer now sorts, so the list shows it.
  for (var i = 0; i < CustomersDialog.view.length; i++) {
    if (Number(CustomersDialog.view[i].id) === CustomersDialog.chosen) { CustomersDialog.focusIndex = i; CustomersDialog.rows.reveal(i); break; }
  }
  Frame.el('custName').focus();
  showToast('Customer saved');
}

async function deleteCustomer() {
  var c = CustomersDialog.record();
  if (!c) return;
  if (!confirm('Delete the customer "' + Format.txt(c.name) + '"? Their quotes stay as they are.')) return;
  try {
    await DB.deleteCustomer(Number(c.id));
  } catch (e) {
    showToast('Delete failed: ' + Format.errorText(e));
    return;
  }
  CustomersDialog.chosen = null;
  CustomersDialog.drawDetail();
  await loadCustomers();
  Frame.el('custSearch').focus();
  showToast('Customer deleted');
}

// A new quote, as "+ New" starts one, with the customer's details filled in.
async function quoteForCustomer() {
  var c = CustomersDialog.record();
  if (!c) return;
  closeCustomersModal();
  await newQuote();
  if (!Editor.isOpen() || Editor.currentId !== null) return;
  EditorCustomer.fill(c);
}

function importCustomers() {
  return ImportPanel.start(CustomersDialog.IMPORT);
}
