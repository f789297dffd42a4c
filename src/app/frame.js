'use strict';

// The page frame: element access, the toast, revealing the window, field marks.

var Frame = {
  el: function (id) { return document.getElementById(id); }
};

// Each message sets its own timer: deliberately, a newer message does not
// cancel an older one's, so it may be hidden early.
function showToast(msg) {
  var t = Frame.el('toast');
  t.textContent = msg;
  t.classList.add('show');
  setTimeout(function () { t.classList.remove('show'); }, 2500);
}

// The window's content is held back at start until the list's first screen
// is in (styles.css), or for a second at most.
Frame.reveal = function () {
  document.documentElement.classList.remove('starting');
};

// Marks a number field whose text is not a number, for sight and for
// assistive technology.
Frame.markNumber = function (f, bad) {
  f.classList.toggle('invalid', bad);
  if (bad) f.setAttribute('aria-invalid', 'true');
  else f.removeAttribute('aria-invalid');
};

// WebKit names an error in an inline script by the document and its line,
// whatever the script's sourceURL says; each part is an inline script, so an
// uncaught error is told again by part and line (app/editor.js:12:5), from
// where each part's text sits in the document as served.
Frame.errors = {
  // "part:line:column" of `line`:`column` of the document, or null.
  where: function (source, line, column) {
    var scripts = document.scripts;
    for (var i = 0; i < scripts.length; i++) {
      var text = scripts[i].text;
      var name = (text.match(/\n\/\/# sourceURL=(\S+)\n$/) || [])[1];
      var at = name ? source.indexOf(text) : -1;
      if (at < 0) continue;
      var first = source.slice(0, at).split('\n').length;
      var lines = text.split('\n').length - 1;
      if (line >= first && line < first + lines) {
        var lineStart = source.lastIndexOf('\n', at - 1) + 1;
        return name + ':' + (line - first + 1) + ':' + (line === first ? column - (at - lineStart) : column);
      }
    }
    return null;
  },

  last: null,  // the last error told again: { where, message }

  onError: function (ev) {
    if (!ev.lineno) return;
    fetch('/index.html').then(function (r) { return r.text(); }).then(function (source) {
      var where = Frame.errors.where(source, ev.lineno, ev.colno);
      if (!where) return;
      Frame.errors.last = { where: where, message: ev.message };
      console.error('Uncaught at ' + where + ': ' + ev.message);
    }).catch(function () {});
  }
};
