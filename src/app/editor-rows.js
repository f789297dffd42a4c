'use strict';

// The editor's line items: the rows of EditorRows.items drawn into the items table
// (only those around the view on a long quote), the number fields whose text
// is not a number, and the row handlers. The editor draws the form around
// them and hears of every change through Events.ROWS_CHANGED.

var EditorRows = {
  items: [],               // the open quote's working line items; row fields change them in place
  symbol: '$',             // the currency symbol amounts are drawn with
  gen: 0,                  // bumped whenever the rows are drawn afresh or the editor ends
  scrollHooked: false,

  // Forgets the drawn rows' state: a quote is about to be drawn, or the editor ends.
  reset: function (symbol) {
    EditorRows.gen++;
    EditorRows.symbol = symbol;
    EditorRows.unreadableRows = new Map();
    EditorRows.typedRows = new Set();
    EditorRows.win = null;
  },

  // Row fields whose text was not a number: row -> { qty, price } set to true.
  // A number field reports such text as empty; redrawing the rows would
  // otherwise show the row's default in its place and count it silently.
  unreadableRows: new Map(),

  // Rows whose quantity or price was typed since they were drawn: the only
  // ones whose fields can differ from what drawing them would show.
  typedRows: new Set(),

  // Every input event of a number field, in the editor or a dialog, after the
  // field's own handler: marks it, and remembers a row field's state.
  onNumberInput: function (ev) {
    var f = ev.target;
    if (!f || f.tagName !== 'INPUT' || f.type !== 'number') return;
    var bad = !!(f.validity && f.validity.badInput);
    Frame.markNumber(f, bad);
    var tr = f.closest('tr');
    var body = Frame.el('itemsBody');
    if (!tr || !body || tr.parentNode !== body) return;
    var row = EditorRows.items[EditorRows.rowOf(f)];
    var key = Fields.keyOfCell(f.closest('td'));
    if (!row || Fields.numberKeys().indexOf(key) === -1) return;
    var marks = EditorRows.unreadableRows.get(row) || {};
    if (bad) marks[key] = true;
    else delete marks[key];
    if (marks.qty || marks.price) EditorRows.unreadableRows.set(row, marks);
    else EditorRows.unreadableRows.delete(row);
  },

  // A row's handlers find their row's index when they run, so rows after a
  // removed one need no new handlers; only their labels are renumbered.
  rowHTML: function (row, i, symbol) {
    return '<tr>' + Fields.LINE.map(function (f) {
      return '<td class="' + Fields.cellClass(f.key) + (f.input === 'amount' ? ' line-total' : '') + '">' +
        LineCells.html(f, row, i + 1, symbol) + '</td>';
    }).join('') + '</tr>';
  },

  // The index in EditorRows.items of the row that holds field `f`.
  rowOf: function (f) {
    return f.closest('tr').sectionRowIndex + (EditorRows.win ? EditorRows.win.from - 1 : 0);
  },

  // The drawn row of line `i` in the rows' table `body`; null when that line
  // is not drawn.
  rowTr: function (body, i) {
    var w = EditorRows.win;
    if (!w) return body.rows[i] || null;
    return i >= w.from && i < w.to ? body.rows[i - w.from + 1] : null;
  },

  // Quotes of more lines than this draw only the lines around the view, with
  // a spacer row above and below standing in for the others: WebKit takes
  // seconds to lay out thousands of rows of fields, and lays the whole table
  // out again when one row is added. Fewer lines are all drawn.
  WINDOW_FROM: 300,

  WINDOW_MARGIN: 30,       // lines drawn beyond each edge of the view,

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
    for (var i = from; i < to; i++) html.push(EditorRows.rowHTML(EditorRows.items[i], i, symbol));
    return html.join('');
  },

  gapHTML: function () {
    return '<tr class="rows-gap" aria-hidden="true"><td colspan="' + Fields.LINE.length + '" style="height:0;padding:0;border:0"></td></tr>';
  },

  // Draws lines [from, to) between the spacers of `body`, keeping the drawn
  // rows that stay (and so the focus in them), and sizes the spacers.
  setWindow: function (body, from, to) {
    var w = EditorRows.win;
    var s = EditorRows.symbol;
    var before = w.to - w.from;
    if (to <= w.from || from >= w.to) {
      for (var k = 0; k < before; k++) body.deleteRow(1);
      body.rows[0].insertAdjacentHTML('afterend', EditorRows.rowsHTML(from, to, s));
    } else {
      if (from > w.from) for (var a = w.from; a < from; a++) body.deleteRow(1);
      else if (from < w.from) body.rows[0].insertAdjacentHTML('afterend', EditorRows.rowsHTML(from, w.from, s));
      if (to < w.to) for (var b = to; b < w.to; b++) body.deleteRow(body.rows.length - 2);
      else if (to > w.to) body.rows[body.rows.length - 1].insertAdjacentHTML('beforebegin', EditorRows.rowsHTML(w.to, to, s));
    }
    w.from = from;
    w.to = to;
    if (EditorRows.unreadableRows.size) {
      for (var i = from; i < to; i++) EditorRows.showUnreadable(body.rows[i - from + 1], EditorRows.items[i]);
    }
    EditorRows.sizeGaps(body);
  },

  sizeGaps: function (body) {
    var w = EditorRows.win;
    body.rows[0].cells[0].style.height = (w.from * w.height) + 'px';
    body.rows[body.rows.length - 1].cells[0].style.height = ((EditorRows.items.length - w.to) * w.height) + 'px';
  },

  // The lines to draw for the view of mainArea as it is scrolled now, with
  // `margin` lines (WINDOW_MARGIN unless given) beyond each edge.
  wantedWindow: function (body, margin) {
    var w = EditorRows.win;
    if (margin === undefined) margin = EditorRows.WINDOW_MARGIN;
    var main = Frame.el('mainArea');
    var top = main.getBoundingClientRect().top - body.rows[0].getBoundingClientRect().top;
    // Lines [first, last) meet the view; a table starting below the view's
    // top (top < 0) shows fewer.
    var first = Math.max(0, Math.floor(top / w.height));
    var last = Math.max(0, Math.ceil((top + main.clientHeight) / w.height));
    var from = Math.max(0, Math.min(first, EditorRows.items.length) - margin);
    var to = Math.min(EditorRows.items.length, last + margin);
    return { from: Math.min(from, to), to: to };
  },

  // Draws the lines in view now unless `later` (the view is about to move),
  // and the margins once the next frame is painted too, so they hold up
  // neither the frame that shows the lines nor the one after it. Kept to the
  // editor that asked: a quote opened meanwhile has its own window.
  fillSoon: function (body, later) {
    var w = EditorRows.win;
    var want = later ? w : EditorRows.wantedWindow(body, 0);
    if (want.from < w.from || want.to > w.to) {
      var overlap = want.from <= w.to && want.to >= w.from;
      EditorRows.setWindow(body, overlap ? Math.min(want.from, w.from) : want.from, overlap ? Math.max(want.to, w.to) : want.to);
    }
    var gen = EditorRows.gen;
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        setTimeout(function () {
          if (gen === EditorRows.gen) EditorRows.onScroll();
        }, 0);
      });
    });
  },

  // Scrolling the editor brings the lines into view before they are seen.
  onScroll: function () {
    var body = Frame.el('itemsBody');
    if (!EditorRows.win || !body) return;
    var want = EditorRows.wantedWindow(body);
    var w = EditorRows.win;
    var slack = EditorRows.WINDOW_MARGIN / 3;
    if (Math.abs(want.from - w.from) < slack && Math.abs(want.to - w.to) < slack &&
        (want.to < EditorRows.items.length || w.to === EditorRows.items.length) && (want.from > 0 || w.from === 0)) return;
    EditorRows.setWindow(body, want.from, want.to);
  },

  // Gives the rows from `from` on the line numbers of their places.
  renumber: function (body, from) {
    var last = EditorRows.win ? EditorRows.win.to : body.rows.length;
    for (var i = from; i < last; i++) {
      var tr = EditorRows.rowTr(body, i);
      if (!tr) continue;
      for (var k = 0; k < Fields.LINE.length; k++) {
        var cell = LineCells.cell(tr, Fields.LINE[k].key);
        var f = cell && cell.querySelector('input, button');
        if (f) f.setAttribute('aria-label', Fields.LINE[k].aria + (Fields.LINE[k].input === 'remove' ? ' ' : ', line ') + (i + 1));
      }
    }
  },

  // The field of column `key` of line `i`; null when that line is not drawn.
  rowField: function (i, key) {
    var body = Frame.el('itemsBody');
    var tr = body && EditorRows.rowTr(body, i);
    return tr ? LineCells.field(tr, key) : null;
  },

  // Labels of the rows' number fields whose text is not a number, marking
  // each, in the rows' order.
  unreadableLabels: function () {
    var labels = [];
    var body = Frame.el('itemsBody');
    for (var i = 0; i < EditorRows.items.length; i++) {
      var marks = EditorRows.unreadableRows.get(EditorRows.items[i]) || {};
      var tr = body && EditorRows.rowTr(body, i);
      Fields.numberKeys().forEach(function (key) {
        var f = tr && LineCells.field(tr, key);
        var bad = !!marks[key] || !!(f && f.validity && f.validity.badInput);
        if (f) Frame.markNumber(f, bad);
        if (bad) labels.push(QuoteModel.fieldLabel(key, i));
      });
    }
    return labels;
  }
};

