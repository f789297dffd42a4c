'use strict';

// The list records of the pages list_quotes_page sends.
var ListPage = {
  // The list records of a page as list_quotes_page sends it: numbers as an
  // array per key; texts as each distinct text once and a reference per
  // record, or, where most of them differ (quote numbers), as a plain array.
  // Records that repeat a text share its one string, which at a million
  // quotes saves hundreds of megabytes. Key order as list_quotes'. Appended
  // to `into` when given (a page-sized array between cost a copy per page),
  // else to a new array; returns that array. A malformed page throws before
  // any record is appended.
  pageRecords: function (c, into) {
    var out = into || [];
    var ids = c && c.id;
    if (!Array.isArray(ids)) return out;
    var n = ids.length;
    // [texts, refs]: refs null for a plain column.
    var col = function (key) {
      var t = c[key];
      if (Array.isArray(t) && t.length === n) return [t, null];
      if (!t || !Array.isArray(t.texts) || typeof t.refs !== 'string' || !(t.width >= 1 && t.width <= 3) ||
          t.refs.length !== n * t.width) {
        throw new Error('the list page is malformed at ' + key);
      }
      return [t.texts, ListPage.refsOf(t.refs, t.width, n, t.texts.length, key)];
    };
    var number = col('quote_number'), name = col('customer_name'), date = col('quote_date');
    var valid = col('valid_until'), status = col('status'), currency = col('currency');
    var total = c.total;
    if (!Array.isArray(total) || total.length !== n) throw new Error('the list page is malformed at total');
    // Straight into one object literal per record (no column arrays between):
    // every record gets the same shape, in list_quotes' key order.
    var nt = number[0], nr = number[1], ct = name[0], cr = name[1], dt = date[0], dr = date[1];
    var vt = valid[0], vr = valid[1], st = status[0], sr = status[1], yt = currency[0], yr = currency[1];
    for (var i = 0, at = out.length; i < n; i++) {
      out[at + i] = {
        id: ids[i], quote_number: nr ? nt[nr[i]] : nt[i], customer_name: cr ? ct[cr[i]] : ct[i],
        quote_date: dr ? dt[dr[i]] : dt[i], valid_until: vr ? vt[vr[i]] : vt[i], total: total[i],
        status: sr ? st[sr[i]] : st[i], currency: yr ? yt[yr[i]] : yt[i]
      };
    }
    return out;
  },

  // A text column's references: `n` numbers of `width` base64url digits
  // each (most significant first), each below `count`.
  refsOf: function (text, width, n, count, key) {
    var digit = ListPage.refDigits;
    if (!digit) {
      digit = ListPage.refDigits = new Int8Array(128).fill(-1);
      var alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
      for (var a = 0; a < 64; a++) digit[alphabet.charCodeAt(a)] = a;
    }
    var refs = new Int32Array(n);
    var bad = false;
    for (var i = 0, at = 0; i < n; i++) {
      var ref = 0;
      for (var d = 0; d < width; d++) {
        var code = text.charCodeAt(at++);
        var v = code < 128 ? digit[code] : -1;
        bad = bad || v < 0;
        ref = ref * 64 + v;
      }
      refs[i] = ref;
      bad = bad || ref >= count;
    }
    if (bad) throw new Error('the list page is malformed at ' + key);
    return refs;
  },
  refDigits: null
};
