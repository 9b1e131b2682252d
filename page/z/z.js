// The Z signal: the graded rule set, the grade descriptions, the Z tab and
// the popup that explains one signal. Statistics come from the program as
// window._zStats; until then, and for grades it lacks, the built-in figures
// apply.

// Grades in rule order: condition on the reference weekday and the figures,
// built-in sample, win rate and label. No rule gives grade 10.
var Z_RULES = [
  [1, function (s, d) { return s.m_cap < 100000 && s.rate >= 15 && s.rate < 20 && d.monTue; }, 10, 100, '중소형 + 등락 15~20% + 월/화'],
  [2, function (s, d) { return s.rate >= 15 && s.rate < 20 && d.monTue; }, 12, 100, '등락 15~20% + 월/화'],
  [3, function (s, d) { return s.m_cap >= 100000 && d.monTue; }, 5, 100, '시총 10조↑ + 월/화'],
  [4, function (s, d) { return s.m_cap >= 30000 && s.m_cap < 100000 && d.monTue; }, 10, 90, '시총 3~10조 + 월/화'],
  [5, function (s, d) { return d.monTue && s.rate >= 10 && s.value >= 5000; }, 50, 88, '월/화 + 등락 10%↑ + 거래대금 5000억↑'],
  [6, function (s, d) { return d.monTue && s.t_s >= 5; }, 57, 87.7, '월/화 + 5점 이상'],
  [7, function (s, d) { return s.m_cap < 100000 && s.rate >= 25 && d.wedFri; }, 10, 90, '중소형 + 등락 25%↑ + 수/목/금'],
  [8, function (s, d) { return s.rate >= 25 && d.wedFri; }, 21, 90.5, '등락 25%↑ + 수/목/금'],
  [9, function (s, d) { return d.thu && s.value >= 10000 && s.rate >= 15; }, 12, 91.7, '거래대금 1조↑ + 등락 15%↑ + 목요일'],
  [11, function (s, d) { return d.wedFri && s.value >= 10000 && s.rate >= 15; }, 39, 82.1, '거래대금 1조↑ + 등락 15%↑ + 수/목/금'],
  [12, function (s, d) { return s.m_cap >= 30000 && s.m_cap < 100000 && d.wedFri; }, 20, 80, '시총 3~10조 + 수/목/금']
];

// The page's own markup: never holds text from a server.
var Z_DESC = {
  1: '시가총액 1천억 미만 종목이 <b>월·화요일</b>에 등락률 <b>15~20%</b>를 보였을 때 승률이 높았어요.',
  2: '<b>월·화요일</b>에 등락률 <b>15~20%</b>를 보인 종목의 승률이 높았어요.',
  3: '시가총액 <b>10조 이상</b> 종목이 <b>월·화요일</b>에 포착됐을 때 승률이 높았어요.',
  4: '시가총액 <b>3~10조</b> 종목이 <b>월·화요일</b>에 포착됐을 때 승률이 높았어요.',
  5: '<b>월·화요일</b>에 등락률 <b>10% 이상</b>이면서 거래대금 <b>5천억 이상</b>인 종목의 승률이 높았어요.',
  6: '<b>총점 5점 이상</b> 종목이 <b>월·화요일</b>에 포착됐을 때 승률이 높았어요.',
  7: '시가총액 1천억 미만 종목이 <b>수·목·금요일</b>에 등락률 <b>25% 이상</b>을 보였을 때 승률이 높았어요.',
  8: '<b>수·목·금요일</b>에 등락률 <b>25% 이상</b>을 보인 종목의 승률이 높았어요.',
  9: '<b>목요일</b>에 거래대금 <b>1조 이상</b>이면서 등락률 <b>15% 이상</b>인 종목의 승률이 높았어요.',
  10: '<b>수·목·금요일</b>에 등락률 <b>25~30%</b>이면서 <b>주력 영역</b>으로 포착된 종목의 승률이 높았어요.',
  11: '<b>수·목·금요일</b>에 거래대금 <b>1조 이상</b>이면서 등락률 <b>15% 이상</b>인 종목의 승률이 높았어요.',
  12: '시가총액 <b>3~10조</b> 종목이 <b>수·목·금요일</b>에 포착됐을 때 승률이 높았어요.'
};

