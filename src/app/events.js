'use strict';

// How the parts tell each other of changes: a part emits a named event and
// the parts below it that care listen, so a part never calls up into one
// below it to say something happened. Names are the constants here; an
// unknown name throws, so a typo fails at once instead of being never heard.
// Every event is also dispatched on the document (when there is one), where
// the window's start-up trace watches the list's.

var Events = {
  LIST_FIRST_SCREEN: 'quotes-list-first-screen',  // the list's first page is drawn
  LIST_SHOWN: 'quotes-list-shown',                // start-up has loaded and drawn the whole list
  LIST_CHANGED: 'quotes-list-changed',            // records of the quote list were loaded, put or dropped
  BUSINESS_LOADED: 'quotes-business-loaded',      // a load of the business profile ended; detail: answered
  BUSINESS_SAVED: 'quotes-business-saved',        // the business dialog stored the profile
  CUSTOMERS_LOADED: 'quotes-customers-loaded',    // a load of the saved customers ended; detail: answered
  CATALOG_LOADED: 'quotes-catalog-loaded',        // a load of the catalog ended; detail: answered
  ROWS_CHANGED: 'quotes-rows-changed',            // the editor's line items changed
  EDITOR_DRAWN: 'quotes-editor-drawn',            // a quote was drawn into the editor
  EDITOR_SAVED: 'quotes-editor-saved',            // the open quote was stored; detail: { record }
  EDITOR_ENDING: 'quotes-editor-ending',          // the open quote is about to leave the editor
  EDITOR_DELETED: 'quotes-editor-deleted',        // the open quote was deleted
  DATA_RESTORED: 'quotes-data-restored',          // a restore replaced the data the page shows

  listeners: {},

  check: function (name) {
    if (!Events.known(name)) throw new Error('not an event: ' + name);
  },

  known: function (name) {
    for (var k in Events) if (/^[A-Z_]+$/.test(k) && Events[k] === name) return true;
    return false;
  },

  // Runs `fn(detail)` after every emit of `name`, in the order the parts listen.
  on: function (name, fn) {
    Events.check(name);
    (Events.listeners[name] = Events.listeners[name] || []).push(fn);
  },

  // A listener that throws does not keep the others from hearing, nor the
  // emitting part from going on: its error is reported as uncaught, as a
  // document event's listener's would be.
  emit: function (name, detail) {
    Events.check(name);
    (Events.listeners[name] || []).slice().forEach(function (fn) {
      try {
        fn(detail);
      } catch (e) {
        setTimeout(function () { throw e; }, 0);
      }
    });
    if (typeof document === 'object' && document) document.dispatchEvent(new CustomEvent(name, { detail: detail }));
  }
};
