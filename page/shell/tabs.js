// Tab bar: a click activates the tab and its panel "p-" + name and reports the
// tab's name to the program (the own-trades tab is drawn in the page only).
function activateTab(tab) {
  var name = tab.getAttribute('data-t');
  document.querySelectorAll('.tab, .pnl').forEach(function (el) { el.classList.remove('a'); });
  tab.classList.add('a');
  var pnl = document.getElementById('p-' + name);
  if (pnl) pnl.classList.add('a');
  holdHiddenAnimations();
  if (typeof updateSelBar === 'function') updateSelBar();
  if (name === '내 매매 집계') {
    if (typeof renderMyTab === 'function') renderMyTab();
    return;
  }
  if (name === '실시간') applyMajorOverlayDeferred('rtB');
  if (name === 'Z분석' && typeof renderZTab === 'function') renderZTab();
  if (name === '당일강세') applyMajorOverlayDeferred('dsB');
  if (B) B.onTabChanged(name);
}

(function () {
  var bar = document.getElementById('tabBar');
  if (!bar) return;
  bar.addEventListener('click', function (e) {
    var tab = e.target.closest('[data-t]');
    if (tab && bar.contains(tab)) activateTab(tab);
  });
})();
