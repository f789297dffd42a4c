'use strict';

// The quote list: QuoteList.quotes, loaded page by page and kept up to date after
// each save, duplicate and delete, with its status counts and search texts.
// The list view draws it on Events.LIST_CHANGED, emitted after every change.

var QuoteList = {
  quotes: [],              // list records, newest first, as list_quotes returns them
  loadError: null,         // why the last load of the list failed; null once one worked
  // The list arrives in pages by id: a first one that fills the screen, drawn
  // at once, then large ones (about 2 MB of reply each; fewer round trips and
  // redraws save more than a larger page costs), each appended and
  // drawn while the next is on its way, so a long list never holds the page
  // in one piece of work and the window answers input between pages.
  // The program reads the first pages ahead in these sizes (kListFirstPage,
  // kListPage in host/src/core/commands.h): change both together, or the
  // read-ahead goes unused.
  FIRST_PAGE: 100,
  PAGE: 50000,
  // While pages arrive the list is drawn again at most this often (and
  // after the last): each drawing repaints the list area in software, which
  // took a third of the time per page; the screen shows the newest quotes,
  // which later pages do not change, so only the counts and the scroll bar lag.
  DRAW_EVERY_MS: 250,
  loading: null,           // the running load's promise; null when none runs
  loadGen: 0,              // bumped by every load, so a load that was overtaken stops
  version: 0,              // bumped whenever a record of `quotes` is put or dropped
  // Status counts of `quotes`, and its lower-case search texts once a search
  // has needed them; both kept in step as pages arrive and records are put
  // or dropped, so neither a page nor a save rescans every quote.
  index: { of: null, n: 0, counts: null, names: null, numbers: null },

  tally: function (counts, status, by) {
    if (status === 'draft' || status === 'sent' || status === 'accepted' || status === 'declined') counts[status] += by;
  },

  // The index of `quotes`, brought up to its length: records appended since
  // the last call are counted (and their search texts added, if made).
  quoteIndex: function () {
    var idx = QuoteList.index;
    if (idx.of !== QuoteList.quotes) {
      idx = QuoteList.index = {
        of: QuoteList.quotes, n: 0, counts: { draft: 0, sent: 0, accepted: 0, declined: 0 }, names: null, numbers: null
      };
    }
    console.assert(idx.n <= QuoteList.quotes.length, 'list index ahead of the list');
    for (; idx.n < QuoteList.quotes.length; idx.n++) {
      var q = QuoteList.quotes[idx.n];
      QuoteList.tally(idx.counts, q.status, 1);
      if (idx.names) {
        idx.names.push(Format.txt(q.customer_name).toLowerCase());
        idx.numbers.push(Format.txt(q.quote_number).toLowerCase());
      }
    }
    return idx;
  },

  // The index with its search texts, made at the first search: most sessions
  // never search, and at a million quotes the texts cost a hundred megabytes.
  searchIndex: function () {
    var idx = QuoteList.quoteIndex();
    if (!idx.names) {
      var n = idx.n;
      idx.names = new Array(n);
      idx.numbers = new Array(n);
      for (var i = 0; i < n; i++) {
        idx.names[i] = Format.txt(QuoteList.quotes[i].customer_name).toLowerCase();
        idx.numbers[i] = Format.txt(QuoteList.quotes[i].quote_number).toLowerCase();
      }
    }
    return idx;
  },

  // Where quote `id` is in `quotes` (ids descending), or where it would go.
  position: function (id) {
    var lo = 0;
    var hi = QuoteList.quotes.length;
    while (lo < hi) {
      var mid = (lo + hi) >>> 1;
      if (Number(QuoteList.quotes[mid].id) > id) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  },

  // Puts list record `r` into `quotes` in its place by id, over the record
  // of the same id if there is one, keeping the index in step.
  put: function (r) {
    var idx = QuoteList.quoteIndex();
    var id = Number(r.id);
    var at = QuoteList.position(id);
    var name = idx.names ? Format.txt(r.customer_name).toLowerCase() : null;
    var number = idx.names ? Format.txt(r.quote_number).toLowerCase() : null;
    if (at < QuoteList.quotes.length && Number(QuoteList.quotes[at].id) === id) {
      QuoteList.tally(idx.counts, QuoteList.quotes[at].status, -1);
      QuoteList.quotes[at] = r;
      if (idx.names) { idx.names[at] = name; idx.numbers[at] = number; }
    } else {
      QuoteList.quotes.splice(at, 0, r);
      idx.n++;
      if (idx.names) { idx.names.splice(at, 0, name); idx.numbers.splice(at, 0, number); }
    }
    QuoteList.tally(idx.counts, r.status, 1);
    QuoteList.version++;
  },

  // Takes quote `id` out of `quotes`, if it is there.
  drop: function (id) {
    var idx = QuoteList.quoteIndex();
    id = Number(id);
    var at = QuoteList.position(id);
    if (at >= QuoteList.quotes.length || Number(QuoteList.quotes[at].id) !== id) return;
    QuoteList.tally(idx.counts, QuoteList.quotes[at].status, -1);
    QuoteList.quotes.splice(at, 1);
    idx.n--;
    if (idx.names) { idx.names.splice(at, 1); idx.numbers.splice(at, 1); }
    QuoteList.version++;
  },


  // Loads the list page by page into a new array, which becomes `quotes`
  // with the first page. Each large page is asked for before the one in hand
  // is read, so the backend sends while the page works; the first of them
  // from the frame that paints the first screen, so it comes while that
  // frame paints, and it is read once that is painted (read before, it
  // would hold the first screen back). Pages are drawn at most every
  // DRAW_EVERY_MS and after the last. Stops when a newer load has started.
  loadPages: async function (gen, firstPage) {
    var fresh = null;
    var drawnAt = 0;
    var limit = QuoteList.FIRST_PAGE;
    var next = firstPage || DB.listQuotesPage(null, limit);
    try {
      for (;;) {
        var cols = await next;
        if (gen !== QuoteList.loadGen) return;
        var n = cols && Array.isArray(cols.id) ? cols.id.length : 0;
        var more = n === limit && n > 0;
        var last = more ? Number(cols.id[n - 1]) : null;
        limit = QuoteList.PAGE;
        if (more && fresh !== null) next = DB.listQuotesPage(last, limit);
        var first = fresh === null;
        fresh = ListPage.pageRecords(cols, fresh);
        if (first) {
          QuoteList.quotes = fresh;
          QuoteList.loadError = null;
          Frame.reveal();
          Events.emit(Events.LIST_CHANGED);
          Events.emit(Events.LIST_FIRST_SCREEN);  // start-up trace
          if (!more) return;
          await QuoteList.painted(function () {
            if (gen === QuoteList.loadGen) next = DB.listQuotesPage(last, limit);
          });
          if (gen !== QuoteList.loadGen) return;
          drawnAt = performance.now();
        } else if (!more || performance.now() - drawnAt >= QuoteList.DRAW_EVERY_MS) {
          Events.emit(Events.LIST_CHANGED);
          drawnAt = performance.now();
        }
        if (!more) return;
      }
    } catch (e) {
      if (gen !== QuoteList.loadGen) return;
      console.error('Could not load quotes:', e);
      QuoteList.quotes = [];
      QuoteList.loadError = Format.errorText(e);
      Frame.reveal();
      Events.emit(Events.LIST_CHANGED);
    }
  },

  // Runs `during` in the frame that paints what is in the DOM, before the
  // paint (the frame's work is one task, so a reply it asks for is read only
  // after the paint), and resolves in the frame after, once painted. In a
  // window that paints no frames, both after a short while.
  painted: function (during) {
    return new Promise(function (resolve) {
      var ran = false;
      var run = function () {
        if (!ran) { ran = true; during(); }
      };
      setTimeout(function () { run(); resolve(); }, 100);
      requestAnimationFrame(function () { run(); requestAnimationFrame(resolve); });
    });
  }
};

// A failed load leaves `quotes` empty and keeps the reason in
// QuoteList.loadError (null after a load that worked): the list area shows it
// instead of an empty list, and nothing numbers or reports from the empty one.
// A failure of any page fails the whole load. Resolves when the whole list
// is loaded and drawn (or a newer load took over).
function loadList(firstPage) {
  var gen = ++QuoteList.loadGen;
  var run = QuoteList.loadPages(gen, firstPage).then(function () {
    if (QuoteList.loadGen === gen) QuoteList.loading = null;
  });
  QuoteList.loading = run;
  return run;
}

// Resolves once no load of the list is running.
QuoteList.settled = async function () {
  while (QuoteList.loading) await QuoteList.loading;
};

// Runs `then` on the whole list once it has loaded, at once when the last
// load worked; after a failure the load is tried once more, and `otherwise`
// runs if it fails again.
QuoteList.withLoaded = function (then, otherwise) {
  return QuoteList.settled().then(function () {
    if (QuoteList.loadError === null) return then();
    return loadList().then(function () {
      return QuoteList.loadError === null ? then() : otherwise(QuoteList.loadError);
    });
  });
};

// Brings the list up to date after quote `id` was saved or duplicated, or
// deleted (`gone`), without loading every quote again: its record is read on
// its own and put in its place by id (a quote that is not stored is taken
// out). A load under way finishes first, as its later pages already read
// the change; a list that failed, or a record that cannot be read, is
// loaded again whole.
QuoteList.refresh = async function (id, gone) {
  await QuoteList.settled();
  var gen = QuoteList.loadGen;
  if (QuoteList.loadError !== null) return loadList();
  var r = null;
  if (!gone) {
    try {
      r = await DB.getListRecord(id);
    } catch (e) {
      console.error('Could not read the saved quote for the list:', e);
      return loadList();
    }
    // A load that started meanwhile read the change itself.
    if (gen !== QuoteList.loadGen) return QuoteList.settled();
    if (r !== null && !(r && typeof r === 'object' && Number(r.id) === Number(id))) return loadList();
  }
  if (r === null) QuoteList.drop(id);
  else QuoteList.put(r);
  Events.emit(Events.LIST_CHANGED);
};
