// The my-trades tab "내 매매 집계": the picks marked on the profit tab, one
// month or all, under four cards, judged with the user's own prices where the
// override map holds them. A row's click opens its editor drawer.

var _mySelMonth = null;  // "전체" or "YYYY-MM" once the tab was first drawn
window._mySelected = [];  // the rows of the last drawing, in table order

var MY_HEAD = ['저장일', '종목명', '종가/평단', '등락률', '거래대금(억)', '총점', '영역', '규모',
               '1일차고가', '1일차수익률', '1일차승패', '2일차고가', '2일차수익률', '최종승패', '내 매매'];
var MY_CARDS = [
  {label: '내 매매 종목', color: 'var(--cyn)'},
  {label: '승률', color: 'var(--grn)'},
  {label: '평균 수익률', color: 'var(--cyn)'},
  {label: '최고 수익', color: 'var(--pnk)'}
];
var MY_SHINE_MS = [3500, 3800, 4100, 4400];

function myShowTab(name) {
  keepTabScroll();
  document.querySelectorAll('.tab, .pnl').forEach(function (el) { el.classList.remove('a'); });
  var tabs = document.querySelectorAll('.tab');
  for (var i = 0; i < tabs.length; i++) if (tabs[i].getAttribute('data-t') === name) tabs[i].classList.add('a');
  var pnl = document.getElementById('p-' + name);
  if (pnl) pnl.classList.add('a');
  holdHiddenAnimations();
}

function goMyTab() {
  myShowTab('내 매매 집계');
  renderMyTab();
  openTabScroll('내 매매 집계');
}

function goBackToProfit() {
  myShowTab('수익률 집계');
  openTabScroll('수익률 집계');
  if (B) B.onTabChanged('수익률 집계');
}

function setMyMonth(m) {
  _mySelMonth = m;
  document.querySelectorAll('.my-month-btn').forEach(function (b) {
    b.classList.toggle('on', b.getAttribute('data-m') === m);
  });
  renderMyTab();
}

// "2025년 1월" for "2025-01".
function myMonthLabel(m) {
  var mo = parseInt(m.slice(5, 7), 10);
  return isNaN(mo) ? m : m.slice(0, 4) + '년 ' + mo + '월';
}

// The page's own win/loss rule: day 1 (and for large caps day 2) from the
// user's base, 3 percent or more wins. A stored realH2 plays no part here.
function myJudge(x, ov) {
  var base = myNum(mySet(ov, 'avgPrice') ? ov.avgPrice : x.close);
  var p1 = myRet(base, myNum(mySet(ov, 'realH1') ? ov.realH1 : x.h1));
  var p2 = myRet(base, myNum(x.h2));
  var size = x.size || '';
  if (size === '중소형') return p1 === null ? null : (p1 >= 3 ? '승' : '패');
  if (size === '대형') {
    if (p1 === null && p2 === null) return null;
    var best = p1 === null ? p2 : (p2 !== null && p2 > p1 ? p2 : p1);
    if (p2 !== null) return best >= 3 ? '승' : '패';
    return best >= 3 ? '승' : null;
  }
  return null;
}

// The figures of one row with its override: base, day-1 and day-2 prices and
// the returns they give (null where they do not exist).
function myFigures(x, ov) {
  var base = myNum(mySet(ov, 'avgPrice') ? ov.avgPrice : x.close);
  var d1 = myNum(mySet(ov, 'realH1') ? ov.realH1 : x.h1);
  var d2 = myNum(mySet(ov, 'realH2') ? ov.realH2 : x.h2);
  return {base: base, p1: myRet(base, d1), p2: myRet(base, d2)};
}

function myCards(values, lines) {
  var strip = document.getElementById('myC');
  if (!strip) return;
  if (strip.getAttribute('data-built') !== '1') {
    var light = document.body.classList.contains('light');
    strip.textContent = '';
    MY_CARDS.forEach(function (c, i) {
      var card = document.createElement('div');
      card.className = 'card';
      var ring = document.createElement('div');
      ring.className = 'card-ring';
      ring.style.animation = (light ? 'borderPulseLight ' : 'borderPulse ') + (2.5 + 0.3 * i).toFixed(1) +
                             's ease-in-out ' + (0.4 * i).toFixed(1) + 's infinite';
      var holo = document.createElement('div');
      holo.className = 'card-holo';
      holo.style.animation = (light ? 'holoShiftLight ' : 'holoShift ') + (5 + 0.5 * i).toFixed(1) +
                             's ease-in-out ' + (0.4 * i).toFixed(1) + 's infinite';
      var shine = document.createElement('div');
      shine.className = 'card-shine card-s' + i;
      var l = document.createElement('div');
      l.className = 'card-l';
      l.textContent = c.label;
      var v = document.createElement('div');
      v.className = 'card-v';
      v.id = 'myCv' + i;
      v.style.color = c.color;
      var s = document.createElement('div');
      s.className = 'card-s';
      s.id = 'myCs' + i;
      [holo, ring, shine, l, v, s].forEach(function (el) { card.appendChild(el); });
      strip.appendChild(card);
    });
    strip.setAttribute('data-built', '1');
    // The streaks are sized once the new cards are laid out, and again
    // whenever the strip's width changes; nothing here waits for a layout.
    if (window._myShineSizer) window._myShineSizer.disconnect();
    if (typeof ResizeObserver === 'function') {
      window._myShineSizer = new ResizeObserver(function () { mySizeShines(); });
      window._myShineSizer.observe(strip);
    }
  }
  for (var i = 0; i < 4; i++) {
    var v = document.getElementById('myCv' + i), s = document.getElementById('myCs' + i);
    if (v) v.textContent = values[i];
    if (s) s.textContent = lines[i];
  }
}

