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

// The live list sends its routine status "조회 완료 (N개 중 상위 K개 | 주력/매매 Z개)"
// with every list, about once a second. Any other status comes from something
// the user did or the clock started (a save, a price refresh, a high fetch,
// the feed's connection) and stays readable for STATUS_HOLD_MS: routine
// statuses that arrive meanwhile wait, and the newest of them shows when the
// hold ends.
var STATUS_HOLD_MS = 3000;
var _statusHeldUntil = 0;     // Date.now() at which the shown status may give way
var _statusWaiting = null;    // the newest routine status held back, or null
var _statusTimer = null;

// What is left of the hold at `now`; a clock set back never makes it longer.
function statusHoldLeft(now) {
  if (_statusHeldUntil - now > STATUS_HOLD_MS) _statusHeldUntil = now + STATUS_HOLD_MS;
  return _statusHeldUntil - now;
}

function isRoutineStatus(parts) {
  return parts[0] === '조회 완료' && STATUS_COUNTS.test(parts[1]);
}

function showStatus(parts) {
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

// Shows the waiting routine status once the hold is over; until then looks
// again when it should be.
function releaseStatus() {
  _statusTimer = null;
  if (_statusWaiting === null) return;
  var left = statusHoldLeft(Date.now());
  if (left > 0) { _statusTimer = setTimeout(releaseStatus, left); return; }
  var parts = _statusWaiting;
  _statusWaiting = null;
  showStatus(parts);
}

function updateStatus(s) {
  var parts = splitStatus(s);
  var now = Date.now();
  if (!isRoutineStatus(parts)) {
    _statusHeldUntil = now + STATUS_HOLD_MS;
    showStatus(parts);
    return;
  }
  var left = statusHoldLeft(now);
  if (left <= 0) {
    _statusWaiting = null;
    showStatus(parts);
    return;
  }
  _statusWaiting = parts;
  if (_statusTimer !== null) clearTimeout(_statusTimer);
  _statusTimer = setTimeout(releaseStatus, left);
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
  el.setAttribute('data-state', look === SYNC_LOOKS.syncing ? 'syncing' : look === SYNC_LOOKS.ok ? 'ok' : 'fail');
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
