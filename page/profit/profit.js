// The profit tab: summary cards over the chosen period, the month menu, the
// week buttons with their summary, and one week of picks in the table.
// Every text from the store is inserted as text (or escaped), and a row's key
// travels with its element, never inside script text.

var _pfRows = window._pfRows || [];  // rows of the last payload, unfiltered (shared with other tabs)
var _pfPeriod = 'all';               // "all", "1m" or "3m"
var _pfMonthKey = '';                // selected month, YYYY-MM
var _pfWeekKey = '';                 // selected week: its Monday, YYYY-MM-DD

var PF_PERIOD_NEXT = {all: '1m', '1m': '3m', '3m': 'all'};
var PF_PERIOD_TEXT = {all: '전체', '1m': '1개월', '3m': '3개월'};
var PF_HEAD = ['저장일', '종목명', '종가', '등락률', '거래대금(억)', '총점', '영역', '규모',
               '1일차고가', '1일차수익률', '1일차승패', '2일차고가', '2일차수익률', '최종승패'];

function pfPad2(n) { return (n < 10 ? '0' : '') + n; }

// A local date from "YYYY-M-D" (leading part of the text); null when unreadable.
function pfParseDate(s) {
  var m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(String(s || ''));
  if (!m) return null;
  var y = +m[1], mo = +m[2], d = +m[3];
  var dt = new Date(y, mo - 1, d);
  if (dt.getFullYear() !== y || dt.getMonth() !== mo - 1 || dt.getDate() !== d) return null;
  return dt;
}

function pfDateKey(dt) {
  return dt.getFullYear() + '-' + pfPad2(dt.getMonth() + 1) + '-' + pfPad2(dt.getDate());
}

// The Monday of a date's week (weeks run Monday to Sunday); null when unreadable.
function pfGetMonday(date) {
  var dt = date instanceof Date ? new Date(date.getFullYear(), date.getMonth(), date.getDate()) : pfParseDate(date);
  if (!dt) return null;
  var wd = dt.getDay();
  dt.setDate(dt.getDate() + (wd === 0 ? -6 : 1 - wd));
  return dt;
}

function pfWeekKey(date) {
  var mon = pfGetMonday(date);
  return mon ? pfDateKey(mon) : '';
}

// "5/06~5/10": the week's Monday and Friday.
function pfWeekRange(date) {
  var mon = pfGetMonday(date);
  if (!mon) return '';
  var fri = new Date(mon.getFullYear(), mon.getMonth(), mon.getDate() + 4);
  return (mon.getMonth() + 1) + '/' + pfPad2(mon.getDate()) + '~' + (fri.getMonth() + 1) + '/' + pfPad2(fri.getDate());
}

// "5월" for "2025-05".
function pfMonthLabel(ym) {
  return parseInt(String(ym).slice(5, 7), 10) + '월';
}

function pfIsMark(fw) { return fw === '승' || fw === '패'; }

// wins / judged as a whole percent, halves up; "-" without judged picks.
function pfRate(w, n) { return n > 0 ? Math.round(w / n * 100) + '%' : '-'; }

function pfFilterByPeriod(rows) {
  rows = rows || [];
  if (_pfPeriod !== '1m' && _pfPeriod !== '3m') return rows.slice();
  var now = new Date();
  // A day beyond the target month's end carries into the next month.
  var cut = new Date(now.getFullYear(), now.getMonth() - (_pfPeriod === '1m' ? 1 : 3), now.getDate());
  return rows.filter(function (r) {
    var d = pfParseDate(r.date || r['저장일']);
    return d !== null && d >= cut;
  });
}

function pfDark() { return !document.body.classList.contains('light'); }

// The four cards over the rows of the period; only done rows count.
function pfCards(rows) {
  var done = rows.filter(function (r) { return r.h2 && r.h2 !== '0'; });
  function over(list) {
    var w = 0, l = 0;
    list.forEach(function (r) { if (r.fw === '승') w++; else if (r.fw === '패') l++; });
    return {v: pfRate(w, w + l), s: w + l > 0 ? w + '승 ' + l + '패' : ''};
  }
  var all = over(done);
  var major = over(done.filter(function (r) { return r.zone === '주력 영역'; }));
  var trade = over(done.filter(function (r) { return r.zone === '매매 영역'; }));
  var dark = pfDark();
  return [
    {label: '총 종목', v: String(done.length), s: '종목', color: dark ? '#f1f5f9' : '#1a1a2e'},
    {label: '전체 승률', v: all.v, s: all.s, color: dark ? '#34d399' : '#046c4e'},
    {label: '주력 승률', v: major.v, s: major.s, color: lookShade('#f87171')},
    {label: '매매 승률', v: trade.v, s: trade.s, color: lookShade('#818cf8')}
  ];
}

