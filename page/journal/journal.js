// The trading journal popup, opened from the my-trades tab: a month calendar
// (Monday first) with memo dots, the recent journal days, the stocks captured
// on the chosen day and the day's memo. The page keeps a copy of the whole
// journal; the program reads and writes journal.json. Every text from the
// journal is inserted as text, and day keys travel as data attributes.

var _jnlData = {};
var _jnlSel = '';
var _jnlYear = 0, _jnlMonth = 0;  // month 0-11

var JNL_WEEKDAYS = ['월', '화', '수', '목', '금', '토', '일'];
var JNL_PLACEHOLDER = '오늘 시장 상황, 내 매매, 느낀 점을 자유롭게 기록하세요...';

function _jnlPad2(n) { return (n < 10 ? '0' : '') + n; }

// The journal from its text: only an object is a journal; anything else
// (text that does not parse, null, a list, a number) is an empty one.
function _jnlParse(text) {
  var v;
  try { v = JSON.parse(text); } catch (e) { return {}; }
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : {};
}

// A day's entry when it is an object, else null.
function _jnlEntry(day) {
  var e = Object.prototype.hasOwnProperty.call(_jnlData, day) ? _jnlData[day] : null;
  return e !== null && typeof e === 'object' && !Array.isArray(e) ? e : null;
}

function _jnlMemoOf(e) { return e && typeof e.memo === 'string' ? e.memo : ''; }
function _jnlListLen(e, k) { return e && Array.isArray(e[k]) ? e[k].length : 0; }

function _jnlPreload(text) { _jnlData = _jnlParse(text); }

function _jnlSetData(text) {
  _jnlData = _jnlParse(text);
  var ov = document.getElementById('jnlOverlay');
  if (ov && ov.classList.contains('open')) _jnlRender();
}

// The popup opens centred; while it stays open its top edge stays where it
// opened, so a day whose stock chips take more lines grows it downwards.
var _jnlTop = null;

function openJournal() {
  var now = new Date();
  _jnlYear = now.getFullYear();
  _jnlMonth = now.getMonth();
  _jnlSel = _jnlYear + '-' + _jnlPad2(_jnlMonth + 1) + '-' + _jnlPad2(now.getDate());
  _jnlTop = null;
  _jnlRender();
  var pop = document.querySelector('#jnlOverlay .jnl-popup');
  if (pop) _jnlTop = Math.max(0, Math.round(pop.getBoundingClientRect().top));
  _jnlPin();
  if (B) B.onLoadJournal();
}

function _jnlPin() {
  var ov = document.getElementById('jnlOverlay'), pop = ov && ov.querySelector('.jnl-popup');
  if (!pop || _jnlTop === null) return;
  ov.style.alignItems = 'flex-start';
  pop.style.marginTop = _jnlTop + 'px';
  pop.style.maxHeight = 'calc(100% - ' + (_jnlTop + Math.min(_jnlTop, 12)) + 'px)';  // room below kept
}

function closeJournal() {
  var ov = document.getElementById('jnlOverlay');
  if (ov) {
    ov.classList.remove('open');
    ov.style.alignItems = '';
  }
  _jnlTop = null;
}

function _jnlSelect(day) {
  _jnlSel = day;
  _jnlRender();
}

function _jnlPrevMonth() {
  if (--_jnlMonth < 0) { _jnlMonth = 11; _jnlYear--; }
  _jnlRender();
}

function _jnlNextMonth() {
  if (++_jnlMonth > 11) { _jnlMonth = 0; _jnlYear++; }
  _jnlRender();
}

// Blank cells before the 1st: weeks start on Monday.
function _jnlOffset(year, month) { return (new Date(year, month, 1).getDay() + 6) % 7; }

function _jnlCalendar() {
  var html = '<div class="jnl-cal">';
  JNL_WEEKDAYS.forEach(function (w, i) {
    html += '<div class="jnl-wd' + (i >= 5 ? ' we' : '') + '">' + w + '</div>';
  });
  var offset = _jnlOffset(_jnlYear, _jnlMonth), days = new Date(_jnlYear, _jnlMonth + 1, 0).getDate();
  for (var b = 0; b < offset; b++) html += '<div class="jnl-day blank"></div>';
  for (var d = 1; d <= days; d++) {
    var key = _jnlYear + '-' + _jnlPad2(_jnlMonth + 1) + '-' + _jnlPad2(d), col = (offset + d - 1) % 7;
    var cls = 'jnl-day' + (col >= 5 ? ' we' : '') + (_jnlMemoOf(_jnlEntry(key)).trim() ? ' memo' : '') +
              (key === _jnlSel ? ' sel' : '');
    html += '<div class="' + cls + '" data-d="' + key + '"><span class="jnl-num">' + d + '</span>' +
            '<span class="jnl-dot"></span></div>';
  }
  return html + '</div>';
}

function _jnlRecent() {
  var keys = Object.keys(_jnlData).sort(function (a, b) { return a < b ? 1 : a > b ? -1 : 0; });
  var html = '';
  keys.forEach(function (k) {
    var e = _jnlEntry(k), memo = _jnlMemoOf(e), major = _jnlListLen(e, 'major'), trade = _jnlListLen(e, 'trade');
    if (!memo.trim() && !major && !trade) return;
    var preview = memo.trim() ? memo.replace(/\n/g, ' ').slice(0, 12) : '';
    html += '<div class="jnl-item' + (k === _jnlSel ? ' sel' : '') + '" data-d="' + esc(k) + '">' +
            '<span class="jnl-item-day" style="color:' + lookShade(k === _jnlSel ? '#818cf8' : '#64748b') + '">' +
            esc(k.slice(5, 7) + '.' + k.slice(8, 10)) + '</span>' +
            '<span class="jnl-item-preview">' + esc(preview) + '</span>' +
            (major ? '<span class="jnl-tag major">주력' + major + '</span>' : '') +
            (trade ? '<span class="jnl-tag trade">매매' + trade + '</span>' : '') + '</div>';
  });
  return html;
}

