'use strict';

// The document of what the editor shows now, saved or not.
function buildPrintHTML() {
  return PrintMarkup.markup(Editor.read(), Stores.biz);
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
    var pa = Frame.el('printArea');
    var number = Editor.value('quote_number');
    pa.innerHTML = html;
    PrintEmoji.replace(pa);
    document.body.classList.add('sheets-out-of-sight');
    var images = Array.prototype.slice.call(pa.querySelectorAll('img'));
    return Promise.all(images.map(Sheets.loaded)).then(function () {
      Sheets.paginate(pa, PrintMarkup.sheetSize(area), number);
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
    var rows = Array.prototype.slice.call(part('items').querySelectorAll('tbody tr'));
    var top = [part('header'), part('divider'), part('bill-to')];
    var totals = part('totals-block');
    var notes = part('notes-block');
    var footer = part('footer-note');
    var f = new SheetFiller(pa, size, number, part('items'), notes);
    pa.innerHTML = '';

    f.newSheet();
    f.place(f.blocks(top));
    rows.slice(0, -1).forEach(function (r) { f.place(f.blocks([r])); });
    // The totals with the last row (or, without rows, the column headings).
    var tail = function (extra) {
      return function () {
        var added = [];
        if (!rows.length) f.rowsIn(added);
        return added.concat(f.blocks(rows.slice(-1).concat([totals], extra))());
      };
    };
    if (notes) {
      f.place(tail([]));
      if (!f.place(f.blocks([notes, footer]), true)) {
        var last = f.noteTexts.length - 1;
        f.placeNoteLines(0, last);
        f.place(f.blocks([f.noteBlock(last, last + 1), footer]));
      }
    } else {
      f.place(tail([footer]));
    }
    f.finish();
  },

  // Print mode ends half a second after the job, as after window.print().
  end: function () {
    setTimeout(function () {
      document.body.classList.remove('sheets-out-of-sight');
      Sheets.busy = false;
    }, 500);
  }
};

// Whether the open quote can be printed; says why not. A quote whose amounts
// cannot be worked out would print as 0.00.
Sheets.printable = function () {
  if (!Editor.isOpen()) {
    showToast('Open a quote first');
    return false;
  }
  var problem = QuoteModel.saveProblem(EditorRows.items, Editor.read(), Editor.unreadable());
  if (problem) {
    alert(problem);
    return false;
  }
  return true;
};

function printQuote() {
  if (!Sheets.printable()) return;
  var host = Sheets.host();
  var html = buildPrintHTML();
  if (!host) {
    Frame.el('printArea').innerHTML = html;
    document.body.classList.add('printing');
    window.print();
    setTimeout(function () { document.body.classList.remove('printing'); }, 500);
    return;
  }
  if (Sheets.busy) return;
  Sheets.busy = true;
  // The paper is known once the print dialog closes; the sheets follow it.
  host.choosePrinter(PrintMarkup.fileName(Editor.value('quote_number'))).then(function (area) {
    if (!area) return null;
    return Sheets.layout(html, area).then(function () { return host.print(); });
  }).catch(function (e) {
    showToast('Print failed: ' + Format.errorText(e));
  }).then(Sheets.end);
}

function savePdf() {
  if (!Sheets.printable()) return;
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
    return host.savePdf(PrintMarkup.fileName(Editor.value('quote_number')));
  }).then(function (path) {
    if (path) showToast('PDF saved');
  }, function (e) {
    showToast('Save failed: ' + Format.errorText(e));
  }).then(Sheets.end);
}
