'use strict';

// The editor's notes card. Notes longer than NotesParts.SIZE are shown one
// part at a time.

var EditorNotes = {
  // The drawn notes: `parts` joined are the notes; part `at` is in fNotes,
  // which showed `shown` when it was filled. Parts the user has not changed
  // are kept as they came, so saving gives back the notes exactly.
  notes: { parts: [''], at: 0, shown: '' },

  // The card's heading; long notes get the part they show and the buttons
  // to the others.
  headHTML: function () {
    var n = EditorNotes.notes;
    if (n.parts.length < 2) return '<h2 class="card-title">Notes / Terms</h2>';
    return '<div class="card-head"><h2 class="card-title">Notes / Terms</h2>' +
      '<div class="head-controls">' +
        '<button class="btn btn-secondary btn-sm" id="notesPrev" onclick="showNotesPart(-1)">‹ Previous part</button>' +
        '<button class="btn btn-secondary btn-sm" id="notesNext" onclick="showNotesPart(1)">Next part ›</button></div></div>' +
      '<div class="items-note" id="notesPart" role="status"></div>';
  },

  // Puts part `k` of the notes into fNotes, keeping what was typed into the
  // part shown before. A field just drawn is at its top already: setting its
  // scroll position would lay the form out before its rows are in.
  show: function (k, fresh) {
    var n = EditorNotes.notes;
    var f = Frame.el('fNotes');
    if (!f) return;
    EditorNotes.text();
    n.at = Math.max(0, Math.min(k, n.parts.length - 1));
    f.value = n.parts[n.at];
    n.shown = f.value;
    if (!fresh) f.scrollTop = 0;
    var label = Frame.el('notesPart');
    if (label) {
      var chars = n.parts.reduce(function (sum, p) { return sum + p.length; }, 0);
      label.textContent = 'These notes are long (' + chars.toLocaleString('en-US') + ' characters), so they are shown in parts: part ' +
        (n.at + 1) + ' of ' + n.parts.length + '. Saving keeps all parts.';
      Frame.el('notesPrev').disabled = n.at === 0;
      Frame.el('notesNext').disabled = n.at === n.parts.length - 1;
    }
  },

  // The whole notes, with what was typed into the part on show; empty
  // without an editor.
  text: function () {
    var n = EditorNotes.notes;
    var f = Frame.el('fNotes');
    if (!f) return '';
    if (f.value !== n.shown) {
      n.parts[n.at] = f.value;
      n.shown = f.value;
    }
    return n.parts.length === 1 ? n.parts[0] : n.parts.join('');
  },

  // Takes the notes of a quote about to be drawn.
  reset: function (text) {
    EditorNotes.notes = { parts: NotesParts.split(text), at: 0, shown: '' };
  }
};

// Long notes: the part before (-1) or after (1) the one shown.
function showNotesPart(step) {
  EditorNotes.show(EditorNotes.notes.at + step);
  var f = Frame.el('fNotes');
  if (f) f.focus({ preventScroll: true });
}
