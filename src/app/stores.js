'use strict';

// The business profile, the saved customers and the catalog: loaded into
// bizData, customerCache, catalogCache and productCache, each keeping why its
// last load failed (null once one answered). The parts that draw them listen
// with Stores.on and are told after every load.

var Stores = {
  bizError: null,          // why the last get_business failed
  customersError: null,    // why the last list_customers failed
  catalogError: null,      // why the last list_catalog failed
  listeners: { business: [], customers: [], catalog: [] },

  // Runs `fn` after every load of `what` ("business", "customers",
  // "catalog"), with whether it answered, in the order the parts listen.
  on: function (what, fn) {
    console.assert(Stores.listeners[what], 'no such store: ' + what);
    Stores.listeners[what].push(fn);
  },

  loaded: function (what, ok) {
    Stores.listeners[what].forEach(function (fn) { fn(ok); });
  },

  // get_business into bizData; true when it answered. A failure keeps the
  // reason, and the dialog shows it instead of saving over the stored profile.
  loadBusiness: async function () {
    try {
      var b = await DB.getBusiness();
      if (b && typeof b === 'object') bizData = b;
      Stores.bizError = null;
    } catch (e) {
      console.error('Could not load the business profile:', e);
      Stores.bizError = Format.errorText(e);
    }
    Stores.loaded('business', Stores.bizError === null);
    return Stores.bizError === null;
  }
};

async function loadCustomers() {
  try {
    var r = await DB.listCustomers();
    customerCache = Array.isArray(r) ? r : [];
    Stores.customersError = null;
  } catch (e) {
    console.error('Could not load customers:', e);
    customerCache = [];
    Stores.customersError = Format.errorText(e);
  }
  Stores.loaded('customers', Stores.customersError === null);
}

async function loadCatalog() {
  try {
    var r = await DB.listCatalog();
    catalogCache = Array.isArray(r) ? r : [];
    Stores.catalogError = null;
  } catch (e) {
    console.error('Could not load the catalog:', e);
    catalogCache = [];
    Stores.catalogError = Format.errorText(e);
  }
  try {
    var p = await DB.getProducts();
    productCache = Array.isArray(p) ? p : [];
  } catch (e) {
    productCache = catalogCache.map(function (c) { return { name: c.name, price: c.price }; });
  }
  Stores.loaded('catalog', Stores.catalogError === null);
}
