'use strict';

// The sidebar list of quotes, its search and status tabs, and the CSV export.
// Long lists are drawn as a window of items around the visible part, between
// two spacers that stand for the rest, so a keystroke or a scroll only lays
// out a few dozen items however many quotes there are. Items all have one
// height (every line is a single, clipped line), measured from a drawn item.

var ListView = {
  TOOLKIT_URL: 'https://marrowfield.app/toolkit',
  FULL_LIMIT: 60,          // up to this many items are drawn whole
  OVERSCAN: 10,
  filtered: null,          // the last filtered list: { of, version, n, query, filter, list }
  itemHtml: new WeakMap(), // list record -> { cur, html } of its item
  view: [],                // the filtered list as last drawn
  drawn: null,             // {from, to} of the drawn items, or null when all are drawn
  itemHeight: 0,
  focusId: null,           // the id of the item that takes Tab into the list
  selected: null,          // the id of the quote open in the editor, marked; null for none
  filter: 'all',           // the selected status tab

  // Everything of an item but its opening tag, which carries the selection mark.
  itemBody: function (q) {
    var cur = Format.txt(q.currency) || Stores.biz.currency;
    var c = ListView.itemHtml.get(q);
    if (c && c.cur === cur) return c.html;
    var id = Number(q.id);
    var status = Format.txt(q.status);
    var html = ' data-id="' + id + '" onclick="loadQuote(' + id + ')">' +
      '<div class="qi-top"><span class="qi-num">' + esc(Format.txt(q.quote_number) || 'Draft') + '</span>' +
      '<span class="badge ' + esc(statusClass(status)) + '">' + esc(status || 'draft') + '</span></div>' +
      '<div class="qi-cust">' + esc(Format.txt(q.customer_name) || 'No customer') + '</div>' +
      '<div class="qi-meta"><span>' + esc(q.quote_date) + '</span><span class="qi-total">' + esc(fmt(q.total, cur)) + '</span></div>' +
      '</div>';
    ListView.itemHtml.set(q, { cur: cur, html: html });
    return html;
  },

  // One item takes Tab (roving tabindex): the one last focused, else the
  // selected one, else the first drawn; the others are reached by arrow keys.
  itemsHTML: function (list, from, to) {
    var parts = new Array(to - from);
    var sel = ListView.selected;
    var tabId = ListView.tabTarget(list, from, to, sel);
    for (var j = from; j < to; j++) {
      var q = list[j];
      var id = Number(q.id);
      parts[j - from] = (sel !== null && id === sel ? '<div class="qi selected" aria-selected="true"' : '<div class="qi" aria-selected="false"') +
        ' role="option" tabindex="' + (id === tabId ? '0' : '-1') + '"' + ListView.itemBody(q);
    }
    return parts.join('');
  },

  tabTarget: function (list, from, to, sel) {
    var fallback = null;
    var hasSel = false;
    for (var j = from; j < to; j++) {
      var id = Number(list[j].id);
      if (id === ListView.focusId) return id;
      if (id === sel) hasSel = true;
      if (fallback === null) fallback = id;
    }
    return hasSel ? sel : fallback;
  },

  // Moves the selection mark, and the Tab stop where it follows the
  // selection, to quote `id` (null for none) among the drawn items without
  // drawing them again: opening a quote changes nothing else in the list.
  markSelected: function (quoteId) {
    ListView.selected = quoteId === null ? null : Number(quoteId);
    var list = ListView.view;
    var drawn = ListView.drawn;
    var sel = ListView.selected;
    var tabId = ListView.tabTarget(list, drawn ? drawn.from : 0, drawn ? drawn.to : list.length, sel);
    var items = Frame.el('quoteList').querySelectorAll('.qi');
    for (var k = 0; k < items.length; k++) {
      var id = Number(items[k].getAttribute('data-id'));
      items[k].classList.toggle('selected', id === sel);
      items[k].setAttribute('aria-selected', id === sel ? 'true' : 'false');
      items[k].setAttribute('tabindex', id === tabId ? '0' : '-1');
    }
  },

  // The drawn item of quote `id`, or null.
  itemEl: function (id) {
    return Frame.el('quoteList').querySelector('.qi[data-id="' + Number(id) + '"]');
  },

  // Replaces the list's markup; a focused item gets its focus back when it
  // is drawn again, else the list itself keeps it so the arrow keys go on.
  replace: function (box, html) {
    var active = document.activeElement;
    var hadFocus = active && (active === box || box.contains(active));
    box.innerHTML = html;
    if (!hadFocus) return;
    var item = ListView.focusId !== null ? ListView.itemEl(ListView.focusId) : null;
    if (item) item.focus({ preventScroll: true });
    else box.focus({ preventScroll: true });
  },

  // Moves the focus to item `index` of the drawn view, scrolling it in.
  focusIndex: function (index) {
    var list = ListView.view;
    if (!list.length) return;
    index = Math.max(0, Math.min(list.length - 1, index));
    var id = Number(list[index].id);
    ListView.focusId = id;
    var box = Frame.el('quoteList');
    if (ListView.drawn) {
      var h = ListView.itemHeight || 80;
      var top = index * h;
      if (top < box.scrollTop) box.scrollTop = top;
      else if (top + h > box.scrollTop + box.clientHeight) box.scrollTop = top + h - box.clientHeight;
      // The scroll event comes later; draw the window for the new place now.
      ListView.drawWindow(true);
    }
    var item = ListView.itemEl(id);
    if (!item) return;
    var old = box.querySelectorAll('.qi[tabindex="0"]');
    for (var k = 0; k < old.length; k++) old[k].setAttribute('tabindex', '-1');
    item.setAttribute('tabindex', '0');
    item.focus({ preventScroll: !!ListView.drawn });
    if (!ListView.drawn) item.scrollIntoView({ block: 'nearest' });
  },

  // Up and Down, Page Up and Page Down, Home and End move between items;
  // Enter and Space open the focused one.
  onKeyDown: function (ev) {
    if (ev.altKey || ev.ctrlKey || ev.metaKey) return;
    var list = ListView.view;
    if (!list.length) return;
    var at = -1;
    if (ListView.focusId !== null) {
      for (var i = 0; i < list.length; i++) if (Number(list[i].id) === ListView.focusId) { at = i; break; }
    }
    var page = Math.max(1, Math.floor(Frame.el('quoteList').clientHeight / (ListView.itemHeight || 80)) - 1);
    var to;
    switch (ev.key) {
      case 'ArrowDown': to = at + 1; break;
      case 'ArrowUp': to = at < 0 ? 0 : at - 1; break;
      case 'PageDown': to = at + page; break;
      case 'PageUp': to = at - page; break;
      case 'Home': to = 0; break;
      case 'End': to = list.length - 1; break;
      case 'Enter':
      case ' ':
        if (at < 0 || !ev.target.classList.contains('qi')) return;
        ev.preventDefault();
        // The item's own handler opens it, as a click does.
        ev.target.click();
        return;
      default: return;
    }
    ev.preventDefault();
    ListView.focusIndex(to);
  },

  onFocusIn: function (ev) {
    var item = ev.target.closest && ev.target.closest('.qi');
    if (item) ListView.focusId = Number(item.getAttribute('data-id'));
  },

  drawWindow: function (force) {
    var box = Frame.el('quoteList');
    var list = ListView.view;
    var h = ListView.itemHeight || 80;
    var visible = Math.ceil((box.clientHeight || 600) / h);
    var first = Math.floor(box.scrollTop / h);
    var drawn = ListView.drawn;
    if (!force && drawn && first - ListView.OVERSCAN / 3 >= drawn.from &&
        first + visible + ListView.OVERSCAN / 3 <= drawn.to) {
      return;
    }
    var from = Math.max(0, first - ListView.OVERSCAN);
    var to = Math.min(list.length, first + visible + ListView.OVERSCAN);
    if (to <= from) {
      from = Math.max(0, list.length - visible - ListView.OVERSCAN);
      to = list.length;
    }
    ListView.drawn = { from: from, to: to };
    ListView.replace(box, '<div class="qi-spacer" style="height:' + (from * h) + 'px"></div>' +
      ListView.itemsHTML(list, from, to) +
      '<div class="qi-spacer" style="height:' + ((list.length - to) * h) + 'px"></div>');
    if (!ListView.itemHeight) {
      var item = box.querySelector('.qi');
      if (item && item.offsetHeight) {
        ListView.itemHeight = item.offsetHeight;
        if (ListView.itemHeight !== h) ListView.drawWindow(true);
      }
    }
  },

  onScroll: function () {
    if (ListView.drawn) ListView.drawWindow(false);
  }
};