function zGradeDesc(grade) {
  return Object.prototype.hasOwnProperty.call(Z_DESC, grade) ? Z_DESC[grade] : '';
}

// The weekday the rules use (1 Monday .. 5 Friday): before 09:00 the day
// before counts, and Saturday and Sunday count as Friday.
function zRefWeekday() {
  var now = new Date();
  var w = now.getDay();
  if (now.getHours() < 9) w = (w + 6) % 7;
  return w === 0 || w === 6 ? 5 : w;
}

function zDayGroups(w) {
  return {day: w, monTue: w === 1 || w === 2, wedFri: w >= 3 && w <= 5, thu: w === 4};
}

function zDayName(w) { return '일월화수목금토'.charAt(w) + '요일'; }

function zNum(v) {
  var n = parseFloat(v);
  return isFinite(n) ? n : 0;
}
function zInt(v) {
  var n = parseInt(v, 10);
  return isFinite(n) ? n : 0;
}

// A grade's entry of the loaded statistics, when it is an object.
function zStatOf(grade) {
  var st = window._zStats;
  if (!st || typeof st !== 'object') return null;
  var e = Object.prototype.hasOwnProperty.call(st, String(grade)) ? st[String(grade)] : null;
  return e && typeof e === 'object' ? e : null;
}

function zStatsLoaded() {
  var st = window._zStats;
  return !!st && typeof st === 'object' && Object.keys(st).length > 0;
}

// The program tells the tab when its last request for the statistics brought
// none (refused, failed, or an answer without statistics) and when a new one
// starts. Until statistics have come once, the tab shows the failure in place
// of its loading view; statistics that came earlier stay in use.
var _zLoadFailed = false;

function zRedrawIfShown() {
  var pnl = document.getElementById('p-Z분석');
  if (pnl && pnl.classList.contains('a')) renderZTab();
}

function zStatsLoadFailed() {
  if (_zLoadFailed) return;
  _zLoadFailed = true;
  if (!zStatsLoaded()) zRedrawIfShown();
}

function zStatsLoading() {
  if (!_zLoadFailed) return;
  _zLoadFailed = false;
  if (!zStatsLoaded()) zRedrawIfShown();
}

function getAiPick(stock) {
  stock = stock || {};
  var s = {rate: zNum(stock.rate), value: zNum(stock.value), m_cap: zNum(stock.m_cap), t_s: zInt(stock.t_s)};
  var d = zDayGroups(zRefWeekday());
  for (var i = 0; i < Z_RULES.length; i++) {
    var r = Z_RULES[i];
    if (!r[1](s, d)) continue;
    var e = zStatOf(r[0]);
    if (e && e.sample !== undefined && e.sample !== null && e.wr !== undefined && e.wr !== null) {
      var reason = e.reason !== undefined && e.reason !== null && e.reason !== '' ? e.reason : r[4];
      return {grade: r[0], sample: e.sample, wr: e.wr, reason: reason};
    }
    return {grade: r[0], sample: r[2], wr: r[3], reason: r[4]};
  }
  return null;
}

// ---- the tab ----------------------------------------------------------------

// A win rate with one decimal; a value that is no number is shown as it came.
function zPct1(v) {
  var n = Number(v);
  return v !== null && v !== '' && isFinite(n) ? n.toFixed(1) : String(v);
}

function zEl(tag, cls, text) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function zHeader(body) {
  var h = zEl('div', 'z-head');
  h.appendChild(zEl('span', 'z-badge', 'Z 분석'));
  h.appendChild(zEl('span', 'z-sub', 'vu가 오늘 포착한 고승률 종목'));
  body.appendChild(h);
}

function zNotice(body, main, sub) {
  var box = zEl('div', 'z-empty');
  box.appendChild(zEl('div', 'z-empty-main', main));
  box.appendChild(zEl('div', 'z-empty-sub', sub));
  body.appendChild(box);
}

