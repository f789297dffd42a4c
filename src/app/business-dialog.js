'use strict';

// The business profile dialog.

var BusinessDialog = {
  // Deliberate: the hint under "Upload Logo" says "max 1MB" while the limit
  // that applies is this 2 MiB one.
  LOGO_LIMIT: 2 * 1024 * 1024,

  // Fields of a profile that did not load hold defaults, not what is stored:
  // Save would overwrite the stored details, so it is off and the dialog says why.
  drawLoadState: function () {
    var box = Frame.el('bizModal').querySelector('.modal-box');
    var note = Frame.el('bizLoadError');
    if (!note) {
      note = document.createElement('div');
      note.id = 'bizLoadError';
      note.className = 'load-error';
      note.setAttribute('role', 'alert');
      box.insertBefore(note, box.querySelector('.form-col'));
    }
    var err = Stores.bizError;
    note.textContent = err === null ? ''
      : 'The business profile could not be loaded: ' + err + '. Saving is off so the stored details are not overwritten.';
    note.hidden = err === null;
    box.querySelector('.modal-actions .btn-primary').disabled = err !== null;
  }
};

// A profile that loads fills the fields (holding only defaults until then).
Events.on(Events.BUSINESS_LOADED, function (ok) {
  BusinessDialog.drawLoadState();
  if (ok) prefillBiz();
});

// A profile that failed to load is tried again on opening.
function openBizModal() {
  Dialogs.open('bizModal', 'bizName');
  if (Stores.bizError !== null) return Stores.loadBusiness();
}
function closeBizModal() { Dialogs.close('bizModal'); }

function prefillBiz() {
  Frame.el('bizName').value = Format.txt(Stores.biz.name);
  Frame.el('bizEmail').value = Format.txt(Stores.biz.email);
  Frame.el('bizPhone').value = Format.txt(Stores.biz.phone);
  Frame.el('bizAddress').value = Format.txt(Stores.biz.address);
  Dialogs.selectValue(Frame.el('bizCurrency'), Format.txt(Stores.biz.currency) || 'USD');
  Frame.el('bizPrefix').value = Format.txt(Stores.biz.quote_prefix) || 'QT-';
  renderLogo();
}

function renderLogo() {
  var logo = Format.txt(Stores.biz.logo);
  Frame.el('logoImg').innerHTML = logo
    ? '<img src="' + esc(logo) + '" alt="Logo">'
    : '<span class="no-logo">No logo</span>';
  Frame.el('removeLogoBtn').style.display = logo ? '' : 'none';
}

// Saved at once, whichever dialog button is pressed afterwards.
function uploadLogo(ev) {
  var input = ev && ev.target;
  var file = input && input.files && input.files[0];
  if (!file) return;
  // Let the same file be chosen again later.
  var reset = function () { try { input.value = ''; } catch (e) { /* ignore */ } };
  if (file.size > BusinessDialog.LOGO_LIMIT) {
    alert('Image too large — keep it under 2MB');
    reset();
    return;
  }
  var reader = new FileReader();
  reader.onload = function () {
    var url = String(reader.result);
    DB.saveLogo(url).then(function () {
      Stores.biz.logo = url;
      renderLogo();
      showToast('Logo uploaded');
    }, function () {
      alert('Upload failed');
    });
    reset();
  };
  reader.onerror = function () {
    alert('Upload failed');
    reset();
  };
  reader.readAsDataURL(file);
}

// A failed removal says so and leaves the logo shown, as it is still stored.
async function removeLogo() {
  if (!confirm('Remove the logo?')) return;
  try {
    await DB.removeLogo();
  } catch (e) {
    showToast('Remove failed: ' + Format.errorText(e));
    return;
  }
  Stores.biz.logo = '';
  renderLogo();
  showToast('Logo removed');
}

// Fields are sent as typed, untrimmed. An empty prefix stores "QT-" while
// the field stays empty until the next start-up; deliberate.
async function saveBiz() {
  if (Stores.bizError !== null) {
    showToast('Save failed: the business profile could not be loaded');
    return;
  }
  var b = {
    name: Frame.el('bizName').value,
    email: Frame.el('bizEmail').value,
    phone: Frame.el('bizPhone').value,
    address: Frame.el('bizAddress').value,
    currency: Frame.el('bizCurrency').value,
    quote_prefix: Frame.el('bizPrefix').value || 'QT-'
  };
  try {
    await DB.saveBusiness(b);
  } catch (e) {
    showToast('Save failed');
    return;
  }
  Stores.biz.name = b.name;
  Stores.biz.email = b.email;
  Stores.biz.phone = b.phone;
  Stores.biz.address = b.address;
  Stores.biz.currency = b.currency;
  Stores.biz.quote_prefix = b.quote_prefix;
  closeBizModal();
  showToast('Business info saved');
  Events.emit(Events.BUSINESS_SAVED);
}
