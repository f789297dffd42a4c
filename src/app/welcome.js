'use strict';

// ===========================================================================
// WELCOME: the first screen leads to the business set-up
// ===========================================================================
// While the profile is still the one the program starts with ("My Business",
// no logo, no contact details) and there are no quotes, the main area's start
// placeholder gives way to a short welcome. Saving the profile brings the
// placeholder back; so does any quote, as the main area then shows it.

var Welcome = {
  // The profile as seeded: saving it unchanged cannot be told apart.
  firstStart: function (b) {
    return txt(b.name) === 'My Business' && !txt(b.logo) && !txt(b.email) &&
      !txt(b.phone) && !txt(b.address);
  },

  // Whether the main area shows the start placeholder (nothing opened yet).
  atStart: function () {
    var main = el('mainArea');
    return !!main && !!main.querySelector('.placeholder.start, #welcome') && !el('fNum');
  },

  html: function () {
    return '<div class="welcome" id="welcome">' +
      '<div class="ph-icon">📋</div>' +
      '<h2 class="welcome-title">Welcome to Marrowfield Quotes</h2>' +
      '<p class="welcome-text">Set up your business first: its name, contact details, logo and ' +
      'currency head every quote you send.</p>' +
      '<div class="welcome-actions">' +
      '<button class="btn btn-primary" onclick="openBizModal()">Set up your business</button>' +
      '<button class="btn btn-secondary" title="New quote (Ctrl+N)" onclick="newQuote()">+ New</button>' +
      '</div></div>';
  },

  // Draws the welcome or the placeholder, whichever applies now; leaves
  // anything else the main area shows alone.
  update: function () {
    if (!Welcome.atStart()) return;
    var want = Welcome.firstStart(bizData) && quotes.length === 0;
    var shown = !!el('welcome');
    if (want === shown) return;
    var main = el('mainArea');
    main.innerHTML = want ? Welcome.html()
      : Editor.placeholderHTML('Select a quote or create a new one').replace('class="placeholder"', 'class="placeholder start"');
  }
};

if (typeof window === 'object' && window && window.DB) {
  document.addEventListener('quotes-list-shown', Welcome.update);
  document.addEventListener('quotes-business-saved', Welcome.update);
}
