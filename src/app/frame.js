'use strict';

// The page frame: element access, the toast, revealing the window, field marks.

function el(id) { return document.getElementById(id); }

// Each message sets its own timer: deliberately, a newer message does not
// cancel an older one's, so it may be hidden early.
function showToast(msg) {
  var t = el('toast');
  t.textContent = msg;
  t.classList.add('show');
  setTimeout(function () { t.classList.remove('show'); }, 2500);
}

// The window's content is held back at start until the list's first screen
// is in (styles.css), or for a second at most.
function reveal() {
  document.documentElement.classList.remove('starting');
}

// Marks a number field whose text is not a number, for sight and for
// assistive technology.
function markNumber(f, bad) {
  f.classList.toggle('invalid', bad);
  if (bad) f.setAttribute('aria-invalid', 'true');
  else f.removeAttribute('aria-invalid');
}
