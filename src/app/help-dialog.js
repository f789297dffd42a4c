'use strict';

// ===========================================================================
// HELP: F1 or the top bar's "?"
// ===========================================================================
// The keyboard shortcuts, where the data lives, how backups work and the
// program's version. It behaves as the other dialogs do (Dialogs): Tab stays
// inside, only its button closes it.

var HelpDialog = {
  SHORTCUTS: [
    ['F1', 'This help'],
    ['Ctrl+N', 'New quote'],
    ['Ctrl+S', 'Save the open quote'],
    ['Ctrl+P', 'Print the open quote or save it as PDF'],
    ['Ctrl+F', 'Find: go to the search field'],
    ['Down or Enter in the search field', 'Go to the first quote found'],
    ['Up, Down, Page Up, Page Down, Home, End', 'Move through the quote list'],
    ['Enter or Space on a quote', 'Open it'],
    ['Alt+U', 'Undo: bring back changes that were put aside'],
    ['Tab, Shift+Tab', 'Move between fields and buttons']
  ],

  // The dialog's content; `info` is get_app_info's answer, or null.
  html: function (info) {
    var folder = info && info.data_folder ? info.data_folder : '';
    var rows = HelpDialog.SHORTCUTS.map(function (s) {
      return '<tr><th scope="row"><kbd>' + esc(s[0]) + '</kbd></th><td>' + esc(s[1]) + '</td></tr>';
    }).join('');
    return '<h3 class="help-head">Keyboard shortcuts</h3>' +
      '<table class="help-keys">' + rows + '</table>' +
      '<h3 class="help-head">Where your data lives</h3>' +
      '<p>All quotes, customers, the catalog and the business profile are in one file, ' +
      '<code>quotes.db</code>, in the folder:</p>' +
      '<p><code class="help-path" id="helpFolder">' + esc(folder || 'unknown (the program could not say)') + '</code></p>' +
      '<p>Changes you have not saved yet are kept beside it in <code>recovery.json</code> until you save ' +
      'them, so a closed window or a crash does not lose them; the next start offers them back.</p>' +
      '<h3 class="help-head">Backups</h3>' +
      '<p>The program copies <code>quotes.db</code> into the <code>backups</code> folder beside it ' +
      'by itself and keeps the newest 10 copies. "Backups" in the top bar makes a copy now ' +
      '("Back up now…") or puts an earlier copy back ("Restore…"). To keep your quotes safe from a ' +
      'broken disk too, copy that folder to another drive now and then.</p>' +
      '<p class="help-version">Marrowfield Quotes version <span id="helpVersion">' +
      esc(info && info.version ? info.version : '') + '</span></p>';
  }
};

function openHelp() {
  if (Dialogs.openModal && Dialogs.openModal.id !== 'helpModal') return;
  Frame.el('helpBody').innerHTML = HelpDialog.html(null);
  Dialogs.open('helpModal');
  DB.getAppInfo().then(function (info) {
    if (info && typeof info === 'object') Frame.el('helpBody').innerHTML = HelpDialog.html(info);
  }, function (e) {
    console.error('Could not read the program information:', e);
  });
}

function closeHelp() { Dialogs.close('helpModal'); }

if (typeof window === 'object' && window && window.DB) {
  document.addEventListener('keydown', function (ev) {
    if (ev.key !== 'F1' || ev.altKey || ev.ctrlKey || ev.metaKey || ev.shiftKey) return;
    ev.preventDefault();
    openHelp();
  });
}
