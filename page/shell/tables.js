// Row folding and the overlays of highlighted rows, shared by the tab renderers.

// Shows the first `limit` rows of a table body and a button that unfolds the rest.
function foldTable(tbodyId, foldId, limit) {
  var tb = document.getElementById(tbodyId);
  if (!tb) return;
  var rows = tb.rows;
  var btn = document.getElementById(foldId);
  if (rows.length <= limit) {
    if (btn) btn.style.display = 'none';
    return;
  }
  for (var i = 0; i < rows.length; i++) rows[i].style.display = i < limit ? '' : 'none';
  var tw = tb.closest('.tw');
  if (!tw) return;
  if (!btn) {
    btn = document.createElement('div');
    btn.id = foldId;
    btn.className = 'fold-btn';
    tw.appendChild(btn);
  }
  var more = '▼ 나머지 ' + (rows.length - limit) + '개 더보기';
  btn.textContent = more;
  btn.setAttribute('data-open', '0');
  btn.style.display = 'block';
  btn.onclick = function () {
    var body = document.getElementById(tbodyId);
    if (!body) return;
    var open = btn.getAttribute('data-open') !== '1';
    for (var j = limit; j < body.rows.length; j++) body.rows[j].style.display = open ? '' : 'none';
    btn.setAttribute('data-open', open ? '1' : '0');
    btn.textContent = open ? '접기' : more;
  };
}

// Classes that mark a highlighted row, in the order they are looked for.
var MAJOR_KINDS = ['rt-major', 'rt-rt-major', 'rt-rt-trade'];

// Places a glowing border and a sweeping band over every highlighted row of a
// table body. Overlays are keyed by the row's data-nm, "|" and its kind, so they
// are reused across redraws and removed once no row has their key.
function applyMajorOverlay(tbodyId) {
  placeMajorOverlay(measureMajorOverlay(tbodyId));
}

// What placing the overlays needs, read from the page: the highlighted rows
// with their places and the frame the overlays are placed in. Reads only, so a
// caller can read everything it needs before anything is written.
function measureMajorOverlay(tbodyId) {
  var tb = document.getElementById(tbodyId);
  if (!tb) return null;
  var tw = tb.closest('.tw');
  if (!tw) return null;
  var wr = tw.getBoundingClientRect();
  // Overlays are positioned inside the wrapper's padding box.
  var ox = wr.left + tw.clientLeft, oy = wr.top + tw.clientTop;
  var tbl = tb.closest('table');
  var left = 0, width = tw.clientWidth;
  if (tbl) {
    var tr = tbl.getBoundingClientRect();
    left = tr.left - ox + tw.scrollLeft;  // a table scrolled sideways moves its overlays with it
    width = tr.width;
  }
  var targets = [], keys = {};
  for (var i = 0; i < tb.rows.length; i++) {
    var row = tb.rows[i];
    var nm = row.getAttribute('data-nm');
    if (!nm) continue;
    for (var k = 0; k < MAJOR_KINDS.length; k++) {
      if (row.classList.contains(MAJOR_KINDS[k])) {
        var key = nm + '|' + MAJOR_KINDS[k];
        targets.push({row: row, kind: MAJOR_KINDS[k], key: key});
        keys[key] = true;
        break;
      }
    }
  }
  var scrollTop = tw.scrollTop;
  targets.forEach(function (t) { t.rect = t.row.getBoundingClientRect(); });
  return {tw: tw, oy: oy, left: left, width: width, scrollTop: scrollTop, targets: targets, keys: keys};
}

