// Long notes are shown in parts: the parts must give back the notes exactly.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { NotesParts } = require('./parts').load(['notes-parts'], ['NotesParts']);
const Editor = { NOTES_PART: NotesParts.SIZE, splitNotes: NotesParts.split };

const SIZE = Editor.NOTES_PART;

test('notes parts join to the notes exactly and cut where a reader would', () => {
  const line = 'Delivery within thirty days of the signed order.\n';
  const cases = [
    // what, text, check of the first part's end
    ['empty', '', null],
    ['short', 'Payment within 30 days.', null],
    ['exactly one part', 'x'.repeat(SIZE), null],
    ['lines', line.repeat(Math.ceil((3 * SIZE) / line.length)), (p) => p.endsWith('\n')],
    ['one line of words', 'terms and conditions '.repeat(Math.ceil((3 * SIZE) / 21)), (p) => p.endsWith(' ')],
    ['no breaks at all', 'x'.repeat(3 * SIZE + 7), (p) => p.length === SIZE],
    ['a surrogate pair at the cut', 'x'.repeat(SIZE - 1) + '😀' + 'y'.repeat(SIZE), (p) => p.length === SIZE - 1],
    ['a CR LF at the cut', 'x'.repeat(SIZE - 1) + '\r\n' + 'y'.repeat(SIZE), (p) => p.length === SIZE - 1],
    ['a line break far back', 'a\n' + 'x'.repeat(2 * SIZE), (p) => p.length === SIZE],
  ];
  for (const [what, text, firstEnd] of cases) {
    const parts = Editor.splitNotes(text);
    assert.equal(parts.join(''), text, what);
    assert.ok(parts.every((p) => p.length <= SIZE), `${what}: parts within the size`);
    assert.ok(parts.length === 1 || parts.every((p) => p.length > 0), `${what}: no empty part`);
    if (firstEnd) assert.ok(parts.length > 1 && firstEnd(parts[0]), `${what}: first part ends right`);
    else assert.equal(parts.length, 1, what);
  }
});
