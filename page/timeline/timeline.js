// The hourly timelines: the page's current timeline, the live tab's timeline
// button, the timeline popup (a tab per hour, the list of one hour, the
// overall heat map) and the history tab's heat map. Names and every other
// text from a timeline are inserted as text.

var _tlData = {};          // the page's current timeline, replaced whole
var _tlActiveTab = '';     // the popup's chosen hour; '' when none
var _tlHours = ['10:00', '11:00', '12:00', '13:00', '14:00', '15:00'];
var _hiHmDate = '';        // the day the history heat map stands for

var TL_MAJOR = '주력 영역', TL_TRADE = '매매 영역';

function tlEl(tag, cls, text) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function _tlIsObject(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }

// What the drawings read of a timeline is worked out once per timeline: the
// page never changes one, and every delivery is a new object.
var _tlReadCache = new WeakMap();
function _tlRead(data) {
  var c = _tlReadCache.get(data);
  if (!c) {
    c = {entries: {}, heat: null};
    _tlReadCache.set(data, c);
  }
  return c;
}

// The readable entries of one hour: its list's objects, in order.
function _tlEntries(data, hour) {
  if (!_tlIsObject(data)) return [];
  var c = _tlRead(data);
  if (!Object.prototype.hasOwnProperty.call(c.entries, hour)) {
    var list = Object.prototype.hasOwnProperty.call(data, hour) ? data[hour] : null;
    c.entries[hour] = Array.isArray(list) ? list.filter(_tlIsObject) : [];
  }
  return c.entries[hour];
}

function _tlName(e) { return e.name === undefined || e.name === null ? '' : String(e.name); }

function _tlNum(v) {
  var n = Number(v);
  return v === null || v === undefined || v === '' || !isFinite(n) ? 0 : n;
}

// "YYYY-MM-DD" of a "YYYY-M-D" text; '' when it is no such date.
function _tlDayKey(s) {
  var m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(String(s === undefined || s === null ? '' : s));
  if (!m) return '';
  return m[1] + '-' + (m[2].length < 2 ? '0' : '') + m[2] + '-' + (m[3].length < 2 ? '0' : '') + m[3];
}

// ---- long lists ----------------------------------------------------------------

// Lists longer than this are drawn a window at a time.
var TL_WINDOW_FROM = 60;

// The box a list scrolls in: the popup's scroll area holds both its lists
// (the hour and the heat map); a list elsewhere scrolls in its own box.
function _tlScrollView(box) {
  return (box.closest && box.closest('.tl-scroll')) || box;
}

// Puts rows 0 to count-1, each made by row(i), into `box` after what it
// holds. A short list is drawn whole. Of a longer one only the
// rows in view and a screen's worth on either side stand in the box, between
// two spacers that keep the height of the whole list, and the window follows
// the scrolling and the box's size: a drawing costs one screen of rows,
// whatever the length of the list.
function _tlFillRows(box, count, row) {
  _tlStopWindow(box);
  if (count <= TL_WINDOW_FROM) {
    var frag = document.createDocumentFragment();
    for (var i = 0; i < count; i++) frag.appendChild(row(i));
    box.appendChild(frag);
    return;
  }
  var view = _tlScrollView(box);
  var w = {box: box, view: view, count: count, row: row, top: tlEl('div'), bottom: tlEl('div'), from: 0, to: 0,
           pitch: 0, width: -1, height: -1, frame: 0};
  box.appendChild(w.top);
  box.appendChild(w.bottom);
  w.onScroll = function () { _tlShowWindow(w); };
  view.addEventListener('scroll', w.onScroll);
  // A box drawn while hidden is measured once it shows; a taller one shows
  // more rows. The drawing waits for the next frame: measuring a box that was
  // hidden changes its size, which an observer must not do itself.
  if (typeof ResizeObserver === 'function') {
    w.observer = new ResizeObserver(function () {
      if (view.clientWidth === w.width && view.clientHeight === w.height) return;
      w.width = view.clientWidth;
      w.height = view.clientHeight;
      if (w.frame) return;
      w.frame = requestAnimationFrame(function () {
        w.frame = 0;
        if (box._tlWindow === w) _tlShowWindow(w);
      });
    });
    w.observer.observe(view);
  }
  box._tlWindow = w;
  _tlShowWindow(w);
}

function _tlStopWindow(box) {
  var w = box._tlWindow;
  if (!w) return;
  w.view.removeEventListener('scroll', w.onScroll);
  if (w.observer) w.observer.disconnect();
  if (w.frame) cancelAnimationFrame(w.frame);
  box._tlWindow = null;
}

