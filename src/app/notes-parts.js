'use strict';

// Long notes in parts the editor shows one at a time.
var NotesParts = {
  // Notes longer than this many characters are shown one part at a time.
  // WebKit lays out a text area's whole text when it is drawn and again at
  // every keystroke, about a second per megabyte, so megabytes of notes in
  // one field would hold the window for a minute. A part lays out in a blink.
  SIZE: 65536,

  // `text` in parts of at most SIZE characters whose concatenation is
  // `text`. A part ends after a line break near its end, else after a space,
  // else at its size, but never inside a surrogate pair or a CR LF.
  split: function (text) {
    var size = NotesParts.SIZE;
    var parts = [];
    var from = 0;
    while (text.length - from > size) {
      var end = from + size;
      var cut = text.lastIndexOf('\n', end - 1) + 1;
      if (cut <= from + size / 2) cut = text.lastIndexOf(' ', end - 1) + 1;
      if (cut <= from + size / 2) {
        cut = end;
        var c = text.charCodeAt(cut - 1);
        if ((c >= 0xD800 && c <= 0xDBFF) || c === 13) cut--;
      }
      parts.push(text.slice(from, cut));
      from = cut;
    }
    parts.push(text.slice(from));
    return parts;
  }
};
