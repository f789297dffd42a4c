'use strict';

// "Import…" in the customers and catalog dialogs: the core reads a CSV file
// the user picks in the open dialog and previews it (counts to add and to
// skip, each skipped line with its reason); nothing is written until the
// user confirms in the panel. The confirmation sends the preview's token,
// never a path: the core imports the file it previewed, if unchanged.

var ImportPanel = {
  SHOWN_SKIPS: 200,   // skipped lines listed in the panel; the count covers all
  busy: false,
  token: null,        // the preview on show, until it is applied or dropped

  // kind: { panel: its element id, button: the id of its "Import…", command:
  // the DB method, nouns: [one, many], done: an async function run after writing }
  start: async function (kind) {
    if (ImportPanel.busy) return;
    ImportPanel.busy = true;
    ImportPanel.token = null;
    var r;
    try {
      r = await DB[kind.command]({});
    } catch (e) {
      ImportPanel.busy = false;
      ImportPanel.show(kind, '<div class="load-error" role="alert">' + esc('Import failed: ' + Format.errorText(e)) + '</div>' +
        ImportPanel.buttons(kind, null));
      return;
    }
    ImportPanel.busy = false;
    if (!r) return;  // the open dialog was cancelled
    ImportPanel.token = r.token;
    var add = Number(r.add) || 0;
    var skip = Number(r.skip) || 0;
    var head = '<div class="imp-head"><strong>' + esc(r.file) + '</strong>: ' +
      esc(ImportPanel.count(add, kind.nouns) + ' to add, ' + ImportPanel.count(skip, ['line', 'lines']) + ' to skip.') + '</div>';
    ImportPanel.show(kind, head + ImportPanel.skipsHTML(r) + ImportPanel.buttons(kind, add > 0 ? add : null));
  },

  count: function (n, nouns) {
    return n + ' ' + (n === 1 ? nouns[0] : nouns[1]);
  },

  skipsHTML: function (r) {
    var skips = Array.isArray(r.skipped) ? r.skipped.slice(0, ImportPanel.SHOWN_SKIPS) : [];
    if (!skips.length) return '';
    var more = (Number(r.skip) || 0) - skips.length;
    return '<ul class="imp-skips" aria-label="Skipped lines">' + skips.map(function (s) {
      return '<li>' + esc('Line ' + s.line + ': ' + s.reason) + '</li>';
    }).join('') + (more > 0 ? '<li>' + esc('and ' + more + ' more') + '</li>' : '') + '</ul>';
  },

  // Confirm (when there is something to add) and Cancel or Close; the
  // buttons find their kind by the panel they are in.
  buttons: function (kind, add) {
    return '<div class="imp-actions">' +
      (add ? '<button class="btn btn-primary btn-sm" onclick="ImportPanel.apply(ImportPanel.kindOf(this))">' +
        esc('Import ' + ImportPanel.count(add, kind.nouns)) + '</button>' : '') +
      '<button class="btn btn-secondary btn-sm" onclick="ImportPanel.close(ImportPanel.kindOf(this))">' +
      (add ? 'Cancel' : 'Close') + '</button></div>';
  },

  kindOf: function (button) {
    return ImportPanel.kinds[button.closest('.import-panel').id];
  },

  kinds: {},  // panel id -> kind, for the handler attributes

  show: function (kind, html) {
    ImportPanel.kinds[kind.panel] = kind;
    var p = Frame.el(kind.panel);
    p.innerHTML = html;
    p.hidden = false;
    var b = p.querySelector('button');
    if (b) b.focus();
  },

  // Hides the panel; the focus goes back to the dialog's "Import…".
  close: function (kind) {
    ImportPanel.token = null;
    var p = Frame.el(kind.panel);
    var hadFocus = p.contains(document.activeElement);
    p.hidden = true;
    p.innerHTML = '';
    if (hadFocus && Frame.el(kind.button)) Frame.el(kind.button).focus();
  },

  apply: async function (kind) {
    if (ImportPanel.busy || !ImportPanel.token) return;
    ImportPanel.busy = true;
    var r;
    try {
      r = await DB[kind.command]({ apply: true, token: ImportPanel.token });
    } catch (e) {
      ImportPanel.busy = false;
      ImportPanel.token = null;
      ImportPanel.show(kind, '<div class="load-error" role="alert">' + esc('Import failed: ' + Format.errorText(e)) + '</div>' +
        ImportPanel.buttons(kind, null));
      return;
    }
    ImportPanel.busy = false;
    ImportPanel.close(kind);
    await kind.done();
    showToast('Imported ' + ImportPanel.count(Number(r && r.added) || 0, kind.nouns));
  }
};
