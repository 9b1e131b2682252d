// The statistics tab: five win-rate cards with their detail views, four
// advice cells with an explanation behind each, the weekday view and the
// target-return simulator. The cards and the advice come from the program's
// list; the weekday view and the simulator re-read the profit tab's rows
// (_pfRows). Everything is drawn afresh on every call.

var ST_ZONE_MAJOR = '주력 영역', ST_ZONE_TRADE = '매매 영역';
var ST_COLOR = {overall: '#a78bfa', major: '#f87171', trade: '#818cf8', day1: '#06b6d4', day2: '#10b981'};
var ST_WIN = '#fb7185', ST_LOSS = '#60a5fa';

window._stDetailKey = null;
var _stInsightType = null;  // the open explanation, or null
var _stRefreshTimer = null;

// ---- figures ---------------------------------------------------------------

function stCount(v) {
  var n = Number(v);
  return isFinite(n) ? n : 0;
}

// A figure record as the page uses it; a missing record counts nothing.
function stFig(rec, label) {
  rec = rec || {};
  var rate = typeof rec.rate === 'string' && rec.rate !== '' ? rec.rate : '-';
  return {label: typeof rec.label === 'string' ? rec.label : label, total: stCount(rec.total),
          wins: stCount(rec.wins), rate: rate};
}

// wins / total in percent to one decimal, halves up; 0 without picks.
function stPct(w, t) { return t > 0 ? Math.round(w / t * 1000) / 10 : 0; }

// wins / total as a whole percent, halves up; 0 without picks.
function stWhole(f) { return f.total > 0 ? Math.round(f.wins / f.total * 100) : 0; }

// The number in a rate text; 0 for "-" or anything unreadable.
function stRateNum(f) {
  var n = parseFloat(f.rate);
  return isFinite(n) ? n : 0;
}

// A day figure made by the page from the two size classes.
function stSum(a, b, label) {
  var t = a.total + b.total, w = a.wins + b.wins;
  return {label: label, total: t, wins: w, rate: t > 0 ? stPct(w, t) + '%' : '-'};
}

// Finds the records of the list by type and label.
function stFind(list) {
  var found = {};
  (Array.isArray(list) ? list : []).forEach(function (r) {
    if (!r || typeof r !== 'object') return;
    if (r.type === 'header') { found.overall = r; return; }
    var label = typeof r.label === 'string' ? r.label : '';
    var trimmed = label.trim();
    if (trimmed === '주력 영역 전체') found.major = r;
    else if (label.indexOf('주력 - 중소형') >= 0) found.majorSmall = r;
    else if (label.indexOf('주력 - 대형') >= 0) found.majorBig = r;
    else if (trimmed === '매매 영역 전체') found.trade = r;
    else if (label.indexOf('매매 - 중소형') >= 0) found.tradeSmall = r;
    else if (label.indexOf('매매 - 대형') >= 0) found.tradeBig = r;
    else if (label.indexOf('중소형 - 1일차') >= 0) found.smallD1 = r;
    else if (label.indexOf('중소형 - 2일차') >= 0) found.smallD2 = r;
    else if (label.indexOf('대형 - 1일차') >= 0) found.bigD1 = r;
    else if (label.indexOf('대형 - 2일차') >= 0) found.bigD2 = r;
  });
  var s = {
    overall: stFig(found.overall, '전 체  승 률'),
    major: stFig(found.major, '주력 영역 전체'),
    majorSmall: stFig(found.majorSmall, '    주력 - 중소형'),
    majorBig: stFig(found.majorBig, '    주력 - 대형'),
    trade: stFig(found.trade, '매매 영역 전체'),
    tradeSmall: stFig(found.tradeSmall, '    매매 - 중소형'),
    tradeBig: stFig(found.tradeBig, '    매매 - 대형'),
    smallD1: stFig(found.smallD1, '중소형 - 1일차'),
    smallD2: stFig(found.smallD2, '중소형 - 2일차'),
    bigD1: stFig(found.bigD1, '대형 - 1일차'),
    bigD2: stFig(found.bigD2, '대형 - 2일차')
  };
  s.d1 = stSum(s.smallD1, s.bigD1, '1일차 전체');
  s.d2 = stSum(s.smallD2, s.bigD2, '2일차 전체');
  return s;
}

// The figures the page holds, or empty ones before the first list.
function stDataOrEmpty() { return window._stData || stFind([]); }

// ---- small DOM helpers -------------------------------------------------------

function stEl(tag, cls, text) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined && text !== null) e.textContent = text;
  return e;
}

function stShow(id, display) {
  var e = document.getElementById(id);
  if (e) e.style.display = display;
}