function pfRenderCards(cards) {
  var strip = document.getElementById('pfC');
  if (!strip) return;
  if (strip.getAttribute('data-built') !== '1') {
    strip.textContent = '';
    cards.forEach(function (c, i) {
      var card = document.createElement('div');
      card.className = 'pf-card';
      var ring = document.createElement('div');
      ring.className = 'pf-ring';
      ring.style.animation = 'pfPulse ' + (2.5 + 0.3 * i).toFixed(1) + 's ease-in-out ' + (0.4 * i).toFixed(1) + 's infinite';
      var shine = document.createElement('div');
      shine.className = 'pf-shine';
      var label = document.createElement('div');
      label.className = 'pf-card-lbl';
      label.textContent = c.label;
      var val = document.createElement('div');
      val.className = 'pf-card-val';
      val.id = 'pfCV' + i;
      var sub = document.createElement('div');
      sub.className = 'pf-card-sub';
      sub.id = 'pfCS' + i;
      card.appendChild(ring);
      card.appendChild(shine);
      card.appendChild(label);
      card.appendChild(val);
      card.appendChild(sub);
      strip.appendChild(card);
    });
    strip.setAttribute('data-built', '1');
    // A card's width changes when the tab is first shown and when the window
    // is resized; the shines then travel the new width.
    if (window._pfShineSizer) window._pfShineSizer.disconnect();
    if (typeof ResizeObserver === 'function') {
      window._pfShineSizer = new ResizeObserver(function () { pfSizeShines(); });
      window._pfShineSizer.observe(strip);
    }
  }
  cards.forEach(function (c, i) {
    var v = document.getElementById('pfCV' + i), s = document.getElementById('pfCS' + i);
    if (v) { v.textContent = c.v; v.style.color = c.color; }
    if (s) s.textContent = c.s;
  });
  pfSizeShines();
}

// Card i's shine (40 % of the card wide) crosses it from just before its left
// edge to past its right one in the first 60 % of a cycle of 5 + 0.5·i s,
// starting 0.4·i s late, over the card's width in pixels.
function pfSizeShines() {
  var shines = document.querySelectorAll('#pfC .pf-shine');
  for (var i = 0; i < shines.length; i++) {
    var w = shines[i].parentNode.clientWidth;
    if (!w) continue;  // not laid out: the tab is not shown
    var from = 'translateX(' + (-0.44 * w) + 'px)', to = 'translateX(' + (1.04 * w) + 'px)';
    sweepInPixels(shines[i], w, [{offset: 0, transform: from}, {offset: 0.6, transform: to}, {offset: 1, transform: to}],
                  {duration: 5000 + 500 * i, delay: 400 * i, iterations: Infinity, easing: 'linear'});
  }
}

function updateProfit(d) {
  window._lastPfData = d;
  var data = JSON.parse(d);
  var rows = (data && data.rows) || [];
  pfRenderCards(pfCards(pfFilterByPeriod(rows)));
  _pfRows = rows;
  pfBuildWeekTabs(rows);
}

function pfCyclePeriod() {
  _pfPeriod = PF_PERIOD_NEXT[_pfPeriod] || 'all';
  var btn = document.getElementById('pfPeriodBtn');
  if (btn) btn.textContent = PF_PERIOD_TEXT[_pfPeriod];
  var strip = document.getElementById('pfC');
  if (strip) strip.removeAttribute('data-built');
  pfBuildWeekTabs(_pfRows);
  if (window._lastPfData) updateProfit(window._lastPfData);
}

// Groups the period's rows by month and, inside each month, by week.
function pfGroup(rows) {
  var months = {}, weekOf = {};  // weekOf: date text -> [week key, label], worked out once per day
  rows.forEach(function (r) {
    var date = r.date;
    if (!date) return;
    date = String(date);
    if (date.length !== 10) date = date.slice(0, 4) + '-' + date.slice(5);
    var wk = weekOf[date];
    if (!wk) wk = weekOf[date] = [pfWeekKey(date), pfWeekRange(date)];
    if (!wk[0]) return;
    var ym = date.slice(0, 7);
    var m = months[ym] || (months[ym] = {weeks: {}, rows: []});
    m.rows.push(r);
    var w = m.weeks[wk[0]] || (m.weeks[wk[0]] = {label: wk[1], rows: []});
    w.rows.push(r);
  });
  return months;
}