// "2025년 1월 5일" for "2025-01-05".
function _jnlDayTitle(day) {
  var m = /^(\d+)-(\d+)-(\d+)/.exec(day);
  return m ? m[1] + '년 ' + parseInt(m[2], 10) + '월 ' + parseInt(m[3], 10) + '일' : day;
}

// The names the profit rows of that day carry, main zone first, then the trade zone.
function _jnlCaptured(day) {
  var rows = Array.isArray(_pfRows) ? _pfRows : [];
  var html = '';
  [['주력 영역', 'major'], ['매매 영역', 'trade']].forEach(function (z) {
    rows.forEach(function (r) {
      if (r && r.date === day && r.zone === z[0]) html += '<span class="jnl-chip ' + z[1] + '">' + esc(r.name) + '</span>';
    });
  });
  return html || '<span class="jnl-none">이날 포착 종목 없음</span>';
}

function _jnlRender() {
  var ov = document.getElementById('jnlOverlay');
  if (!ov) {
    ov = document.createElement('div');
    ov.id = 'jnlOverlay';
    ov.className = 'jnl-overlay';
    document.body.appendChild(ov);
  }
  var e = _jnlEntry(_jnlSel);
  ov.innerHTML =
    '<div class="jnl-popup">' +
      '<div class="jnl-head"><span class="jnl-title">트레이딩 일지</span><button class="jnl-close" id="jnlClose">✕</button></div>' +
      '<div class="jnl-body">' +
        '<div class="jnl-left">' +
          '<div class="jnl-cal-nav"><button class="jnl-nav" id="jnlPrev">‹</button>' +
            '<span class="jnl-cal-label">' + _jnlYear + '년 ' + (_jnlMonth + 1) + '월</span>' +
            '<button class="jnl-nav" id="jnlNext">›</button></div>' +
          _jnlCalendar() +
          '<div class="jnl-legend"><span class="jnl-dot"></span>메모 있는 날</div>' +
          '<div class="jnl-recent-head">최근 일지</div>' +
          '<div class="jnl-recent" id="jnlRecent">' + _jnlRecent() + '</div>' +
        '</div>' +
        '<div class="jnl-right">' +
          '<div class="jnl-date">' + esc(_jnlDayTitle(_jnlSel)) + '</div>' +
          '<div class="jnl-box"><div class="jnl-box-label">포착 종목</div>' +
            '<div class="jnl-chips">' + _jnlCaptured(_jnlSel) + '</div></div>' +
          '<textarea class="jnl-memo" id="jnlMemo" rows="9"></textarea>' +
          '<div class="jnl-foot"><span class="jnl-saved" id="jnlSavedAt"></span>' +
            '<button class="jnl-save" id="jnlSaveBtn">저장</button></div>' +
        '</div>' +
      '</div>' +
    '</div>';
  var memo = document.getElementById('jnlMemo');
  memo.placeholder = JNL_PLACEHOLDER;
  memo.value = _jnlMemoOf(e);
  if (e && typeof e.savedAt === 'string' && e.savedAt) document.getElementById('jnlSavedAt').textContent = '마지막 저장 ' + e.savedAt;

  document.getElementById('jnlClose').addEventListener('click', closeJournal);
  document.getElementById('jnlPrev').addEventListener('click', _jnlPrevMonth);
  document.getElementById('jnlNext').addEventListener('click', _jnlNextMonth);
  document.getElementById('jnlSaveBtn').addEventListener('click', _jnlSave);
  ov.querySelectorAll('.jnl-day[data-d], .jnl-item[data-d]').forEach(function (el) {
    el.addEventListener('click', function () { _jnlSelect(el.getAttribute('data-d')); });
  });
  ov.classList.add('open');
  _jnlPin();
}

function _jnlNow() {
  var d = new Date();
  return _jnlPad2(d.getHours()) + ':' + _jnlPad2(d.getMinutes());
}

// Stores the memo in the page's copy and hands it to the program. The saved
// time is shown once the program has written the file; a save it could not
// write shows that it failed, and the day keeps its earlier saved time.
function _jnlSave() {
  var box = document.getElementById('jnlMemo');
  if (!box) return;
  var memo = box.value, t = _jnlNow(), day = _jnlSel;
  var e = _jnlEntry(day);
  if (!e) e = _jnlData[day] = {};
  var before = Object.prototype.hasOwnProperty.call(e, 'savedAt') ? e.savedAt : undefined;
  e.memo = memo;
  e.savedAt = t;
  function show(text, failed) {
    var at = document.getElementById('jnlSavedAt');
    if (!at || _jnlSel !== day) return;
    at.textContent = text;
    at.classList.toggle('fail', !!failed);
  }
  if (!B) {
    show('마지막 저장 ' + t, false);
    return;
  }
  B.onSaveJournal(day, memo, function (ok) {
    if (ok) {
      show('마지막 저장 ' + t, false);
      return;
    }
    if (e.savedAt === t) {
      if (before === undefined) delete e.savedAt;
      else e.savedAt = before;
    }
    show('저장 실패', true);
  });
}
