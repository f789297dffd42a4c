'use strict';

// Start-up: the desktop's shortcuts, loading at start, the page's listeners.

// The desktop's usual shortcuts: Ctrl+N new quote, Ctrl+S save, Ctrl+P
// print, Ctrl+F find. None acts while a dialog is open.
var App = {
  onKeyDown: function (ev) {
    if (!ev.ctrlKey || ev.altKey || ev.metaKey || ev.shiftKey || Dialogs.openModal) return;
    var k = String(ev.key).toLowerCase();
    if (k === 'n') newQuote();
    else if (k === 's') saveQuote();
    else if (k === 'p') printQuote();
    else if (k === 'f') { var s = Frame.el('searchInput'); s.focus(); s.select(); }
    else return;
    ev.preventDefault();
  }
};


// Each step waits for the one before; a failed load leaves the defaults and
// the page stays usable, with the failure shown where that data is used.
async function init() {
  // Asked for with the business profile, drawn after it (items show its currency).
  var firstPage = DB.listQuotesPage(null, QuoteList.FIRST_PAGE);
  firstPage.catch(function () {});  // the list's load reports it
  if (!(await Stores.loadBusiness())) showToast('Could not load the business profile: ' + Stores.bizError);
  prefillBiz();
  await loadList(firstPage);
  Events.emit(Events.LIST_SHOWN);  // also the start-up trace: the list is in the DOM
  await loadCustomers();
  await loadCatalog();
}

// In the window (db.js has set up DB) the page starts; under node nothing runs.
if (typeof window === 'object' && window && window.DB) {
  window.addEventListener('error', Frame.errors.onError);
  Frame.el('quoteList').addEventListener('scroll', ListView.onScroll, { passive: true });
  document.addEventListener('input', EditorRows.onNumberInput);
  Frame.el('quoteList').addEventListener('keydown', ListView.onKeyDown);
  Frame.el('quoteList').addEventListener('focusin', ListView.onFocusIn);
  window.addEventListener('resize', ListView.onScroll);
  document.addEventListener('keydown', Dialogs.onKeyDown);
  document.addEventListener('focusin', Dialogs.onFocusIn);
  document.addEventListener('keydown', App.onKeyDown);
  setTimeout(Frame.reveal, 1000);
  init();
}
