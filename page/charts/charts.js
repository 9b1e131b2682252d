// The two chart popups: the edge chart (levels worked out from the previous
// day's high, low and close) and the support-line chart (the pick's stored
// levels, asked for again every 30 s while open). Both draw 5-minute candles
// on a canvas.

var CH_POPUPS = {
  edge: {ov: 'edgeOverlay', card: 'edgePopup', loading: 'edgeLoading', loadTxt: 'edgeLoadingTxt', name: 'edgeName',
         zone: 'edgeZone', close: '', b1: 'edgeAval', b2: 'edgeA107val', info: 'edgeInfo', canvas: 'edgeCanvas',
         c1: '#ef4444', c2: '#60a5fa', wait: '엣지 구간 계산 중...', hideTimer: null},
  sl: {ov: 'supportLineOverlay', card: 'slPopup', loading: 'slLoading', loadTxt: 'slLoadingTxt', name: 'slName',
       zone: 'slZone', close: 'slCloseBtn', b1: 'slA107val', b2: 'slA103val', info: 'slInfo', canvas: 'slCanvas',
       c1: '#a78bfa', c2: '#f87171', wait: '지지/손절선 계산 중...', hideTimer: null}
};

function chGrp(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }
// Nearest whole won, halves up.
function chRound(x) { return Math.floor(x + 0.5); }

function chNum(v) {
  if (typeof v === 'number') return isFinite(v) ? v : NaN;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return NaN;
}

// The candles that can be drawn: every price a number.
function chCandles(data) {
  var list = data && typeof data === 'object' && Array.isArray(data.candles) ? data.candles : [];
  var out = [];
  list.forEach(function (k) {
    if (!k || typeof k !== 'object') return;
    var o = chNum(k.o), h = chNum(k.h), l = chNum(k.l), c = chNum(k.c);
    if (!isFinite(o) || !isFinite(h) || !isFinite(l) || !isFinite(c)) return;
    out.push({o: o, h: h, l: l, c: c, t: typeof k.t === 'string' ? k.t : ''});
  });
  return out;
}

// A previous-day figure: 0 when missing or no number.
function chPrev(data, key) {
  var v = data && typeof data === 'object' ? chNum(data[key]) : NaN;
  return isFinite(v) ? v : 0;
}

function chEl(tag, cls, id) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (id) e.id = id;
  return e;
}

function chBuild(kind, closeFn) {
  var p = CH_POPUPS[kind];
  var ov = document.getElementById(p.ov);
  if (ov) return ov;
  ov = chEl('div', 'edge-overlay', p.ov);
  var card = chEl('div', 'edge-popup', p.card);

  var loading = chEl('div', 'edge-loading', p.loading);
  loading.appendChild(chEl('div', 'edge-spin'));
  var lt = chEl('div', 'edge-loading-txt', p.loadTxt);
  lt.textContent = p.wait;
  loading.appendChild(lt);
  card.appendChild(loading);

  var head = chEl('div', 'edge-head');
  var title = chEl('div', 'edge-title');
  title.appendChild(chEl('span', 'edge-name', p.name));
  title.appendChild(chEl('span', 'edge-zone', p.zone));
  head.appendChild(title);
  var x = chEl('button', 'edge-close', p.close);
  x.textContent = '✕';
  x.addEventListener('click', closeFn);
  head.appendChild(x);
  card.appendChild(head);

  var badges = chEl('div', 'edge-badges');
  [[p.b1, p.c1], [p.b2, p.c2]].forEach(function (b) {
    var s = chEl('span', 'edge-lv', b[0]);
    s.style.color = b[1];
    s.style.borderColor = b[1];
    badges.appendChild(s);
  });
  badges.appendChild(chEl('span', 'edge-info', p.info));
  card.appendChild(badges);

  var area = chEl('div', 'edge-chart');
  area.appendChild(chEl('canvas', '', p.canvas));
  card.appendChild(area);

  ov.appendChild(card);
  ov.addEventListener('click', function (e) { if (e.target === ov) closeFn(); });
  document.body.appendChild(ov);
  return ov;
}

