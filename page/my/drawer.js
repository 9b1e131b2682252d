// The editor drawer of a my-trades row: the user's own average price and
// day-1 fill price, a preview of the returns they give, applied as the pick's
// override or reset. Its elements are named by the row's safeKey; the
// calculators fill the two inputs and apply through it.

function myDrawerRet(base, price) {
  var r = myRet(myNum(base), myNum(price));
  return r === null ? '-' : myRetText(r);
}

function myNoCommas(v) { return String(v).replace(/,/g, ''); }

function myToggleDrawer(tr) {
  var key = tr.getAttribute('data-key') || '', sk = tr.getAttribute('data-safekey') || safeKey(key);
  var sel = window._mySelected || [];
  var x = sel[parseInt(tr.getAttribute('data-idx'), 10)] || {};
  var ov = myOvOf(window._myOverrides, key);
  var open = document.getElementById('myDrawer_' + sk);
  if (open) {
    var holder = open.closest('tr');
    if (holder) holder.remove();
    tr.classList.remove('my-active-row');
    return;
  }
  document.querySelectorAll('tr.my-drawer-row').forEach(function (r) { r.remove(); });
  document.querySelectorAll('tr.my-trade-row').forEach(function (r) { r.classList.remove('my-active-row'); });
  tr.classList.add('my-active-row');

  var close = tr.getAttribute('data-close') || '', h1 = tr.getAttribute('data-h1') || '';
  var h2 = tr.getAttribute('data-h2') || '';
  var avg = mySet(ov, 'avgPrice') ? ov.avgPrice : '', real1 = mySet(ov, 'realH1') ? ov.realH1 : '';
  var base = avg || close;
  function field(label, input, hint, ok) {
    return '<div class="my-drawer-field"><div class="my-drawer-label">' + label + '</div>' + input +
           '<div class="my-drawer-hint' + (ok ? ' ok' : '') + '">' + hint + '</div></div>';
  }
  function res(label, id, value, cls) {
    return '<div class="my-drawer-res ' + cls + '"><div class="my-drawer-res-label">' + label + '</div>' +
           '<div class="my-drawer-res-val"' + (id ? ' id="' + esc(id) + '"' : '') + '>' + esc(value) + '</div></div>';
  }
  var row = document.createElement('tr');
  row.className = 'my-drawer-row';
  row.innerHTML =
    '<td colspan="15"><div class="my-drawer" id="' + esc('myDrawer_' + sk) + '">' +
      '<div class="my-drawer-title"><span class="my-drawer-badge">' + esc(x.name === undefined ? '' : x.name) +
        '</span>수익 정보 수정</div>' +
      '<div class="my-drawer-grid">' +
        field('종가 (자동)', '<input class="my-drawer-input" readonly tabindex="-1" value="' + esc(F(close)) + '">',
              '자동 수집값', false) +
        field('내 평단가', '<input class="my-drawer-input' + (avg ? ' modified' : '') + '" id="' + esc('mdi_avg_' + sk) +
              '" value="' + esc(avg) + '" placeholder="직접 입력" inputmode="decimal">', '수익률 계산 기준', true) +
        field('1일차 고가 (자동)', '<input class="my-drawer-input" readonly tabindex="-1" value="' + esc(F(h1)) + '">',
              '자동 수집값', false) +
        field('체결가', '<input class="my-drawer-input' + (real1 ? ' modified' : '') + '" id="' + esc('mdi_h1_' + sk) +
              '" value="' + esc(real1) + '" placeholder="미입력 시 자동값" inputmode="decimal">', '미입력 시 자동값 사용', true) +
      '</div>' +
      '<div class="my-drawer-foot">' +
        '<div class="my-drawer-result" id="' + esc('mdr_' + sk) + '">' +
          res('수정 전 1일차', '', myDrawerRet(close, h1), 'before') +
          '<div class="my-drawer-arrow">→</div>' +
          res('수정 후 1일차', 'mdr_r1_' + sk, myDrawerRet(myNoCommas(base), myNoCommas(real1 || h1)), 'after') +
          '<div class="my-drawer-gap"></div>' +
          res('수정 전 2일차', '', myDrawerRet(close, h2), 'before small') +
          '<div class="my-drawer-arrow small">→</div>' +
          res('수정 후 2일차', 'mdr_r2_' + sk,
              myDrawerRet(myNoCommas(base), mySet(ov, 'realH2') ? ov.realH2 : h2), 'after small') +
        '</div>' +
        '<button class="my-btn-reset">초기화</button>' +
        '<button class="my-btn-apply">✓ 적용</button>' +
      '</div>' +
    '</div></td>';
  tr.parentNode.insertBefore(row, tr.nextSibling);
  window._myKeyMap = window._myKeyMap || {};
  window._myKeyMap[sk] = key;

  var inputs = row.querySelectorAll('input:not([readonly])');
  for (var i = 0; i < inputs.length; i++)
    inputs[i].addEventListener('input', function () { myPreview(sk, close, h1, h2); });
  row.querySelector('.my-btn-reset').addEventListener('click', function () { myDoReset(sk); });
  row.querySelector('.my-btn-apply').addEventListener('click', function () { myDoApply(sk); });
}

