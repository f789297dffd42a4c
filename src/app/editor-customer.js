'use strict';

// The editor's customer: suggestions, filling from a saved customer.

// The customer suggestions of the Name field follow the saved customers.
Events.on(Events.CUSTOMERS_LOADED, function () {
  var dl = Frame.el('custList');
  if (dl) dl.innerHTML = Editor.customerOptions();
});

var EditorCustomer = {
  // Puts saved customer `c` into the editor's customer fields, over what they hold.
  fill: function (c) {
    Fields.quoteCustomer().forEach(function (f) { Editor.setValue(f.quoteKey, c[f.key]); });
  }
};

// Fills only the empty ones of Phone, Email and Address, deliberately.
function autofillCustomer(name) {
  var wanted = Format.txt(name).toLowerCase();
  var c = null;
  for (var i = 0; i < Stores.customers.length; i++) {
    if (Format.txt(Stores.customers[i] && Stores.customers[i].name).toLowerCase() === wanted) { c = Stores.customers[i]; break; }
  }
  if (!c) return;
  Fields.quoteCustomer().forEach(function (f) {
    if (f.key !== 'name' && Editor.value(f.quoteKey) === '') Editor.setValue(f.quoteKey, c[f.key]);
  });
}

// With customers that failed to load, "No saved customers yet" would not be
// true: the load is tried again, and its failure named.
async function pickCustomer() {
  if (Stores.customersError !== null) await loadCustomers();
  if (Stores.customersError !== null) {
    alert('Saved customers could not be loaded: ' + Stores.customersError);
    return;
  }
  if (!Stores.customers.length) {
    alert('No saved customers yet. They are auto-saved when you create quotes.');
    return;
  }
  var lines = Stores.customers.map(function (c, i) {
    return (i + 1) + '. ' + Format.txt(c.name) + (Format.txt(c.email) ? ' — ' + Format.txt(c.email) : '');
  });
  var answer = prompt('Select a customer by number:\n\n' + lines.join('\n'));
  if (answer === null || answer === undefined) return;
  var n = parseInt(answer, 10);
  if (isNaN(n) || n < 1 || n > Stores.customers.length) return;
  EditorCustomer.fill(Stores.customers[n - 1]);
}