// Rows from..to-1 between the spacers, the spacers as high as the rows they
// stand for.
function _tlSetWindow(w, from, to) {
  while (w.top.nextSibling !== w.bottom) w.box.removeChild(w.top.nextSibling);
  var frag = document.createDocumentFragment();
  for (var i = from; i < to; i++) frag.appendChild(w.row(i));
  w.box.insertBefore(frag, w.bottom);
  w.from = from;
  w.to = to;
  w.top.style.height = (from * w.pitch) + 'px';
  w.bottom.style.height = ((w.count - to) * w.pitch) + 'px';
}

// The distance from one row to the next, margins and all, from the first two
// rows; then the list stands at its whole height. False while the box is
// hidden: it holds the first rows until it shows.
function _tlMeasure(w) {
  _tlSetWindow(w, 0, 2);
  var a = w.top.nextSibling, b = a.nextSibling;
  var pitch = b.getBoundingClientRect().top - a.getBoundingClientRect().top;
  if (!(pitch > 0)) {
    _tlSetWindow(w, 0, Math.min(w.count, 40));
    return false;
  }
  w.pitch = pitch;
  w.bottom.style.height = ((w.count - 2) * pitch) + 'px';
  w.to = 0;  // what shows is still to be drawn
  return true;
}

function _tlShowWindow(w) {
  var box = w.view;
  if (!w.pitch && !_tlMeasure(w)) return;
  var height = box.clientHeight;
  var start = w.top.getBoundingClientRect().top - box.getBoundingClientRect().top - box.clientTop + box.scrollTop;
  var first = Math.max(0, Math.floor((box.scrollTop - start) / w.pitch));
  var last = Math.min(w.count, Math.max(first + 1, Math.ceil((box.scrollTop + height - start) / w.pitch)));
  if (w.to > w.from && first >= w.from && last <= w.to) return;  // what shows is drawn already
  var screen = Math.max(1, last - first);
  _tlSetWindow(w, Math.max(0, first - screen), Math.min(w.count, last + screen));
}

function _tlToday() {
  var d = new Date(), mo = d.getMonth() + 1, dd = d.getDate();
  return d.getFullYear() + '-' + (mo < 10 ? '0' : '') + mo + '-' + (dd < 10 ? '0' : '') + dd;
}

// ---- the page's timeline and the button ----------------------------------------

function updateTimeline(d) {
  if (d === null || d === undefined) d = {};
  if (!_tlIsObject(d)) return;  // not a timeline: the page stays as it was
  _tlData = d;
  var btn = document.getElementById('btnTimeline');
  if (btn) btn.className = Object.keys(_tlData).length ? 'rt-live on' : 'rt-live';
  _renderTlHeatmap();
}

// ---- the popup ----------------------------------------------------------------

function openTimelinePopup() {
  var ov = document.getElementById('tlOverlay');
  if (!ov) {
    ov = tlEl('div', 'tl-overlay');
    ov.id = 'tlOverlay';
    var pop = tlEl('div', 'tl-popup');
    var hdr = tlEl('div', 'tl-hdr');
    var left = tlEl('div');
    left.appendChild(tlEl('span', 'tl-title', '실시간 타임라인'));
    left.appendChild(tlEl('span', 'tl-badge', 'TODAY'));
    hdr.appendChild(left);
    var close = tlEl('button', 'tl-close', '✕');
    close.addEventListener('click', closeTimelinePopup);
    hdr.appendChild(close);
    pop.appendChild(hdr);
    var tabs = tlEl('div', 'tl-tabs');
    tabs.id = 'tlTabs';
    pop.appendChild(tabs);
    // The hour list and the heat map below it scroll together, so a long
    // hour shows its rows rather than giving the room to the heat map.
    var scroll = tlEl('div', 'tl-scroll');
    var body = tlEl('div', 'tl-body');
    body.id = 'tlBody';
    scroll.appendChild(body);
    var hm = tlEl('div', 'tl-heatmap');
    hm.id = 'tlHeatmap';
    scroll.appendChild(hm);
    pop.appendChild(scroll);
    ov.appendChild(pop);
    document.body.appendChild(ov);
  }
  // The last opening's lists are drawn anew below: emptied before the popup
  // shows, the page lays out no stale rows for the scroll reset.
  ['tlBody', 'tlHeatmap'].forEach(function (id) {
    var box = document.getElementById(id);
    if (!box) return;
    _tlStopWindow(box);
    box.textContent = '';
  });
  ov.classList.add('open');
  _tlActiveTab = '';
  _tlScrollToTop();
  _renderTlTabs();
  _renderTlHeatmap();
}

// An opening and a chosen hour start at the top of the hour's list.
function _tlScrollToTop() {
  var sc = document.querySelector('#tlOverlay .tl-scroll');
  if (sc) sc.scrollTop = 0;
}

