'use strict';

// Drawn once from the list as last loaded; ends the editor and its unsaved
// changes. A list that failed to load is tried once more; figures of its
// empty stand-in would read as no activity, so the failure shows instead.
function showReports() {
  Editor.close();
  var gen = Editor.gen;
  return QuoteList.withLoaded(function () {
    if (gen !== Editor.gen) return;
    var fig = ReportFigures.figures(QuoteList.quotes, new Date());
    var main = Frame.el('mainArea');
    main.innerHTML = ReportFigures.markup(fig, Format.txt(Stores.biz.currency) || 'USD');
    main.scrollTop = 0;
  }, function (reason) {
    if (gen === Editor.gen) Frame.el('mainArea').innerHTML = Editor.placeholderHTML('Could not load quotes: ' + reason);
  });
}
