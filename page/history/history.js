// The daily history tab: one save day at a time, its pick cards, the date
// buttons and the hover calendar. Store texts are inserted as text; the
// heat map beside the cards is drawn by the timeline code.

window._hiAllDates = window._hiAllDates || [];  // the last list of days received, newest first
window._hiCurDate = window._hiCurDate || '';    // the last day received
var _hiCalMonth = null;                         // first of the month the calendar shows; null until drawn
var _hiCalTimer = null;                         // the pending hide of the calendar
// Set when a day is chosen, until the pointer leaves the calendar: the grid
// redrawn under a resting pointer must not bring the popup back.
var _hiCalPicked = false;

function hiEl(tag, cls, text) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function hiPad2(n) { return (n < 10 ? '0' : '') + n; }

// A local date from "YYYY-M-D"; null when the text is no such date.
function hiParseDate(s) {
  var m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(String(s === undefined || s === null ? '' : s));
  if (!m) return null;
  var y = +m[1], mo = +m[2], d = +m[3];
  var dt = new Date(y, mo - 1, d);
  if (dt.getFullYear() !== y || dt.getMonth() !== mo - 1 || dt.getDate() !== d) return null;
  return dt;
}

function hiDateKey(dt) { return dt.getFullYear() + '-' + hiPad2(dt.getMonth() + 1) + '-' + hiPad2(dt.getDate()); }

function updateHistory(text) {
  var d = typeof text === 'string' ? JSON.parse(text) : text;
  d = d && typeof d === 'object' ? d : {};
  var date = document.getElementById('hiDate');
  if (date) date.textContent = d.dateLabel ? String(d.dateLabel) : '-';
  if (Array.isArray(d.allDates)) window._hiAllDates = d.allDates;
  if (d.curDate) window._hiCurDate = String(d.curDate);
  hiCalRender();
  _renderHiCards(Array.isArray(d.rows) ? d.rows : []);
  if (typeof _renderHiHeatmap === 'function') _renderHiHeatmap(d.curDate);
}

// One item of a card: its label and its value element.
function hiItem(label, value) {
  var it = hiEl('div', 'hi-it');
  it.appendChild(hiEl('span', 'hi-it-l', label));
  if (typeof value === 'string') value = hiEl('span', 'hi-it-v', value);
  it.appendChild(value);
  return it;
}

function hiSep() { return hiEl('div', 'hi-sep'); }

function _renderHiCards(rows) {
  var box = document.getElementById('hiCards');
  if (!box) return;
  box.textContent = '';
  rows = rows || [];
  if (!rows.length) {
    box.appendChild(hiEl('div', 'hi-empty', '종목 없음'));
    return;
  }
  box.appendChild(hiEl('div', 'hi-sec-lbl', '종가베팅 종목'));
  rows.forEach(function (r) {
    r = r || {};
    var zone = String(r.zone || '');
    var major = zone.indexOf('주력') >= 0;
    var card = hiEl('div', 'hi-card hi-card-' + (major ? 'mj' : 'tr'));

    var nm = hiEl('div', 'hi-nm');
    nm.appendChild(hiEl('span', 'hi-star', '★'));
    nm.appendChild(hiEl('span', 'hi-nm-t', String(r.name || '')));
    card.appendChild(nm);

    card.appendChild(hiSep());
    var rate = r.rate === undefined || r.rate === null ? '' : String(r.rate);
    var pill = hiEl('span', 'hi-pill', rate === '' ? '—' : (parseFloat(rate) > 0 ? '+' : '') + rate + '%');
    card.appendChild(hiItem('등락률', pill));

    card.appendChild(hiSep());
    card.appendChild(hiItem('거래대금', r.vol ? F(r.vol) + '억' : '—'));

    card.appendChild(hiSep());
    card.appendChild(hiItem('영역', hiEl('span', 'hi-zone', major ? '주력' : '매매')));

    card.appendChild(hiSep());
    var sc = hiEl('span', 'hi-sc');
    sc.innerHTML = SC(r.pts ? r.pts : 0);  // formatter output, escaped by the formatter
    card.appendChild(hiItem('총점', sc));

    card.appendChild(hiSep());
    var r1 = parseFloat(r.r1);
    card.appendChild(hiItem('1일차', r.r1 && !isNaN(r1) ? r1.toFixed(2) + '%' : '—'));

    card.appendChild(hiSep());
    var fw = r.fw ? String(r.fw) : '';
    card.appendChild(hiItem('최종승패', hiEl('span', 'hi-it-v' + (fw === '승' ? ' hi-win' : fw === '패' ? ' hi-loss' : ''),
                                             fw || '—')));
    box.appendChild(card);
  });
}