function pfDesc(a, b) { return a < b ? 1 : a > b ? -1 : 0; }

function pfBuildWeekTabs(rows) {
  _pfRows = rows || [];
  var months = pfGroup(pfFilterByPeriod(_pfRows));
  var keys = Object.keys(months).sort(pfDesc);
  if (keys.length === 0) return;  // the week row and the table keep what they show

  if (keys.indexOf(_pfMonthKey) < 0) _pfMonthKey = keys[0];
  var month = months[_pfMonthKey];
  var weeks = Object.keys(month.weeks).sort(pfDesc);
  if (weeks.indexOf(_pfWeekKey) < 0) _pfWeekKey = weeks[0];
  var week = month.weeks[_pfWeekKey];

  var row = document.getElementById('pfWkRow');
  if (row) {
    row.textContent = '';
    row.appendChild(pfMonthMenu(months, keys));
    var tabs = document.createElement('div');
    tabs.className = 'pf-wk-tabs';
    weeks.forEach(function (k) {
      var b = document.createElement('button');
      b.className = 'pf-wk' + (k === _pfWeekKey ? ' a' : '');
      b.textContent = month.weeks[k].label;
      b.setAttribute('data-week', k);
      b.addEventListener('click', function () { pfSelectWeek(k); });
      tabs.appendChild(b);
    });
    row.appendChild(tabs);
    row.appendChild(pfWeekSummary(week.rows));
  }
  pfRenderFilteredRows(week.rows);
}

function pfMonthMenu(months, keys) {
  var wrap = document.createElement('div');
  wrap.className = 'pf-month-wrap';
  wrap.id = 'pfMonthWrap';
  var btn = document.createElement('button');
  btn.className = 'pf-month-btn';
  btn.appendChild(document.createTextNode(pfMonthLabel(_pfMonthKey) + ' '));
  var caret = document.createElement('small');
  caret.textContent = '▼';
  btn.appendChild(caret);
  btn.addEventListener('click', function (e) { e.stopPropagation(); pfToggleMonthDrop(); });
  wrap.appendChild(btn);

  var drop = document.createElement('div');
  drop.className = 'pf-month-drop';
  drop.id = 'pfMonthDrop';
  drop.style.display = 'none';
  var year = '';
  keys.forEach(function (ym) {
    var y = ym.slice(0, 4);
    if (y !== year) {
      if (year) {
        var hr = document.createElement('div');
        hr.className = 'pf-month-div';
        drop.appendChild(hr);
      }
      var yh = document.createElement('div');
      yh.className = 'pf-month-year';
      yh.textContent = y;
      drop.appendChild(yh);
      year = y;
    }
    var m = months[ym];
    var w = 0, n = 0;
    m.rows.forEach(function (r) { if (pfIsMark(r.fw)) { n++; if (r.fw === '승') w++; } });
    var item = document.createElement('div');
    item.className = 'pf-month-item' + (ym === _pfMonthKey ? ' a' : '');
    item.setAttribute('data-month', ym);
    item.appendChild(document.createTextNode(pfMonthLabel(ym)));
    var info = document.createElement('small');
    info.textContent = Object.keys(m.weeks).length + '주 · ' + pfRate(w, n);
    item.appendChild(info);
    item.addEventListener('click', function (e) { e.stopPropagation(); pfSelectMonth(ym); });
    drop.appendChild(item);
  });
  wrap.appendChild(drop);
  return wrap;
}

function pfWeekSummary(rows) {
  var w = 0, l = 0;
  rows.forEach(function (r) { if (r.fw === '승') w++; else if (r.fw === '패') l++; });
  var box = document.createElement('div');
  box.className = 'pf-wk-sum';
  [['전체', String(rows.length), '#b0bec5'], ['승', String(w), '#34d399'], ['패', String(l), '#f87171'],
   ['승률', pfRate(w, w + l), '#a78bfa']].forEach(function (p, i) {
    if (i > 0) {
      var sep = document.createElement('span');
      sep.className = 'pf-wk-sep';
      sep.textContent = '/';
      box.appendChild(sep);
    }
    var lbl = document.createElement('span');
    lbl.className = 'pf-wk-lbl';
    lbl.textContent = p[0];
    var val = document.createElement('b');
    val.textContent = p[1];
    val.style.color = lookShade(p[2]);
    box.appendChild(lbl);
    box.appendChild(val);
  });
  return box;
}

function pfToggleMonthDrop() {
  var drop = document.getElementById('pfMonthDrop');
  if (drop) drop.style.display = drop.style.display === 'none' ? 'block' : 'none';
}

