'use strict';

// A failed load leaves `quotes` empty and keeps the reason in
// ListView.loadError (null after a load that worked): the list area shows it
// instead of an empty list, and nothing numbers or reports from the empty one.
// A failure of any page fails the whole load. Resolves when the whole list
// is loaded and drawn (or a newer load took over).
function loadList(firstPage) {
  var gen = ++ListView.loadGen;
  var run = ListView.loadPages(gen, firstPage).then(function () {
    if (ListView.loadGen === gen) ListView.loading = null;
  });
  ListView.loading = run;
  return run;
}

// Resolves once no load of the list is running.
async function listSettled() {
  while (ListView.loading) await ListView.loading;
}

// Runs `then` on the whole list once it has loaded, at once when the last
// load worked; after a failure the load is tried once more, and `otherwise`
// runs if it fails again.
function withLoadedList(then, otherwise) {
  return listSettled().then(function () {
    if (ListView.loadError === null) return then();
    return loadList().then(function () {
      return ListView.loadError === null ? then() : otherwise(ListView.loadError);
    });
  });
}

// Brings the list up to date after quote `id` was saved or duplicated, or
// deleted (`gone`), without loading every quote again: its record is read on
// its own and put in its place by id (a quote that is not stored is taken
// out). A load under way finishes first, as its later pages already read
// the change; a list that failed, or a record that cannot be read, is
// loaded again whole.
async function refreshQuote(id, gone) {
  await listSettled();
  var gen = ListView.loadGen;
  if (ListView.loadError !== null) return loadList();
  var r = null;
  if (!gone) {
    try {
      r = await DB.getListRecord(id);
    } catch (e) {
      console.error('Could not read the saved quote for the list:', e);
      return loadList();
    }
    // A load that started meanwhile read the change itself.
    if (gen !== ListView.loadGen) return listSettled();
    if (r !== null && !(r && typeof r === 'object' && Number(r.id) === Number(id))) return loadList();
  }
  if (r === null) ListView.drop(id);
  else ListView.put(r);
  applyFilters();
}