// ---- calendar ---------------------------------------------------------------

function hiCalShow() {
  if (_hiCalTimer) { clearTimeout(_hiCalTimer); _hiCalTimer = null; }
  if (_hiCalPicked) return;
  var pop = document.getElementById('hiCalPopup');
  if (pop) pop.classList.add('show');
}

function hiCalHide() {
  _hiCalPicked = false;
  if (_hiCalTimer) clearTimeout(_hiCalTimer);
  _hiCalTimer = setTimeout(function () {
    _hiCalTimer = null;
    var pop = document.getElementById('hiCalPopup');
    if (pop) pop.classList.remove('show');
  }, 150);
}

function hiCalMove(dir) {
  if (!_hiCalMonth) return;
  _hiCalMonth = new Date(_hiCalMonth.getFullYear(), _hiCalMonth.getMonth() + dir, 1);
  hiCalRender();
}

function hiCalRender() {
  var days = window._hiAllDates;
  if (!Array.isArray(days) || !days.length) return;
  // Known days by their calendar key; a click sends the day as the list holds it.
  var known = {};
  days.forEach(function (s) {
    var dt = hiParseDate(s);
    if (dt && !Object.prototype.hasOwnProperty.call(known, hiDateKey(dt))) known[hiDateKey(dt)] = String(s);
  });
  var cur = hiParseDate(window._hiCurDate);
  var curKey = cur ? hiDateKey(cur) : '';
  if (!_hiCalMonth) {
    var first = cur;
    for (var i = 0; !first && i < days.length; i++) first = hiParseDate(days[i]);
    if (!first) return;
    _hiCalMonth = new Date(first.getFullYear(), first.getMonth(), 1);
  }
  var y = _hiCalMonth.getFullYear(), m = _hiCalMonth.getMonth();
  var title = document.getElementById('hiCalMonth');
  if (title) title.textContent = y + '년 ' + (m + 1) + '월';
  var grid = document.getElementById('hiCalGrid');
  if (!grid) return;
  grid.textContent = '';
  ['일', '월', '화', '수', '목', '금', '토'].forEach(function (w, k) {
    grid.appendChild(hiEl('div', 'hi-cal-wd' + (k === 0 ? ' sun' : k === 6 ? ' sat' : ''), w));
  });
  var lead = new Date(y, m, 1).getDay();
  for (var e = 0; e < lead; e++) grid.appendChild(hiEl('div', 'hi-cal-pad'));
  var count = new Date(y, m + 1, 0).getDate();
  for (var day = 1; day <= count; day++) {
    var dt = new Date(y, m, day);
    var key = hiDateKey(dt), wd = dt.getDay();
    var cell = hiEl('div', 'hi-cal-d', String(day));
    cell.setAttribute('data-date', key);
    if (wd === 0 || wd === 6) {
      cell.classList.add('wkend');
    } else if (key === curKey) {
      cell.classList.add('cur');
    } else if (Object.prototype.hasOwnProperty.call(known, key)) {
      cell.classList.add('has');
      (function (stored) {
        cell.addEventListener('click', function () {
          if (B) B.onHistorySelectDate(stored);
          if (_hiCalTimer) { clearTimeout(_hiCalTimer); _hiCalTimer = null; }
          _hiCalPicked = true;
          var pop = document.getElementById('hiCalPopup');
          if (pop) pop.classList.remove('show');
        });
      })(known[key]);
    }
    grid.appendChild(cell);
  }
}

(function () {
  function on(id, ev, fn) {
    var el = document.getElementById(id);
    if (el) el.addEventListener(ev, fn);
  }
  on('hiPrevBtn', 'click', function () { if (B) B.onHistoryDateNav('prev'); });
  on('hiNextBtn', 'click', function () { if (B) B.onHistoryDateNav('next'); });
  on('hiCalWrap', 'mouseenter', hiCalShow);
  on('hiCalWrap', 'mouseleave', hiCalHide);
  on('hiCalPrev', 'click', function () { hiCalMove(-1); });
  on('hiCalNext', 'click', function () { hiCalMove(1); });
})();
