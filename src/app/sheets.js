'use strict';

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
