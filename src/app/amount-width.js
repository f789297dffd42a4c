'use strict';

// ===========================================================================
// AMOUNT FIELDS: as wide as their text
// ===========================================================================
// A line's quantity and unit price fields keep their usual width (70 and
// 100 px) and grow with a longer text, up to twelve digits with two
// decimals beside the spin buttons, so 123456.79 is never cut to 123456.7.

var AmountWidth = {
  // Characters each field shows at its usual width.
  FITS: { 'f-qty': 3, 'f-price': 7 },
  MAX_CHARS: 13,   // 999999999999.99 less one digit: twelve digits and the point

  // The width for `text` in a field of class `kind`; '' for the usual one.
  width: function (text, kind) {
    var n = Math.min(String(text).length, AmountWidth.MAX_CHARS);
    return n <= AmountWidth.FITS[kind] ? '' : 'calc(' + n + 'ch + 40px)';
  },

  // ' style="..."' for a drawn field's markup.
  styleAttr: function (text, kind) {
    var w = AmountWidth.width(text, kind);
    return w ? ' style="width:' + w + '"' : '';
  },

  // Sizes field `f` to its text now.
  fit: function (f) {
    var kind = f.classList.contains('f-qty') ? 'f-qty' : f.classList.contains('f-price') ? 'f-price' : null;
    if (kind) f.style.width = AmountWidth.width(f.value, kind);
  },

  onInput: function (ev) {
    var f = ev.target;
    if (f && f.classList) AmountWidth.fit(f);
  }
};

if (typeof window === 'object' && window && window.DB) {
  document.addEventListener('input', AmountWidth.onInput);
}
