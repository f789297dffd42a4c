'use strict';

// The catalog dialog: the items line items can be picked from.

Events.on(Events.CATALOG_LOADED, function () { renderCatalogList(); });

// A catalog that failed to load is tried again on opening.
function openCatalogModal() {
  renderCatalogList();
  Dialogs.open('catalogModal', 'catName');
  if (Stores.catalogError !== null) return loadCatalog();
}

function closeCatalogModal() {
  CatalogDialog.editing = null;
  ImportPanel.close(CatalogDialog.IMPORT);
  Dialogs.close('catalogModal');
}

// Enter in the name or price field adds the item, as "Add" does.
function catalogKey(ev) {
  if (ev.key !== 'Enter' || ev.isComposing) return;
  ev.preventDefault();
  saveCatalogItem();
}

// Items are changed in place, one at a time; a search field shows once the
// list is longer than SEARCH_FROM items. Long lists are drawn as a window.
var CatalogDialog = {
  SEARCH_FROM: 8,
  editing: null,     // the id of the item whose row holds fields, or null
  query: '',
  view: [],          // the items the search lets through, in Stores.catalog order
  rows: null,        // the list's RowWindow

  IMPORT: {
    panel: 'catImport', button: 'catImportBtn', command: 'importCatalog',
    nouns: ['item', 'items'],
    done: function () { return loadCatalog(); }
  },

  rowHtml: function (i) {
    var it = CatalogDialog.view[i];
    var id = Number(it.id);
    if (CatalogDialog.editing === id) {
      return '<div class="cat-row editing" data-index="' + i + '">' +
        '<input type="text" class="cat-edit" id="catEditName" aria-label="Item name, editing" value="' + esc(it.name) + '">' +
        '<input type="number" class="cat-edit-price" id="catEditPrice" min="0" step="0.01" aria-label="Price, editing" value="' + esc(String(Number(it.price) || 0)) + '">' +
        '<button class="btn btn-primary btn-sm" onclick="saveCatalogEdit(' + id + ')">Save</button>' +
        '<button class="btn btn-secondary btn-sm" onclick="cancelCatalogEdit()">Cancel</button></div>';
    }
    return '<div class="cat-row" data-index="' + i + '"><span class="cat-name">' + esc(it.name) + '</span>' +
      '<span class="cat-price">' + esc(fmt(it.price, Stores.biz.currency)) + '</span>' +
      '<button class="btn btn-secondary btn-sm" aria-label="Edit ' + esc(it.name) + '" onclick="editCatalogItem(' + id + ')">Edit</button>' +
      '<button class="btn btn-danger btn-sm" aria-label="Remove ' + esc(it.name) + '" onclick="deleteCatalogItem(' + id + ')">Remove</button></div>';
  },

  filter: function () {
    var q = CatalogDialog.query.trim().toLowerCase();
    CatalogDialog.view = q ? Stores.catalog.filter(function (it) {
      return Format.txt(it.name).toLowerCase().indexOf(q) !== -1;
    }) : Stores.catalog;
  }
};

function renderCatalogList() {
  var box = Frame.el('catalogList');
  if (!box) return;
  if (!CatalogDialog.rows) CatalogDialog.rows = new RowWindow(box, CatalogDialog.rowHtml);
  var search = Frame.el('catSearch');
  // Not "No saved items yet": the items are there, they could not be read.
  if (Stores.catalogError !== null) {
    search.hidden = true;
    CatalogDialog.rows.show(0, '<div class="list-error" role="alert">Could not load the catalog: ' + esc(Stores.catalogError) + '</div>');
    return;
  }
  if (!Stores.catalog.length) {
    search.hidden = true;
    CatalogDialog.rows.show(0, '<div class="cat-empty">No saved items yet. Add your first above.</div>');
    return;
  }
  search.hidden = Stores.catalog.length <= CatalogDialog.SEARCH_FROM && !CatalogDialog.query;
  CatalogDialog.filter();
  CatalogDialog.rows.show(CatalogDialog.view.length, '<div class="cat-empty">No item matches this search.</div>');
}

