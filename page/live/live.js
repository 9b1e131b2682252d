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

// Cell contents as a comparable signature plus a builder; a cell is rewritten
// only when its signature changes.
function rtCellSpec(col, it) {
  var x = it.x, trading = it.isMajor || it.isTrade;
  switch (col) {
    case 0: return {sig: (trading ? '★' : '') + '|' + it.safeName, build: function (td) {
      if (trading) {
        var st = document.createElement('span');
        st.className = 'major-star';
        st.textContent = '★';
        td.appendChild(st);
      }
      td.appendChild(document.createTextNode(it.safeName));
    }};
    case 1: return {html: F(x.price)};
    case 2: return {sig: '+' + String(x.rate) + '%', build: function (td) {
      var s = document.createElement('span');
      s.textContent = '+' + String(x.rate) + '%';
      td.appendChild(s);
    }};
    case 3: return {html: F(x.m_cap)};
    case 4: return {html: F(x.value)};
    case 5: return {text: String(x.r_s) + '점'};
    case 6: return {text: String(x.v_s) + '점'};
    case 7: return {html: SC(x.t_s)};
    case 8: return {html: ZN(it.zone)};
    case 9: return {sig: trading ? 'edge|' + it.codeStr + '|' + it.safeName + '|' + it.zone : '-', build: function (td) {
      if (!trading) { td.appendChild(rtDash()); return; }
      var b = document.createElement('button');
      b.className = 'edge-btn';
      b.textContent = '엣지';
      b.addEventListener('click', function (ev) {
        ev.stopPropagation();
        if (typeof openEdgeChart === 'function') openEdgeChart(it.codeStr, it.safeName, it.zone);
      });
      td.appendChild(b);
    }};
    default: return {sig: it.pick ? 'pick|' + JSON.stringify(it.pick) : '-', build: function (td) {
      if (!it.pick) { td.appendChild(rtDash()); return; }
      var p = it.pick;
      var b = document.createElement('span');
      b.className = 'ai-pick';
      var t = document.createElement('span');
      t.className = 'ai-pick-txt';
      t.textContent = 'Z 분석';
      b.appendChild(t);
      b.addEventListener('click', function (ev) {
        ev.stopPropagation();
        if (typeof openAiPickPopup === 'function') openAiPickPopup(p.reason, p.sample, p.wr);
      });
      td.appendChild(b);
    }};
  }
}

function rtSetCell(td, spec) {
  var sig = spec.sig !== undefined ? spec.sig : (spec.html !== undefined ? 'h|' + spec.html : 't|' + spec.text);
  if (td.getAttribute('data-sig') === sig) return false;
  td.setAttribute('data-sig', sig);
  // Formatter output without markup (a plain number) is text: it skips the
  // HTML parser and, when the cell holds just its text, rewrites that text in place.
  var text = spec.text !== undefined ? spec.text : (spec.html !== undefined && !/[<&]/.test(spec.html) ? spec.html : undefined);
  if (text !== undefined) {
    var only = td.firstChild;
    if (only && only.nodeType === 3 && !only.nextSibling) only.data = text;
    else td.textContent = text;
  } else if (spec.html !== undefined) td.innerHTML = spec.html;  // formatter output, escaped by the formatter
  else { td.textContent = ''; spec.build(td); }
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

  // Rows by key, with their positions before the change.
  var before = {}, byKey = {};
  Array.prototype.slice.call(body.rows).forEach(function (tr) {
    var k = tr.getAttribute('data-nm');
    if (k) { before[k] = tr.getBoundingClientRect().top; byKey[k] = tr; }
  });
  var keep = {};
  items.forEach(function (it) { if (it.safeName) keep[it.safeName] = true; });
  Array.prototype.slice.call(body.rows).forEach(function (tr) {
    var k = tr.getAttribute('data-nm');
    if (!k || !keep[k]) { tr.remove(); if (k) delete byKey[k]; }
  });

  items.forEach(function (it, pos) {
    var tr = it.safeName && byKey[it.safeName];
    if (!tr) {
      tr = rtNewRow();
      tr.setAttribute('data-nm', it.safeName);
      if (it.safeName) byKey[it.safeName] = tr;
    }
    if (tr.className !== it.trCls) tr.className = it.trCls;
    for (var c = 0; c < RT_CELLS.length; c++) rtSetCell(tr.cells[c], rtCellSpec(c, it));
    var at = body.rows[pos];
    if (at !== tr) body.insertBefore(tr, at || null);
  });

  applyMajorOverlay('rtB');
  rtSlide(body, before);
}

// Rows that changed place glide from the old place to the new one.
function rtSlide(body, before) {
  requestAnimationFrame(function () {
    var tw = body.closest('.tw');
    var moved = [], shifts = [];
    // All rows are measured first, then shifted, so no shift makes the next
    // measurement lay the page out again.
    Array.prototype.slice.call(body.rows).forEach(function (tr) {
      var k = tr.getAttribute('data-nm');
      if (!k || before[k] === undefined) return;
      var dy = before[k] - tr.getBoundingClientRect().top;
      if (Math.abs(dy) >= 2) shifts.push({tr: tr, key: k, dy: dy});
    });
    var ovs = tw && shifts.length ? Array.prototype.slice.call(tw.querySelectorAll('.rt-ov')) : [];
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
    if (!moved.length) return;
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
  });
}

(function () {
  var live = document.getElementById('btnLive');
  if (live) live.addEventListener('click', function () { if (B) B.onToggleTimer(); });
  var tl = document.getElementById('btnTimeline');
  if (tl) tl.addEventListener('click', function () { if (B) B.onOpenTimeline(); });
})();
