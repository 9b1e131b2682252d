// Dark and light look. The light look is the body's class "light"; this is the
// only code that changes it. Renderers that write colours into their markup
// are run again so that they pick the new look.

// The light look's own shade of a text colour that a renderer writes into
// its markup: the bright colours that read on the dark look are pale on
// white, so the light look draws each in a darker shade of its hue (4.5:1 on
// its white and tinted surfaces). A colour without a shade of its own is
// drawn as it is.
var LIGHT_SHADES = {
  '#f87171': '#b91c1c', '#ef4444': '#b91c1c', '#fb7185': '#be123c', '#f43f5e': '#be123c',
  '#818cf8': '#4f46e5', '#6366f1': '#4f46e5', '#a78bfa': '#6d28d9', '#60a5fa': '#1d4ed8',
  '#3b82f6': '#1d4ed8', '#06b6d4': '#0e7490', '#34d399': '#046c4e', '#10b981': '#046c4e',
  '#fbbf24': '#92400e', '#f59e0b': '#b45309', '#b0bec5': '#5b6573', '#94a3b8': '#5b6573',
  '#64748b': '#5b6573', '#4a5568': '#747d8c'
};
function lookShade(c) {
  return (document.body.classList.contains('light') && LIGHT_SHADES[c]) || c;
}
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