function myPreview(sk, origClose, origH1, origH2) {
  var avg = document.getElementById('mdi_avg_' + sk), fill = document.getElementById('mdi_h1_' + sk);
  if (!avg || !fill) return;
  avg.classList.toggle('modified', avg.value.trim() !== '');
  fill.classList.toggle('modified', fill.value.trim() !== '');
  var base = myNum(myNoCommas(avg.value === '' ? origClose : avg.value));
  var d1 = myNum(myNoCommas(fill.value === '' ? origH1 : fill.value));
  var d2 = myNum(origH2);
  var r1 = document.getElementById('mdr_r1_' + sk), r2 = document.getElementById('mdr_r2_' + sk);
  var p1 = myRet(base, d1), p2 = myRet(base, d2);
  if (r1) r1.textContent = p1 === null ? '-' : myRetText(p1);
  if (r2) r2.textContent = p2 === null ? '-' : myRetText(p2);
}

function myKeyFor(sk) {
  var map = window._myKeyMap;
  return myHas(map, sk) ? map[sk] : null;
}

function myDoApply(sk) {
  var key = myKeyFor(sk);
  if (key !== null) myApplyOverride(key, sk);
}

function myDoReset(sk) {
  var key = myKeyFor(sk);
  if (key !== null) myResetOverride(key, sk);
}

// The program answers whether the file now holds the change; when it does
// not, the drawer's button that made it reads "저장 실패" for a moment.
function myOnSaved(sk, cls, label) {
  return function (ok) {
    if (ok !== false) return;
    var drawer = document.getElementById('myDrawer_' + sk), btn = drawer && drawer.querySelector(cls);
    if (!btn) return;
    btn.textContent = '저장 실패';
    btn.classList.add('fail');
    clearTimeout(btn._myTimer);
    btn._myTimer = setTimeout(function () {
      btn.textContent = label;
      btn.classList.remove('fail');
    }, 1200);
  };
}

function myApplyOverride(key, sk) {
  var avg = document.getElementById('mdi_avg_' + sk), fill = document.getElementById('mdi_h1_' + sk);
  if (!avg || !fill) return;
  var map = myIsMap(window._myOverrides) ? window._myOverrides : {};
  var ov = {};
  if (avg.value.trim() !== '') ov.avgPrice = myNoCommas(avg.value);
  if (fill.value.trim() !== '') ov.realH1 = myNoCommas(fill.value);
  var saved = myOnSaved(sk, '.my-btn-apply', '✓ 적용');
  if (Object.keys(ov).length === 0) {
    delete map[key];
    window._myOverrides = map;
    if (B) B.onResetOverride(key, saved);
    myUpdateRow(key, sk, {});
    return;
  }
  map[key] = ov;  // the whole previous override goes, a stored realH2 with it
  window._myOverrides = map;
  if (B) B.onSaveOverride(JSON.stringify(map), saved);
  myUpdateRow(key, sk, ov);
}

function myResetOverride(key, sk) {
  var map = myIsMap(window._myOverrides) ? window._myOverrides : {};
  delete map[key];
  window._myOverrides = map;
  if (B) B.onResetOverride(key, myOnSaved(sk, '.my-btn-reset', '초기화'));
  ['mdi_avg_', 'mdi_h1_'].forEach(function (p) {
    var el = document.getElementById(p + sk);
    if (el) el.value = '';
  });
  myUpdateRow(key, sk, {});
}

// Redraws at once the cells an own price changes: the reference price, the
// day-1 high, the day-1 return and the name's dot. The rest waits for the
// next drawing of the tab.
function myUpdateRow(key, sk, ov) {
  var body = document.getElementById('myB');
  if (!body) return;
  var tr = null;
  for (var i = 0; i < body.rows.length && !tr; i++)
    if (body.rows[i].getAttribute('data-safekey') === sk) tr = body.rows[i];
  if (!tr || tr.cells.length <= 2) return;
  var closeText = tr.getAttribute('data-close') || '0', h1 = tr.getAttribute('data-h1') || '';
  var avg = mySet(ov, 'avgPrice'), real1 = mySet(ov, 'realH1');
  var base = myNum(avg ? ov.avgPrice : closeText), d1 = myNum(real1 ? ov.realH1 : (h1 || '0'));

  var c3 = tr.cells[2];
  if (c3) c3.innerHTML = avg ? F(closeText) + '<br><span class="my-own-sm">' + myPriceText(ov.avgPrice) + '</span>'
                             : F(closeText);
  var c9 = tr.cells[8];
  if (c9 && h1 !== '') c9.innerHTML = real1 ? myStruck(h1, ov.realH1) : F(h1);
  var c10 = tr.cells[9], r = myRet(base, d1);
  if (c10 && r !== null)
    c10.innerHTML = '<span class="my-rt" style="color:' + lookShade(r >= 0 ? '#10b981' : '#ef4444') + '">' + myRetText(r) + '</span>';
  var nm = tr.querySelector('td.nm');
  if (nm) {
    var dot = nm.querySelector('.my-modified-dot');
    if ((avg || real1) && !dot) {
      dot = document.createElement('span');
      dot.className = 'my-modified-dot';
      dot.title = '수정됨';
      nm.appendChild(dot);
    } else if (!(avg || real1) && dot) {
      dot.remove();
    }
  }
}