// Each card's streak crosses it in its own period, moved in pixels of the card's width.
function mySizeShines() {
  var shines = document.querySelectorAll('#myC .card-shine');
  for (var i = 0; i < shines.length; i++) {
    var w = shines[i].parentNode.clientWidth;
    if (!w) continue;
    var from = 'translateX(' + (-0.44 * w) + 'px)', to = 'translateX(' + (1.04 * w) + 'px)';
    sweepInPixels(shines[i], w, [{offset: 0, transform: from}, {offset: 0.6, transform: to}, {offset: 1, transform: to}],
                  {duration: MY_SHINE_MS[i % 4], iterations: Infinity, easing: 'linear'});
  }
}

function myMonthBar(months) {
  var bar = document.getElementById('myMonthBar');
  if (!bar) return;
  var html = '';
  ['전체'].concat(months).forEach(function (m) {
    html += '<button class="my-month-btn' + (m === _mySelMonth ? ' on' : '') + '" data-m="' + esc(m) + '">' +
            esc(m === '전체' ? m : myMonthLabel(m)) + '</button>';
  });
  bar.innerHTML = html;
}

// Markup of one own price next to the stored one it replaces.
function myStruck(stored, own) {
  return '<span class="my-struck">' + F(stored) + '</span><span class="my-own">' + myPriceText(own) + '</span>';
}

function myRetCell(r) {
  return '<span class="my-rt" style="color:' + lookShade(r >= 0 ? '#10b981' : '#f87171') + '">' + myRetText(r) + '</span>';
}

function myNameSize(name) {
  var n = Array.from(name).length;
  return n >= 10 ? 10 : n >= 8 ? 11 : n >= 6 ? 12 : 13;
}

function myRowHtml(x, i, key, ov) {
  function t(v) { return v === undefined || v === null ? '' : String(v); }
  var f = myFigures(x, ov), name = t(x.name);
  var avg = mySet(ov, 'avgPrice'), real1 = mySet(ov, 'realH1'), real2 = mySet(ov, 'realH2');
  var h = '<tr class="my-trade-row" data-key="' + esc(key) + '" data-safekey="' + esc(safeKey(key)) +
          '" data-idx="' + i + '" data-close="' + esc(t(x.close)) + '" data-h1="' + esc(t(x.h1)) +
          '" data-h2="' + esc(t(x.h2)) + '">';
  h += '<td class="dt">' + esc(t(x.date).slice(5)) + '</td>';
  h += '<td class="nm my-checked-nm"><b style="font-size:' + myNameSize(name) + 'px">' + esc(name) + '</b>' +
       (avg || real1 || real2 ? '<span class="my-modified-dot" title="수정됨"></span>' : '') + '</td>';
  h += '<td>' + (avg ? myStruck(x.close, ov.avgPrice) : F(x.close)) + '</td>';
  h += '<td class="chg"><span>+' + esc(t(x.rate)) + '%</span></td>';
  h += '<td class="vol">' + F(x.vol) + '</td>';
  h += '<td>' + SC(x.pts || 0) + '</td>';
  h += '<td>' + ZN(x.zone) + '</td>';
  h += '<td>' + SZ(x.size) + '</td>';
  h += '<td>' + (real1 ? myStruck(x.h1, ov.realH1) : F(x.h1)) + '</td>';
  h += '<td>' + ((avg || real1) && f.p1 !== null ? myRetCell(f.p1) : RT(x.r1)) + '</td>';
  h += '<td>' + WL(x.w1) + '</td>';
  h += '<td>' + (real2 ? myStruck(x.h2, ov.realH2) : F(x.h2)) + '</td>';
  h += '<td>' + ((avg || real2) && f.p2 !== null ? myRetCell(f.p2) : RT(x.r2)) + '</td>';
  h += '<td>' + WL(x.fw) + '</td>';
  h += '<td>' + (f.p1 !== null ? WL(f.p1 >= 3 ? '승' : '패') : '<span style="color:' + lookShade('#4a5568') + '">-</span>') + '</td>';
  return h + '</tr>';
}

