'use strict';

// The editor's customer: suggestions, filling from a saved customer.

// The customer suggestions of the Name field follow the saved customers.
Stores.on('customers', function () {
  var dl = el('custList');
  if (dl) dl.innerHTML = Editor.customerOptions();
});

// Fills only the empty ones of Phone, Email and Address, deliberately.
function autofillCustomer(name) {
  var wanted = txt(name).toLowerCase();
  var c = null;
  for (var i = 0; i < customerCache.length; i++) {
    if (txt(customerCache[i] && customerCache[i].name).toLowerCase() === wanted) { c = customerCache[i]; break; }
  }
  if (!c) return;
  var fill = function (key, v) {
    if (Editor.value(key) === '') Editor.setValue(key, v);
  };
  fill('customer_phone', c.phone);
  fill('customer_email', c.email);
  fill('customer_address', c.address);
}

// With customers that failed to load, "No saved customers yet" would not be
// true: the load is tried again, and its failure named.
async function pickCustomer() {
  if (Stores.customersError !== null) await loadCustomers();
  if (Stores.customersError !== null) {
    alert('Saved customers could not be loaded: ' + Stores.customersError);
    return;
  }
  if (!customerCache.length) {
    alert('No saved customers yet. They are auto-saved when you create quotes.');
    return;
  }
  var lines = customerCache.map(function (c, i) {
    return (i + 1) + '. ' + txt(c.name) + (txt(c.email) ? ' — ' + txt(c.email) : '');
  });
  var answer = prompt('Select a customer by number:\n\n' + lines.join('\n'));
  if (answer === null || answer === undefined) return;
  var n = parseInt(answer, 10);
  if (isNaN(n) || n < 1 || n > customerCache.length) return;
  var c = customerCache[n - 1];
  Editor.setValue('customer_name', c.name);
  Editor.setValue('customer_email', c.email);
  Editor.setValue('customer_phone', c.phone);
  Editor.setValue('customer_address', c.address);
}
