// The page's printing calls (printing.cc): the paper size, the printer, and
// printing or saving a PDF, each answered when the shell has done it.
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.marrowfieldPrint;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const call = (op, arg) => post([op, arg === undefined ? '' : String(arg)]).then(
    (text) => parse(text),
    (e) => { throw (e && typeof e.message === 'string') ? e.message : String(e); });
  Object.defineProperty(window, '__MARROWFIELD_PRINT__', {
    value: Object.freeze({
      pageSize: () => call('pageSize'),
      choosePrinter: (name) => call('choosePrinter', name),
      print: () => call('print'),
      savePdf: (name) => call('savePdf', name),
    }),
    writable: false, configurable: false, enumerable: false,
  });
})();
