'use strict';

// ===========================================================================
// WELCOME: the first screen leads to the business set-up
// ===========================================================================
// While the profile is still the one the program starts with ("My Business",
// no logo, no contact details) and there are no quotes, the main area's start
// placeholder carries a short welcome under its line. Saving the profile
// takes the welcome away; a quote does too, as the main area then shows it.

var Welcome = {
  // The profile as seeded: saving it unchanged cannot be told apart.
  firstStart: function (b) {
    return Format.txt(b.name) === 'My Business' && !Format.txt(b.logo) && !Format.txt(b.email) &&
      !Format.txt(b.phone) && !Format.txt(b.address);
  },

  // Whether the main area shows the start placeholder (nothing opened yet).
  atStart: function () {
    var main = Frame.el('mainArea');
    return !!main && !!main.querySelector('.placeholder.start, #welcome') && !Frame.el('fNum');
  },

  // The start placeholder with the welcome card under its line.
  html: function () {
    return '<div class="placeholder start"><div class="ph-icon">📋</div>' +
      '<div class="ph-text">Select a quote or create a new one</div>' +
      '<div class="welcome" id="welcome">' +
      '<h2 class="welcome-title">Welcome to Marrowfield Quotes</h2>' +
      '<p class="welcome-text">Set up your business first: its name, contact details, logo and ' +
      'currency head every quote you send.</p>' +
      '<div class="welcome-actions">' +
      '<button class="btn btn-primary" onclick="openBizModal()">Set up your business</button>' +
      '<button class="btn btn-secondary" title="New quote (Ctrl+N)" onclick="newQuote()">+ New</button>' +
      '</div></div></div>';
  },

  // Adds or takes away the welcome, whichever applies now; leaves anything
  // but the start placeholder alone.
  update: function () {
    if (!Welcome.atStart()) return;
    var want = Welcome.firstStart(Stores.biz) && QuoteList.quotes.length === 0;
    var shown = !!Frame.el('welcome');
    if (want === shown) return;
    var main = Frame.el('mainArea');
    if (want) {
      main.innerHTML = Welcome.html();
    } else {
      var card = Frame.el('welcome');
      card.parentNode.removeChild(card);
    }
  }
};

if (typeof window === 'object' && window && window.DB) {
  Events.on(Events.LIST_SHOWN, Welcome.update);
  Events.on(Events.BUSINESS_SAVED, Welcome.update);
}
