'use strict';

// The Backups dialog: the copies kept beside the database, backing up to a
// chosen file, and restoring from a listed copy or a chosen file. A restore
// is checked first and confirmed, and the backend copies the current data
// before replacing it. The page sends copies' names only, never a path.

var Backups = {
  list: [],       // list_backups' records, newest first
  error: null,    // why the last list_backups failed
  busy: false,    // a backup or restore is running: no second one meanwhile

  // "2026-12-16T09:30:12" as "2026-12-16 09:30".
  timeText: function (t) {
    var s = Format.txt(t);
    return s.length >= 16 ? s.slice(0, 10) + ' ' + s.slice(11, 16) : s;
  },

  sizeText: function (bytes) {
    var n = Number(bytes) || 0;
    if (n >= 1048576) return (n / 1048576).toFixed(1) + ' MB';
    return Math.max(1, Math.round(n / 1024)) + ' KB';
  },

  quotesText: function (n) {
    if (n === null || n === undefined) return 'unreadable';
    return n === 1 ? '1 quote' : Number(n) + ' quotes';
  },

  // Asks before replacing: `check` is check_backup's or check_restore_file's answer.
  confirmText: function (check) {
    return 'Replace the current ' + Number(check.current_quotes) + ' quotes with the ' +
      Number(check.quotes) + ' quotes of the copy of ' + Backups.timeText(check.time) +
      '? The current data is copied to Backups first.';
  }
};

function openBackupsModal() {
  Backups.renderList();
  Dialogs.open('backupsModal', 'backupNow');
  return Backups.load();
}

function closeBackupsModal() { Dialogs.close('backupsModal'); }

Backups.load = async function () {
  try {
    var r = await DB.listBackups();
    Backups.list = Array.isArray(r) ? r : [];
    Backups.error = null;
  } catch (e) {
    Backups.list = [];
    Backups.error = Format.errorText(e);
  }
  Backups.renderList();
};

Backups.renderList = function () {
  var box = Frame.el('backupsList');
  if (!box) return;
  if (Backups.error !== null) {
    box.innerHTML = '<div class="list-error" role="alert">Could not list the backups: ' + esc(Backups.error) + '</div>';
    return;
  }
  if (!Backups.list.length) {
    box.innerHTML = '<div class="cat-empty">No backups yet. One is taken automatically each day the quotes change.</div>';
    return;
  }
  box.innerHTML = Backups.list.map(function (b, i) {
    var what = Backups.timeText(b.time) + (b.kind === 'before-restore' ? ' (before a restore)' : '');
    return '<div class="cat-row backup-row"><span class="cat-name">' + esc(what) + '</span>' +
      '<span class="backup-info">' + esc(Backups.sizeText(b.size)) + ' · ' + esc(Backups.quotesText(b.quotes)) + '</span>' +
      '<button class="btn btn-secondary btn-sm" aria-label="Restore the copy of ' + esc(what) + '" onclick="restoreListedBackup(' + Number(i) + ')">Restore</button></div>';
  }).join('');
};

async function backUpNow() {
  if (Backups.busy) return;
  Backups.busy = true;
  try {
    var path = await DB.backupDatabase();
    if (path !== null) showToast('Backup saved');
  } catch (e) {
    showToast('Backup failed: ' + Format.errorText(e));
  } finally {
    Backups.busy = false;
  }
}

// Checks, asks, restores: `check` and `restore` are the two commands' calls.
Backups.runRestore = async function (check, restore) {
  if (Backups.busy) return;
  Backups.busy = true;
  try {
    var answer = await check();
    if (answer === null || typeof answer !== 'object') return;  // no file chosen
    if (!confirm(Backups.confirmText(answer))) return;
    await restore(answer);
  } catch (e) {
    showToast('Restore failed: ' + Format.errorText(e));
    return;
  } finally {
    Backups.busy = false;
  }
  await Backups.reloadAfterRestore();
};

function restoreListedBackup(i) {
  var b = Backups.list[i];
  if (!b) return;
  return Backups.runRestore(function () { return DB.checkBackup(b.name); },
                    function () { return DB.restoreBackup(b.name); });
}

function restoreFromFile() {
  return Backups.runRestore(function () { return DB.checkRestoreFile(); },
                    function (answer) { return DB.restoreDatabase(answer.ticket); });
}

// Everything the page shows came from the data replaced: it is all read again.
Backups.reloadAfterRestore = async function () {
  Editor.close(Editor.placeholderHTML('Backup restored'));
  showToast('Backup restored');
  if (!(await Stores.loadBusiness())) showToast('Could not load the business profile: ' + Stores.bizError);
  prefillBiz();
  await loadList();
  await loadCustomers();
  await loadCatalog();
  await Backups.load();
};