Events.on(Events.LIST_CHANGED, function () { applyFilters(); });

function filterList() {
  applyFilters();
}

// The query is deliberately not trimmed: a trailing space is part of it.
// While the list loads, the last filtered list is extended by the new page
// alone rather than filtered again from the start.
function applyFilters() {
  var query = (Frame.el('searchInput').value || '').toLowerCase();
  var all = ListView.filter === 'all';
  var list = QuoteList.quotes;
  if (!all || query) {
    var f = ListView.filtered;
    var from = 0;
    if (f && f.of === QuoteList.quotes && f.version === QuoteList.version && f.query === query &&
        f.filter === ListView.filter && f.n <= QuoteList.quotes.length) {
      list = f.list;
      from = f.n;
    } else {
      list = [];
    }
    var idx = query ? QuoteList.searchIndex() : null;
    for (var i = from; i < QuoteList.quotes.length; i++) {
      if (!all && QuoteList.quotes[i].status !== ListView.filter) continue;
      if (query && idx.names[i].indexOf(query) === -1 && idx.numbers[i].indexOf(query) === -1) continue;
      list.push(QuoteList.quotes[i]);
    }
    ListView.filtered = { of: QuoteList.quotes, version: QuoteList.version, n: QuoteList.quotes.length, query: query, filter: ListView.filter, list: list };
  }
  renderList(list);
}