function chById(kind, part) { return document.getElementById(CH_POPUPS[kind][part]); }

// Shows a popup in its loading view with the header for one stock.
function chOpen(kind, closeFn, name, zone) {
  var p = CH_POPUPS[kind];
  var ov = chBuild(kind, closeFn);
  if (p.hideTimer) { clearTimeout(p.hideTimer); p.hideTimer = null; }
  ov.style.display = 'flex';
  chById(kind, 'card').classList.remove('loaded');
  var loading = chById(kind, 'loading');
  loading.style.display = '';
  loading.style.opacity = '1';
  chById(kind, 'canvas').style.display = 'none';
  chById(kind, 'name').textContent = name === undefined || name === null ? '' : String(name);
  var z = chById(kind, 'zone');
  z.textContent = zone === undefined || zone === null ? '' : String(zone);
  var major = zone === '주력 영역';
  z.style.color = lookShade(major ? '#f87171' : '#818cf8');
  z.style.background = major ? 'rgba(248,113,113,0.12)' : 'rgba(129,140,248,0.12)';
  chById(kind, 'b1').textContent = '';
  chById(kind, 'b2').textContent = '';
  chById(kind, 'b1').style.color = lookShade(p.c1);  // in the look of this opening
  chById(kind, 'b2').style.color = lookShade(p.c2);
  chById(kind, 'info').textContent = '5분봉';
  chById(kind, 'loadTxt').textContent = p.wait;
}

function chClose(kind) {
  var ov = chById(kind, 'ov');
  if (!ov) return;
  ov.style.display = 'none';
  chById(kind, 'card').classList.remove('loaded');
}

// Moves a popup from its loading view to the chart.
function chLoaded(kind) {
  var p = CH_POPUPS[kind];
  var loading = chById(kind, 'loading');
  loading.style.opacity = '0';
  if (p.hideTimer) clearTimeout(p.hideTimer);
  p.hideTimer = setTimeout(function () { p.hideTimer = null; loading.style.display = 'none'; }, 300);
  chById(kind, 'card').classList.add('loaded');
  var cv = chById(kind, 'canvas');
  cv.style.display = 'block';
  return cv;
}

// The vertical scale over the candles and the levels, widened by 5 % of the
// range; a range of nothing (every price equal) is first widened by a won on
// each side.
function chScale(candles, levels) {
  var lo = Infinity, hi = -Infinity;
  candles.forEach(function (k) { lo = Math.min(lo, k.h, k.l); hi = Math.max(hi, k.h, k.l); });
  levels.forEach(function (v) { lo = Math.min(lo, v); hi = Math.max(hi, v); });
  if (!(hi > lo)) { lo -= 1; hi += 1; }
  var pad = (hi - lo) * 0.05;
  return {min: lo - pad, max: hi + pad};
}

// Sizes and clears the canvas; returns its context and width in CSS pixels.
function chPrepare(cv) {
  var W = cv.parentNode ? cv.parentNode.clientWidth : 0;
  if (!W) W = 660;
  var H = 320, dpr = window.devicePixelRatio || 1;
  cv.width = Math.round(W * dpr);
  cv.height = Math.round(H * dpr);
  cv.style.width = W + 'px';
  cv.style.height = H + 'px';
  var ctx = cv.getContext('2d');
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.clearRect(0, 0, W, H);
  return {ctx: ctx, W: W};
}

