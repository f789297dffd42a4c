'use strict';

// The printed document of a quote record (pure).

var PrintMarkup = (function () {
  // Printed rows: those with a description, a price or a quantity. Here an
  // empty quantity reads as 0 (in the totals it counts as 1), deliberately:
  // the untouched default row prints, a cleared empty row does not.
  function isPrintedRow(row) {
    if (Format.txt(row.description) !== '') return true;
    if (QuoteModel.readNum(row.price, 0) !== 0) return true;
    if (QuoteModel.readNum(row.qty, 0) !== 0) return true;
    return false;
  }

  // The printed text of column `f` of `row`, amounts through `money`.
  function cellText(f, row, money) {
    switch (f.input) {
      case 'description':
      case 'text': return esc(row[f.key]);
      // The quantity exactly as stored: a cleared one prints empty, a row without one prints 1.
      case 'number': return esc(row[f.key] === null || row[f.key] === undefined ? '1' : String(row[f.key]));
      case 'money': return money(QuoteModel.readNum(row[f.key], 0));
      case 'amount': return money(QuoteModel.lineTotal(row));
    }
    throw new Error('no printed text for input ' + f.input);
  }

  // Without a business name no details print even when they are set; deliberate.
  function brandHTML(biz) {
    var name = Format.txt(biz.name);
    var logo = Format.txt(biz.logo);
    var email = Format.txt(biz.email);
    var phone = Format.txt(biz.phone);
    var html = '';
    if (logo) {
      html += '<img class="biz-logo" src="' + esc(logo) + '" alt="">';
      if (name) html += '<div class="biz-name">' + esc(name) + '</div>';
    } else {
      html += '<div class="logo">' + esc(name || 'Marrowfield') + '</div>';
    }
    if (name) {
      html += '<div class="biz-detail">' +
        (email ? esc(email) + '<br>' : '') +
        (phone ? esc(phone) + '<br>' : '') +
        Format.lines(Format.txt(biz.address)) + '</div>';
    }
    return html;
  }

  // The printed document of quote record `q` (as Editor.read gives it) for
  // the business profile `biz`. Rows come from q.items; an unreadable text
  // prints no rows.
  function markup(q, biz) {
    var cur = Format.txt(q.currency) || Format.txt(biz.currency) || 'USD';
    var m = function (n) { return esc(fmt(n, cur)); };
    var rowsOf = QuoteModel.parseItems(q.items) || [];

    var status = Format.txt(q.status) || 'draft';
    var valid = Format.txt(q.valid_until);
    var meta = '<div class="invoice-meta"><h1>QUOTE</h1><table>' +
      '<tr><td>Quote #</td><td><strong>' + esc(Format.txt(q.quote_number)) + '</strong></td></tr>' +
      '<tr><td>Date</td><td>' + esc(Format.txt(q.quote_date)) + '</td></tr>' +
      (valid ? '<tr><td>Valid Until</td><td>' + esc(valid) + '</td></tr>' : '') +
      '<tr><td>Status</td><td><span class="status-stamp status-' + esc(status) + '">' +
        esc(status.charAt(0).toUpperCase() + status.slice(1)) + '</span></td></tr>' +
      '</table></div>';

    var cEmail = Format.txt(q.customer_email);
    var cPhone = Format.txt(q.customer_phone);
    var billTo = '<div class="bill-to"><h3>Prepared For</h3><p>' +
      '<strong>' + esc(Format.txt(q.customer_name)) + '</strong><br>' +
      (cEmail ? esc(cEmail) + '<br>' : '') +
      (cPhone ? esc(cPhone) + '<br>' : '') +
      esc(Format.txt(q.customer_address)) + '</p></div>';

    var columns = Fields.LINE.filter(function (f) { return f.print; });
    var rows = rowsOf.filter(isPrintedRow).map(function (row) {
      return '<tr>' + columns.map(function (f) {
        return '<td' + (f.align === 'num' ? ' class="num"' : '') + '>' + cellText(f, row, m) + '</td>';
      }).join('') + '</tr>';
    }).join('');
    // The first column, the description, takes half the width.
    var items = '<table class="items"><thead><tr>' + columns.map(function (f, k) {
      return '<th' + (k === 0 ? ' style="width:50%"' : '') + (f.align === 'num' ? ' class="num"' : '') + '>' + esc(f.label) + '</th>';
    }).join('') + '</tr></thead>' +
      '<tbody>' + rows + '</tbody></table>';

    var t = QuoteModel.totals(rowsOf, q);
    var totals = '<div class="totals-block"><table class="totals-table">' +
      '<tr><td>Subtotal</td><td>' + m(t.S) + '</td></tr>' +
      (t.D > 0
        ? '<tr><td>Discount' + (t.type === 'flat' ? '' : ' (' + esc(Format.decimal(t.D)) + '%)') + '</td><td>-' + m(t.discount) + '</td></tr>'
        : '') +
      (t.T > 0 ? '<tr><td>Tax (' + esc(Format.decimal(t.T)) + '%)</td><td>' + m(t.taxAmount) + '</td></tr>' : '') +
      '<tr class="grand"><td>Total</td><td>' + m(t.total) + '</td></tr>' +
      '</table></div>';

    var notes = Format.txt(q.notes);
    var notesBlock = notes ? '<div class="notes-block"><h3>Notes / Terms</h3><p>' + Format.lines(notes) + '</p></div>' : '';
    var footer = '<div class="footer-note">' +
      (valid ? 'This quote is valid until ' + esc(valid) + '. ' : '') +
      'Thank you for your business.</div>';

    return '<div class="page">' +
      '<div class="header"><div class="brand-block">' + brandHTML(biz) + '</div>' + meta + '</div>' +
      '<div class="divider"></div>' + billTo + items + totals + notesBlock + footer +
      '</div>';
  }

  // The file name a PDF of the quote numbered `number` is offered under.
  function fileName(number) {
    var name = Format.txt(number).replace(/[\/\\:*?"<>|\u0000-\u001f]/g, '-').trim();
    return (name || 'quote') + '.pdf';
  }

  // The sheet, in CSS px, for a printable area of area.width × area.height
  // points. WebKit lays a printout out at 1.25 px to the point or more, and
  // fits a wider document to the paper up to 2 px to the point; a sheet of a
  // fixed width in between fills the printable width exactly, so its height
  // follows the paper's proportions. A few px are kept back for rounding.
  function sheetSize(area) {
    var w = Math.min(Math.max(760, Math.ceil(area.width * 1.25)), Math.floor(area.width * 2));
    return { width: w, height: Math.floor(w * area.height / area.width) - 6 };
  }

  return { isPrintedRow: isPrintedRow, markup: markup, fileName: fileName, sheetSize: sheetSize };
})();
