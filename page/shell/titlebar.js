// Title bar buttons.
(function () {
  function on(id, fn) {
    var el = document.getElementById(id);
    if (el) el.addEventListener('click', fn);
  }
  on('cbBriefing', function () {
    if (typeof markBriefingSeen === 'function') markBriefingSeen();
    if (B) B.onShowBriefing();
  });
  on('btnSettings', function () { openSettings(); });
  on('btnMin', function () { if (B) B.onMinimize(); });
  on('btnClose', function () { if (B) B.onClose(); });
})();
