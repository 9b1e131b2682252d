// Footer and live-button updates sent by the program. Every text is set as
// text, never as markup.

function updateClock(t) {
  var el = document.getElementById('fTime');
  if (el) el.textContent = t;
}

function updateVersion(s) {
  var el = document.getElementById('fVer');
  if (el) el.textContent = s;
}

// Splits a status into its tag and a trailing parenthesised detail:
// "조회 완료 (10개 중 상위 5개 | 주력/매매 3개)" -> ["조회 완료", "(10개 ...)"].
// The split is made at the first "(" after the first character from which the
// rest runs to a closing ")" at the end.
function splitStatus(s) {
  s = String(s);
  var m = /^([\s\S]+?)\s*(\([\s\S]*\))$/.exec(s);
  if (!m) return [s, ''];
  return [m[1].trim(), m[2]];
}

// The live-list detail "(N개 중 상위 K개 | 주력/매매 Z개)" is shown without its
// parentheses and with both counts in bold.
var STATUS_COUNTS = /^\(([\s\S]*?중 상위 )(\d+개)([\s\S]*주력\/매매 )(\d+개)\)$/;

function updateStatus(s) {
  var parts = splitStatus(s);
  var tag = document.getElementById('fStat');
  if (tag) tag.textContent = parts[0];
  var sub = document.getElementById('fStatSub');
  if (!sub) return;
  var m = STATUS_COUNTS.exec(parts[1]);
  if (!m) { sub.textContent = parts[1]; return; }
  sub.textContent = '';
  for (var i = 1; i <= 4; i++) {
    if (i % 2) {
      sub.appendChild(document.createTextNode(m[i]));
    } else {
      var b = document.createElement('b');
      b.textContent = m[i];
      sub.appendChild(b);
    }
  }
}

var SYNC_LOOKS = {
  syncing: {color: '#fbbf24', bg: 'rgba(251,191,36,0.08)', bdr: 'rgba(251,191,36,0.15)'},
  ok: {color: '#10b981', bg: 'rgba(16,185,129,0.08)', bdr: 'rgba(16,185,129,0.15)'},
  fail: {color: '#f472b6', bg: 'rgba(244,114,182,0.08)', bdr: 'rgba(244,114,182,0.15)'}
};

// The footer's sync tag: "syncing", "ok" (with a message) or a failure.
function updateSyncBtn(state, msg) {
  var el = document.getElementById('fSync');
  if (!el) return;
  var look, text;
  if (state === 'syncing') { look = SYNC_LOOKS.syncing; text = '동기화 중...'; }
  else if (state === 'ok') { look = SYNC_LOOKS.ok; text = msg || '동기화 완료'; }
  else { look = SYNC_LOOKS.fail; text = msg || '연결 실패'; }
  el.textContent = text;
  el.style.color = look.color;
  el.style.background = look.bg;
  el.style.borderColor = look.bdr;
}

// The live tab's play button.
function updatePlayBtn(on) {
  var btn = document.getElementById('btnLive');
  if (!btn) return;
  btn.className = on ? 'rt-live on' : 'rt-live';
  var label = document.getElementById('liveText');
  if (label) label.textContent = on ? '실시간 분석 ON' : '실시간 분석 OFF';
}

(function () {
  var sync = document.getElementById('fSync');
  if (sync) sync.addEventListener('click', function () { if (B) B.onManualSync(); });
})();