function renderMyTab() {
  var rows = Array.isArray(_pfRows) ? _pfRows : [];
  var marked = rows.filter(function (x) { return x && myHas(_myChecked, myKeyOf(x)); });

  var seen = {}, months = [];
  marked.forEach(function (x) {
    if (!x.date) return;
    var m = String(x.date).slice(0, 7);
    if (!myHas(seen, m)) { seen[m] = true; months.push(m); }
  });
  months.sort(function (a, b) { return a < b ? 1 : a > b ? -1 : 0; });
  if (_mySelMonth === null) _mySelMonth = months.length ? months[0] : '전체';
  myMonthBar(months);

  var sel = _mySelMonth;
  var shown = sel === '전체' ? marked : marked.filter(function (x) {
    return typeof x.date === 'string' && x.date.indexOf(sel) === 0;
  });
  var cnt = shown.length;

  var map = myIsMap(window._myOverrides) ? window._myOverrides : {};
  if (Object.keys(map).length === 0 && B) myAskOverrides();

  var wins = 0, n = 0, rets = [], best = null, bestName = '-';
  var ovs = shown.map(function (x) { return myOvOf(map, myTableKey(x)); });
  shown.forEach(function (x, i) {
    var res = myJudge(x, ovs[i]);
    if (res === null) return;
    n++;
    if (res === '승') wins++;
    var f = myFigures(x, ovs[i]);
    var r = f.p1 !== null ? f.p1 : myNum(x.r1);
    if (r === null) return;
    rets.push(r);
    if (best === null || r > best) { best = r; bestName = String(x.name); }
  });
  var avg = rets.length ? rets.reduce(function (a, b) { return a + b; }, 0) / rets.length : null;
  var none = cnt === 0;
  myCards([none ? '-' : String(cnt), none || n === 0 ? '-' : Math.round(wins / n * 100) + '%',
           none || avg === null ? '-' : myRetText(avg), none || best === null ? '-' : myRetText(best)],
          ['체크한 종목', n > 0 ? wins + '승 ' + (n - wins) + '패' : '-', '내 매매 기준', best === null ? '-' : bestName]);

  var head = document.getElementById('myH'), body = document.getElementById('myB');
  if (head) head.innerHTML = '<tr>' + MY_HEAD.map(function (c) { return '<th>' + c + '</th>'; }).join('') + '</tr>';
  if (!body) return;
  if (none) {
    body.innerHTML = '<tr><td colspan="15"><div class="my-empty">☑<br><b>수익률 집계</b> 탭에서<br>' +
                     '종목을 체크하면 여기에 표시됩니다</div></td></tr>';
    return;
  }
  window._myOverrides = map;
  window._mySelected = shown;
  var html = '';
  for (var i = 0; i < cnt; i++) html += myRowHtml(shown[i], i, myTableKey(shown[i]), ovs[i]);
  body.innerHTML = html;
  if (window._settingsFontSize && typeof applyColVisibility === 'function')
    applyColVisibility(window._settingsFontSize / 13);
}

// The override file, asked for when the page has no override yet; it becomes
// the map only if the page still has none when the answer comes, and the tab
// is drawn again with it while it is shown.
function myAskOverrides() {
  B.onLoadOverrides(function (text) {
    var m;
    try { m = JSON.parse(text === '' ? '{}' : text); } catch (e) { return; }
    if (!myIsMap(m)) return;
    var cur = window._myOverrides;
    if (myIsMap(cur) && Object.keys(cur).length > 0) return;
    window._myOverrides = m;
    var pnl = document.getElementById('p-내 매매 집계');
    if (Object.keys(m).length > 0 && pnl && pnl.classList.contains('a')) renderMyTab();
  });
}

(function () {
  var body = document.getElementById('myB');
  if (body) body.addEventListener('click', function (e) {
    var tr = e.target.closest('tr.my-trade-row');
    if (tr && body.contains(tr) && typeof myToggleDrawer === 'function') myToggleDrawer(tr);
  });
  var bar = document.getElementById('myMonthBar');
  if (bar) bar.addEventListener('click', function (e) {
    var b = e.target.closest('.my-month-btn');
    if (b && bar.contains(b)) setMyMonth(b.getAttribute('data-m'));
  });
  function on(id, name) {
    var el = document.getElementById(id);
    if (el) el.addEventListener('click', function () { if (typeof window[name] === 'function') window[name](); });
  }
  on('myBuyCalcBtn', 'openBuyCalc');
  on('myAvgCalcBtn', 'openAvgCalc');
  on('myJournalBtn', 'openJournal');
  on('myBackBtn', 'goBackToProfit');
})();
