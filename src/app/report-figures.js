'use strict';

// Report figures from list records, and their markup (pure).

var ReportFigures = (function () {
  var MONTH_NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  var GROUPS = ['accepted', 'sent', 'declined', 'draft'];
  var BAR_MAX = 140;   // px, the tallest bar
  var BAR_MIN = 4;     // px, an empty month's bar

  // The report's figures from list records, with `now` as the current moment
  // (months are local calendar months). Totals are added as plain numbers
  // whatever each quote's currency, deliberately: the report shows them all
  // in the business currency.
  function figures(list, now) {
    var sums = { accepted: 0, sent: 0, declined: 0, draft: 0 };
    var counts = { accepted: 0, sent: 0, declined: 0, draft: 0 };
    for (var i = 0; i < list.length; i++) {
      var s = list[i].status;
      if (GROUPS.indexOf(s) !== -1) {
        counts[s]++;
        sums[s] += Format.amount(list[i].total);
      }
    }
    var decided = counts.accepted + counts.declined;
    // Multiply first: 23 / 40 * 100 comes out just under 57.5 and would round down.
    var rate = decided === 0 ? 0 : Math.round(counts.accepted * 100 / decided);

    // Six calendar months ending with the current one. Day 1 of each, so the
    // 29th to 31st of a month cannot skip a short month.
    var months = [];
    for (var k = 5; k >= 0; k--) {
      var d = new Date(now.getFullYear(), now.getMonth() - k, 1);
      var key = String(d.getFullYear()).padStart(4, '0') + '-' + String(d.getMonth() + 1).padStart(2, '0');
      months.push({ key: key, label: MONTH_NAMES[d.getMonth()], value: 0, height: 0 });
    }
    for (var j = 0; j < list.length; j++) {
      if (list[j].status !== 'accepted') continue;
      var date = Format.txt(list[j].quote_date);
      for (var mi = 0; mi < months.length; mi++) {
        if (date.indexOf(months[mi].key) === 0) { months[mi].value += Format.amount(list[j].total); break; }
      }
    }
    var scale = Math.max.apply(null, months.map(function (x) { return x.value; }));
    if (scale < 1) scale = 1;
    months.forEach(function (mo) { mo.height = Math.max(BAR_MIN, mo.value / scale * BAR_MAX); });

    // Names are trimmed but compared exactly (another letter case is another
    // customer); equal sums keep the order of first appearance (stable sort).
    var byName = new Map();
    for (var c = 0; c < list.length; c++) {
      var nm = Format.txt(list[c].customer_name).trim();
      if (!nm) continue;
      byName.set(nm, (byName.get(nm) || 0) + Format.amount(list[c].total));
    }
    var top = Array.from(byName.entries())
      .sort(function (a, b) { return b[1] - a[1]; })
      .slice(0, 5)
      .map(function (e) { return { name: e[0], sum: e[1] }; });

    return {
      count: list.length, counts: counts, sums: sums, decided: decided, rate: rate,
      months: months, scale: scale, top: top
    };
  }

  // A bar's value text: money without a trailing ".00"; nothing for 0.
  function barLabel(value, cur) {
    if (!(value > 0)) return '';
    var label = fmt(value, cur);
    return label.slice(-3) === '.00' ? label.slice(0, -3) : label;
  }

  function card(label, value, note) {
    return '<div class="stat-card"><div class="stat-label">' + esc(label) + '</div>' +
      '<div class="stat-value">' + esc(value) + '</div><div class="stat-note">' + esc(note) + '</div></div>';
  }

  // The report's markup from `fig` (as figures gives it), amounts in `cur`.
  function markup(fig, cur) {
    var bars = fig.months.map(function (mo) {
      // A narrow column clips its value text; the whole text shows on hover.
      var label = barLabel(mo.value, cur);
      return '<div class="chart-col">' +
        '<div class="chart-val"' + (label ? ' title="' + esc(label) + '"' : '') + '>' + esc(label) + '</div>' +
        '<div class="chart-bar" style="height:' + mo.height + 'px"></div>' +
        '<div class="chart-label">' + mo.label + '</div></div>';
    }).join('');
    var topHTML = fig.top.length
      ? fig.top.map(function (e) {
        return '<div class="top-row"><span class="top-name" title="' + esc(e.name) + '">' + esc(e.name) + '</span><span class="top-sum">' + esc(fmt(e.sum, cur)) + '</span></div>';
      }).join('')
      : '<div class="no-data">No data yet</div>';

    return '<div class="report">' +
      '<h2 class="report-title">Quotes Report</h2>' +
      '<p class="report-sub">Overview of your quoting activity</p>' +
      '<div class="stat-grid">' +
        card('Accepted value', fmt(fig.sums.accepted, cur), fig.counts.accepted + ' accepted') +
        card('Awaiting response', fmt(fig.sums.sent, cur), fig.counts.sent + ' sent') +
        card('Acceptance rate', fig.rate + '%', fig.counts.accepted + ' of ' + fig.decided + ' decided') +
        card('Total quotes', String(fig.count), fig.counts.draft + ' in draft') +
      '</div>' +
      '<div class="report-panels">' +
        '<div class="panel"><h3 class="panel-title">Accepted value — last 6 months</h3><div class="chart">' + bars + '</div></div>' +
        '<div class="panel"><h3 class="panel-title">Top Customers</h3><div class="top-list">' + topHTML + '</div></div>' +
      '</div>' +
    '</div>';
  }

  return { figures: figures, barLabel: barLabel, markup: markup };
})();
