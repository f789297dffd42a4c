'use strict';

// What every dialog shares: opening with the page behind it inert, closing
// with the focus back where it was, and Tab kept inside.
// Opening a dialog only shows it: fields keep what was typed after Cancel,
// deliberately, until the next start-up refills them.

var Dialogs = {
  // Selects `value`, adding it when the list lacks it (a stored code such as
  // XAF, which the business list deliberately does not offer), so saving does
  // not silently swap it.
  selectValue: function (select, value) {
    select.value = value;
    if (select.value !== value) {
      var o = document.createElement('option');
      o.value = value;
      o.textContent = value;
      select.appendChild(o);
      select.value = value;
    }
  },

  openModal: null,         // the open dialog's element, or null
  opener: null,            // what had the focus when it opened

  // Everything in `box` that Tab stops at, in order.
  tabStops: function (box) {
    var all = box.querySelectorAll('button, input, select, textarea, a[href], [tabindex]');
    return Array.prototype.filter.call(all, function (e) {
      return !e.disabled && e.tabIndex >= 0 && e.getClientRects().length > 0;
    });
  },

  // Shows dialog `id` and moves the focus into it, onto `first`. The page
  // behind it is inert until it closes.
  open: function (id, first) {
    var m = Frame.el(id);
    if (Dialogs.openModal !== m) Dialogs.opener = document.activeElement;
    Dialogs.openModal = m;
    m.classList.add('open');
    Frame.el('topbar').inert = true;
    Frame.el('appRow').inert = true;
    var f = Frame.el(first) || Dialogs.tabStops(m)[0];
    if (f) f.focus();
  },

  // Hides dialog `id`; the focus goes back to what opened it.
  close: function (id) {
    var m = Frame.el(id);
    m.classList.remove('open');
    if (Dialogs.openModal !== m) return;
    Dialogs.openModal = null;
    Frame.el('topbar').inert = false;
    Frame.el('appRow').inert = false;
    var back = Dialogs.opener;
    Dialogs.opener = null;
    if (back && back.isConnected && typeof back.focus === 'function') back.focus();
  },

  // Tab and Shift+Tab go round the open dialog's own controls. No key closes
  // a dialog, Escape included: deliberately, only its buttons do.
  onKeyDown: function (ev) {
    var m = Dialogs.openModal;
    if (!m || ev.key !== 'Tab' || ev.altKey || ev.ctrlKey || ev.metaKey) return;
    var stops = Dialogs.tabStops(m);
    if (!stops.length) return;
    var at = stops.indexOf(document.activeElement);
    var to = ev.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : (at === -1 || at === stops.length - 1 ? 0 : at + 1);
    ev.preventDefault();
    stops[to].focus();
  },

  // Focus that lands outside the open dialog (a click on the overlay, the
  // web view itself) is brought back into it.
  onFocusIn: function (ev) {
    var m = Dialogs.openModal;
    if (!m || m.contains(ev.target)) return;
    var stops = Dialogs.tabStops(m);
    if (stops.length) stops[0].focus();
  }
};
