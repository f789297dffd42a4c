'use strict';

// ===========================================================================
// RECOVERY: nothing typed is lost
// ===========================================================================
// The editor still ends without a question (a new quote, another quote, the
// reports), but what was typed and not saved is put aside first: a toast
// offers it back for ten seconds ("Undo"), and the recovery file beside the
// database (save_recovery) holds it across a closed window, a crash or a
// kill, until the next start offers it ("Restore", "Discard"). Nothing goes
// into the quotes table until the user saves.
//
// A snapshot is {id, record, base, scroll, focus}: the quote's id (null for
// a new quote), the form read as a quote record, the key of the record as it
// was drawn or last saved (so a restored form still counts as changed), the
// editor's scroll position and the focused field's id.
//
// The editor tells this part what happens through events (it may not name
// parts below it): EDITOR_DRAWN after a form is drawn, EDITOR_SAVED {record}
// after a save, EDITOR_ENDING before the form is replaced, EDITOR_DELETED
// when its quote was deleted; and start-up's LIST_SHOWN brings the offer of
// an earlier run's work.

var Recovery = {
  DELAY: 1000,        // ms between a change and its writing
  UNDO_MS: 10000,     // how long the Undo toast stays
  base: null,         // key of the open form as drawn or saved; null: no editor
  aside: null,        // the snapshot the Undo toast offers
  offered: null,      // the snapshot found at start, until restored or discarded
  written: null,      // the text last written (null: no file)
  timer: 0,
  writing: Promise.resolve(),
  restoring: false,

  // A record's key, whatever its id (saving a new quote gives it one).
  key: function (record) {
    var r = Object.assign({}, record);
    r.id = 0;
    return JSON.stringify(r);
  },

  // The open form, or null when no editor is open.
  snapshot: function () {
    if (Recovery.base === null || !Editor.isOpen()) return null;
    var active = document.activeElement;
    return {
      id: Editor.currentId,
      record: Editor.read(),
      base: Recovery.base,
      scroll: Frame.el('mainArea').scrollTop,
      focus: active && active.id && Frame.el('mainArea').contains(active) ? active.id : ''
    };
  },

  changed: function (snap) {
    return !!snap && Recovery.key(snap.record) !== snap.base;
  },

  // "QT-0007", or "the new quote".
  label: function (snap) {
    if (snap.id === null || snap.id === undefined) return 'the new quote';
    return Format.txt(snap.record && snap.record.quote_number) || 'this quote';
  },

  onDrawn: function () {
    if (Recovery.restoring) return;
    Recovery.base = Recovery.key(Editor.read());
    Recovery.soon();
  },

  onSaved: function (detail) {
    var record = detail && detail.record;
    if (record && Recovery.base !== null) Recovery.base = Recovery.key(record);
    Recovery.sync();
  },

  // The form is about to be replaced: its unsaved changes are put aside.
  onEnding: function () {
    var snap = Recovery.snapshot();
    Recovery.base = null;
    if (!Recovery.changed(snap)) return;
    Recovery.putAside(snap);
  },

  // A deleted quote's changes are not kept: the user confirmed the deletion.
  onDeleted: function () {
    Recovery.base = null;
    Recovery.sync();
  },

  putAside: function (snap) {
    Recovery.aside = snap;
    ActionToast.show('Unsaved changes to ' + Recovery.label(snap) + ' put aside',
      [{ label: 'Undo', key: 'u', run: function () { Recovery.bringBack(snap); } }], Recovery.UNDO_MS);
    ActionToast.whenExpired(function () {
      if (Recovery.aside === snap) Recovery.aside = null;
      Recovery.sync();
    });
    Recovery.sync();
  },

  // Draws `snap` into the editor as it was; the form open now is put aside
  // in turn when it has changes of its own.
  bringBack: function (snap) {
    if (Recovery.aside === snap) Recovery.aside = null;
    Recovery.restoring = true;
    try {
      Editor.open(snap.record, typeof snap.id === 'number' ? snap.id : null);
    } finally {
      Recovery.restoring = false;
    }
    Recovery.base = snap.base;
    var main = Frame.el('mainArea');
    main.scrollTop = snap.scroll || 0;
    // Long quotes draw the lines around the view on scrolling.
    main.dispatchEvent(new Event('scroll'));
    var f = snap.focus ? Frame.el(snap.focus) : null;
    Editor.focus(f && main.contains(f) ? f : null);
    Recovery.sync();
  },

  // Writes what should be kept now, once a second at most while typing.
  soon: function () {
    if (Recovery.timer) return;
    Recovery.timer = setTimeout(function () {
      Recovery.timer = 0;
      Recovery.sync();
    }, Recovery.DELAY);
  },

  // What the file should hold: the open form's changes, else what the Undo
  // toast offers, else nothing. While the start-up offer waits for an
  // answer the file keeps what it offers.
  sync: function () {
    clearTimeout(Recovery.timer);
    Recovery.timer = 0;
    if (Recovery.offered) return Recovery.writing;
    var snap = Recovery.snapshot();
    if (!Recovery.changed(snap)) snap = Recovery.aside;
    // quote_id lets the backend note which version of the row this is.
    var text = snap ? JSON.stringify(typeof snap.id === 'number' ? { v: 1, snap: snap, quote_id: snap.id }
      : { v: 1, snap: snap }) : null;
    if (text === Recovery.written) return Recovery.writing;
    Recovery.written = text;
    Recovery.writing = Recovery.writing.then(function () {
      return text === null ? DB.discardRecovery() : DB.saveRecovery(text);
    }).catch(function (e) {
      // The next change tries again; the form itself is untouched.
      Recovery.written = undefined;
      console.error('Could not keep the unsaved changes:', e);
    });
    return Recovery.writing;
  },

  // Forgets every snapshot held in the page: a restore replaced the data
  // they were taken from (the backend sets the file aside).
  forgetAll: function () {
    clearTimeout(Recovery.timer);
    Recovery.timer = 0;
    Recovery.base = null;
    Recovery.aside = null;
    Recovery.offered = null;
    Recovery.written = null;
  },

  // save_quote answers an update with the id it was sent, whether or not a
  // row had it (scripts rely on that answer). A save that stored nothing
  // fails here instead, so the editor says so and keeps form and snapshot;
  // the form becomes a new quote, which the next Save stores.
  checkedSave: function (plainSave) {
    return function (quote) {
      return plainSave(quote).then(function (id) {
        if (!quote || !(quote.id > 0)) return id;
        return DB.getListRecord(id).then(function (row) {
          if (row !== null && row !== undefined) return id;
          Editor.setCurrent(null);
          Recovery.soon();
          throw new Error('this quote is no longer in the database (deleted, or replaced by a restore), ' +
            'so nothing was stored. Your changes are still here: Save again to keep them as a new quote.');
        });
      });
    };
  },

  // Any change in the editor's fields or rows.
  onEdit: function (ev) {
    if (Recovery.base === null) return;
    var main = Frame.el('mainArea');
    if (main && main.contains(ev.target)) Recovery.soon();
  },

  // At start: what an earlier run left, offered once the list is in.
  offer: async function () {
    var found;
    try {
      found = await DB.loadRecovery();
    } catch (e) {
      console.error('Could not read the recovery file:', e);
      return;
    }
    if (!found) return;
    if (found.unreadable !== undefined) {
      showToast('Unsaved changes from an earlier run could not be read (' + found.unreadable + ')' +
        (found.set_aside ? '; the file was set aside as ' + found.set_aside : ''));
      return;
    }
    var snap = found.state && found.state.snap;
    if (!snap || !snap.record || typeof snap.record !== 'object') {
      showToast('Unsaved changes from an earlier run could not be read');
      return;
    }
    // Its quote is gone, or was written since: bringing it back as that
    // quote would overwrite what is stored now, so it comes back as a new one.
    var asNew = typeof snap.id === 'number' && (found.row === 'gone' || found.row === 'changed');
    if (asNew) snap = Object.assign({}, snap, { id: null });
    Recovery.offered = snap;
    Recovery.written = JSON.stringify(found.state);
    var when = new Date(found.saved_at);
    var time = isNaN(when) ? found.saved_at
      : when.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
    ActionToast.show('Unsaved changes to ' + (asNew ? Format.txt(snap.record.quote_number) || 'a quote' : Recovery.label(snap)) +
      ' from ' + time + ' were found' +
      (asNew ? (found.row === 'gone' ? '; that quote no longer exists, so they come back as a new quote'
        : '; that quote was changed since, so they come back as a new quote') : ''), [
      { label: 'Restore', key: 'r', run: function () { Recovery.offered = null; Recovery.bringBack(snap); } },
      { label: 'Discard', key: 'd', run: function () { Recovery.offered = null; Recovery.sync(); } }
    ]);
    var restore = Frame.el('actionToast').querySelector('button');
    if (restore && !Dialogs.openModal) restore.focus();
  }
};

if (typeof window === 'object' && window && window.DB) {
  // The shell awaits this before the window closes, so the last second of
  // typing is kept too.
  window.__MARROWFIELD_BEFORE_CLOSE__ = function () {
    return Recovery.sync();
  };
  window.DB.saveQuote = Recovery.checkedSave(window.DB.saveQuote);
  Events.on(Events.LIST_SHOWN, Recovery.offer);
  Events.on(Events.DATA_RESTORED, Recovery.forgetAll);
  Events.on(Events.EDITOR_DRAWN, Recovery.onDrawn);
  Events.on(Events.EDITOR_SAVED, Recovery.onSaved);
  Events.on(Events.EDITOR_ENDING, Recovery.onEnding);
  Events.on(Events.EDITOR_DELETED, Recovery.onDeleted);
  document.addEventListener('input', Recovery.onEdit);
  document.addEventListener('change', Recovery.onEdit);
  document.addEventListener('click', Recovery.onEdit);
  document.addEventListener('keydown', ActionToast.onKeyDown);
  window.addEventListener('pagehide', Recovery.sync);
}
