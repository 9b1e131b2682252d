// The theme tab: the market-index bar over the cards, the theme cards with
// their live cells, and the capture button. Every text from the feed goes in
// as text; numbers are read leniently (a numeric text counts as its number)
// and a member that cannot be read counts as 0.

// A member read as a number: missing, empty or unreadable is 0.
function _thmNum(v) {
  if (v === undefined || v === null || v === '' || typeof v === 'object') return 0;
  var n = Number(v);
  return isFinite(n) ? n : 0;
}

// A member read as a number, or null when it cannot be read.
function _thmNumOrNull(v) {
  if (v === undefined || v === null || v === '' || typeof v === 'object') return null;
  var n = Number(v);
  return isFinite(n) ? n : null;
}

// A count read as an integer: missing or unreadable is 0.
function _thmInt(v) {
  if (typeof v === 'number') return isFinite(v) ? Math.trunc(v) : 0;
  if (typeof v !== 'string') return 0;
  var n = parseInt(v, 10);
  return isFinite(n) ? n : 0;
}

// A member shown as text: texts and numbers as they are, anything else empty.
function _thmText(v) {
  if (typeof v === 'string') return v;
  if (typeof v === 'number' || typeof v === 'boolean') return String(v);
  return '';
}

// A number in the page's locale format (thousands separators).
function _thmFmt(n) {
  return _koNumber ? _koNumber.format(n) : Number(n).toLocaleString();
}

function _thmEl(tag, cls, text) {
  var el = document.createElement(tag);
  if (cls) el.className = cls;
  if (text !== undefined) el.textContent = text;
  return el;
}

function _thmObj(v) { return v && typeof v === 'object' && !Array.isArray(v) ? v : {}; }

// ---- the market-index bar --------------------------------------------------

// "+" before a number above 0; a negative number carries its own minus.
function _thmSign(n) { return n > 0 ? '+' : ''; }
function _thmDir(n) { return n > 0 ? 'thm-up' : n < 0 ? 'thm-dn' : 'thm-eq'; }

function _thmIndexBox(label, sub, quote, withRate) {
  var q = _thmObj(quote);
  var price = _thmNum(q.price), chg = _thmNum(q.chg), rate = _thmNum(q.rate);
  var box = _thmEl('div', 'thm-tb-box');
  var left = _thmEl('div', 'thm-tb-l');
  left.appendChild(_thmEl('div', 'thm-tb-lbl', label));
  left.appendChild(_thmEl('div', 'thm-tb-sub', sub));
  var right = _thmEl('div', 'thm-tb-r');
  var line = _thmSign(chg) + chg.toFixed(2);
  if (withRate) line += ' (' + _thmSign(rate) + rate.toFixed(2) + '%)';
  right.appendChild(_thmEl('div', 'thm-tb-val ' + (withRate ? _thmDir(chg) : 'thm-eq'), _thmFmt(price)));
  right.appendChild(_thmEl('div', 'thm-tb-chg ' + _thmDir(chg), line));
  box.appendChild(left);
  box.appendChild(right);
  return box;
}

// The two zone counters, drawn into `box`.
function _thmFillZone(box, counts) {
  var z = _thmObj(counts);
  box.textContent = '';
  [['thm-zc-major', '주력', z.major], ['thm-zc-trade', '매매', z.trade]].forEach(function (c) {
    var el = _thmEl('div', 'thm-zc ' + c[0]);
    el.appendChild(_thmEl('div', 'thm-zc-t', c[1]));
    el.appendChild(_thmEl('div', 'thm-zc-n', String(_thmInt(c[2]))));
    box.appendChild(el);
  });
}

// The bar from the JSON text of {"kospi", "kosdaq", "usd", "zone"}; redrawn
// whole every time.
function updateTopbar(text) {
  var d = _thmObj(JSON.parse(text));
  var bar = document.getElementById('thm-topbar');
  if (!bar) return;
  var zone = _thmEl('div', 'thm-tb-box thm-tb-zone');
  zone.id = 'thm-tb-zone';
  _thmFillZone(zone, d.zone);
  bar.textContent = '';
  bar.appendChild(_thmIndexBox('KOSPI', '코스피', d.kospi, true));
  bar.appendChild(_thmIndexBox('KOSDAQ', '코스닥', d.kosdaq, true));
  bar.appendChild(_thmIndexBox('USD/KRW', '원달러환율', d.usd, false));
  bar.appendChild(zone);
}