function zCard(it) {
  var p = it.pick;
  var card = zEl('div', 'z-card' + (zNum(p.wr) >= 80 ? ' z-hi' : ''));
  card.setAttribute('data-reason', p.reason === undefined || p.reason === null ? '' : String(p.reason));
  card.setAttribute('data-sample', p.sample === undefined || p.sample === null ? '' : String(p.sample));
  card.setAttribute('data-wr', p.wr === undefined || p.wr === null ? '' : String(p.wr));
  card.addEventListener('click', function () { zCardClick(card); });

  var top = zEl('div', 'z-card-top');
  var left = zEl('div', 'z-card-left');
  var x = it.x || {};
  var nm = zEl('div', 'z-card-nm', x.name === undefined || x.name === null ? '' : String(x.name));
  nm.style.color = lookShade(it.isMajor ? '#f87171' : '#818cf8');
  left.appendChild(nm);
  var rate = zNum(x.rate);
  left.appendChild(zEl('div', 'z-card-meta', (rate > 0 ? '+' : '') + rate.toFixed(2) + '% · ' +
                                            (it.zone === undefined || it.zone === null ? '' : String(it.zone))));
  top.appendChild(left);
  var right = zEl('div', 'z-card-right');
  right.appendChild(zEl('div', 'z-card-lbl', '예상 승률'));
  right.appendChild(zEl('div', 'z-card-wr', zPct1(p.wr) + '%'));
  top.appendChild(right);
  card.appendChild(top);

  var desc = zEl('div', 'z-card-desc');
  desc.innerHTML = zGradeDesc(p.grade);  // the page's own markup
  desc.appendChild(document.createTextNode(' '));
  desc.appendChild(zEl('span', 'z-muted', '(과거 ' + p.sample + '건)'));
  card.appendChild(desc);
  return card;
}

