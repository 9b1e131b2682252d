// Dark and light look. The light look is the body's class "light"; this is the
// only code that changes it. Renderers that write colours into their markup
// are run again so that they pick the new look.
function setTheme(dark, init) {
  document.body.className = dark ? '' : 'light';

  ['pfC', 'myC'].forEach(function (id) {
    var el = document.getElementById(id);
    if (el) el.removeAttribute('data-built');
  });
  if (window._lastStatsData && typeof updateStats === 'function') updateStats(window._lastStatsData);
  if (window._lastPfData && typeof updateProfit === 'function') updateProfit(window._lastPfData);
  if (window._pfRows && window._pfRows.length > 0 && typeof renderMyTab === 'function') renderMyTab();
  if (window._stDetailKey && typeof stShowDetail === 'function') {
    var det = document.getElementById('stDetail');
    if (det && det.style.display !== 'none') stShowDetail(window._stDetailKey);
  }
  var z = document.getElementById('p-Z분석');
  if (z && z.classList.contains('a') && typeof renderZTab === 'function') renderZTab();

  var flip = document.getElementById('tbFlipInner');
  if (flip) flip.style.transform = dark ? 'rotateY(0deg)' : 'rotateY(180deg)';
}
