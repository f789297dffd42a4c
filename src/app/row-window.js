'use strict';

// A list in a dialog drawn as a window of rows around its visible part,
// between two spacers that stand for the rest, so a keystroke or a scroll
// lays out a few dozen rows however many there are. Up to FULL_LIMIT rows are
// drawn whole, as plain markup. Windowed rows all have one height (the box
// gets the class "windowed", whose rows are single, clipped lines), measured
// from the drawn rows.
//
// `box` is the list element; `rowHtml(i)` gives row i's markup, one element
// with a data-index attribute. The list's length comes with each draw.
function RowWindow(box, rowHtml) {
  this.box = box;
  this.rowHtml = rowHtml;
  this.count = 0;
  this.drawn = null;    // {from, to} of the drawn rows, or null when all are drawn
  this.pitch = 0;       // a row's height plus the gap to the next, once measured
  var self = this;
  box.addEventListener('scroll', function () { if (self.drawn) self.draw(false); }, { passive: true });
}

RowWindow.FULL_LIMIT = 60;
RowWindow.OVERSCAN = 8;

// Draws `count` rows from the top of the list's current scroll place;
// `emptyHtml` stands alone when there are none.
RowWindow.prototype.show = function (count, emptyHtml) {
  this.count = count;
  var windowed = count > RowWindow.FULL_LIMIT;
  this.box.classList.toggle('windowed', windowed);
  if (!count) {
    this.drawn = null;
    this.replace(emptyHtml || '');
  } else if (!windowed) {
    this.drawn = null;
    var parts = new Array(count);
    for (var i = 0; i < count; i++) parts[i] = this.rowHtml(i);
    this.replace(parts.join(''));
  } else {
    this.draw(true);
  }
};

RowWindow.prototype.draw = function (force) {
  var box = this.box;
  var h = this.pitch || 40;
  var visible = Math.ceil((box.clientHeight || 320) / h);
  var first = Math.floor(box.scrollTop / h);
  var d = this.drawn;
  if (!force && d && first - RowWindow.OVERSCAN / 3 >= d.from &&
      first + visible + RowWindow.OVERSCAN / 3 <= d.to) {
    return;
  }
  var from = Math.max(0, first - RowWindow.OVERSCAN);
  var to = Math.min(this.count, first + visible + RowWindow.OVERSCAN);
  if (to <= from) {
    from = Math.max(0, this.count - visible - RowWindow.OVERSCAN);
    to = this.count;
  }
  this.drawn = { from: from, to: to };
  var parts = ['<div class="rw-spacer" style="height:' + (from * h) + 'px"></div>'];
  for (var i = from; i < to; i++) parts.push(this.rowHtml(i));
  parts.push('<div class="rw-spacer" style="height:' + ((this.count - to) * h) + 'px"></div>');
  this.replace(parts.join(''));
  if (!this.pitch) {
    var rows = box.querySelectorAll('[data-index]');
    if (rows.length > 1 && rows[1].offsetTop > rows[0].offsetTop) {
      this.pitch = rows[1].offsetTop - rows[0].offsetTop;
      if (this.pitch !== h) this.draw(true);
    }
  }
};

// Scrolls row `index` into view and draws it; returns its element.
RowWindow.prototype.reveal = function (index) {
  var box = this.box;
  if (this.drawn) {
    var h = this.pitch || 40;
    var top = index * h;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (top + h > box.scrollTop + box.clientHeight) box.scrollTop = top + h - box.clientHeight;
    this.draw(true);
  }
  var row = box.querySelector('[data-index="' + Number(index) + '"]');
  if (row && !this.drawn) row.scrollIntoView({ block: 'nearest' });
  return row;
};

// Replaces the markup; a focused row gets its focus back when drawn again,
// else the box keeps it so the arrow keys go on.
RowWindow.prototype.replace = function (html) {
  var box = this.box;
  var active = document.activeElement;
  var row = active && active !== box && box.contains(active) ? active.closest('[data-index]') : null;
  var had = row ? row.getAttribute('data-index') : null;
  box.innerHTML = html;
  if (had === null) return;
  var again = box.querySelector('[data-index="' + had + '"]');
  if (again) again.focus({ preventScroll: true });
  else box.focus({ preventScroll: true });
};