// "#rrggbb" at opacity a.
function stAlpha(hex, a) {
  var n = parseInt(hex.slice(1), 16);
  return 'rgba(' + (n >> 16 & 255) + ',' + (n >> 8 & 255) + ',' + (n & 255) + ',' + a + ')';
}

// ---- cards -------------------------------------------------------------------

var ST_CARD_FIG = {overall: 'overall', major: 'major', trade: 'trade', day1: 'd1', day2: 'd2'};
var ST_CARD_ITEMS = {
  overall: [['주력', 'major', '#f87171'], ['매매', 'trade', '#818cf8'], ['1일차', 'd1', '#06b6d4'],
            ['2일차', 'd2', '#10b981']],
  major: [['중소형', 'majorSmall'], ['대형', 'majorBig']],
  trade: [['중소형', 'tradeSmall'], ['대형', 'tradeBig']],
  day1: [['중소형', 'smallD1'], ['대형', 'bigD1']],
  day2: [['중소형', 'smallD2'], ['대형', 'bigD2']]
};

function stFillCards(s) {
  Object.keys(ST_CARD_FIG).forEach(function (key) {
    var f = s[ST_CARD_FIG[key]];
    var rate = document.getElementById('st-rate-' + key), wins = document.getElementById('st-wins-' + key);
    var bar = document.getElementById('st-bar-' + key), det = document.getElementById('st-det-' + key);
    if (rate) rate.textContent = f.rate;
    if (wins) wins.textContent = f.total + '건 · ' + f.wins + '승 ' + (f.total - f.wins) + '패';
    if (bar) bar.style.width = Math.max(0, Math.min(100, stRateNum(f))) + '%';
    if (det) {
      det.textContent = '';
      ST_CARD_ITEMS[key].forEach(function (it) {
        var item = stEl('span', 'st-di', it[0] + ' ');
        var b = stEl('b', null, s[it[1]].rate);
        b.style.color = it[2] ? lookShade(it[2]) : 'var(--t2)';
        item.appendChild(b);
        det.appendChild(item);
      });
    }
  });
}

// ---- advice cells ------------------------------------------------------------

function stZoneColor(zone) { return zone === ST_ZONE_MAJOR ? '#f87171' : '#818cf8'; }
function stOtherZone(zone) { return zone === ST_ZONE_MAJOR ? ST_ZONE_TRADE : ST_ZONE_MAJOR; }
function stDayColor(day) { return day === '1일차' ? '#06b6d4' : '#10b981'; }

// The candidates of the caution cell, in the order they are looked at.
function stCandidates(s) {
  return [['매매 중소형', s.tradeSmall], ['매매 대형', s.tradeBig], ['주력 중소형', s.majorSmall],
          ['주력 대형', s.majorBig]];
}

