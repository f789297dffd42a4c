'use strict';

// The catalog dialog: the items line items can be picked from.

Stores.on('catalog', function () { renderCatalogList(); });

// A catalog that failed to load is tried again on opening.
function openCatalogModal() {
  renderCatalogList();
  Dialogs.open('catalogModal', 'catName');
  if (Stores.catalogError !== null) return loadCatalog();
}

function closeCatalogModal() { Dialogs.close('catalogModal'); }

// Enter in the name or price field adds the item, as "Add" does.
function catalogKey(ev) {
  if (ev.key !== 'Enter' || ev.isComposing) return;
  ev.preventDefault();
  saveCatalogItem();
}

function renderCatalogList() {
  var box = el('catalogList');
  if (!box) return;
  // Not "No saved items yet": the items are there, they could not be read.
  if (Stores.catalogError !== null) {
    box.innerHTML = '<div class="list-error" role="alert">Could not load the catalog: ' + esc(Stores.catalogError) + '</div>';
    return;
  }
  if (!catalogCache.length) {
    box.innerHTML = '<div class="cat-empty">No saved items yet. Add your first above.</div>';
    return;
  }
  var cur = bizData.currency;
  box.innerHTML = catalogCache.map(function (it) {
    return '<div class="cat-row"><span class="cat-name">' + esc(it.name) + '</span>' +
      '<span class="cat-price">' + esc(fmt(it.price, cur)) + '</span>' +
      '<button class="btn btn-danger btn-sm" aria-label="Remove ' + esc(it.name) + '" onclick="deleteCatalogItem(' + Number(it.id) + ')">Remove</button></div>';
  }).join('');
}

// Every save adds an item: two items may share a name, and items are never edited.
async function saveCatalogItem() {
  var name = el('catName').value.trim();
  var priceField = el('catPrice');
  var price = parseFloat(priceField.value);
  if (isNaN(price)) price = 0;
  if (!name) {
    alert('Enter an item name.');
    el('catName').focus();
    return;
  }
  // Text that is not a number reads as empty; it is not stored as 0.
  if (priceField.validity && priceField.validity.badInput) {
    markNumber(priceField, true);
    alert(QuoteModel.notANumber(['Price']));
    return;
  }
  try {
    await DB.saveCatalogItem({ name: name, price: price });
  } catch (e) {
    showToast('Save failed');
    return;
  }
  el('catName').value = '';
  el('catPrice').value = '';
  // Ready for the next item.
  el('catName').focus();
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
