// The live tab: up to 8 rows of the live list, zones named from the two
// scores, rows reused by name and slid to their new places.

var RT_COLS = [['종목명', 11], ['현재가', 8], ['등락률', 8], ['시가총액(억)', 9], ['거래대금(억)', 9],
               ['등락점수', 7], ['거래점수', 7], ['총점', 6], ['조합별 영역', 11], ['엣지', 8], ['Z 신호', 8]];
var RT_CELLS = ['nm', 'px', 'chg', 'vol mc', 'vol vl', 'rs', 'vs', 'ts', 'zn', 'ed', 'pk'];

// The zone the live tab shows, from the rise and trading-value scores.
function rtZone(rs, vs) {
  rs = Number(rs) || 0;
  vs = Number(vs) || 0;
  if (rs === 3 && vs === 3) return '주력 영역';
  if (rs >= 2 && vs >= 2) return '매매 영역';
  if ((rs === 1 && vs >= 2) || (rs >= 2 && vs === 1) || (rs === 1 && vs === 3) || (rs === 3 && vs === 1)) return '관찰 영역';
  return '비매매 영역';
}

function rtBuildHeader() {
  var h = document.getElementById('rtH');
  if (!h || h.getAttribute('data-built')) return;
  var tr = document.createElement('tr');
  RT_COLS.forEach(function (c) {
    var th = document.createElement('th');
    th.textContent = c[0];
    th.style.width = c[1] + '%';
    tr.appendChild(th);
  });
  h.appendChild(tr);
  h.setAttribute('data-built', '1');
}

function rtDash() {
  var s = document.createElement('span');
  s.className = 'rt-dash';
  s.textContent = '-';
  return s;
}

// A cell's signature: it changes exactly when the content the cell shows
// would change, and is made from the row's values without formatting them.
function rtCellSig(col, it) {
  var x = it.x, trading = it.isMajor || it.isTrade;
  switch (col) {
    case 0: return (trading ? '★' : '') + '|' + it.safeName;
    case 1: return 'F|' + x.price;
    case 2: return '+' + String(x.rate) + '%';
    case 3: return 'F|' + x.m_cap;
    case 4: return 'F|' + x.value;
    case 5: return 't|' + String(x.r_s) + '점';
    case 6: return 't|' + String(x.v_s) + '점';
    case 7: return 'S|' + x.t_s;
    case 8: return 'Z|' + it.zone;
    case 9: return trading ? 'edge|' + it.codeStr + '|' + it.safeName + '|' + it.zone : '-';
    default: return it.pick ? 'pick|' + JSON.stringify(it.pick) : '-';
  }
}

// Fills a cell with its content (see rtCellSig).
function rtFillCell(td, col, it) {
  var x = it.x, trading = it.isMajor || it.isTrade;
  switch (col) {
    case 0:
      td.textContent = '';
      if (trading) {
        var st = document.createElement('span');
        st.className = 'major-star';
        st.textContent = '★';
        td.appendChild(st);
      }
      td.appendChild(document.createTextNode(it.safeName));
      return;
    case 1: return rtSetMarkup(td, F(x.price));
    case 2: {
      td.textContent = '';
      var s = document.createElement('span');
      s.textContent = '+' + String(x.rate) + '%';
      td.appendChild(s);
      return;
    }
    case 3: return rtSetMarkup(td, F(x.m_cap));
    case 4: return rtSetMarkup(td, F(x.value));
    case 5: return rtSetText(td, String(x.r_s) + '점');
    case 6: return rtSetText(td, String(x.v_s) + '점');
    case 7: return rtSetMarkup(td, SC(x.t_s));
    case 8: return rtSetMarkup(td, ZN(it.zone));
    case 9: {
      td.textContent = '';
      if (!trading) { td.appendChild(rtDash()); return; }
      var b = document.createElement('button');
      b.className = 'edge-btn';
      b.textContent = '엣지';
      b.addEventListener('click', function (ev) {
        ev.stopPropagation();
        if (typeof openEdgeChart === 'function') openEdgeChart(it.codeStr, it.safeName, it.zone);
      });
      td.appendChild(b);
      return;
    }
    default: {
      td.textContent = '';
      if (!it.pick) { td.appendChild(rtDash()); return; }
      var p = it.pick;
      var badge = document.createElement('span');
      badge.className = 'ai-pick';
      var t = document.createElement('span');
      t.className = 'ai-pick-txt';
      t.textContent = 'Z 분석';
      badge.appendChild(t);
      badge.addEventListener('click', function (ev) {
        ev.stopPropagation();
        if (typeof openAiPickPopup === 'function') openAiPickPopup(p.reason, p.sample, p.wr);
      });
      td.appendChild(badge);
    }
  }
}

