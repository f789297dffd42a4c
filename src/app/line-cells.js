'use strict';

// A line item's cells in the editor's items table, one per column of
// Fields.LINE, each carrying its column's class: drawn, and found again by
// column key.

var LineCells = {
  // An amount for the editor's totals; one past the largest double is not
  // shown as 0.
  amountText: function (symbol, n) {
    return isFinite(n) ? symbol + Format.money2(n) : 'Too large';
  },

  // What the cell of column `f` holds for `row`, line `n`.
  html: function (f, row, n, symbol) {
    var label = ' aria-label="' + esc(f.aria) + ', line ' + n + '"';
    var typed = ' oninput="updateRow(EditorRows.rowOf(this),\'' + f.key + '\',this.value)"';
    switch (f.input) {
      case 'text':
        return '<input type="text" class="' + f.field + '"' + label + ' value="' + esc(row[f.key]) + '"' + typed + '>';
      case 'description':
        return '<div class="desc-box"><input type="text" class="' + f.field + '" list="catalogDL"' + label + ' value="' + esc(row[f.key]) + '"' + typed +
          ' onchange="pickCatalog(EditorRows.rowOf(this),this.value)">' +
          '<div class="desc-show" aria-hidden="true">' + esc(row[f.key]) + '</div></div>';
      case 'number':
      case 'money':
        var shown = LineCells.shownText(row, f.key);
        return '<input type="number" class="' + f.field + '"' + AmountWidth.styleAttr(shown, f.field) + label + ' min="0"' +
          (f.input === 'money' ? ' step="0.01"' : '') + ' value="' + esc(shown) + '"' + typed + '>';
      case 'amount':
        return esc(LineCells.amountText(symbol, QuoteModel.lineTotal(row)));
      case 'remove':
        return '<button class="row-x" title="Remove line"' + ' aria-label="Remove line ' + n + '" onclick="removeRow(EditorRows.rowOf(this))">×</button>';
    }
    throw new Error('no cell for input ' + f.input);
  },

  // The text a drawn number field of `key` shows for `row`: a cleared
  // quantity shows 1, a price two decimals.
  shownText: function (row, key) {
    if (Fields.line(key).input === 'money') return Format.money2(QuoteModel.readNum(row[key], 0));
    var v = row[key];
    return String(v === null || v === undefined || v === '' ? 1 : v);
  },

  // The cell of column `key` in drawn row `tr`.
  cell: function (tr, key) {
    return tr.querySelector('.' + Fields.cellClass(key));
  },

  // The typed field of column `key` in drawn row `tr`, or null.
  field: function (tr, key) {
    var td = LineCells.cell(tr, key);
    return td ? td.querySelector('input') : null;
  }
};
