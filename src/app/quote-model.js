'use strict';

// The quote model: line items, totals, numbering, dates (pure).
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
    text = Format.txt(text) || DEFAULT_ITEMS;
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
    var type = Format.txt(q.discount_type) || 'percent';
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
    prefix = Format.txt(prefix) || 'QT-';
    var max = 0n;
    for (var i = 0; i < list.length; i++) {
      var digits = Format.txt(list[i].quote_number).replace(/[^0-9]/g, '');
      if (digits) {
        var n = BigInt(digits);
        if (n > max) max = n;
      }
    }
    return prefix + (max + 1n).toString().padStart(4, '0');
  }

  // `now`'s local calendar date as YYYY-MM-DD, as duplicates and the export
  // file name are dated (toISOString would give the UTC date, a day off in
  // the evening west of Greenwich).
  function localDate(now) {
    return String(now.getFullYear()).padStart(4, '0') + '-' + String(now.getMonth() + 1).padStart(2, '0') + '-' +
      String(now.getDate()).padStart(2, '0');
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
    return Fields.line(key).label + ' on line ' + (index + 1);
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
    parseItems: parseItems, totals: totals, roundMoney: roundMoney, nextNumber: nextNumber, localDate: localDate, fresh: fresh, find: find,
    fieldLabel: fieldLabel, notANumber: notANumber, saveProblem: saveProblem
  };
})();