// A plain text: when the cell holds just its text, that text is rewritten
// in place.
function rtSetText(td, text) {
  var only = td.firstChild;
  if (only && only.nodeType === 3 && !only.nextSibling) only.data = text;
  else td.textContent = text;
}

// Formatter output: without markup (a plain number) it is text and skips the
// HTML parser; with markup it is escaped by the formatter.
function rtSetMarkup(td, html) {
  if (!/[<&]/.test(html)) rtSetText(td, html);
  else td.innerHTML = html;
}

// Rewrites a cell only when its content changes.
function rtSetCell(td, col, it) {
  var sig = rtCellSig(col, it);
  if (td.getAttribute('data-sig') === sig) return false;
  td.setAttribute('data-sig', sig);
  rtFillCell(td, col, it);
  return true;
}

function rtNewRow() {
  var tr = document.createElement('tr');
  RT_CELLS.forEach(function (c) {
    var td = document.createElement('td');
    td.className = c;
    tr.appendChild(td);
  });
  return tr;
}

// Positions of the rows that are kept, in their order, that need not move:
// the longest run of them already in order (their old places rising).
function rtStaying(places) {
  var n = places.length, len = [], prev = [], best = -1;
  for (var i = 0; i < n; i++) {
    len[i] = 0;
    prev[i] = -1;
    if (places[i] < 0) continue;
    len[i] = 1;
    for (var j = 0; j < i; j++)
      if (places[j] >= 0 && places[j] < places[i] && len[j] + 1 > len[i]) { len[i] = len[j] + 1; prev[i] = j; }
    if (best < 0 || len[i] > len[best]) best = i;
  }
  var stay = {};
  for (var k = best; k >= 0; k = prev[k]) stay[k] = true;
  return stay;
}

// Where the page last showed each row, while a slide waits for its frame:
// an update that comes before that frame slides from there too.
var _rtShown = null;

function updateRealtime(text) {
  var rows = JSON.parse(text);
  if (!Array.isArray(rows)) rows = [];
  rtBuildHeader();
  var body = document.getElementById('rtB');
  if (!body) return;
  rows = rows.slice(0, 8);

  var items = rows.map(function (r) {
    var x = Object.assign({}, r);
    var zone = rtZone(x.r_s, x.v_s);
    x.zone = zone;
    var code = x.code === undefined || x.code === null ? '' : String(x.code);
    var isMajor = zone === '주력 영역', isTrade = zone === '매매 영역';
    var pick = null;
    if ((isMajor || isTrade) && typeof getAiPick === 'function') {
      try { pick = getAiPick(x) || null; } catch (e) { pick = null; }
    }
    return {x: x, zone: zone, isMajor: isMajor, isTrade: isTrade, pick: pick,
            codeStr: code.split('_')[0], safeName: x.name === undefined || x.name === null ? '' : String(x.name),
            trCls: isMajor ? 'rt-rt-major' : (isTrade ? 'rt-rt-trade' : '')};
  });
  window._lastRtItems = items;

  var newMap = {};
  items.forEach(function (it) {
    if ((it.isMajor || it.isTrade) && it.codeStr) newMap[it.codeStr] = it.isMajor ? 'major' : 'trade';
  });
  var oldMap = window._themeZoneMap || {};
  var changed = false;
  Object.keys(newMap).concat(Object.keys(oldMap)).forEach(function (k) {
    if (newMap[k] !== oldMap[k]) changed = true;
  });
  window._themeZoneMap = newMap;
  if (changed && window._lastThemeData !== undefined && window._lastThemeData !== null && typeof updateTheme === 'function') {
    try { updateTheme(window._lastThemeData); } catch (e) { /* the cards keep their badges */ }
  }

  // Every position is read before anything is written: where the rows are
  // shown now (or, when a slide still waits, where they were last shown).
  var current = Array.prototype.slice.call(body.rows);
  var byKey = {};
  current.forEach(function (tr) {
    var k = tr.getAttribute('data-nm');
    if (k && !byKey[k]) byKey[k] = tr;
  });
  // When the rows stay as they are, every one keeping its place (the usual
  // update: only numbers change), no row can slide and nothing is read; the
  // next frame only places the overlays.
  var inPlace = current.length === items.length && items.every(function (it, pos) {
    return it.safeName !== '' && current[pos].getAttribute('data-nm') === it.safeName && byKey[it.safeName] === current[pos];
  });
  var shown = _rtShown;
  if (!shown && !inPlace) {
    shown = {};
    current.forEach(function (tr) {
      var k = tr.getAttribute('data-nm');
      if (k && shown[k] === undefined) shown[k] = tr.getBoundingClientRect().top;
    });
  }

  // A row per item: its stock's own, else a new one. The rows of stocks that
  // left, and rows without a key, go.
  var keep = {};
  items.forEach(function (it) { if (it.safeName) keep[it.safeName] = true; });
  current.forEach(function (tr) {
    var k = tr.getAttribute('data-nm');
    if (!k || !keep[k] || byKey[k] !== tr) tr.remove();
  });
  var used = [], taken = [];
  items.forEach(function (it, pos) {
    var tr = it.safeName ? byKey[it.safeName] : null;
    if (!tr || taken.indexOf(tr) >= 0) {
      tr = rtNewRow();
      tr.setAttribute('data-nm', it.safeName);
    }
    taken.push(tr);
    used[pos] = tr;
  });

  // Contents: only the cells whose content changes are written.
  items.forEach(function (it, pos) {
    var tr = used[pos];
    if (tr.className !== it.trCls) tr.className = it.trCls;
    for (var c = 0; c < RT_CELLS.length; c++) rtSetCell(tr.cells[c], c, it);
  });

  // Order: the rows already in order among themselves stay; the others move
  // in before the row that follows them.
  var places = used.map(function (tr) { return current.indexOf(tr); });
  var stay = rtStaying(places);
  for (var p = used.length - 1, next = null; p >= 0; p--) {
    if (!stay[p] || used[p].parentNode !== body) body.insertBefore(used[p], next);
    next = used[p];
  }

  // The overlays and the slide are placed in the next frame, from one
  // reading of the new places.
  if (_rtShown) return;  // the waiting slide places them
  if (!inPlace) {
    _rtShown = shown;
    requestAnimationFrame(function () { rtSlide(body); });
  } else if (!_rtOverlaysWait) {
    _rtOverlaysWait = true;
    requestAnimationFrame(function () {
      _rtOverlaysWait = false;
      if (!_rtShown) applyMajorOverlay('rtB');
    });
  }
}

