// Marks the page for the high-contrast look (desktop_look.cc), which appends
// the call: "(true);" or "(false);". Run at document start, before the first
// paint, when the root element may not exist yet.
(function markHighContrast(on) {
  function mark() { document.documentElement.classList.toggle('high-contrast', on); }
  if (document.documentElement) { mark(); return; }
  new MutationObserver(function (m, o) {
    if (document.documentElement) { o.disconnect(); mark(); }
  }).observe(document, { childList: true });
})
