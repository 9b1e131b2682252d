// The nine panels share one scrolling container. Each tab keeps its own
// place in it: leaving a tab remembers how far it was scrolled, and a tab
// opens where it was left, at its top the first time.
var _tabScroll = {};

function keepTabScroll() {
  var cnt = document.querySelector('.cnt'), was = document.querySelector('#tabBar .tab.a');
  if (cnt && was) _tabScroll[was.getAttribute('data-t')] = cnt.scrollTop;
}

function openTabScroll(name) {
  var cnt = document.querySelector('.cnt');
  if (cnt) cnt.scrollTop = _tabScroll[name] || 0;
}

// Tab bar: a click activates the tab and its panel "p-" + name and reports the
// tab's name to the program (the own-trades tab is drawn in the page only).
function activateTab(tab) {
  var name = tab.getAttribute('data-t');
  keepTabScroll();
  document.querySelectorAll('.tab, .pnl').forEach(function (el) { el.classList.remove('a'); });
  tab.classList.add('a');
  var pnl = document.getElementById('p-' + name);
  if (pnl) pnl.classList.add('a');
  holdHiddenAnimations();
  if (typeof updateSelBar === 'function') updateSelBar();
  if (name === '내 매매 집계') {
    if (typeof renderMyTab === 'function') renderMyTab();
    openTabScroll(name);
    return;
  }
  if (name === '실시간') applyMajorOverlayDeferred('rtB');
  if (name === 'Z분석' && typeof renderZTab === 'function') renderZTab();
  if (name === '당일강세') applyMajorOverlayDeferred('dsB');
  openTabScroll(name);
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
