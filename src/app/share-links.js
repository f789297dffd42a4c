'use strict';

// E-mail and WhatsApp messages and links from a list record (pure).
// Number, customer, total and validity come from the list record as last
// saved, while the address and phone are the editor's fields as typed;
// deliberate, the message describes what was stored.

var ShareLinks = (function () {
  function money(q, biz) {
    return fmt(q.total, Format.txt(q.currency) || biz.currency);
  }

  // The WhatsApp message of list record `q` from the business `biz`.
  function message(q, biz) {
    var name = Format.txt(q.customer_name);
    var greeting = name ? 'Hi ' + name.split(' ')[0] : 'Hello';
    return greeting + ', here is quote ' + Format.txt(q.quote_number) + ' for ' + money(q, biz) +
      ' from ' + (Format.txt(biz.name) || 'us') + '.';
  }

  function emailLink(q, address, biz) {
    var bizName = Format.txt(biz.name);
    var subject = 'Quote ' + Format.txt(q.quote_number) + ' from ' + (bizName || 'us');
    var body = [
      'Hi ' + (Format.txt(q.customer_name) || 'there') + ',',
      '',
      'Please find quote ' + Format.txt(q.quote_number) + ' for ' + money(q, biz) + '.',
      '',
      'Valid until ' + (Format.txt(q.valid_until) || 'the date shown') + '.',
      '',
      'Thank you,',
      bizName
    ].join('\n');
    return 'mailto:' + Format.uri(address) + '?subject=' + Format.uri(subject) + '&body=' + Format.uri(body);
  }

  // The ASCII digits of a phone text: "+1 (214) 555-1234" gives 12145551234.
  function phoneDigits(text) {
    return Format.txt(text).replace(/[^0-9]/g, '');
  }

  function whatsappLink(q, digits, biz) {
    return 'https://wa.me/' + digits + '?text=' + Format.uri(message(q, biz));
  }

  return { message: message, emailLink: emailLink, phoneDigits: phoneDigits, whatsappLink: whatsappLink };
})();
