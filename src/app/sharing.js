'use strict';

// E-mail and WhatsApp from the editor and the list.

var Sharing = {};

function buildMsg(q) {
  return ShareLinks.message(q, Stores.biz);
}

// The list record a share describes; without one nothing is shared, and the
// toast says why.
Sharing.record = function (id) {
  var q = QuoteModel.find(QuoteList.quotes, id);
  if (!q) {
    showToast(QuoteList.loadError !== null ? 'Could not load quotes: ' + QuoteList.loadError
      : 'Could not share: the quote is not in the list');
  }
  return q;
};

function emailQuote(id) {
  var q = Sharing.record(id);
  if (!q) return;
  var address = Editor.value('customer_email');
  if (!address) {
    alert('Add a customer email first.');
    return;
  }
  DB.openUrl(ShareLinks.emailLink(q, address, Stores.biz)).catch(function () {});
  markSent();
}

function whatsappQuote(id) {
  var q = Sharing.record(id);
  if (!q) return;
  var digits = ShareLinks.phoneDigits(Editor.value('customer_phone'));
  if (!digits) {
    alert('Add a customer phone number (with country code, e.g. 12145551234).');
    return;
  }
  DB.openUrl(ShareLinks.whatsappLink(q, digits, Stores.biz)).catch(function () {});
  markSent();
}

// Sharing a draft saves the whole form as it stands, with the status "sent".
function markSent() {
  if (!Editor.isOpen() || Editor.value('status') !== 'draft') return;
  Editor.setValue('status', 'sent');
  // A save already on its way holds the old status; store the new one after it.
  if (Editor.savePending) Editor.savePending.then(function () { saveQuote(); });
  else saveQuote();
}
