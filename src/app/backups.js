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
    var current = Number(check.current_quotes) >= 0 ? Number(check.current_quotes) + ' quotes' : 'data';
    return 'Replace the current ' + current + ' with the ' +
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
  // The editor's unsaved work was taken from the data replaced.
  Events.emit(Events.DATA_RESTORED);
  Editor.close(Editor.placeholderHTML('Backup restored'));
  showToast('Backup restored');
  if (!(await Stores.loadBusiness())) showToast('Could not load the business profile: ' + Stores.bizError);
  prefillBiz();
  await loadList();
  await loadCustomers();
  await loadCatalog();
  await Backups.load();
};

// Damage found while running is met as at start: the first "malformed" or
// "not a database" answer of any command offers the newest good backup.
Backups.damageOffered = false;

Backups.watchDamage = function (db) {
  Object.keys(db).forEach(function (name) {
    var plain = db[name];
    if (typeof plain !== 'function') return;
    db[name] = function () {
      return plain.apply(db, arguments).catch(function (e) {
        var text = Format.errorText(e);
        if (/malformed|file is not a database/.test(text)) Backups.offerRestoreOfDamaged(text);
        throw e;
      });
    };
  });
};

Backups.offerRestoreOfDamaged = async function (damage) {
  if (Backups.damageOffered || Backups.busy) return;
  Backups.damageOffered = true;
  var good = null;
  try {
    var list = await DB.listBackups();
    for (var i = 0; i < list.length && !good; i++) {
      try {
        good = { name: list[i].name, check: await DB.checkBackup(list[i].name) };
      } catch (e) {
        // A damaged copy is passed over for the one before it.
      }
    }
  } catch (e) {
    alert('Your quotes file is damaged (' + damage + '), and the backups could not be listed: ' + Format.errorText(e));
    return;
  }
  if (!good) {
    alert('Your quotes file is damaged (' + damage + '), and no backup passes its check. ' +
      'Close the program and copy the file quotes.db somewhere safe before anything else.');
    return;
  }
  if (!confirm('Your quotes file is damaged (' + damage + '). The newest good backup is from ' +
    Backups.timeText(good.check.time) + ' and holds ' + Number(good.check.quotes) + ' quotes. ' +
    'Restore it? The damaged file is kept beside it.')) return;
  Backups.busy = true;
  try {
    await DB.restoreBackup(good.name);
  } catch (e) {
    showToast('Restore failed: ' + Format.errorText(e));
    return;
  } finally {
    Backups.busy = false;
  }
  await Backups.reloadAfterRestore();
};

if (typeof window === 'object' && window && window.DB) Backups.watchDamage(window.DB);