function pfSelectMonth(ym) {
  _pfMonthKey = ym;
  _pfWeekKey = '';
  var drop = document.getElementById('pfMonthDrop');
  if (drop) drop.style.display = 'none';
  pfBuildWeekTabs(_pfRows);
}

function pfSelectWeek(key) {
  _pfWeekKey = key;
  pfBuildWeekTabs(_pfRows);
}

function pfSelectionMode() {
  var b = document.getElementById('btnMyFilter');
  return !!b && b.classList.contains('btn-myfilter-on');
}

function pfChecked(key) {
  return typeof _myChecked === 'object' && _myChecked !== null &&
         Object.prototype.hasOwnProperty.call(_myChecked, key) && !!_myChecked[key];
}

// A pick's key: 저장일|종목명|종가 as the store holds them.
function pfRowKey(r) { return r.date + '|' + r.name + '|' + r.close; }

function pfRenderFilteredRows(rows) {
  var head = document.getElementById('pfH'), body = document.getElementById('pfB');
  if (!head || !body) return;
  var sel = pfSelectionMode();
  head.innerHTML = '<tr>' + (sel ? '<th class="cb-th">☑</th>' : '') +
                   PF_HEAD.map(function (h) { return '<th>' + h + '</th>'; }).join('') + '</tr>';
  var html = '';
  rows.forEach(function (r) {
    var key = pfRowKey(r), on = pfChecked(key);
    html += '<tr data-key="' + esc(key) + '"' + (on ? ' class="my-checked-row"' : '') + '>' +
            (sel ? '<td class="cb-cell"><span class="cb-box' + (on ? ' on' : '') + '">✓</span></td>' : '') +
            '<td class="dt">' + esc(String(r.date || '').slice(5)) + '</td>' +
            '<td class="nm' + (on ? ' my-checked-nm' : '') + '">' + esc(r.name || '') + '</td>' +
            '<td>' + F(r.close) + '</td>' +
            '<td class="chg"><span>+' + esc(r.rate || '') + '%</span></td>' +
            '<td class="vol">' + F(r.vol) + '</td>' +
            '<td>' + SC(r.pts || 0) + '</td>' +
            '<td>' + ZN(r.zone) + '</td>' +
            '<td>' + SZ(r.size) + '</td>' +
            '<td>' + F(r.h1) + '</td>' +
            '<td>' + RT(r.r1) + '</td>' +
            '<td>' + WL(r.w1) + '</td>' +
            '<td>' + F(r.h2) + '</td>' +
            '<td>' + RT(r.r2) + '</td>' +
            '<td>' + WL(r.fw) + '</td></tr>';
  });
  body.innerHTML = html;
  var tw = body.closest('.tw');
  if (tw) tw.classList.add('pf-shown');
  for (var i = 0; i < body.rows.length; i++) pfBindRow(body.rows[i]);
  if (window._settingsFontSize && typeof applyColVisibility === 'function')
    applyColVisibility(window._settingsFontSize / 13);
}

// The row's click goes to the selection mode; its check box toggles the mark
// once and does not reach the row.
function pfBindRow(tr) {
  tr.addEventListener('click', function () {
    if (typeof onRowClick === 'function') onRowClick(tr, tr.getAttribute('data-key'));
  });
  var cell = tr.querySelector('.cb-cell');
  if (cell) {
    cell.addEventListener('click', function (e) {
      e.stopPropagation();
      if (typeof toggleMyCheck === 'function') toggleMyCheck(cell, tr.getAttribute('data-key'));
    });
  }
}

(function () {
  function on(id, f) {
    var el = document.getElementById(id);
    if (el) el.addEventListener('click', f);
  }
  on('pfSaveBtn', function () { if (B) B.onSaveStocks(); });
  on('pfHighBtn', function () { if (B) B.onFetchHigh(); });
  on('pfPeriodBtn', function () { pfCyclePeriod(); });
  on('btnMyFilter', function () { if (typeof toggleMyFilter === 'function') toggleMyFilter(); });
  on('btnAuto', function () { if (B) B.onToggleAutoRefresh(); });
  on('selGoMy', function () { if (typeof goMyTab === 'function') goMyTab(); });
  on('selClear', function () { if (typeof clearMyChecked === 'function') clearMyChecked(); });
  // A click anywhere outside the month menu closes it.
  document.addEventListener('click', function (e) {
    var wrap = document.getElementById('pfMonthWrap');
    var drop = document.getElementById('pfMonthDrop');
    if (wrap && drop && !wrap.contains(e.target)) drop.style.display = 'none';
  });
})();
