'use strict';

// The business profile, the saved customers and the catalog, each keeping
// why its last load failed (null once one answered). The parts that draw
// them hear of every load (Events.BUSINESS_LOADED, CUSTOMERS_LOADED,
// CATALOG_LOADED) with whether it answered.

var Stores = {
  // "No logo" is the empty text everywhere, as get_business sends it.
  biz: { name: '', email: '', phone: '', address: '', logo: '', currency: 'USD', quote_prefix: 'QT-' },
  customers: [],           // list_customers' records
  catalog: [],             // list_catalog's items
  products: [],            // get_products' name and price pairs: the line items' suggestions
  bizError: null,          // why the last get_business failed
  customersError: null,    // why the last list_customers failed
  catalogError: null,      // why the last list_catalog failed

  // get_business into Stores.biz; true when it answered. A failure keeps the
  // reason, and the dialog shows it instead of saving over the stored profile.
  loadBusiness: async function () {
    try {
      var b = await DB.getBusiness();
      if (b && typeof b === 'object') Stores.biz = b;
      Stores.bizError = null;
    } catch (e) {
      console.error('Could not load the business profile:', e);
      Stores.bizError = Format.errorText(e);
    }
    Events.emit(Events.BUSINESS_LOADED, Stores.bizError === null);
    return Stores.bizError === null;
  }
};

async function loadCustomers() {
  try {
    var r = await DB.listCustomers();
    Stores.customers = Array.isArray(r) ? r : [];
    Stores.customersError = null;
  } catch (e) {
    console.error('Could not load customers:', e);
    Stores.customers = [];
    Stores.customersError = Format.errorText(e);
  }
  Events.emit(Events.CUSTOMERS_LOADED, Stores.customersError === null);
}

async function loadCatalog() {
  try {
    var r = await DB.listCatalog();
    Stores.catalog = Array.isArray(r) ? r : [];
    Stores.catalogError = null;
  } catch (e) {
    console.error('Could not load the catalog:', e);
    Stores.catalog = [];
    Stores.catalogError = Format.errorText(e);
  }
  try {
    var p = await DB.getProducts();
    Stores.products = Array.isArray(p) ? p : [];
  } catch (e) {
    Stores.products = Stores.catalog.map(function (c) { return { name: c.name, price: c.price }; });
  }
  Events.emit(Events.CATALOG_LOADED, Stores.catalogError === null);
}