// New zone counts for the bar last drawn; nothing before the first bar.
function updateTopbarZone(counts) {
  var box = document.getElementById('thm-tb-zone');
  if (!box) return;
  _thmFillZone(box, counts);
}

// ---- the theme cards ---------------------------------------------------------

function _thmLimitUp(s) {
  var r = _thmNum(s.drate);
  return r >= 29.5 && r <= 30.5;
}

function _thmRateText(r) { return (r >= 0 ? '+' : '') + r.toFixed(2) + '%'; }
function _thmValueText(v) { return String(v) + '억'; }

function _thmStockRow(s) {
  var code = _thmText(s.code);
  var limitUp = _thmLimitUp(s);
  var zone = '';
  if (!limitUp && code && window._themeZoneMap && Object.prototype.hasOwnProperty.call(window._themeZoneMap, code))
    zone = window._themeZoneMap[code];
  var row = _thmEl('div', 'thm-row' + (limitUp ? ' thm-lu' : zone === 'major' ? ' thm-z-major' : zone === 'trade' ? ' thm-z-trade' : ''));

  var nm = _thmEl('div', 'thm-st');
  if (zone === 'major') nm.appendChild(_thmEl('span', 'thm-zb thm-zb-major', '주력'));
  else if (zone === 'trade') nm.appendChild(_thmEl('span', 'thm-zb thm-zb-trade', '매매'));
  nm.appendChild(_thmEl('span', 'thm-st-nm', _thmText(s.dp_nm)));

  var pv = _thmEl('div', 'thm-pv');
  var px = _thmEl('div', 'thm-px', _thmFmt(_thmNum(s.price)));
  var vl = _thmEl('div', 'thm-vl', _thmValueText(_thmNum(s.value)));
  var r = _thmNum(s.drate);
  var rt = _thmEl('div', 'thm-rt ' + (r >= 0 ? 'thm-rise' : 'thm-fall'), _thmRateText(r));
  if (code) {
    px.setAttribute('data-price-code', code);
    vl.setAttribute('data-value-code', code);
    rt.setAttribute('data-code', code);
  }
  pv.appendChild(px);
  pv.appendChild(vl);
  row.appendChild(nm);
  row.appendChild(pv);
  row.appendChild(rt);
  return row;
}

function _thmCard(th, rank) {
  var t = _thmObj(th);
  var card = _thmEl('div', 'thm-card' + (rank === 1 ? ' thm-top1' : ''));
  var hd = _thmEl('div', 'thm-hd');
  hd.appendChild(_thmEl('div', 'thm-nm', _thmText(t.themenm)));
  hd.appendChild(_thmEl('span', 'thm-chip', 'TOP ' + rank));
  card.appendChild(hd);

  var smry = _thmText(t.smry), link = _thmText(t.link);
  if (smry) {
    var news = _thmEl('div', 'thm-news' + (link ? ' thm-news-link' : ''));
    news.appendChild(_thmEl('span', 'thm-news-ar', '↗'));
    news.appendChild(_thmEl('span', 'thm-news-tx', smry));
    if (link) {
      // The address goes to the program as a value; the program opens only
      // http and https addresses.
      news.title = link;
      news.addEventListener('click', function () { if (B && B.openUrl) B.openUrl(link); });
    }
    card.appendChild(news);
  }

  var stocks = Array.isArray(t.stocks) ? t.stocks.slice(0, 5).map(_thmObj) : [];
  var up = stocks.filter(_thmLimitUp), rest = stocks.filter(function (s) { return !_thmLimitUp(s); });
  var rows = _thmEl('div', 'thm-rows');
  up.concat(rest).forEach(function (s) { rows.appendChild(_thmStockRow(s)); });
  card.appendChild(rows);
  return card;
}

