// The page's one road to stored data: every method is one command call over
// the desktop window's bridge. Results and error texts come back untouched.
(function () {
  'use strict';

  var bridge = window.__MARROWFIELD__;
  var invoke = bridge && typeof bridge.invoke === 'function' ? bridge.invoke.bind(bridge) : null;

  if (!invoke) {
    // Opened outside the desktop window (e.g. in a browser): nothing would work.
    var showError = function () {
      document.documentElement.classList.remove('starting');  // see styles.css
      document.body.innerHTML =
        '<div style="padding:40px;font-family:sans-serif;color:#b91c1c">' +
        'This app must run inside the Marrowfield Quotes desktop window.</div>';
    };
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', showError);
    } else {
      showError();
    }
    return;
  }

  // Always a promise, so a bridge that throws reaches the caller's failure path.
  function call(name, args) {
    try {
      return Promise.resolve(invoke(name, args || {}));
    } catch (e) {
      return Promise.reject(e);
    }
  }

  window.DB = {
    listQuotes: function () { return call('list_quotes'); },
    // Up to `limit` list records older than `beforeId` (without it from the
    // newest), as an object of columns: an array per list-record key.
    listQuotesPage: function (beforeId, limit) {
      var args = { limit: limit };
      if (beforeId !== undefined && beforeId !== null) args.before_id = beforeId;
      return call('list_quotes_page', args);
    },
    getListRecord: function (id) { return call('get_list_record', { id: id }); },
    getQuote: function (id) { return call('get_quote', { id: id }); },
    saveQuote: function (quote) { return call('save_quote', { quote: quote }); },
    deleteQuote: function (id) { return call('delete_quote', { id: id }); },
    duplicateQuote: function (id) { return call('duplicate_quote', { id: id }); },
    getBusiness: function () { return call('get_business'); },
    saveBusiness: function (business) { return call('save_business', { business: business }); },
    saveLogo: function (logo) { return call('save_logo', { logo: logo }); },
    removeLogo: function () { return call('remove_logo'); },
    listCustomers: function () { return call('list_customers'); },
    saveCustomer: function (customer) { return call('save_customer', { customer: customer }); },
    deleteCustomer: function (id) { return call('delete_customer', { id: id }); },
    listCatalog: function () { return call('list_catalog'); },
    saveCatalogItem: function (item) { return call('save_catalog_item', { item: item }); },
    deleteCatalogItem: function (id) { return call('delete_catalog_item', { id: id }); },
    getProducts: function () { return call('get_products'); },
    exportCsv: function () { return call('export_csv'); },
    // Without `apply` a preview of the chosen file; with { apply: true, token }
    // the import of the file that preview read.
    importCustomers: function (args) { return call('import_customers', args); },
    importCatalog: function (args) { return call('import_catalog', args); },
    openUrl: function (url) { return call('open_url', { url: url }); }
  };
})();