// Only the close button closes the popup; the element stays for the next opening.
function closeTimelinePopup() {
  var ov = document.getElementById('tlOverlay');
  if (ov) ov.classList.remove('open');
}

function _renderTlTabs() {
  var box = document.getElementById('tlTabs');
  if (!box) return;
  box.textContent = '';
  var latest = '';
  _tlHours.forEach(function (h) {
    var has = _tlEntries(_tlData, h).length > 0;
    var tab = tlEl('button', 'tl-tab' + (has ? '' : ' empty'), h);
    tab.setAttribute('data-hour', h);
    if (has) {
      tab.addEventListener('click', function () {
        _tlScrollToTop();
        _renderTlBody(h);
      });
      latest = h;
    }
    box.appendChild(tab);
  });
  if (!_tlActiveTab) _tlActiveTab = latest;
  if (_tlActiveTab) {
    _renderTlBody(_tlActiveTab);
    return;
  }
  var body = document.getElementById('tlBody');
  if (!body) return;
  _tlStopWindow(body);
  body.textContent = '';
  var empty = tlEl('div', 'tl-empty');
  empty.appendChild(tlEl('div', '', '아직 캡쳐된 데이터가 없습니다'));
  empty.appendChild(tlEl('div', '', '매 정각(10:00~15:00)에 자동 캡쳐됩니다'));
  body.appendChild(empty);
}

// One label-over-value item of an hour row.
function _tlItem(label, value) {
  var it = tlEl('div', 'tl-item');
  it.appendChild(tlEl('div', 'tl-item-lbl', label));
  it.appendChild(value);
  return it;
}

function _renderTlBody(hour) {
  _tlActiveTab = hour;
  var box = document.getElementById('tlBody');
  var tabs = document.getElementById('tlTabs');
  if (tabs) {
    [].forEach.call(tabs.querySelectorAll('.tl-tab'), function (t) {
      t.classList.toggle('on', t.textContent === hour);
    });
  }
  if (!box) return;
  var list = _tlEntries(_tlData, hour);
  var major = 0, trade = 0;
  list.forEach(function (e) {
    if (e.zone === TL_MAJOR) major++;
    else if (e.zone === TL_TRADE) trade++;
  });
  var frag = document.createDocumentFragment();
  var hdr = tlEl('div', 'tl-slot-hdr');
  hdr.appendChild(tlEl('span', 'tl-slot-time', hour));
  hdr.appendChild(tlEl('div', 'tl-slot-line'));
  hdr.appendChild(tlEl('span', 'tl-slot-cnt', '주력 ' + major + ' · 매매 ' + trade));
  frag.appendChild(hdr);
  if (!list.length) frag.appendChild(tlEl('div', 'tl-empty', '해당 시간 데이터 없음'));
  box.textContent = '';
  box.appendChild(frag);
  _tlFillRows(box, list.length, function (i) {
    var e = list[i];
    var kind = e.zone === TL_MAJOR ? 'major' : 'trade';
    var row = tlEl('div', 'tl-row ' + kind);
    row.appendChild(tlEl('span', 'tl-star ' + kind, '★'));
    row.appendChild(tlEl('span', 'tl-nm', _tlName(e)));

    var rate = _tlNum(e.rate);
    row.appendChild(tlEl('div', 'tl-sep'));
    row.appendChild(_tlItem('등락률', tlEl('div', 'tl-item-val rate-' + kind,
                                          (rate >= 0 ? '+' : '') + rate.toFixed(2) + '%')));

    var value = _tlNum(e.value);
    row.appendChild(tlEl('div', 'tl-sep'));
    row.appendChild(_tlItem('거래대금', tlEl('div', 'tl-item-val',
                                           value ? (F(Math.round(value)) || '0') + '억' : '—')));

    row.appendChild(tlEl('div', 'tl-sep'));
    var zone = tlEl('div', 'tl-item-val');
    zone.appendChild(tlEl('span', 'tl-zone ' + kind, kind === 'major' ? '주력' : '매매'));
    row.appendChild(_tlItem('영역', zone));

    row.appendChild(tlEl('div', 'tl-sep'));
    var sc = tlEl('div', 'tl-item-val');
    sc.innerHTML = SC(e.t_s === undefined || e.t_s === null ? 0 : e.t_s);  // escaped by the formatter
    row.appendChild(_tlItem('총점', sc));
    return row;
  });
  // The heat map below moved with the hour's new length; the view may not
  // have scrolled (a short hour after a long one at the top), so its window
  // is drawn for where it now stands.
  var hm = document.getElementById('tlHeatmap');
  if (hm && hm._tlWindow) _tlShowWindow(hm._tlWindow);
}