// Each cell: {type, tag, tagColor, l1: [text or {b: text}], l1Color, l2, l2Color}.
function stInsightCells(s) {
  var cells = [];

  // 1: where to put the weight.
  var c1 = {type: 'zone', tag: '집중하세요!', tagColor: '#ef4444'};
  var mj = s.major, tr = s.trade;
  if (mj.total <= 3 || tr.total <= 3) {
    var lowMajor = mj.total <= 3;
    var low = lowMajor ? mj : tr, high = lowMajor ? tr : mj;
    var highZone = lowMajor ? ST_ZONE_TRADE : ST_ZONE_MAJOR;
    if (high.total > 3) {
      c1.l1 = [highZone + '은 승률이 ' + stWhole(high) + '%예요!'];
      c1.l1Color = stZoneColor(highZone);
      c1.l2 = stOtherZone(highZone) + ' 데이터가 아직 부족해요 (' + low.total + '건). 매매가 더 쌓이면 정확도가 올라가요!';
    } else {
      c1.l1 = ['데이터 축적 중이에요'];
      c1.l2 = '매매가 조금 더 쌓이면 분석이 가능해요!';
    }
  } else {
    var sm = stRateNum(mj) * Math.log(mj.total + 1), st = stRateNum(tr) * Math.log(tr.total + 1);
    var zone = st > sm ? ST_ZONE_TRADE : ST_ZONE_MAJOR;
    c1.l1 = [zone + '은 승률이 ' + stWhole(zone === ST_ZONE_MAJOR ? mj : tr) + '%예요!'];
    c1.l1Color = stZoneColor(zone);
    c1.l2 = '통계 데이터도 쌓여 신뢰도가 높습니다! 이 영역에 비중을 높이세요!';
  }
  cells.push(c1);

  // 2: which day to sell on.
  var c2 = {type: 'day', tag: '매도는 이렇게 해보세요', tagColor: '#06b6d4'};
  var r1 = stRateNum(s.d1), r2 = stRateNum(s.d2), diff = Math.abs(r1 - r2);
  var day = r1 >= r2 ? '1일차' : '2일차', d = Math.round(diff);
  if (s.d1.total < 3 && s.d2.total < 3) {
    c2.l1 = ['일차별 데이터가 부족해요'];
    c2.l2 = '매매가 더 쌓이면 청산 전략을 제안해드려요!';
  } else if (diff < 10) {
    c2.l1 = ['1일차·2일차 차이가 미미해요'];
    c2.l2 = '종목별로 개별 판단을 권장해요';
  } else if (diff < 20) {
    c2.l1 = [day + '에 매도하는게 다소 유리해요!'];
    c2.l1Color = stDayColor(day);
    c2.l2 = '차이 ' + d + '% · 참고 수준이에요';
  } else {
    c2.l1 = [day + '에 매도하는게 수익낼 확률이 높아요!'];
    c2.l1Color = stDayColor(day);
    c2.l2 = '차이 ' + d + '% · 통계적으로 유의미한 신호예요!';
  }
  cells.push(c2);

  // 3: groups to be careful with, by their rate numbers.
  var c3 = {type: 'warn', tag: '주의하세요!', tagColor: '#fbbf24'};
  var cands = stCandidates(s).filter(function (c) { return c[1].total >= 3; });
  var below50 = cands.filter(function (c) { return stRateNum(c[1]) < 50; })[0];
  var below70 = cands.filter(function (c) { return stRateNum(c[1]) < 70; })[0];
  if (below50) {
    c3.l1 = ['⚠ ' + below50[0] + ' 승률이 ' + stWhole(below50[1]) + '%예요!'];
    c3.l1Color = '#ef4444';
    c3.l2 = '50% 미만이에요! 이 구간 진입은 자제하세요!';
    c3.l2Color = '#f87171';
  } else if (below70) {
    c3.l1 = [below70[0] + ' 승률이 ' + stWhole(below70[1]) + '%예요'];
    c3.l1Color = '#fbbf24';
    c3.l2 = '70% 미만이에요. 선별적으로 진입을 권장해요';
  } else {
    c3.l1 = ['✓ 현재 주의구간은 없습니다!'];
    c3.l1Color = '#10b981';
    c3.l2 = '전 구간이 안정적이에요!';
  }
  cells.push(c3);

  // 4: how much there is to go on.
  var n = s.overall.total;
  var c4 = {type: 'data', tag: '데이터 현황', tagColor: '#b0bec5', l1: ['총 ', {b: n + '건'}, '이 집계되었어요']};
  if (n < 10) { c4.l2 = '데이터가 부족해요! 매매가 더 쌓여야 정확도가 올라가요!'; c4.l2Color = '#ef4444'; }
  else if (n < 50) { c4.l2 = '데이터가 쌓이는 중이에요! 참고용으로 활용하세요'; c4.l2Color = '#b0bec5'; }
  else if (n < 100) { c4.l2 = '어느정도 신뢰할 수 있어요! 통계가 의미있는 수준이에요'; c4.l2Color = '#fbbf24'; }
  else { c4.l2 = '충분한 데이터가 쌓였어요! 높은 신뢰도로 활용 가능해요!'; c4.l2Color = '#10b981'; }
  cells.push(c4);
  return cells;
}

function stRenderInsights(s) {
  var grid = document.getElementById('st-insight-grid');
  if (!grid) return;
  grid.textContent = '';
  stInsightCells(s).forEach(function (c) {
    var cell = stEl('div', 'st-ic');
    cell.setAttribute('data-type', c.type);
    var tag = stEl('span', 'st-ic-tag', c.tag);
    tag.style.color = lookShade(c.tagColor);
    tag.style.background = stAlpha(c.tagColor, 0.12);
    tag.style.borderColor = stAlpha(c.tagColor, 0.3);
    var l1 = stEl('div', 'st-ic-l1');
    c.l1.forEach(function (p) { l1.appendChild(typeof p === 'string' ? document.createTextNode(p) : stEl('b', null, p.b)); });
    if (c.l1Color) l1.style.color = lookShade(c.l1Color);
    var l2 = stEl('div', 'st-ic-l2', c.l2);
    if (c.l2Color) l2.style.color = lookShade(c.l2Color);
    cell.appendChild(tag);
    cell.appendChild(l1);
    cell.appendChild(l2);
    cell.appendChild(stEl('span', 'st-ic-chip', '탭하면 분석 근거 보기'));
    cell.addEventListener('click', function () { stInsightShowDetail(c.type); });
    grid.appendChild(cell);
  });
}

// ---- explanations ------------------------------------------------------------