// Writes the overlays a measure found: reused by key, made when missing,
// removed when their row is gone. Only what changed is written, so an
// unchanged table leaves the overlays alone.
function placeMajorOverlay(m) {
  if (!m) return;
  var tw = m.tw, keys = m.keys, left = m.left, width = m.width;
  var existing = {};
  var ovs = tw.querySelectorAll('.rt-ov');
  for (var o = 0; o < ovs.length; o++) {
    var ov = ovs[o];
    var ok = ov.getAttribute('data-ovkey');
    if (!Object.prototype.hasOwnProperty.call(keys, ok)) { ov.remove(); continue; }
    existing[ok + '#' + ov.getAttribute('data-ovtype')] = ov;
  }

  m.targets.forEach(function (t) {
    var rr = t.rect;
    var top = rr.top - m.oy + m.scrollTop;
    var border = existing[t.key + '#border'];
    if (!border) {
      border = document.createElement('div');
      border.setAttribute('data-ovkey', t.key);
      border.setAttribute('data-ovtype', 'border');
      tw.appendChild(border);
      existing[t.key + '#border'] = border;
    }
    var scan = existing[t.key + '#scan'];
    if (!scan) {
      scan = document.createElement('div');
      scan.setAttribute('data-ovkey', t.key);
      scan.setAttribute('data-ovtype', 'scan');
      scan.appendChild(document.createElement('div'));
      tw.appendChild(scan);
      existing[t.key + '#scan'] = scan;
    }
    setIfChanged(border, 'className', 'rt-ov ' + t.kind + '-border');
    setIfChanged(scan, 'className', 'rt-ov ' + t.kind + '-scan-wrap');
    var band = scan.firstElementChild || scan.appendChild(document.createElement('div'));
    setIfChanged(band, 'className', t.kind + '-scan');
    sweepBand(band, width);
    [border, scan].forEach(function (el) {
      setIfChanged(el.style, 'top', top + 'px');
      setIfChanged(el.style, 'left', left + 'px');
      setIfChanged(el.style, 'width', width + 'px');
      setIfChanged(el.style, 'height', rr.height + 'px');
    });
  });
}

// An endless animation whose keyframes are in pixels of some size (a row's
// or a card's width): a pixel transform runs apart from the page's rendering,
// a percentage would not. It is made anew only when the size changes, and
// then continues from the same point of its cycle.
function sweepInPixels(el, size, keyframes, timing) {
  if (el._sweepSize === size || typeof el.animate !== 'function') return;
  var at = el._sweep ? el._sweep.currentTime : null;
  if (el._sweep) el._sweep.cancel();
  el._sweep = el.animate(keyframes, timing);
  if (at !== null) el._sweep.currentTime = at;
  el._sweepSize = size;
  holdIfHidden(el._sweep);
}

// The animations of style sheets stop with the panel they are in; those made
// by script would run on in a panel that is not shown, and the page would
// still work them out for every frame. They wait while their panel is hidden
// and go on when it shows, at the point of their cycle where they would have
// been.
function holdIfHidden(a) {
  var t = a.effect && a.effect.target;
  var pnl = t && t.closest ? t.closest('.pnl') : null;
  if (!pnl) return;
  if (pnl.classList.contains('a')) {
    if (a._heldStart !== undefined) {
      var start = a._heldStart;
      delete a._heldStart;
      a.startTime = start;
    }
  } else if (a.playState === 'running' && a._heldStart === undefined) {
    // One made for the next frame has no start yet: where it would start.
    a._heldStart = a.startTime !== null ? a.startTime : document.timeline.currentTime - a.currentTime;
    a.pause();
  }
}

// After a change of the shown panel.
function holdHiddenAnimations() {
  if (typeof document.getAnimations === 'function') document.getAnimations().forEach(holdIfHidden);
}

// The band crosses the row from just before its left edge to just past its
// right one every 5 s.
var SCAN_PERIOD_MS = 5000, SCAN_BAND_PX = 80;
function sweepBand(band, rowWidth) {
  var travel = rowWidth + SCAN_BAND_PX;
  sweepInPixels(band, travel, [{transform: 'translateX(0px)'}, {transform: 'translateX(' + travel + 'px)'}],
                {duration: SCAN_PERIOD_MS, iterations: Infinity, easing: 'linear'});
}

function setIfChanged(obj, prop, value) {
  if (obj[prop] !== value) obj[prop] = value;
}

// Kept for the renderers that ask for the overlays after a redraw; it places them at once.
function applyMajorOverlayDeferred(tbodyId) {
  applyMajorOverlay(tbodyId);
}