// levels: [{v, color, label, dash}]; divider: draw the day divider.
function chDraw(cv, candles, levels, divider) {
  var pr = chPrepare(cv), ctx = pr.ctx, W = pr.W;
  var n = candles.length, cw = W - 80, ch = 270, top = 20, left = 60;
  var sc = chScale(candles, levels.map(function (l) { return l.v; }));
  var y = function (v) { return top + ch - (v - sc.min) / (sc.max - sc.min) * ch; };
  var light = document.body.classList.contains('light');
  var labelC = light ? '#5b6573' : '#4a5568';

  ctx.lineWidth = 1;
  ctx.strokeStyle = light ? 'rgba(0,0,0,0.06)' : 'rgba(255,255,255,0.05)';
  ctx.fillStyle = labelC;
  ctx.font = '10px "Malgun Gothic", sans-serif';
  ctx.textAlign = 'right';
  for (var k = 0; k <= 4; k++) {
    var gy = top + ch * k / 4;
    ctx.beginPath();
    ctx.moveTo(left, gy);
    ctx.lineTo(left + cw, gy);
    ctx.stroke();
    ctx.fillText(chGrp(Math.round(sc.max - (sc.max - sc.min) * k / 4)), left - 4, gy + 4);
  }

  var step = cw / Math.max(n, 1), bw = Math.max(2, 0.6 * step);
  candles.forEach(function (c, i) {
    var x = left + (i + 0.5) * step, col = c.c >= c.o ? '#f87171' : '#60a5fa';
    ctx.globalAlpha = 1;
    ctx.strokeStyle = col;
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(x, y(c.h));
    ctx.lineTo(x, y(c.l));
    ctx.stroke();
    var yt = y(Math.max(c.o, c.c)), yb = y(Math.min(c.o, c.c));
    ctx.globalAlpha = 0.9;
    ctx.fillStyle = col;
    ctx.fillRect(x - bw / 2, yt, bw, Math.max(1, yb - yt));
  });
  ctx.globalAlpha = 1;

  if (divider && n > 1 && candles[0].t.length >= 8) {
    var d0 = candles[0].t.substr(0, 8);
    for (var i = 1; i < n; i++) {
      if (candles[i].t.length < 8 || candles[i].t.substr(0, 8) === d0) continue;
      var dx = left + (i - 0.5) * step;
      ctx.save();
      ctx.setLineDash([4, 4]);
      ctx.lineWidth = 1;
      ctx.strokeStyle = light ? 'rgba(0,0,0,0.25)' : 'rgba(255,255,255,0.25)';
      ctx.beginPath();
      ctx.moveTo(dx, top);
      ctx.lineTo(dx, top + ch);
      ctx.stroke();
      ctx.restore();
      ctx.fillStyle = light ? 'rgba(0,0,0,0.6)' : 'rgba(255,255,255,0.4)';
      ctx.font = '9px "Malgun Gothic", sans-serif';
      ctx.textAlign = 'center';
      ctx.fillText('전일', (left + dx) / 2, top + 12);
      ctx.fillText('오늘', (dx + left + cw) / 2, top + 12);
      break;
    }
  }

  // A level's label lies on a backing of the popup's own colour, so the
  // candles under it do not cross its letters.
  levels.forEach(function (l) {
    var ly = y(l.v);
    ctx.save();
    if (l.dash) ctx.setLineDash([6, 4]);
    ctx.lineWidth = 1.5;
    ctx.strokeStyle = l.color;
    ctx.beginPath();
    ctx.moveTo(left, ly);
    ctx.lineTo(left + cw, ly);
    ctx.stroke();
    ctx.restore();
    var text = l.label + chGrp(l.v);
    ctx.font = 'bold 11px "Malgun Gothic", sans-serif';
    ctx.textAlign = 'left';
    ctx.fillStyle = light ? '#ffffff' : '#0c0f1a';
    ctx.fillRect(left + 1, ly - 16, ctx.measureText(text).width + 6, 14);
    ctx.fillStyle = lookShade(l.color);
    ctx.fillText(text, left + 4, ly - 4);
  });

  var every = Math.ceil(n / 10);
  ctx.fillStyle = labelC;
  ctx.font = '9px "Malgun Gothic", sans-serif';
  ctx.textAlign = 'center';
  for (var j = 0; j < n; j += every) {
    var t = candles[j].t;
    if (t.length >= 12) ctx.fillText(t.substr(8, 2) + ':' + t.substr(10, 2), left + (j + 0.5) * step, top + ch + 14);
  }
}

