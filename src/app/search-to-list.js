'use strict';

// ===========================================================================
// SEARCH TO RESULT: Down or Enter in the search field goes to the first match
// ===========================================================================

var SearchKeys = {
  onKeyDown: function (ev) {
    if (ev.altKey || ev.ctrlKey || ev.metaKey || ev.shiftKey || ev.isComposing) return;
    if (ev.key !== 'ArrowDown' && ev.key !== 'Enter') return;
    if (!ListView.view.length) return;
    ev.preventDefault();
    ListView.focusIndex(0);
  }
};

if (typeof window === 'object' && window && window.DB) {
  el('searchInput').addEventListener('keydown', SearchKeys.onKeyDown);
}
