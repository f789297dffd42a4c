'use strict';

// Money text, currency symbols and escaping (pure).

var CURRENCY_SYMBOLS = {
  USD: '$', EUR: '€', GBP: '£', CAD: 'C$', AUD: 'A$', NGN: '₦', ZAR: 'R', KES: 'KSh',
  GHS: 'GH₵', XOF: 'CFA', XAF: 'FCFA', INR: '₹', MXN: 'MX$', BRL: 'R$', JPY: '¥', PHP: '₱'
};

function esc(v) {
  if (v === null || v === undefined) return '';
  return String(v)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

function sym(code) {
  if (code === null || code === undefined || code === '') return '$';
  code = String(code);
  return Object.prototype.hasOwnProperty.call(CURRENCY_SYMBOLS, code) ? CURRENCY_SYMBOLS[code] : code;
}

var Format = (function () {
  // A missing text (null or absent) reads as empty.
  function txt(v) { return v === null || v === undefined ? '' : String(v); }

  // Reads an amount the way the money text does: text by its leading number,
  // anything unreadable as 0.
  function amount(v) {
    if (v === null || v === undefined || v === '') return 0;
    var n = typeof v === 'number' ? v : parseFloat(String(v));
    return isFinite(n) ? n : 0;
  }

  // Two decimals, half away from zero on the exact binary value (so 1.005
  // gives 1.00). toFixed already rounds that way (ties go to the larger
  // magnitude) but switches to exponent form from 1e21 on; every double that
  // large is a whole number, so its exact digits come from BigInt.
  function money2(n) {
    if (typeof n !== 'number' || !isFinite(n)) n = 0;
    if (Math.abs(n) >= 1e21) return (n < 0 ? '-' : '') + BigInt(Math.abs(n)).toString() + '.00';
    return n.toFixed(2);
  }

  // The shortest decimal text of a number: an entered 7.50 shows as 7.5.
  function decimal(n) {
    return String(n);
  }

  // Escaped text with each line break kept as <br>.
  function lines(s) {
    return esc(s).replace(/\r\n|\r|\n/g, '<br>');
  }

  // encodeURIComponent throws on lone surrogates; a pasted broken character
  // becomes U+FFFD instead of stopping the share. (In a /u pattern a paired
  // surrogate is one code point, so \p{Cs} matches only lone halves.)
  function uri(s) {
    return encodeURIComponent(String(s).replace(/\p{Cs}/gu, '\uFFFD'));
  }

  // A command's rejection as text: the bridge rejects with the text itself.
  function errorText(e) {
    if (typeof e === 'string') return e;
    if (e && typeof e.message === 'string') return e.message;
    return String(e);
  }

  return { txt: txt, amount: amount, money2: money2, decimal: decimal, lines: lines, uri: uri, errorText: errorText };
})();

function fmt(amount, code) {
  return sym(code) + Format.money2(Format.amount(amount));
}

function statusClass(status) {
  return 'b-' + (status ? status : 'draft');
}
