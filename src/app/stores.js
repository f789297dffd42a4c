'use strict';

async function loadCustomers() {
  try {
    var r = await DB.listCustomers();
    customerCache = Array.isArray(r) ? r : [];
    Editor.customersError = null;
  } catch (e) {
    console.error('Could not load customers:', e);
    customerCache = [];
    Editor.customersError = Format.errorText(e);
  }
  var dl = el('custList');
  if (dl) dl.innerHTML = Editor.customerOptions();
}

// The suggestions keep the currency symbol of the moment they were built
// until the next reload; deliberate.
async function loadCatalog() {
  try {
    var r = await DB.listCatalog();
    catalogCache = Array.isArray(r) ? r : [];
    Dialogs.catalogError = null;
  } catch (e) {
    console.error('Could not load the catalog:', e);
    catalogCache = [];
    Dialogs.catalogError = Format.errorText(e);
  }
  try {
    var p = await DB.getProducts();
    productCache = Array.isArray(p) ? p : [];
  } catch (e) {
    productCache = catalogCache.map(function (c) { return { name: c.name, price: c.price }; });
  }
  var dl = el('catalogDL');
  if (!dl) {
    dl = document.createElement('datalist');
    dl.id = 'catalogDL';
    document.body.appendChild(dl);
  }
  var cur = bizData.currency;
  dl.innerHTML = productCache.map(function (p) {
    var name = esc(p && p.name);
    return '<option value="' + name + '" label="' + name + ' — ' + esc(fmt(p && p.price, cur)) + '"></option>';
  }).join('');
  renderCatalogList();
}
