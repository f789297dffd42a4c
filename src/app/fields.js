'use strict';

// The fields of a line item and of a customer, each listed once (pure). The
// editor's rows, the forms, the printed document and the style sheet's
// column rules (`.col-<key>`) all read these: a column is found by its key,
// never by where it stands, so adding one means adding a row here and the
// code for its own kind of input.

var Fields = (function () {
  // The items table's columns, in the order they are drawn. `input`:
  // description (text offering the catalog, whose pick fills the price),
  // text, number (a quantity), money (an amount typed with two decimals),
  // amount (worked out, not typed), remove (the row's remove button). `field` is
  // the class of a typed field, `aria` what a screen reader calls it (with
  // ", line n" after it), `print` whether it prints and `align` how.
  var LINE = [
    { key: 'description', label: 'Description', aria: 'Description', input: 'description', field: 'f-description', print: true, align: 'left' },
    { key: 'qty', label: 'Qty', aria: 'Quantity', input: 'number', field: 'f-qty', print: true, align: 'num' },
    { key: 'price', label: 'Unit Price', aria: 'Unit price', input: 'money', field: 'f-price', print: true, align: 'num' },
    { key: 'amount', label: 'Total', aria: 'Total', input: 'amount', field: '', print: true, align: 'num' },
    { key: 'remove', label: 'Remove', aria: 'Remove line', input: 'remove', field: '', print: false, align: 'left' }
  ];

  // A customer's fields in the customers dialog's order. `quoteKey` is the
  // key a quote record keeps its copy under (none for the notes), `editor`
  // the editor's field for it, `dialog` the customers dialog's, `input` the
  // dialog's kind of field, `editorInput` the editor's.
  var CUSTOMER = [
    { key: 'name', label: 'Name', quoteKey: 'customer_name', editor: 'fCustName', dialog: 'custName', input: 'text', editorInput: 'text' },
    { key: 'email', label: 'Email', quoteKey: 'customer_email', editor: 'fCustEmail', dialog: 'custEmail', input: 'email', editorInput: 'email' },
    { key: 'phone', label: 'Phone', quoteKey: 'customer_phone', editor: 'fCustPhone', dialog: 'custPhone', input: 'text', editorInput: 'text' },
    { key: 'address', label: 'Address', quoteKey: 'customer_address', editor: 'fCustAddr', dialog: 'custAddress', input: 'textarea', editorInput: 'text' },
    { key: 'notes', label: 'Notes', quoteKey: null, editor: null, dialog: 'custNotes', input: 'textarea', editorInput: null }
  ];

  function find(list, key) {
    for (var i = 0; i < list.length; i++) if (list[i].key === key) return list[i];
    throw new Error('no field ' + key);
  }

  // The line column of `key`; throws for a key that is not one.
  function line(key) {
    return find(LINE, key);
  }

  function customer(key) {
    return find(CUSTOMER, key);
  }

  // The class of the items table's cells of column `key`.
  function cellClass(key) {
    return 'col-' + line(key).key;
  }

  // The column key of a cell of the items table, from its class; null for
  // another element.
  function keyOfCell(cell) {
    if (!cell || !cell.classList) return null;
    for (var i = 0; i < LINE.length; i++) if (cell.classList.contains('col-' + LINE[i].key)) return LINE[i].key;
    return null;
  }

  // The keys of the typed number columns (quantity and prices).
  function numberKeys() {
    return LINE.filter(function (f) { return f.input === 'number' || f.input === 'money'; })
      .map(function (f) { return f.key; });
  }

  // The customer fields a quote keeps a copy of.
  function quoteCustomer() {
    return CUSTOMER.filter(function (f) { return f.quoteKey; });
  }

  return {
    LINE: LINE, CUSTOMER: CUSTOMER, line: line, customer: customer, cellClass: cellClass, keyOfCell: keyOfCell,
    numberKeys: numberKeys, quoteCustomer: quoteCustomer
  };
})();
