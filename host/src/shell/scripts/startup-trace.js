// Start-up trace only (QUOTES_TRACE_STARTUP, bridge.cc): when the page says
// a moment of its start has reached the DOM (the first screen of the list,
// if it draws that apart, and the whole list), wait two animation frames (by
// then it has been painted) and report it.
[['quotes-list-first-screen', 'list first screen'], ['quotes-list-shown', 'list drawn']].forEach(([event, said]) => {
  document.addEventListener(event, () => {
    requestAnimationFrame(() => requestAnimationFrame(() => {
      window.webkit.messageHandlers.marrowfieldTrace.postMessage([said, '']);
    }));
  }, { once: true });
});
