// Own-trade marks: the selection mode of the profit tab, the set of marked
// picks `_myChecked` kept in the check file, and the number rules that the
// my-trades tab and its row editor share. A pick's key is
// 저장일|종목명|종가 as the store holds them; every key and text travels with
// its element or as an argument, never inside script text.

var _myChecked = {};  // key -> true, in the order the picks were marked
var _myCheckedUnsaved = false;  // the program could not write the last change

function myHas(obj, key) {
  return obj !== null && typeof obj === 'object' && Object.prototype.hasOwnProperty.call(obj, key);
}

// A plain JSON object (not a list, not null).
function myIsMap(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }

// The number at the start of a text after leading white space (sign, digits,
// fraction, exponent); the rest is ignored ("+3.52%" gives 3.52, "12000원"
// 12000). null when the text does not start with a number, or the number is
// too large to hold.
var MY_NUM_RE = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)/;
function myNum(t) {
  if (t === null || t === undefined) return null;
  var m = MY_NUM_RE.exec(String(t));
  if (!m) return null;
  var n = Number(m[1]);
  return isFinite(n) ? n : null;
}

function myUsable(n) { return n !== null && n > 0; }

// The return of base b at price h in percent, unrounded; null unless both are usable.
function myRet(b, h) {
  if (!myUsable(b) || !myUsable(h)) return null;
  var r = (h - b) / b * 100;
  return isFinite(r) ? r : null;
}

// "+3.52%", "-1.20%", "+0.00%"; a return that rounds to zero from below is "-0.00%".
// toFixed rounds a tie away from zero.
function myRetText(r) { return (r < 0 ? '' : '+') + r.toFixed(2) + '%'; }

// A price grouped by thousands; a text that does not start with a number is shown as it is.
function myPriceText(t) {
  var n = myNum(t);
  if (n === null) return esc(t === undefined || t === null ? '' : t);
  return n === 0 ? '0' : F(n);
}

// The user's own figures of a pick: the text members of its entry in the
// override map, each only when it is not empty. Anything else in the map
// (another kind of value) counts as no override.
var MY_OV_KEYS = ['avgPrice', 'realH1', 'realH2'];
function myOvOf(map, key) {
  var v = myHas(map, key) ? map[key] : null, ov = {};
  if (!myIsMap(v)) return ov;
  MY_OV_KEYS.forEach(function (k) {
    if (typeof v[k] === 'string' && v[k] !== '') ov[k] = v[k];
  });
  return ov;
}

// An override member is set when it is a text that is not empty.
function mySet(ov, k) { return myIsMap(ov) && typeof ov[k] === 'string' && ov[k] !== ''; }

// The key as the marked picks are collected: the fields joined as they stand.
function myKeyOf(r) { return r.date + '|' + r.name + '|' + r.close; }

// The key as the my-trades table builds it: a missing field is the empty text.
function myTableKey(r) {
  function t(v) { return v === undefined || v === null ? '' : String(v); }
  return t(r.date) + '|' + t(r.name) + '|' + t(r.close);
}

// The key with every "|", "." and "-" made "_": it names the row's editor elements.
function safeKey(key) { return String(key).replace(/[|.\-]/g, '_'); }

function myFilterOn() {
  var b = document.getElementById('btnMyFilter');
  return !!b && b.classList.contains('btn-myfilter-on');
}

// The check cell of a profit row; its click toggles the mark once and does not reach the row.
function myCheckCell(tr, on) {
  var td = document.createElement('td');
  td.className = 'cb-cell';
  var box = document.createElement('span');
  box.className = 'cb-box' + (on ? ' on' : '');
  box.textContent = '✓';
  td.appendChild(box);
  td.addEventListener('click', function (e) {
    e.stopPropagation();
    toggleMyCheck(td, tr.getAttribute('data-key'));
  });
  return td;
}

function toggleMyFilter() {
  var btn = document.getElementById('btnMyFilter');
  if (!btn) return;
  var on = btn.classList.toggle('btn-myfilter-on');
  btn.textContent = '내 매매 선택 모드' + (on ? ' ON' : '');
  var head = document.getElementById('pfH'), body = document.getElementById('pfB');
  var hr = head && head.rows[0];
  if (hr) {
    var first = hr.cells[0], has = !!first && first.classList.contains('cb-th');
    if (on && !has) {
      var th = document.createElement('th');
      th.className = 'cb-th';
      th.textContent = '☑';
      hr.insertBefore(th, hr.firstChild);
    } else if (!on && has) {
      hr.removeChild(first);
    }
  }
  if (body) {
    for (var i = 0; i < body.rows.length; i++) {
      var tr = body.rows[i], cell = tr.querySelector('td.cb-cell');
      if (on && !cell) tr.insertBefore(myCheckCell(tr, myHas(_myChecked, tr.getAttribute('data-key'))), tr.firstChild);
      else if (!on && cell) tr.removeChild(cell);
    }
  }
  updateSelBar();
}

function onRowClick(row, key) {
  if (!myFilterOn()) return;
  toggleMyCheckByKey(row, key);
}

function toggleMyCheck(cell, key) {
  toggleMyCheckByKey(cell.closest('tr'), key);
}

// Shows a profit row as marked or not.
function myShowMark(row, on) {
  if (!row) return;
  var box = row.querySelector('.cb-box'), nm = row.querySelector('td.nm');
  if (box) box.classList.toggle('on', on);
  if (nm) nm.classList.toggle('my-checked-nm', on);
  row.classList.toggle('my-checked-row', on);
}

function toggleMyCheckByKey(row, key) {
  if (myHas(_myChecked, key)) delete _myChecked[key];
  else _myChecked[key] = true;
  myShowMark(row, myHas(_myChecked, key));
  updateSelBar();
  saveMyChecked();
}

// The bar counts every marked pick, also those of other periods and weeks;
// it shows only in selection mode, and also without marks while it tells
// that the last change was not saved. While the mode is on its room is kept
// even with nothing marked, so the first mark does not move the rows under
// the pointer.
function updateSelBar() {
  var cnt = Object.keys(_myChecked).length, on = myFilterOn();
  var count = document.getElementById('selCount');
  if (count) count.textContent = String(cnt);
  var fail = document.getElementById('selFail');
  if (fail) fail.textContent = _myCheckedUnsaved ? '저장 실패' : '';
  var bar = document.getElementById('selBar');
  if (!bar) return;
  bar.classList.toggle('show', (cnt > 0 || _myCheckedUnsaved) && on);
  if (on) bar.setAttribute('data-mode', 'on');
  else bar.removeAttribute('data-mode');
}

function clearMyChecked() {
  _myChecked = {};
  var body = document.getElementById('pfB');
  if (body) for (var i = 0; i < body.rows.length; i++) myShowMark(body.rows[i], false);
  updateSelBar();
  saveMyChecked();
}

// The program answers whether the file now holds the marks; until a save
// works again the selection bar says "저장 실패".
function saveMyChecked() {
  if (!B) return;
  B.onSaveMyChecked(JSON.stringify(_myChecked), function (ok) {
    _myCheckedUnsaved = ok === false;
    updateSelBar();
  });
}

// The check file's content, handed over once at start. An object's members
// with a true value are marks, kept with their value as the file has it (a
// stored 1 is saved back as 1); anything else means no marks.
function loadMyChecked(data) {
  var map = {};
  if (myIsMap(data)) {
    Object.keys(data).forEach(function (k) { if (data[k]) map[k] = data[k]; });
  }
  _myChecked = map;
  updateSelBar();
}
