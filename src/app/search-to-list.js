'use strict';

// ===========================================================================
// SEARCH TO RESULT: Down or Enter in the search field goes to the first match
// ===========================================================================

var SearchToList = {
  onKeyDown: function (ev) {
    if (ev.altKey || ev.ctrlKey || ev.metaKey || ev.shiftKey || ev.isComposing) return;
    if (ev.key !== 'ArrowDown' && ev.key !== 'Enter') return;
    if (!ListView.view.length) return;
    ev.preventDefault();
    ListView.focusIndex(0);
  }
};

if (typeof window === 'object' && window && window.DB) {
  Frame.el('searchInput').addEventListener('keydown', SearchToList.onKeyDown);
}
