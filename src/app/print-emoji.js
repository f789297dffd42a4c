'use strict';

// ===========================================================================
// PRINTED EMOJI: pictures, so they keep their colour in saved PDFs
// ===========================================================================
// The web view writes colour emoji into a PDF as Type 3 font glyphs. Every
// PDF the program saves is then redrawn to make it small (pdf_compact.h), and
// that redrawing (poppler onto cairo before 1.18) can only draw Type 3 glyphs
// as shapes in the text colour: the emoji came out black. A picture survives
// the redrawing, so the printed document shows each emoji as an image drawn
// from the same emoji font, at the size and place of the text it replaces.

var PrintEmoji = {
  // An emoji presentation sequence: a pictograph shown as emoji (by default
  // or with VS16), with skin tones and ZWJ joins, or a flag's two letters.
  // Text-style symbols (©, ™, ✦, →) stay text.
  RE: /(?:\p{Emoji_Presentation}|\p{Extended_Pictographic}\uFE0F)(?:\p{Emoji_Modifier}|\uFE0F|\u200D(?:\p{Emoji_Presentation}|\p{Extended_Pictographic}\uFE0F?))*|\p{Regional_Indicator}{2}/gu,
  SIZE: 96,           // px of the drawn picture; printed at about 1 em
  cache: new Map(),   // emoji -> data URL

  // A PNG of `emoji` drawn with the emoji font; '' when it cannot be drawn.
  image: function (emoji) {
    if (PrintEmoji.cache.has(emoji)) return PrintEmoji.cache.get(emoji);
    var url = '';
    try {
      var c = document.createElement('canvas');
      c.width = c.height = PrintEmoji.SIZE;
      var g = c.getContext('2d');
      g.font = Math.round(PrintEmoji.SIZE * 0.8) + 'px "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji", sans-serif';
      g.textAlign = 'center';
      g.textBaseline = 'middle';
      g.fillText(emoji, PrintEmoji.SIZE / 2, PrintEmoji.SIZE / 2 + PrintEmoji.SIZE * 0.04);
      url = c.toDataURL('image/png');
    } catch (e) {
      url = '';
    }
    PrintEmoji.cache.set(emoji, url);
    return url;
  },

  // Replaces the emoji in the text under `root` with pictures whose alt text
  // is the emoji itself.
  replace: function (root) {
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    var hits = [];
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      PrintEmoji.RE.lastIndex = 0;
      if (PrintEmoji.RE.test(n.data)) hits.push(n);
    }
    hits.forEach(function (node) {
      var text = node.data;
      var frag = document.createDocumentFragment();
      var last = 0;
      PrintEmoji.RE.lastIndex = 0;
      var m;
      while ((m = PrintEmoji.RE.exec(text)) !== null) {
        var url = PrintEmoji.image(m[0]);
        if (!url) continue;
        if (m.index > last) frag.appendChild(document.createTextNode(text.slice(last, m.index)));
        var img = document.createElement('img');
        img.className = 'emoji';
        img.alt = m[0];
        img.src = url;
        frag.appendChild(img);
        last = m.index + m[0].length;
      }
      if (last === 0) return;
      if (last < text.length) frag.appendChild(document.createTextNode(text.slice(last)));
      node.parentNode.replaceChild(frag, node);
    });
  }
};
