// Tests only (QUOTES_PRINT_TO_PDF, test_printing.cc): the page's
// window.print() prints into the test's file, without the dialog.
(() => {
  const handler = window.webkit.messageHandlers.marrowfieldTestPrint;
  window.print = function print() { handler.postMessage(['print', '']); };
})();