function renderZTab() {
  var body = document.getElementById('zTabBody');
  if (!body) return;
  body.textContent = '';
  zHeader(body);
  if (!zStatsLoaded()) {
    if (_zLoadFailed) zNotice(body, '통계 데이터를 불러오지 못했어요.', '실시간 분석을 다시 켜면 다시 불러와요.');
    else zNotice(body, '통계 데이터를 불러오는 중이에요...', '잠시만 기다려 주세요.');
    return;
  }
  var w = zRefWeekday(), dayName = zDayName(w);

  var items = (window._lastRtItems || []).filter(function (it) { return it && it.pick; });
  items.forEach(function (it) {
    var p = getAiPick(it.x);
    if (p) it.pick = p;
  });
  items = items.map(function (it, i) { return {it: it, i: i}; }).sort(function (a, b) {
    var ma = a.it.isMajor ? 0 : 1, mb = b.it.isMajor ? 0 : 1;
    if (ma !== mb) return ma - mb;
    var d = zNum(b.it.pick.wr) - zNum(a.it.pick.wr);
    return d !== 0 ? d : a.i - b.i;
  }).map(function (o) { return o.it; });

  body.appendChild(zEl('div', 'z-intro', '과거 같은 조건의 종목들이 보인 성과를 바탕으로 예상 승률을 계산했어요.'));
  if (!items.length) {
    zNotice(body, '아직 오늘 포착된 Z신호 종목이 없어요.', '실시간 분석을 켜면 조건에 맞는 종목이 여기에 표시됩니다.');
    return;
  }

  var major = items.filter(function (it) { return it.isMajor; }).length, other = items.length - major;
  var best = 0;
  items.forEach(function (it) { best = Math.max(best, zNum(it.pick.wr)); });

  var strip = zEl('div', 'z-strip');
  [['오늘 요일', dayName, ''], ['포착 종목', items.length + '개', 'z-grn'],
   ['주력 / 매매', major + ' / ' + other, ''], ['최고 예상승률', best.toFixed(1) + '%', 'z-grn']].forEach(function (c) {
    var b = zEl('div', 'z-box');
    b.appendChild(zEl('div', 'z-box-lbl', c[0]));
    b.appendChild(zEl('div', 'z-box-val' + (c[2] ? ' ' + c[2] : ''), c[1]));
    strip.appendChild(b);
  });
  body.appendChild(strip);

  var pct = Math.round(major / items.length * 100);
  var bar = zEl('div', 'z-bar');
  if (major > 0) {
    var pm = zEl('div', 'z-bar-part', '주력 ' + major);
    pm.style.width = pct + '%';
    pm.style.background = lookShade('#f87171');  // under white text
    bar.appendChild(pm);
  }
  if (other > 0) {
    var pt = zEl('div', 'z-bar-part', '매매 ' + other);
    pt.style.width = (100 - pct) + '%';
    pt.style.background = lookShade('#818cf8');
    bar.appendChild(pt);
  }
  body.appendChild(bar);
  body.appendChild(zEl('div', 'z-bar-note', major > other ? '오늘은 주력 영역 비중이 높아요.'
    : major === 0 ? '오늘은 모두 매매 영역이에요.' : '오늘은 매매 영역 비중이 높아요.'));

  var list = zEl('div', 'z-cards');
  items.slice(0, 2).forEach(function (it) { list.appendChild(zCard(it)); });
  body.appendChild(list);
  if (items.length > 2) {
    var more = zEl('div', 'z-cards z-more');
    more.id = 'zMoreBox';
    more.style.display = 'none';
    items.slice(2).forEach(function (it) { more.appendChild(zCard(it)); });
    body.appendChild(more);
    var btn = zEl('button', 'z-more-btn', '나머지 ' + (items.length - 2) + '개 종목 더 보기 ▾');
    btn.id = 'zMoreBtn';
    btn.setAttribute('data-n', String(items.length - 2));
    btn.addEventListener('click', zToggleMore);
    body.appendChild(btn);
  }

  // The day's best combination, from the loaded statistics alone.
  var grades = w <= 2 ? [1, 2, 3, 4, 5, 6] : [7, 8, 9, 10, 11, 12];
  var top = null, topWr = 0;
  grades.forEach(function (g) {
    var e = zStatOf(g);
    if (!e) return;
    var v = zNum(e.wr);
    if (top === null || v > topWr) { top = g; topWr = v; }
  });
  if (top !== null) {
    var key = zEl('div', 'z-key');
    key.appendChild(zEl('div', 'z-key-head', '오늘의 핵심'));
    var line = zEl('div', 'z-key-txt');
    line.appendChild(document.createTextNode('오늘은 '));
    line.appendChild(zEl('b', '', dayName));
    line.appendChild(document.createTextNode('로, '));
    var desc = zEl('span');
    desc.innerHTML = zGradeDesc(top);  // the page's own markup
    line.appendChild(desc);
    var wr = zStatOf(top).wr;
    if (wr !== undefined && wr !== null && wr !== '' && isFinite(Number(wr))) {
      line.appendChild(document.createTextNode(' '));
      line.appendChild(zEl('b', 'z-grn', '(' + Number(wr).toFixed(1) + '%)'));
    }
    key.appendChild(line);
    body.appendChild(key);
  }
}

function zToggleMore() {
  var box = document.getElementById('zMoreBox'), btn = document.getElementById('zMoreBtn');
  if (!box || !btn) return;
  if (box.style.display === 'none') {
    box.style.display = '';
    btn.textContent = '접기 ▴';
  } else {
    box.style.display = 'none';
    btn.textContent = '나머지 ' + btn.getAttribute('data-n') + '개 종목 더 보기 ▾';
  }
}

function zCardClick(el) {
  var reason = el.getAttribute('data-reason'), sample = el.getAttribute('data-sample'), wr = el.getAttribute('data-wr');
  openAiPickPopup(reason === null ? '' : reason, sample ? sample : '0', wr ? wr : '0');
}

// ---- the popup --------------------------------------------------------------