// {badge, badgeColor, title, value, valueColor, qs: [[question, answer, color]]}.
function stExplain(type, s) {
  if (type === 'zone') {
    var pm = stWhole(s.major), pt = stWhole(s.trade);
    var zone = pt > pm ? ST_ZONE_TRADE : ST_ZONE_MAJOR, other = stOtherZone(zone);
    var zf = zone === ST_ZONE_MAJOR ? s.major : s.trade, of = zone === ST_ZONE_MAJOR ? s.trade : s.major;
    var p = stWhole(zf), q = stWhole(of), n = of.total, diff = p - q, col = stZoneColor(zone);
    return {badge: '집중하세요!', badgeColor: col, title: zone + ' 집중 추천', value: p + '%', valueColor: col, qs: [
      ['Q. 왜 ' + zone + '을 추천하나요?',
       zone + ' 승률이 ' + other + '보다 ' + diff + '% 더 높아요! 통계적으로 ' + zone + '이 승률 우세인 상황입니다!', col],
      ['Q. ' + other + '은요?',
       n >= 5 ? other + ' 승률은 ' + q + '%예요. ' + zone + '보다는 낮지만 ' + other + '도 충분히 높은 승률을 유지중입니다!'
              : other + ' 데이터가 아직 부족해요 (' + n + '건). 10건 이상 쌓이면 정확한 비교가 가능해요!', col],
      ['Q. 어떻게 활용하나요?',
       '승률이 더 높은 ' + zone + '에 시드의 70%, ' + other + '에 30% 비중을 태우는 전략이 좋아보입니다! 물론 개별 종목 판단도 함께 고려하세요!', col]
    ]};
  }
  if (type === 'day') {
    var p1 = stWhole(s.d1), p2 = stWhole(s.d2);
    var day = p1 >= p2 ? '1일차' : '2일차', otherday = day === '1일차' ? '2일차' : '1일차';
    var dp = day === '1일차' ? p1 : p2, dq = day === '1일차' ? p2 : p1, dd = Math.abs(dp - dq);
    var dc = stDayColor(day), strong = dd >= 20;
    return {badge: '매도는 이렇게 해보세요', badgeColor: dc, title: day + ' 청산 ' + (strong ? '강력 권장' : '참고'),
            value: dp + '%', valueColor: dc, qs: [
      ['Q. 왜 ' + day + ' 청산인가요?',
       day + ' 승률이 ' + dp + '%로 ' + otherday + ' (' + dq + '%)보다 ' + dd + '% 더 높아요! ' + otherday +
       '까지 가는 경우 승률이 현저히 떨어집니다! ' + day + '에 상승이 나오지 않으면 손절도 고려하는게 좋아요!', dc],
      ['Q. ' + otherday + '는요?',
       otherday + ' 승률은 ' + dq + '%예요. ' + day + '보다 낮은 승률이에요. ' +
       (strong ? '차이가 ' + dd + '%로 통계적으로 매우 유의미한 신호예요! ' + day + ' 청산을 강력히 권장합니다!'
               : '차이가 ' + dd + '%로 참고 수준이에요. 종목 상황에 따라 유연하게 판단하세요.'), dc],
      ['Q. 어떻게 활용하나요?',
       '종가베팅 진입 후 ' + day + ' 목표가 도달 시 즉시 청산을 우선 고려하세요! 익일로 넘기지 않는 전략이 장기적으로 수익률에 유리합니다! 리스크 최소화 관점에서 당일 청산이 정답이에요!', dc]
    ]};
  }
  if (type === 'warn') {
    var qs = [['Q. 주의 구간이란?',
               '매매/주력 영역 중 승률이 50% 미만이거나 70% 미만인 구간을 위험 신호로 분류해요. 이 구간은 진입 전 한 번 더 신중하게 확인하세요!']];
    var warned = stCandidates(s).filter(function (c) { return c[1].total >= 3 && stWhole(c[1]) < 70; });
    warned.forEach(function (c) {
      var w = stWhole(c[1]);
      qs.push(['⚠ ' + c[0] + ' 주의! (' + w + '%)', '현재 승률이 ' + w + '%로 70% 미만이에요! 이 구간 진입은 신중하게 결정하세요!',
               '#f87171']);
    });
    if (warned.length === 0)
      qs.push(['✓ 현재 주의구간은 없습니다!',
               '모든 구간 승률이 70% 이상이에요! 특별히 피해야 할 구간이 없어요. 이 승률이 유지된다면 매매가 누적될수록 고정 수익 가능성이 높아집니다!',
               '#10b981']);
    qs.push(['Q. 어떻게 활용하나요?',
             '주의 구간 종목은 진입 전 한 번 더 확인하세요. 전 구간 안정적일 때는 전략대로 진행해도 좋아요! 승률이 70% 이상인 구간에서만 집중 매매하는게 장기적으로 유리합니다!']);
    return {badge: '주의하세요!', badgeColor: '#fbbf24', title: '구간별 위험도 분석', value: '현황 확인',
            valueColor: '#10b981', qs: qs};
  }
  if (type === 'data') {
    var cnt = s.overall.total, level, lc, now;
    if (cnt >= 100) {
      level = '높음'; lc = '#10b981';
      now = '충분한 데이터가 쌓였어요! 높은 신뢰도로 분석을 활용하세요!';
    } else if (cnt >= 50) {
      level = '어느정도'; lc = '#fbbf24';
      now = '어느정도 신뢰할 수 있어요! 통계가 의미있는 수준이에요. 조금 더 쌓이면 더 정확해져요!';
    } else if (cnt >= 10) {
      level = '쌓이는 중'; lc = '#06b6d4';
      now = '데이터가 쌓이는 중이에요! 아직 참고 단계이며 매매가 더 쌓일수록 정확도가 올라가요!';
    } else {
      level = '부족'; lc = '#ef4444';
      now = '데이터가 부족해요! 매매가 더 쌓여야 정확도가 올라가요. 설치 초반에는 감안하고 활용하세요!';
    }
    return {badge: '데이터 현황', badgeColor: '#b0bec5', title: '총 ' + cnt + '건 집계되었어요', value: '신뢰도 ' + level,
            valueColor: lc, qs: [
      ['Q. 신뢰도 기준이 어떻게 되나요?',
       '10건 미만: 데이터 부족 / 10~49건: 데이터 쌓이는 중 / 50~99건: 어느정도 신뢰 가능 / 100건 이상: 높은 신뢰도로 활용 가능해요!'],
      ['Q. 지금 신뢰도는 어느 수준인가요?', '현재 ' + cnt + '건이 집계되었어요. ' + now],
      ['Q. 어떻게 활용하나요?',
       '신뢰도가 낮을수록 보조 참고용으로만 활용하고 개별 종목 분석에 더 비중을 두세요. 데이터가 100건 이상 쌓이면 이 분석의 신뢰도가 크게 높아집니다!']
    ]};
  }
  return null;
}

