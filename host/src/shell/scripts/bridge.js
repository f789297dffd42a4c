// The script bridge, put into every page of the private origin at document
// start (bridge.cc). It captures the message handler before the page can
// swap it, sends [name, argsJson] and maps the reply back: JSON text to a
// value, an error (which WebKit delivers as an Error object) to its bare text.
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.marrowfieldInvoke;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const invoke = (name, args) => {
    let argsText;
    try {
      argsText = args === undefined ? '{}' : stringify(args);
    } catch (e) {
      return Promise.reject('invoke: arguments cannot be sent: ' + String(e && e.message || e));
    }
    if (typeof argsText !== 'string') {
      return Promise.reject('invoke: arguments cannot be sent as JSON');
    }
    return post([String(name), argsText]).then(
      (text) => parse(text),
      (e) => { throw (e && typeof e.message === 'string') ? e.message : String(e); });
  };
  Object.defineProperty(window, '__MARROWFIELD__', {
    value: Object.freeze({ invoke }),
    writable: false, configurable: false, enumerable: false,
  });
})();