function zBuildPopup() {
  var ov = document.getElementById('aiPickOverlay');
  if (ov) return ov;
  ov = zEl('div', 'aip-overlay');
  ov.id = 'aiPickOverlay';
  var card = zEl('div', 'aip-card');
  var close = zEl('button', 'aip-close', '✕');
  close.id = 'aiPickCloseBtn';
  card.appendChild(close);

  var head = zEl('div', 'aip-head');
  head.appendChild(zEl('div', 'aip-kicker', 'AI vu · Z 신호'));
  var title = zEl('div', 'aip-title');
  title.id = 'aiPickTitle';
  head.appendChild(title);
  card.appendChild(head);

  var figs = zEl('div', 'aip-figs');
  [['aiPickWr', '종합 승률'], ['aiPickSample', '통계 샘플']].forEach(function (f) {
    var b = zEl('div', 'aip-fig');
    var v = zEl('div', 'aip-fig-val');
    v.id = f[0];
    b.appendChild(v);
    b.appendChild(zEl('div', 'aip-fig-lbl', f[1]));
    figs.appendChild(b);
  });
  card.appendChild(figs);

  var steps = zEl('div', 'aip-steps');
  [['✓', '', '분석 시작'], ['✓', 'aip-win', null, 'aiPickWinLbl'], ['!', 'aip-loss', null, 'aiPickLossLbl']]
    .forEach(function (s, i) {
      if (i) steps.appendChild(zEl('span', 'aip-step-line'));
      var st = zEl('div', 'aip-step ' + s[1]);
      st.appendChild(zEl('span', 'aip-step-mark', s[0]));
      var lbl = zEl('span', 'aip-step-lbl', s[2] === null ? '' : s[2]);
      if (s[3]) lbl.id = s[3];
      st.appendChild(lbl);
      steps.appendChild(st);
    });
  card.appendChild(steps);

  var note = zEl('div', 'aip-note');
  note.id = 'aiPickReason';
  card.appendChild(note);

  ov.appendChild(card);
  ov.addEventListener('click', function (e) { if (e.target === ov) ov.style.display = 'none'; });
  close.addEventListener('click', function () { ov.style.display = 'none'; });
  document.body.appendChild(ov);
  return ov;
}

function openAiPickPopup(reason, sample, wr) {
  var ov = zBuildPopup();
  var wrN = zNum(wr), n = zInt(sample);
  var wins = Math.floor(n * wrN / 100 + 0.5), losses = n - wins;
  var sampleT = String(sample), wrT = String(wr);
  document.getElementById('aiPickTitle').textContent = 'vu의 탑픽 종목입니다';
  document.getElementById('aiPickWinLbl').textContent = wins + '건 수익';
  document.getElementById('aiPickLossLbl').textContent = losses + '건 손실';
  document.getElementById('aiPickSample').textContent = sampleT + '건';
  document.getElementById('aiPickWr').textContent = wrT + '%';

  var note = document.getElementById('aiPickReason');
  note.textContent = '';
  var lines = [];
  for (var i = 0; i < 4; i++) lines.push(note.appendChild(zEl('div', 'aip-note-line')));
  var t = function (s) { return document.createTextNode(s); };
  lines[0].appendChild(t('AI vu가 통계 데이터로 파악한 탑픽입니다.'));
  lines[1].appendChild(t('동일 조합 '));
  lines[1].appendChild(zEl('b', 'aip-lilac', sampleT + '건'));
  lines[1].appendChild(t(' 분석 기준 — 승률 '));
  lines[1].appendChild(zEl('b', 'aip-lilac', wrT + '%'));
  lines[1].appendChild(t('.'));
  lines[2].appendChild(t('과거 동일 조합에서 수집한 '));
  lines[2].appendChild(zEl('b', 'aip-lilac', sampleT + '건'));
  lines[2].appendChild(t('의 데이터 중'));
  if (wrN >= 100) {
    lines[3].appendChild(t('단 한 건도 실패 없이 승률 ' + wrT + '%' + '를 달성했습니다.'));
  } else {
    lines[3].appendChild(zEl('span', 'aip-win-t', wins + '건 수익'));
    lines[3].appendChild(t(' / '));
    lines[3].appendChild(zEl('span', 'aip-loss-t', losses + '건 손실'));
    lines[3].appendChild(t('을 기록한 구조입니다.'));
  }
  ov.style.display = 'flex';
}
