'use strict';

// The page-level variables that handlers and tests read by name.

var quotes = [];           // list records, newest first, as list_quotes returns them
var currentId = null;      // the editor's stored quote; null for a new quote or no editor
var currentFilter = 'all'; // the selected status tab
// "No logo" is the empty text everywhere, as get_business sends it.
var bizData = { name: '', email: '', phone: '', address: '', logo: '', currency: 'USD', quote_prefix: 'QT-' };
var customerCache = [];
var catalogCache = [];
var productCache = [];
var _items = [];           // the editor's working line items; row fields change them in place