function stInsightShowDetail(type) {
  var box = document.getElementById('st-insight-detail');
  var ex = stExplain(type, stDataOrEmpty());
  if (!box || !ex) return;
  _stInsightType = type;
  box.textContent = '';
  var back = stEl('button', 'st-back st-back-ins', '← 돌아가기');
  back.addEventListener('click', function () { stBackInsight(); });
  box.appendChild(back);
  var head = stEl('div', 'st-ex-head');
  var badge = stEl('span', 'st-ex-badge', ex.badge);
  badge.style.color = lookShade(ex.badgeColor);
  badge.style.borderColor = ex.badgeColor;
  badge.style.background = stAlpha(ex.badgeColor, 0.1);
  head.appendChild(badge);
  head.appendChild(stEl('span', 'st-ex-title', ex.title));
  box.appendChild(head);
  var val = stEl('div', 'st-ex-val', ex.value);
  val.style.color = lookShade(ex.valueColor);
  box.appendChild(val);
  ex.qs.forEach(function (qa) {
    var q = stEl('div', 'st-ex-q');
    var qt = stEl('div', 'st-ex-qt', qa[0]);
    if (qa[2]) qt.style.color = lookShade(qa[2]);
    q.appendChild(qt);
    q.appendChild(stEl('div', 'st-ex-a', qa[1]));
    box.appendChild(q);
  });
  stShow('st-insight-grid', 'none');
  box.style.display = 'block';
}

function stBackInsight() {
  _stInsightType = null;
  stShow('st-insight-detail', 'none');
  if (!_stRefreshTimer) stShow('st-insight-grid', 'grid');
}

// The refresh button: a short "thinking" view while the program rebuilds the
// list; the grid comes back after 3 s whatever arrived meanwhile.
function stRefreshInsight() {
  var btn = document.getElementById('stInsightRefreshBtn');
  _stInsightType = null;
  stShow('st-insight-detail', 'none');
  stShow('st-insight-grid', 'none');
  stShow('stInsightLoading', 'flex');
  if (btn) {
    btn.style.transition = 'transform 0.5s ease';
    btn.style.transform = 'rotate(360deg)';
  }
  if (B) B.onRefreshStats();
  if (_stRefreshTimer) clearTimeout(_stRefreshTimer);
  _stRefreshTimer = setTimeout(function () {
    _stRefreshTimer = null;
    if (btn) btn.style.transform = 'rotate(0deg)';
    stShow('stInsightLoading', 'none');
    stShow('st-insight-grid', 'grid');
  }, 3000);
}

// ---- detail view -------------------------------------------------------------