function setFilter(f) {
  ListView.filter = f;
  var tabs = document.querySelectorAll('.tabs .tab');
  for (var i = 0; i < tabs.length; i++) {
    tabs[i].classList.toggle('active', tabs[i].getAttribute('data-filter') === f);
  }
  applyFilters();
}

// The counts are of all quotes, whatever the search and the tab.
function renderList(list) {
  if (QuoteList.loadError !== null) {
    ListView.renderFailure(QuoteList.loadError);
    return;
  }
  var counts = QuoteList.quoteIndex().counts;
  Frame.el('cAll').textContent = String(QuoteList.quotes.length);
  Frame.el('cDraft').textContent = String(counts.draft);
  Frame.el('cSent').textContent = String(counts.sent);
  Frame.el('cAccepted').textContent = String(counts.accepted);
  Frame.el('cDeclined').textContent = String(counts.declined);

  var box = Frame.el('quoteList');
  ListView.view = list;
  if (!list.length) {
    ListView.drawn = null;
    ListView.replace(box, '<div class="empty">No quotes match this filter.</div>');
    return;
  }
  if (list.length <= ListView.FULL_LIMIT) {
    ListView.drawn = null;
    ListView.replace(box, ListView.itemsHTML(list, 0, list.length));
    return;
  }
  ListView.drawWindow(true);
}

// Counts of a list that did not load would read as "no quotes": they show a
// dash, and the list area says why, with a way to try again.
ListView.renderFailure = function (reason) {
  ['cAll', 'cDraft', 'cSent', 'cAccepted', 'cDeclined'].forEach(function (id) { Frame.el(id).textContent = '–'; });
  ListView.view = [];
  ListView.drawn = null;
  Frame.el('quoteList').innerHTML = '<div class="list-error" role="alert">Could not load quotes: ' + esc(reason) +
    '<button class="btn btn-secondary btn-sm" onclick="loadList()">Try again</button></div>';
};

function exportCSV() {
  DB.exportCsv().then(function (path) {
    if (path) showToast('Saved: ' + path);
    else showToast('Export cancelled');
  }, function () {
    showToast('Export failed');
  });
}

function openToolkit(ev) {
  if (ev) ev.preventDefault();
  DB.openUrl(ListView.TOOLKIT_URL).catch(function () {});
}