// ---- heat maps ----------------------------------------------------------------

var TL_HM_POPUP = {
  title: '전체 흐름', titleCls: 'tl-hm-title', hdr: 'tl-hm-hdr', hdrCell: 'tl-hm-hdr-cell', row: 'tl-hm-row',
  nm: 'tl-hm-nm', cell: 'tl-hm-cell', empty: null
};
var TL_HM_HISTORY = {
  title: '시간대별 흐름', titleCls: 'hi-hm-title', hdr: 'hi-hm-hdr', hdrCell: 'hi-hm-hdr-c', row: 'hi-hm-row',
  nm: 'hi-hm-nm', cell: 'hi-hm-cell', empty: '타임라인 데이터 없음'
};

// The names of a timeline, main-zone names first, each group in the order
// of first appearance, with each name's zone per hour.
function _tlHeatRows(data) {
  var c = _tlRead(data);
  if (!c.heat) c.heat = _tlHeatRowsOf(data);
  return c.heat;
}
function _tlHeatRowsOf(data) {
  var rows = [], byName = new Map();
  _tlHours.forEach(function (h) {
    _tlEntries(data, h).forEach(function (e) {
      var name = _tlName(e), r = byName.get(name);
      if (!r) {
        r = {name: name, zone: e.zone, hours: {}};
        byName.set(name, r);
        rows.push(r);
      }
      r.hours[h] = e.zone;
      if (e.zone === TL_MAJOR) r.zone = TL_MAJOR;
    });
  });
  var major = rows.filter(function (r) { return r.zone === TL_MAJOR; });
  return major.concat(rows.filter(function (r) { return r.zone !== TL_MAJOR; }));
}

function _tlDrawHeatmap(box, data, look) {
  _tlStopWindow(box);
  box.textContent = '';
  var filled = _tlHours.filter(function (h) { return _tlEntries(data, h).length > 0; });
  if (!filled.length) {
    if (look.empty !== null) {
      box.appendChild(tlEl('div', look.titleCls, look.title));
      box.appendChild(tlEl('div', 'hi-empty', look.empty));
    }
    return;
  }
  var frag = document.createDocumentFragment();
  frag.appendChild(tlEl('div', look.titleCls, look.title));
  var hdr = tlEl('div', look.hdr);
  hdr.appendChild(tlEl('div', look.hdrCell, ''));
  _tlHours.forEach(function (h) { hdr.appendChild(tlEl('div', look.hdrCell, h)); });
  frag.appendChild(hdr);
  box.appendChild(frag);
  var rows = _tlHeatRows(data);
  _tlFillRows(box, rows.length, function (i) {
    var r = rows[i];
    var row = tlEl('div', look.row);
    var nm = tlEl('div', look.nm, '★ ' + r.name);
    nm.style.color = lookShade(r.zone === TL_MAJOR ? '#f87171' : '#818cf8');
    nm.title = r.name;
    row.appendChild(nm);
    _tlHours.forEach(function (h) {
      var z = Object.prototype.hasOwnProperty.call(r.hours, h) ? r.hours[h] : null;
      var cls = z === TL_MAJOR ? 'mj' : z === TL_TRADE ? 'tr' : 'no';
      row.appendChild(tlEl('div', look.cell + ' ' + cls, cls === 'mj' ? '주력' : cls === 'tr' ? '매매' : ''));
    });
    return row;
  });
}

function _renderTlHeatmap() {
  var box = document.getElementById('tlHeatmap');
  if (box) _tlDrawHeatmap(box, _tlData, TL_HM_POPUP);
}

// The history renderer's drawing for its day: the page's own timeline is
// today's, so it stands only under today's date; any other day shows the
// empty form until its own timeline arrives.
function _renderHiHeatmap(date) {
  _hiHmDate = date === undefined || date === null ? '' : String(date);
  var box = document.getElementById('hiHeatmap');
  if (!box) return;
  var today = _hiHmDate !== '' && _tlDayKey(_hiHmDate) === _tlToday();
  _tlDrawHeatmap(box, today ? _tlData : {}, TL_HM_HISTORY);
}

// A history day's own timeline from the data server. A reply for a day that
// is no longer the one shown, or one that is not a timeline, is dropped.
function _hiRenderHeatmapFromData(tlData, curDate) {
  var day = curDate === undefined || curDate === null ? '' : String(curDate);
  if (day !== _hiHmDate || !_tlIsObject(tlData)) return;
  var box = document.getElementById('hiHeatmap');
  if (box) _tlDrawHeatmap(box, tlData, TL_HM_HISTORY);
}