var ST_DETAIL = {
  overall: {title: '전체 승률 상세', badge: '전체',
            cards: [['overall', '전체 승률', '#a78bfa'], ['major', '주력 영역', '#f87171'], ['trade', '매매 영역', '#818cf8']],
            groups: [[['overall', null, '#a78bfa']],
                     [['major', null, '#f87171'], ['majorSmall', '└ 중소형'], ['majorBig', '└ 대형']],
                     [['trade', null, '#818cf8'], ['tradeSmall', '└ 중소형'], ['tradeBig', '└ 대형']]]},
  major: {title: '주력 영역 상세', badge: '주력',
          cards: [['major', '주력 영역'], ['majorSmall', '중소형'], ['majorBig', '대형']],
          groups: [[['major'], ['majorSmall', '└ 중소형'], ['majorBig', '└ 대형']]]},
  trade: {title: '매매 영역 상세', badge: '매매',
          cards: [['trade', '매매 영역'], ['tradeSmall', '중소형'], ['tradeBig', '대형']],
          groups: [[['trade'], ['tradeSmall', '└ 중소형'], ['tradeBig', '└ 대형']]]},
  day1: {title: '1일차 승률 상세', badge: '1일차',
         cards: [['d1', '1일차 승률'], ['smallD1', '중소형'], ['bigD1', '대형']],
         groups: [[['d1'], ['smallD1', '└ 중소형 1일차'], ['bigD1', '└ 대형 1일차']]]},
  day2: {title: '2일차 승률 상세', badge: '2일차',
         cards: [['d2', '2일차 승률'], ['smallD2', '중소형'], ['bigD2', '대형']],
         groups: [[['d2'], ['smallD2', '└ 중소형 2일차'], ['bigD2', '└ 대형 2일차']]]}
};

// A row's name: its label without the leading tree marks, blanks and dots.
function stRowName(label) { return String(label).replace(/^[└ㄴ\s·]+/, ''); }

// A summary card of the detail view.
function stCard(label, f, color) {
  var p = stPct(f.wins, f.total);
  var card = stEl('div', 'st-dcard');
  card.style.setProperty('--c', color);
  card.appendChild(stEl('div', 'st-dcard-lbl', label));
  var v = stEl('div', 'st-dcard-val', p + '%');
  v.style.color = lookShade(color);
  card.appendChild(v);
  var bar = stEl('div', 'st-dcard-bar');
  var w = stEl('div', 'st-dcard-w'), l = stEl('div', 'st-dcard-l');
  w.style.width = p + '%';
  l.style.width = Math.round((100 - p) * 10) / 10 + '%';
  bar.appendChild(w);
  bar.appendChild(l);
  card.appendChild(bar);
  var counts = stEl('div', 'st-dcard-cnt');
  var wc = stEl('span', 'st-w', '승 ' + f.wins), lc = stEl('span', 'st-l', '패 ' + (f.total - f.wins));
  counts.appendChild(wc);
  counts.appendChild(lc);
  card.appendChild(counts);
  return card;
}

// One table row: name, count, wins, losses and a bar with the rate; `extra`
// (optional) is appended to the rate cell.
function stTableRow(name, total, wins, color, main, extra) {
  var losses = total - wins, p = stPct(wins, total);
  var tr = stEl('tr', main ? 'st-main-row' : 'st-sub-row');
  if (main) tr.style.background = stAlpha(color, 0.06);
  var nm = stEl('td', 'st-nm');
  if (main) {
    var dot = stEl('span', 'st-dot');
    dot.style.background = color;
    nm.appendChild(dot);
  }
  nm.appendChild(stEl('span', 'st-nm-t', name));
  tr.appendChild(nm);
  tr.appendChild(stEl('td', 'st-num', String(total)));
  tr.appendChild(stEl('td', 'st-num st-w', String(wins)));
  tr.appendChild(stEl('td', 'st-num ' + (losses > 0 ? 'st-l' : 'st-zero'), losses > 0 ? String(losses) : '0'));
  var rt = stEl('td', 'st-rt');
  var wrap = stEl('div', 'st-rt-wrap');
  var bar = stEl('div', 'st-mbar'), fill = stEl('div', 'st-mbar-fill');
  fill.style.width = p + '%';
  fill.style.background = color;
  bar.appendChild(fill);
  wrap.appendChild(bar);
  var pv = stEl('b', 'st-rt-v', p + '%');
  pv.style.color = lookShade(color);
  wrap.appendChild(pv);
  if (extra) wrap.appendChild(extra);
  rt.appendChild(wrap);
  tr.appendChild(rt);
  return tr;
}

function stMakeRow(label, f, color) { return stTableRow(stRowName(label), f.total, f.wins, color, true); }
function stMakeSubRow(label, f, color) { return stTableRow(stRowName(label), f.total, f.wins, color, false); }

