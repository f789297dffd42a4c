'use strict';

// ===========================================================================
// ACTION TOAST: a message with buttons, kept long enough to use them
// ===========================================================================
// The plain toast cannot be clicked and goes after 2.5 s. This one holds
// buttons, reachable by Tab like any control (and Alt+the underlined letter),
// and stays `ms` milliseconds, or until a button is pressed or another
// message replaces it; without `ms` it stays until a button is pressed.

var ActionToast = {
  timer: 0,
  keys: null,    // Alt+letter -> handler of the toast shown now

  // Shows `text` with `buttons` ({label, key, run}); returns nothing.
  show: function (text, buttons, ms) {
    var box = Frame.el('actionToast');
    if (!box) {
      box = document.createElement('div');
      box.id = 'actionToast';
      box.className = 'action-toast';
      box.setAttribute('role', 'status');
      document.body.appendChild(box);
    }
    ActionToast.hide();
    ActionToast.keys = {};
    box.innerHTML = '<span class="action-toast-text"></span>';
    box.firstChild.textContent = text;
    buttons.forEach(function (b) {
      var btn = document.createElement('button');
      btn.type = 'button';
      btn.className = 'action-toast-btn';
      btn.textContent = b.label;
      if (b.key) {
        btn.title = b.label + ' (Alt+' + b.key.toUpperCase() + ')';
        btn.setAttribute('aria-keyshortcuts', 'Alt+' + b.key.toUpperCase());
        ActionToast.keys[b.key.toLowerCase()] = b.run;
      }
      btn.addEventListener('click', function () {
        ActionToast.hide();
        b.run();
      });
      box.appendChild(btn);
    });
    box.classList.add('show');
    if (ms) ActionToast.timer = setTimeout(ActionToast.expire, ms);
    ActionToast.onExpire = null;
  },

  // Runs `fn` when the toast goes by its time (not by a button or hide()).
  whenExpired: function (fn) {
    ActionToast.onExpire = fn;
  },

  expire: function () {
    var fn = ActionToast.onExpire;
    ActionToast.hide();
    if (fn) fn();
  },

  hide: function () {
    clearTimeout(ActionToast.timer);
    ActionToast.timer = 0;
    ActionToast.keys = null;
    ActionToast.onExpire = null;
    var box = Frame.el('actionToast');
    if (!box) return;
    // The focus on a button that goes moves to the page, not nowhere.
    var hadFocus = box.contains(document.activeElement);
    box.classList.remove('show');
    box.innerHTML = '';
    if (hadFocus) Editor.focus();
  },

  // Alt+letter presses the toast's button of that letter. Not while a dialog
  // is open: the toast is behind it.
  onKeyDown: function (ev) {
    if (!ActionToast.keys || !ev.altKey || ev.ctrlKey || ev.metaKey || Dialogs.openModal) return;
    var run = ActionToast.keys[String(ev.key).toLowerCase()];
    if (!run) return;
    ev.preventDefault();
    ActionToast.hide();
    run();
  }
};
