'use strict';

// Fills sheets of one printed page each from the printed document: units of
// nodes that share a sheet go in one after another, each moved to a new
// sheet when it does not fit under what is there already.

// A filler of sheets of `size` px in the print area `pa`, each ending with
// the quote `number` and "Page X of Y". `table` is the document's rows table,
// opened again with its column headings on each sheet that has rows; `notes`
// its notes block or null.
function SheetFiller(pa, size, number, table, notes) {
  this.pa = pa;
  this.size = size;
  this.number = number;
  this.table = table;
  this.thead = table.querySelector('thead');
  this.notes = notes;
  // The notes' lines: notes longer than a sheet go line by line.
  this.noteTexts = notes ? notes.querySelector('p').innerHTML.split('<br>') : [];
  this.sheets = [];  // every sheet so far, in order
  this.sheet = null; // the sheet being filled, the only one in `pa`
  this.body = null;  // its body, which units go into
  this.tbody = null; // its rows' table body, once it has rows
  // Filled sheets wait outside the document, so measuring the one being
  // filled lays out that sheet alone, not every sheet before it (a quote of
  // thousands of pages would otherwise take minutes).
  this.filled = document.createDocumentFragment();
}

SheetFiller.foot = function (number, page, pages) {
  return '<span>' + esc(number) + '</span><span>Page ' + page + ' of ' + pages + '</span>';
};

SheetFiller.prototype.newSheet = function () {
  if (this.sheet) this.filled.appendChild(this.sheet);
  var sheet = this.sheet = document.createElement('div');
  sheet.className = 'page sheet';
  sheet.style.width = this.size.width + 'px';
  sheet.style.height = this.size.height + 'px';
  this.body = document.createElement('div');
  this.body.className = 'sheet-body';
  var foot = document.createElement('div');
  foot.className = 'sheet-foot';
  foot.innerHTML = SheetFiller.foot(this.number, 1, 1);  // its height counts while filling
  sheet.appendChild(this.body);
  sheet.appendChild(foot);
  this.pa.appendChild(sheet);
  this.sheets.push(sheet);
  this.tbody = null;
};

// The rows' table on this sheet, opened with the column headings; a table
// made here is pushed onto `added`.
SheetFiller.prototype.rowsIn = function (added) {
  if (!this.tbody) {
    var t = this.table.cloneNode(false);
    t.appendChild(this.thead.cloneNode(true));
    this.tbody = document.createElement('tbody');
    t.appendChild(this.tbody);
    this.body.appendChild(t);
    added.push(t);
  }
  return this.tbody;
};

SheetFiller.prototype.fits = function () {
  var sheet = this.sheet;
  var cs = getComputedStyle(sheet);
  return parseFloat(cs.paddingTop) + this.body.offsetHeight + sheet.lastChild.offsetHeight +
    parseFloat(cs.paddingBottom) <= sheet.clientHeight;
};

SheetFiller.prototype.undo = function (added) {
  added.forEach(function (n) { n.parentNode.removeChild(n); });
  if (this.tbody && !this.tbody.isConnected) this.tbody = null;
};

// A unit puts its nodes in and returns them. One that does not fit under
// what is there already moves to a new sheet; one taller than a whole sheet
// stays where it starts, overflowing, unless it can be split: then it is
// taken back and false returned.
SheetFiller.prototype.place = function (unit, splittable) {
  var wasEmpty = this.body.childNodes.length === 0;
  var added = unit();
  if (this.fits()) return true;
  if (!wasEmpty) {
    this.undo(added);
    this.newSheet();
    added = unit();
  }
  if (this.fits() || !splittable) return true;
  this.undo(added);
  return false;
};

// The unit of the nodes `list`: table rows into the sheet's rows table, the
// rest into its body.
SheetFiller.prototype.blocks = function (list) {
  var self = this;
  return function () {
    var added = [];
    list.forEach(function (n) {
      (n.tagName === 'TR' ? self.rowsIn(added) : self.body).appendChild(n);
      added.push(n);
    });
    return added;
  };
};

// The notes' lines [from, to) as one block, the heading with the first. A
// run of lines looks the same as that many one-line blocks.
SheetFiller.prototype.noteBlock = function (from, to) {
  var block = this.notes.cloneNode(from === 0);
  var html = this.noteTexts.slice(from, to).join('<br>');
  // A line break at the end of a paragraph draws no line of its own.
  if (this.noteTexts[to - 1] === '') html += '<br>';
  if (from === 0) block.querySelector('p').innerHTML = html;
  else {
    block.classList.add('notes-more');
    block.innerHTML = '<p>' + html + '</p>';
  }
  return block;
};

// The notes' lines [from, end) onto sheets: each sheet takes as many whole
// lines as fit, found by trying runs of lines (doubling, then halving)
// rather than one line at a time; the next sheet opens when a line does not
// fit, and a line taller than a whole sheet overflows its own.
SheetFiller.prototype.placeNoteLines = function (from, end) {
  var self = this;
  while (from < end) {
    var fitsCount = function (k) {
      var added = self.blocks([self.noteBlock(from, from + k)])();
      var ok = self.fits();
      self.undo(added);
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
      if (this.body.childNodes.length !== 0) {
        this.newSheet();
        continue;
      }
      good = 1;
    }
    this.blocks([this.noteBlock(from, from + good)])();
    from += good;
  }
};

// Puts the filled sheets back in order and numbers their feet.
SheetFiller.prototype.finish = function () {
  var sheets = this.sheets;
  var number = this.number;
  this.pa.insertBefore(this.filled, this.sheet);
  sheets.forEach(function (s, i) { s.lastChild.innerHTML = SheetFiller.foot(number, i + 1, sheets.length); });
};