// The cards from the JSON text of the ranking: the first six themes.
function updateTheme(text) {
  window._lastThemeData = text;
  var list = JSON.parse(text);
  var grid = document.getElementById('thm-grid');
  if (!grid || !Array.isArray(list)) return;
  var frag = document.createDocumentFragment();
  list.slice(0, 6).forEach(function (th, i) { frag.appendChild(_thmCard(th, i + 1)); });
  grid.textContent = '';
  grid.appendChild(frag);
}

// ---- live cells ----------------------------------------------------------------

var _thmCellAttrs = [['data-code', 'r'], ['data-value-code', 'v'], ['data-price-code', 'p']];

// The rate, value and price cells of one code, in every card.
function _thmCellsOf(code) {
  var out = {r: [], v: [], p: []};
  var grid = document.getElementById('thm-grid');
  if (!grid) return out;
  var q = window.CSS && CSS.escape ? CSS.escape(code) : code.replace(/["\\]/g, '\\$&');
  _thmCellAttrs.forEach(function (a) {
    out[a[1]] = Array.prototype.slice.call(grid.querySelectorAll('[' + a[0] + '="' + q + '"]'));
  });
  return out;
}

// The same for every code at once (one walk over the cards for a batch).
function _thmCellIndex() {
  var idx = Object.create(null);
  var grid = document.getElementById('thm-grid');
  if (!grid) return idx;
  grid.querySelectorAll('[data-code],[data-value-code],[data-price-code]').forEach(function (el) {
    _thmCellAttrs.forEach(function (a) {
      var c = el.getAttribute(a[0]);
      if (c === null) return;
      if (!idx[c]) idx[c] = {r: [], v: [], p: []};
      idx[c][a[1]].push(el);
    });
  });
  return idx;
}

// A value or price of 0 leaves those cells; a rate that cannot be read leaves
// the rate cells; a code without rate cells changes nothing.
function _thmApply(cells, rate, value, price) {
  if (!cells || !cells.r.length) return;
  var r = _thmNumOrNull(rate);
  if (r !== null) {
    cells.r.forEach(function (el) {
      el.classList.remove('thm-rise', 'thm-fall');
      el.classList.add(r >= 0 ? 'thm-rise' : 'thm-fall');
      el.textContent = _thmRateText(r);
    });
  }
  var v = _thmNum(value);
  if (v > 0) cells.v.forEach(function (el) { el.textContent = _thmValueText(v); });
  var p = _thmNum(price);
  if (p > 0) cells.p.forEach(function (el) { el.textContent = _thmFmt(p); });
}

// One stock's new rate, trading value and price in every card that shows it.
function updateThemeRate(code, rate, value, price) {
  var c = _thmText(code);
  if (!c) return;
  _thmApply(_thmCellsOf(c), rate, value, price);
}

function updateThemeRateBatch(list) {
  if (!Array.isArray(list) || !list.length) return;
  var idx = _thmCellIndex();
  list.forEach(function (u) {
    if (!u || typeof u !== 'object') return;
    var c = _thmText(u.code);
    if (!c) return;
    _thmApply(idx[c], u.rate, u.value === undefined ? 0 : u.value, u.price === undefined ? 0 : u.price);
  });
}

// ---- capture -----------------------------------------------------------------------

// The capture copies what the view shows: when the cards' top has scrolled
// up under the bars (the button sits below them), the panel is scrolled back
// first so the picture holds the cards and not the tab bar.
// True when it scrolled.
function thmShowGridForCapture() {
  var g = document.getElementById('thm-grid');
  if (!g) return false;
  for (var p = g.parentElement; p && p !== document.body; p = p.parentElement) {
    var oy = getComputedStyle(p).overflowY;
    if ((oy === 'auto' || oy === 'scroll') && p.scrollHeight > p.clientHeight) {
      var over = p.getBoundingClientRect().top - g.getBoundingClientRect().top;
      if (over <= 0) return false;
      p.scrollTop -= over + 8;
      return true;
    }
  }
  return false;
}

(function () {
  var btn = document.getElementById('thmCapture');
  if (btn) btn.addEventListener('click', function () {
    if (!(B && B.onCaptureTheme)) return;
    // After a scroll the view is measured and grabbed once the window shows
    // the scrolled page (the grab copies the window's last frame).
    if (thmShowGridForCapture()) setTimeout(function () { B.onCaptureTheme(); }, 250);
    else B.onCaptureTheme();
  });
})();
