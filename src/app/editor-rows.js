'use strict';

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
