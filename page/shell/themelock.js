// The cover shown when the theme tab is opened while it is closed on the server.
// Its look is fixed when it opens.
function showThemeLock() {
  _removeThemeLock();
  var light = document.body.classList.contains('light');
  var ov = document.createElement('div');
  ov.id = 'theme-lock-overlay';
  ov.className = light ? 'tl-light' : 'tl-dark';
  var card = document.createElement('div');
  card.className = 'tl-card';
  [['tl-chip', 'COMING SOON'], ['tl-title', '테마포착'], ['tl-msg', '현재 점검 중입니다']].forEach(function (p) {
    var el = document.createElement('div');
    el.className = p[0];
    el.textContent = p[1];
    card.appendChild(el);
  });
  var btn = document.createElement('button');
  btn.className = 'tl-btn';
  btn.textContent = '확인';
  btn.addEventListener('click', function () { closeThemeLock(); });
  card.appendChild(btn);
  ov.appendChild(card);
  document.body.appendChild(ov);
}

function _removeThemeLock() {
  var ov = document.getElementById('theme-lock-overlay');
  if (ov) ov.remove();
}

// Closes the cover and goes back to the live tab as a click on it would.
function closeThemeLock() {
  _removeThemeLock();
  var live = document.querySelector('#tabBar [data-t="실시간"]');
  if (live) activateTab(live);
}