function renderRows() {
  var body = Frame.el('itemsBody');
  if (!body) return;
  var s = EditorRows.symbol;
  EditorRows.typedRows = new Set();
  if (EditorRows.items.length > EditorRows.WINDOW_FROM) {
    // Drawn from where the view is (the first lines on opening), then sized
    // to it once a drawn line gives the height of one.
    var from = EditorRows.win ? Math.min(EditorRows.win.from, EditorRows.items.length) : 0;
    var to = Math.min(EditorRows.items.length, from + EditorRows.WINDOW_FIRST);
    body.innerHTML = EditorRows.gapHTML() + EditorRows.rowsHTML(from, to, s) + EditorRows.gapHTML();
    EditorRows.win = { from: from, to: to, height: 1 };
    if (to > from) EditorRows.win.height = (body.rows[to - from + 1].offsetTop - body.rows[1].offsetTop) / (to - from) || 1;
    if (EditorRows.unreadableRows.size) {
      for (var i = from; i < to; i++) EditorRows.showUnreadable(body.rows[i - from + 1], EditorRows.items[i]);
    }
    EditorRows.sizeGaps(body);
    if (!EditorRows.scrollHooked) {
      Frame.el('mainArea').addEventListener('scroll', EditorRows.onScroll, { passive: true });
      EditorRows.scrollHooked = true;
    }
    EditorRows.fillSoon(body);
    return;
  }
  EditorRows.win = null;
  body.innerHTML = EditorRows.items.map(function (row, i) { return EditorRows.rowHTML(row, i, s); }).join('');
  if (EditorRows.unreadableRows.size) {
    EditorRows.items.forEach(function (row, i) { EditorRows.showUnreadable(body.rows[i], row); });
  }
}