function stShowDetail(key) {
  var def = ST_DETAIL[key];
  if (!def) return;
  var s = stDataOrEmpty(), color = ST_COLOR[key];
  var title = document.getElementById('stDetailTitle'), badge = document.getElementById('stDetailBadge');
  var cards = document.getElementById('stDetailCards'), body = document.getElementById('stDetailBody');
  if (title) title.textContent = def.title;
  if (badge) {
    badge.textContent = def.badge;
    badge.style.color = lookShade(color);
    badge.style.borderColor = color;
    badge.style.background = stAlpha(color, 0.1);
  }
  if (cards) {
    cards.textContent = '';
    def.cards.forEach(function (c) { cards.appendChild(stCard(c[1], s[c[0]], c[2] || color)); });
  }
  if (body) {
    body.textContent = '';
    def.groups.forEach(function (g) {
      var gc = g[0][2] || color;
      g.forEach(function (r, i) {
        var f = s[r[0]];
        body.appendChild(i === 0 ? stMakeRow(f.label, f, gc) : stMakeSubRow(r[1], f, gc));
      });
    });
  }
  stShow('stMain', 'none');
  stShow('stDetail', 'block');
  window._stDetailKey = key;
}

function stGoBack() {
  stShow('stDetail', 'none');
  stShow('stMain', 'block');
  window._stDetailKey = null;
}

// ---- simulator ---------------------------------------------------------------

var ST_SIM_BASE = 3;

// The leading number of a return text (its first "%" dropped); null when
// there is none.
function stSimParseRate(text) {
  if (text === undefined || text === null || text === '') return null;
  var n = parseFloat(String(text).replace('%', '').trim());
  return isFinite(n) ? n : null;
}

// A pick judged against a target return t: "승", "패" or null (undecided).
function stSimJudge(row, t) {
  var r1 = stSimParseRate(row.r1), r2 = stSimParseRate(row.r2);
  if (row.size === '중소형') {
    if (r1 === null) return null;
    return r1 >= t ? '승' : '패';
  }
  if (row.size === '대형') {
    if (r1 === null && r2 === null) return null;
    var best = r1 === null ? r2 : r2 === null ? r1 : Math.max(r1, r2);
    if (r2 !== null) return best >= t ? '승' : '패';
    return best >= t ? '승' : null;  // waits for day 2
  }
  return null;
}

// Decided picks of `rows` at t: {total, wins, losses}.
function stSimCalc(rows, t) {
  var total = 0, wins = 0;
  for (var i = 0; i < rows.length; i++) {
    var j = stSimJudge(rows[i], t);
    if (j === null) continue;
    total++;
    if (j === '승') wins++;
  }
  return {total: total, wins: wins, losses: total - wins};
}

// A simulator row with its change against the baseline target.
function stSimRow(label, cur, base, color, main) {
  var p = stPct(cur.wins, cur.total), p0 = stPct(base.wins, base.total);
  var diff = Math.round((p - p0) * 10) / 10;
  var delta;
  if (cur.total > 0 && diff > 0) delta = stEl('span', 'st-sim-d st-sim-up', '+' + diff + '%');
  else if (cur.total > 0 && diff < 0) delta = stEl('span', 'st-sim-d st-sim-down', diff + '%');
  else delta = stEl('span', 'st-sim-d st-sim-base', '기준');
  return stTableRow(label, cur.total, cur.wins, color, main, delta);  // the label as written
}

function stSimRender(t) {
  var rows = window._pfRows || [];
  var g = {mS: [], mB: [], tS: [], tB: []};
  for (var i = 0; i < rows.length; i++) {
    var r = rows[i];
    if (!r) continue;
    var zone = typeof r.zone === 'string' ? r.zone : '';
    var z = zone.indexOf('주력') >= 0 ? 'm' : zone.indexOf('매매') >= 0 ? 't' : '';
    var sz = r.size === '중소형' ? 'S' : r.size === '대형' ? 'B' : '';
    if (z && sz) g[z + sz].push(r);
  }
  function calc(list) { return [stSimCalc(list, t), stSimCalc(list, ST_SIM_BASE)]; }
  function sum(a, b) { return {total: a.total + b.total, wins: a.wins + b.wins, losses: a.losses + b.losses}; }
  var c = {mS: calc(g.mS), mB: calc(g.mB), tS: calc(g.tS), tB: calc(g.tB)};
  var m = [sum(c.mS[0], c.mB[0]), sum(c.mS[1], c.mB[1])], tr = [sum(c.tS[0], c.tB[0]), sum(c.tS[1], c.tB[1])];
  var all = [sum(m[0], tr[0]), sum(m[1], tr[1])];
  var body = document.getElementById('stSimBody');
  if (!body) return;
  body.textContent = '';
  [['전체', all, '#a78bfa', true], ['주력 영역 전체', m, '#f87171', true], ['└ 중소형', c.mS, '#f87171', false],
   ['└ 대형', c.mB, '#f87171', false], ['매매 영역 전체', tr, '#818cf8', true], ['└ 중소형', c.tS, '#818cf8', false],
   ['└ 대형', c.tB, '#818cf8', false]].forEach(function (x) {
    body.appendChild(stSimRow(x[0], x[1][0], x[1][1], x[2], x[3]));
  });
}