// True while the overlays wait for the next frame to be placed.
var _rtOverlaysWait = false;

// Rows that changed place glide from where they were shown to the new place
// (FLIP: shifted back at once, then moved with a transform); the overlays of
// highlighted rows are placed first and glide with their rows.
function rtSlide(body) {
  var before = _rtShown || {};
  _rtShown = null;
  var tw = body.closest('.tw');
  // Everything is read before anything is written.
  var measure = measureMajorOverlay('rtB');
  var shifts = [];
  Array.prototype.slice.call(body.rows).forEach(function (tr) {
    var k = tr.getAttribute('data-nm');
    if (!k || before[k] === undefined) return;
    var dy = before[k] - tr.getBoundingClientRect().top;
    if (Math.abs(dy) >= 2) shifts.push({tr: tr, key: k, dy: dy});
  });
  placeMajorOverlay(measure);
  if (!shifts.length) return;
  var ovs = tw ? Array.prototype.slice.call(tw.querySelectorAll('.rt-ov')) : [];
  var moved = [];
  shifts.forEach(function (s) {
    var els = [s.tr];
    ovs.forEach(function (ov) {
      if ((ov.getAttribute('data-ovkey') || '').indexOf(s.key + '|') === 0) els.push(ov);
    });
    els.forEach(function (el) {
      el.style.transition = 'none';
      el.style.transform = 'translateY(' + s.dy + 'px)';
    });
    moved.push(els);
  });
  requestAnimationFrame(function () {
    moved.forEach(function (els) {
      els.forEach(function (el) {
        el.style.transition = 'transform 0.35s ease';
        el.style.transform = '';
      });
    });
    setTimeout(function () {
      if (tw) tw.querySelectorAll('.rt-ov').forEach(function (ov) { ov.style.transition = ''; ov.style.transform = ''; });
      applyMajorOverlay('rtB');
    }, 380);
  });
}

(function () {
  var live = document.getElementById('btnLive');
  if (live) live.addEventListener('click', function () { if (B) B.onToggleTimer(); });
  var tl = document.getElementById('btnTimeline');
  if (tl) tl.addEventListener('click', function () { if (B) B.onOpenTimeline(); });
})();