// Drawn from the row, a field whose text was not a number would show the
// default; it stays empty and marked until a number is typed.
EditorRows.showUnreadable = function (tr, row) {
  var marks = EditorRows.unreadableRows.get(row);
  if (!marks) return;
  Fields.numberKeys().forEach(function (key) {
    var f = marks[key] && LineCells.field(tr, key);
    if (f) {
      f.value = '';
      Frame.markNumber(f, true);
    }
  });
};

// Brings the drawn rows' number fields to what drawing them afresh would
// show (a cleared quantity shows 1, a price two decimals, a field whose text
// was not a number stays empty and marked), without drawing them: adding or
// removing a row leaves the others' elements in place, which on a long quote
// is the difference between a blink and seconds.
EditorRows.refreshRows = function (body) {
  if (!EditorRows.typedRows.size && !EditorRows.unreadableRows.size) return;
  for (var i = 0; i < EditorRows.items.length; i++) {
    var row = EditorRows.items[i];
    if (!EditorRows.typedRows.has(row) && !EditorRows.unreadableRows.has(row)) continue;
    var tr = EditorRows.rowTr(body, i);
    if (!tr) continue;
    var marks = EditorRows.unreadableRows.get(row) || {};
    Fields.numberKeys().forEach(function (key) {
      var f = LineCells.field(tr, key);
      var shown = LineCells.shownText(row, key);
      if (marks[key]) {
        f.value = '';
        Frame.markNumber(f, true);
      } else if (f.value !== shown) {
        f.value = shown;
        AmountWidth.fit(f);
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
  var fill = EditorRows.win && EditorRows.win.to !== EditorRows.items.length ? Math.min(2 * EditorRows.WINDOW_MARGIN, Math.ceil(Frame.el('mainArea').clientHeight / EditorRows.win.height) + 2) : 0;
  EditorRows.items.push(row);
  var body = Frame.el('itemsBody');
  if (body) {
    EditorRows.refreshRows(body);
    var html = EditorRows.rowHTML(row, EditorRows.items.length - 1, EditorRows.symbol);
    var w = EditorRows.win;
    if (!w && EditorRows.items.length > EditorRows.WINDOW_FROM) {
      renderRows();
    } else if (!w) {
      body.insertAdjacentHTML('beforeend', html);
    } else if (w.to === EditorRows.items.length - 1) {
      body.rows[body.rows.length - 1].insertAdjacentHTML('beforebegin', html);
      w.to++;
      EditorRows.sizeGaps(body);
    } else {
      // The focus brings the new line into view: the lines above it fill it.
      EditorRows.setWindow(body, Math.max(0, EditorRows.items.length - fill), EditorRows.items.length);
      EditorRows.fillSoon(body, true);
    }
  }
  Events.emit(Events.ROWS_CHANGED);
  var field = EditorRows.rowField(EditorRows.items.length - 1, 'description');
  if (field) field.focus({ preventScroll: true });
}

// The focus goes to the line that takes the removed one's place, else to "+ Add line item".
function removeRow(i) {
  if (i < 0 || i >= EditorRows.items.length) return;
  var body = Frame.el('itemsBody');
  var tr = body && EditorRows.rowTr(body, i);
  EditorRows.items.splice(i, 1);
  if (tr) {
    tr.parentNode.removeChild(tr);
    if (EditorRows.win) {
      EditorRows.win.to--;
      EditorRows.sizeGaps(body);
    }
    EditorRows.renumber(body, i);
    EditorRows.refreshRows(body);
  }
  Events.emit(Events.ROWS_CHANGED);
  var next = body && (EditorRows.rowTr(body, i) || EditorRows.rowTr(body, i - 1));
  var b = next ? next.querySelector('.row-x') : document.querySelector('.add-row');
  if (b) b.focus({ preventScroll: true });
  if (EditorRows.win) EditorRows.onScroll();
}

// Stores the field's text as typed; only this row's total cell is redrawn so
// the field being typed in keeps its focus.
function updateRow(i, key, value) {
  var row = EditorRows.items[i];
  if (!row) return;
  row[key] = value;
  if (key !== 'description') EditorRows.typedRows.add(row);
  var body = Frame.el('itemsBody');
  var tr = body && EditorRows.rowTr(body, i);
  var amount = tr && LineCells.cell(tr, 'amount');
  if (amount) amount.textContent = LineCells.amountText(EditorRows.symbol, QuoteModel.lineTotal(row));
  // The description shows whole in its echo once the field is left.
  var echo = key === 'description' && tr && tr.querySelector('.desc-show');
  if (echo) echo.textContent = Format.txt(value);
  Events.emit(Events.ROWS_CHANGED);
}

// A catalog price fills only a row whose price reads as 0; a priced row keeps its own.
function pickCatalog(i, description) {
  var row = EditorRows.items[i];
  if (!row) return;
  var wanted = Format.txt(description).toLowerCase();
  var hit = null;
  for (var k = 0; k < Stores.products.length; k++) {
    if (Format.txt(Stores.products[k] && Stores.products[k].name).toLowerCase() === wanted) { hit = Stores.products[k]; break; }
  }
  if (!hit || QuoteModel.readNum(row.price, 0) !== 0) return;
  row.price = QuoteModel.readNum(hit.price, 0);
  var marks = EditorRows.unreadableRows.get(row);
  if (marks) {
    delete marks.price;
    if (!marks.qty) EditorRows.unreadableRows.delete(row);
  }
  // Only this row's price and total change: redrawing the rows would take
  // the focus out of the description, and the next Tab to another line.
  var price = EditorRows.rowField(i, 'price');
  if (price) {
    price.value = Format.money2(row.price);
    price.classList.remove('invalid');
    price.removeAttribute('aria-invalid');
  }
  updateRow(i, 'price', row.price);
}

// The line items' description suggestions, from the catalog. They keep the
// currency symbol of the moment they were built until the next reload;
// deliberate.
Events.on(Events.CATALOG_LOADED, function () {
  var dl = Frame.el('catalogDL');
  if (!dl) {
    dl = document.createElement('datalist');
    dl.id = 'catalogDL';
    document.body.appendChild(dl);
  }
  var cur = Stores.biz.currency;
  dl.innerHTML = Stores.products.map(function (p) {
    var name = esc(p && p.name);
    return '<option value="' + name + '" label="' + name + ' — ' + esc(fmt(p && p.price, cur)) + '"></option>';
  }).join('');
});