function searchCatalog() {
  CatalogDialog.query = Frame.el('catSearch').value;
  Frame.el('catalogList').scrollTop = 0;
  renderCatalogList();
}

// The row of item `id` takes fields for its name and price.
function editCatalogItem(id) {
  CatalogDialog.editing = Number(id);
  renderCatalogList();
  var f = Frame.el('catEditName');
  if (f) {
    f.focus();
    f.select();
  }
}

function cancelCatalogEdit() {
  var id = CatalogDialog.editing;
  CatalogDialog.editing = null;
  renderCatalogList();
  CatalogDialog.focusEdit(id);
}

// Back on the row's "Edit" after its fields are gone.
CatalogDialog.focusEdit = function (id) {
  for (var i = 0; i < CatalogDialog.view.length; i++) {
    if (Number(CatalogDialog.view[i].id) !== Number(id)) continue;
    var row = CatalogDialog.rows.reveal(i);
    var b = row && row.querySelector('button');
    if (b) b.focus();
    return;
  }
};

// In an edited row Enter saves and Escape puts the row back.
function catalogRowKey(ev) {
  if (CatalogDialog.editing === null || ev.isComposing || !ev.target.closest('.cat-row.editing')) return;
  if (ev.key === 'Enter' && ev.target.tagName === 'INPUT') {
    ev.preventDefault();
    saveCatalogEdit(CatalogDialog.editing);
  } else if (ev.key === 'Escape') {
    ev.preventDefault();
    cancelCatalogEdit();
  }
}

// The same checks as adding; the item keeps its id.
async function saveCatalogEdit(id) {
  var nameField = Frame.el('catEditName');
  var priceField = Frame.el('catEditPrice');
  if (!nameField || !priceField) return;
  var name = nameField.value.trim();
  var price = parseFloat(priceField.value);
  if (isNaN(price)) price = 0;
  if (!name) {
    alert('Enter an item name.');
    nameField.focus();
    return;
  }
  if (priceField.validity && priceField.validity.badInput) {
    Frame.markNumber(priceField, true);
    alert(QuoteModel.notANumber(['Price']));
    return;
  }
  try {
    await DB.saveCatalogItem({ id: Number(id), name: name, price: price });
  } catch (e) {
    showToast('Save failed');
    return;
  }
  CatalogDialog.editing = null;
  await loadCatalog();
  CatalogDialog.focusEdit(id);
  showToast('Item saved');
}

function importCatalog() {
  return ImportPanel.start(CatalogDialog.IMPORT);
}

// Every save here adds an item, and two items may share a name; an item is
// changed in its row (saveCatalogEdit).
async function saveCatalogItem() {
  var name = Frame.el('catName').value.trim();
  var priceField = Frame.el('catPrice');
  var price = parseFloat(priceField.value);
  if (isNaN(price)) price = 0;
  if (!name) {
    alert('Enter an item name.');
    Frame.el('catName').focus();
    return;
  }
  // Text that is not a number reads as empty; it is not stored as 0.
  if (priceField.validity && priceField.validity.badInput) {
    Frame.markNumber(priceField, true);
    alert(QuoteModel.notANumber(['Price']));
    return;
  }
  try {
    await DB.saveCatalogItem({ name: name, price: price });
  } catch (e) {
    showToast('Save failed');
    return;
  }
  Frame.el('catName').value = '';
  Frame.el('catPrice').value = '';
  // Ready for the next item.
  Frame.el('catName').focus();
  await loadCatalog();
  showToast('Item saved');
}

async function deleteCatalogItem(id) {
  if (!confirm('Remove this item from your catalog?')) return;
  try {
    await DB.deleteCatalogItem(id);
  } catch (e) {
    showToast('Remove failed: ' + Format.errorText(e));
    return;
  }
  await loadCatalog();
}
