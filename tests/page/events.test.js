// The one way the page's parts tell each other of changes: named events.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { Events } = require('./parts').load(['events'], ['Events']);

test('an event name that is not declared throws, on listening and on emitting', () => {
  for (const name of ['quotes-list-shwon', 'LIST_SHOWN', undefined, '']) {
    assert.throws(() => Events.on(name, () => {}), /not an event/, String(name));
    assert.throws(() => Events.emit(name), /not an event/, String(name));
  }
});

test('listeners hear in the order they listen, with the detail; one that throws stops neither the rest nor the emitter', () => {
  const heard = [];
  Events.on(Events.EDITOR_SAVED, (d) => heard.push(['first', d.record.id]));
  Events.on(Events.EDITOR_SAVED, () => { throw new Error('a listener failed'); });
  Events.on(Events.EDITOR_SAVED, (d) => heard.push(['third', d.record.id]));
  // The failure is thrown again from a timer of its own, where the window
  // reports it as uncaught; caught here instead.
  const later = [];
  const setTimeoutWas = globalThis.setTimeout;
  globalThis.setTimeout = (fn) => later.push(fn);
  try {
    Events.emit(Events.EDITOR_SAVED, { record: { id: 7 } });
  } finally {
    globalThis.setTimeout = setTimeoutWas;
  }
  assert.deepEqual(heard, [['first', 7], ['third', 7]]);
  assert.equal(later.length, 1);
  assert.throws(later[0], /a listener failed/);
});