function stSimUpdate() {
  var slider = document.getElementById('stSimSlider');
  var t = slider ? parseFloat(slider.value) : ST_SIM_BASE;
  if (!isFinite(t)) t = ST_SIM_BASE;
  var val = document.getElementById('stSimVal');
  if (val) val.textContent = t.toFixed(1) + '%';
  if (slider) {
    var at = (t - 1) / 9 * 100;
    slider.style.background = 'linear-gradient(to right, #a78bfa 0%, #a78bfa ' + at + '%, var(--st-track) ' + at +
                              '%, var(--st-track) 100%)';
  }
  stSimRender(t);
}

// ---- weekday view ------------------------------------------------------------

var ST_WEEKDAYS = ['월', '화', '수', '목', '금'];

// A local date from "YYYY-M-D" at the start of the text; null when it does not read.
function stParseDate(s) {
  var m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(s);
  if (!m) return null;
  var y = +m[1], mo = +m[2], d = +m[3];
  var dt = new Date(y, mo - 1, d);
  if (dt.getFullYear() !== y || dt.getMonth() !== mo - 1 || dt.getDate() !== d) return null;
  return dt;
}

function stWeekdayRender() {
  var rows = window._pfRows || [];
  var t = [0, 0, 0, 0, 0], w = [0, 0, 0, 0, 0];
  for (var i = 0; i < rows.length; i++) {
    var r = rows[i];
    if (!r || (r.fw !== '승' && r.fw !== '패')) continue;
    var date = r.date || r['저장일'];
    if (!date) continue;
    date = String(date);
    if (date.length !== 10) date = date.split('.').join('-');
    var dt = stParseDate(date);
    if (!dt) continue;
    var wd = dt.getDay();
    if (wd === 0 || wd === 6) continue;
    t[wd - 1]++;
    if (r.fw === '승') w[wd - 1]++;
  }
  var p = t.map(function (n, k) { return n > 0 ? stPct(w[k], n) : null; });
  var max = null;
  p.forEach(function (x) { if (x !== null && (max === null || x > max)) max = x; });
  var grid = document.getElementById('stWeekdayGrid');
  if (!grid) return;
  grid.textContent = '';
  ST_WEEKDAYS.forEach(function (name, k) {
    var best = max !== null && max > 0 && p[k] === max;
    var color = best ? '#fb7185' : '#a78bfa';
    var card = stEl('div', 'st-wd' + (best ? ' st-wd-best' : ''));
    card.appendChild(stEl('div', 'st-wd-day', name));
    var box = stEl('div', 'st-wd-box');
    if (p[k] !== null) {
      var bar = stEl('div', 'st-wd-bar');
      bar.style.height = p[k] + '%';
      bar.style.background = 'linear-gradient(to top, ' + stAlpha(color, 0.35) + ', ' + color + ')';
      box.appendChild(bar);
    }
    card.appendChild(box);
    var v = stEl('div', 'st-wd-rate', p[k] !== null ? p[k] + '%' : '-');
    v.style.color = p[k] !== null ? lookShade(color) : 'var(--t5)';
    card.appendChild(v);
    card.appendChild(stEl('div', 'st-wd-cnt', t[k] > 0 ? w[k] + '/' + t[k] : '데이터 없음'));
    grid.appendChild(card);
  });
}

// ---- the list ----------------------------------------------------------------

function updateStats(d) {
  window._lastStatsData = d;
  var s = stFind(JSON.parse(d));
  stFillCards(s);
  stRenderInsights(s);
  window._stData = s;
  stSimUpdate();
  stWeekdayRender();
  // An open explanation or detail view shows the new figures.
  if (_stInsightType) stInsightShowDetail(_stInsightType);
  var det = document.getElementById('stDetail');
  if (window._stDetailKey && det && det.style.display !== 'none') stShowDetail(window._stDetailKey);
}

(function () {
  document.querySelectorAll('#stMain .st-card[data-key]').forEach(function (card) {
    card.addEventListener('click', function () { stShowDetail(card.getAttribute('data-key')); });
  });
  var btn = document.getElementById('stInsightRefreshBtn');
  if (btn) btn.addEventListener('click', function () { stRefreshInsight(); });
  var back = document.getElementById('stGoBackBtn');
  if (back) back.addEventListener('click', function () { stGoBack(); });
  var slider = document.getElementById('stSimSlider');
  if (slider) slider.addEventListener('input', function () { stSimUpdate(); });
  // The simulator and the weekday view show their empty state until the first list.
  stSimUpdate();
  stWeekdayRender();
})();