// ---- edge chart ---------------------------------------------------------------

function openEdgeChart(code, name, zone) {
  chOpen('edge', closeEdgeChart, name, zone);
  if (B) B.onRequestMinChart(code);
}

function closeEdgeChart() { chClose('edge'); }

// A = pivot point plus the previous day's range; the edges are A × 1.07 and
// A × 1.03, each to the nearest won.
function edgeLevels(h, l, c) {
  var a = chRound((h + l + c) / 3 + (h - l));
  return {a: a, first: chRound(a * 1.07), second: chRound(a * 1.03)};
}

function updateEdgeChart(data) {
  if (!chById('edge', 'ov')) return;
  var candles = chCandles(data);
  var txt = chById('edge', 'loadTxt');
  if (!candles.length) { txt.textContent = '데이터 없음'; return; }
  var H = chPrev(data, 'prev_h'), L = chPrev(data, 'prev_l'), C = chPrev(data, 'prev_c');
  if (H === 0 || L === 0) { txt.textContent = '전일 데이터 없음'; return; }
  if (C === 0) C = candles[0].c;
  var lv = edgeLevels(H, L, C);
  chById('edge', 'b1').textContent = '1차 엣지 = ' + chGrp(lv.first);
  chById('edge', 'b2').textContent = '2차 엣지 = ' + chGrp(lv.second);
  renderEdgeChart(candles, H, L, C);
}

function renderEdgeChart(candles, prevH, prevL, prevC) {
  var lv = edgeLevels(prevH, prevL, prevC);
  var cv = chLoaded('edge');
  chDraw(cv, candles, [{v: lv.first, color: '#ef4444', label: '1차 엣지 '},
                       {v: lv.second, color: '#60a5fa', label: '2차 엣지 '}], false);
}

// ---- support-line chart -----------------------------------------------------

// The whole number a level's text begins with; 0 when it does not begin with a digit.
function slLevel(v) {
  var m = /^\d+/.exec(v === undefined || v === null ? '' : String(v));
  return m ? parseInt(m[0], 10) : 0;
}

function openSupportLine(code, name, zone, a107, a103) {
  window._slCode = code;
  window._slA107 = slLevel(a107);
  window._slA103 = slLevel(a103);
  chOpen('sl', closeSupportLine, name, zone);
  if (B) B.onRequestSupportLine(code);
  if (window._slTimer) clearInterval(window._slTimer);
  window._slTimer = setInterval(function () {
    if (B && window._slCode) B.onRequestSupportLine(window._slCode);
  }, 30000);
}

function closeSupportLine() {
  if (window._slTimer) clearInterval(window._slTimer);
  window._slTimer = null;
  chClose('sl');
}

function updateSupportLine(data) {
  if (!chById('sl', 'ov')) return;
  var candles = chCandles(data);
  var a107 = window._slA107 || 0, a103 = window._slA103 || 0;
  if (!a107 || !a103) { chById('sl', 'loadTxt').textContent = '데이터 없음'; return; }
  chById('sl', 'b1').textContent = '1차 지지선 = ' + chGrp(a107);
  chById('sl', 'b2').textContent = '2차 지지선(손절) = ' + chGrp(a103);
  var cv = chLoaded('sl');
  chPrepare(cv);
  if (!candles.length) { chById('sl', 'info').textContent = '수치 기준'; return; }
  chById('sl', 'info').textContent = '5분봉';
  chDraw(cv, candles, [{v: a107, color: '#a78bfa', label: '1차 지지선 ', dash: true},
                       {v: a103, color: '#f87171', label: '2차 지지선(손절) ', dash: true}], true);
}
