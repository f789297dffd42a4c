'use strict';

function buildMsg(q) {
  return Sharing.message(q, Stores.biz);
}

// The list record a share describes; without one nothing is shared, and the
// toast says why.
function shareRecord(id) {
  var q = QuoteModel.find(QuoteList.quotes, id);
  if (!q) {
    showToast(QuoteList.loadError !== null ? 'Could not load quotes: ' + QuoteList.loadError
      : 'Could not share: the quote is not in the list');
  }
  return q;
}

function emailQuote(id) {
  var q = shareRecord(id);
  if (!q) return;
  var address = Editor.value('customer_email');
  if (!address) {
    alert('Add a customer email first.');
    return;
  }
  DB.openUrl(Sharing.emailLink(q, address, Stores.biz)).catch(function () {});
  markSent();
}

function whatsappQuote(id) {
  var q = shareRecord(id);
  if (!q) return;
  var digits = Sharing.phoneDigits(Editor.value('customer_phone'));
  if (!digits) {
    alert('Add a customer phone number (with country code, e.g. 12145551234).');
    return;
  }
  DB.openUrl(Sharing.whatsappLink(q, digits, Stores.biz)).catch(function () {});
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
