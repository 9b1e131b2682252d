// The profit tab's "자동갱신" button: lit while a price refresh runs.
function updateAutoRefresh(on) {
  var b = document.getElementById('btnAuto');
  if (!b) return;
  b.textContent = '자동갱신';
  b.className = on ? 'a-auto' : 'a-auto a-auto-off';
}
