// The average-price calculator "평단가 계산기": partial fills (price and
// quantity per row) give the average price, the amount and the quantity, on a
// buy tab and a sell tab. The average can be applied to a pick of the
// my-trades table through its editor drawer: the buy average as the user's
// own average price, the sell average as the day-1 fill price.

// The two tabs alike; what differs between them.
var AC_SIDES = {
  buy: {
    panel: 'acBuyPanel', entries: 'avgCalcEntries', avg: 'acAvg', amt: 'acAmt', qty: 'acQty', cnt: 'acCnt',
    tags: 'acTags', apply: 'acApplyBtn', drop: 'acStockDrop', list: '_acStockList', field: 'mdi_avg_',
    note: '분할매수 체결가를 입력하면 평균 매수가를 계산합니다', priceHead: '매수가 (원)',
    start: [['예) 75,000', '예) 100'], ['예) 72,000', '예) 200']], added: '매수가', addText: '+ 매수 추가',
    avgLabel: '평균 단가', qtyLabel: '총 보유 수량', emptyAmt: '총 매수금액 —', emptyCnt: '— 건 매수', cntText: '건 매수',
    applyText: '✓ 평단가로 적용'
  },
  sell: {
    panel: 'acSellPanel', entries: 'avgCalcSellEntries', avg: 'acSellAvg', amt: 'acSellAmt', qty: 'acSellQty',
    cnt: 'acSellCnt', tags: 'acSellTags', apply: 'acSellApplyBtn', drop: 'acSellStockDrop', list: '_acSellStockList',
    field: 'mdi_h1_', note: '분할매도 체결가를 입력하면 평균 매도가를 계산합니다', priceHead: '매도가 (원)',
    start: [['예) 48,000', '예) 300'], ['예) 49,000', '예) 200']], added: '매도가', addText: '+ 매도 추가',
    avgLabel: '평균 매도가', qtyLabel: '총 매도 수량', emptyAmt: '총 매도금액 —', emptyCnt: '— 건 매도', cntText: '건 매도',
    applyText: '✓ 체결가로 적용'
  }
};

function _acRow(side, pricePh, qtyPh) {
  var row = document.createElement('div');
  row.className = 'ac-row';
  row.innerHTML = '<input class="calc-input ac-price" type="number"><input class="calc-input ac-qty" type="number">' +
                  '<button class="ac-del">✕</button>';
  row.querySelector('.ac-price').placeholder = pricePh;
  row.querySelector('.ac-qty').placeholder = qtyPh;
  row.querySelectorAll('input').forEach(function (f) {
    f.addEventListener('input', side === 'buy' ? avgCalcCalc : avgCalcSellCalc);
  });
  var del = row.querySelector('.ac-del');
  del.addEventListener('click', function () { if (side === 'buy') avgCalcDel(del); else avgCalcSellDel(del); });
  return row;
}

function _acPanel(side) {
  var s = AC_SIDES[side];
  return '<div class="ac-panel ' + side + '" id="' + s.panel + '"' + (side === 'sell' ? ' style="display:none"' : '') + '>' +
           '<div class="calc-note">' + s.note + '</div>' +
           '<div class="ac-heads"><span>' + s.priceHead + '</span><span>수량 (주)</span><span></span></div>' +
           '<div class="ac-entries" id="' + s.entries + '"></div>' +
           '<button class="ac-add" id="' + s.entries + 'Add">' + s.addText + '</button>' +
           '<div class="calc-cards">' +
             '<div class="calc-card"><div class="calc-card-l">' + s.avgLabel + '</div><div class="calc-card-v" id="' + s.avg +
               '">—</div><div class="calc-card-s" id="' + s.amt + '">' + s.emptyAmt + '</div></div>' +
             '<div class="calc-card"><div class="calc-card-l">' + s.qtyLabel + '</div><div class="calc-card-v" id="' + s.qty +
               '">—</div><div class="calc-card-s" id="' + s.cnt + '">' + s.emptyCnt + '</div></div>' +
           '</div>' +
           '<div class="calc-tags" id="' + s.tags + '"></div>' +
           '<div class="calc-actions">' +
             '<button class="calc-btn" id="' + s.entries + 'Reset">새로고침</button>' +
             '<div class="ac-apply-wrap"><button class="calc-btn main ac-apply" id="' + s.apply + '">' + s.applyText + '</button>' +
               '<div class="ac-drop" id="' + s.drop + '"></div></div>' +
             '<button class="calc-btn ac-close">닫기</button>' +
           '</div>' +
         '</div>';
}

function _acBuild() {
  var ov = document.createElement('div');
  ov.id = 'avgCalcOverlay';
  ov.className = 'avg-calc-overlay ac';
  ov.innerHTML =
    '<div class="calc-popup">' +
      '<div class="calc-head"><span class="calc-title">평단가 계산기</span>' +
        '<span class="calc-badge ac-badge" id="acBadge">분할매수계산</span><button class="calc-x" id="acClose">✕</button></div>' +
      '<div class="ac-tabs"><button class="ac-tab buy on" id="acTabBuy">매수 계산</button>' +
        '<button class="ac-tab sell" id="acTabSell">매도 계산</button></div>' +
      _acPanel('buy') + _acPanel('sell') +
    '</div>';
  document.body.appendChild(ov);
  calcEl('acClose').addEventListener('click', closeAvgCalc);
  ov.querySelectorAll('.ac-close').forEach(function (b) { b.addEventListener('click', closeAvgCalc); });
  calcEl('acTabBuy').addEventListener('click', function () { acSwitchTab('buy'); });
  calcEl('acTabSell').addEventListener('click', function () { acSwitchTab('sell'); });
  calcEl('avgCalcEntriesAdd').addEventListener('click', avgCalcAddRow);
  calcEl('avgCalcSellEntriesAdd').addEventListener('click', avgCalcSellAddRow);
  calcEl('avgCalcEntriesReset').addEventListener('click', avgCalcReset);
  calcEl('avgCalcSellEntriesReset').addEventListener('click', avgCalcSellReset);
  calcEl('acApplyBtn').addEventListener('click', avgCalcApply);
  calcEl('acSellApplyBtn').addEventListener('click', avgCalcSellApply);
  _acResetSide('buy');
  _acResetSide('sell');
  return ov;
}

function openAvgCalc() {
  var ov = calcEl('avgCalcOverlay') || _acBuild();
  ov.classList.add('open');
}

function closeAvgCalc() {
  var ov = calcEl('avgCalcOverlay');
  if (ov) ov.classList.remove('open');
}

function acSwitchTab(tab) {
  var buy = tab === 'buy';
  var tb = calcEl('acTabBuy'), ts = calcEl('acTabSell'), pb = calcEl('acBuyPanel'), ps = calcEl('acSellPanel');
  if (tb) tb.classList.toggle('on', buy);
  if (ts) ts.classList.toggle('on', !buy);
  if (pb) pb.style.display = buy ? '' : 'none';
  if (ps) ps.style.display = buy ? 'none' : '';
  var badge = calcEl('acBadge');
  if (badge) {
    badge.textContent = buy ? '분할매수계산' : '분할매도계산';
    badge.style.background = buy ? 'rgba(239,68,68,0.15)' : 'rgba(56,139,235,0.15)';
    badge.style.color = lookShade(buy ? '#f87171' : '#60a5fa');
    badge.style.borderColor = buy ? 'rgba(239,68,68,0.3)' : 'rgba(56,139,235,0.3)';
  }
}

function _acAddRow(side) {
  var box = calcEl(AC_SIDES[side].entries);
  if (box) box.appendChild(_acRow(side, AC_SIDES[side].added, '수량'));
  _acCalc(side);
}
function avgCalcAddRow() { _acAddRow('buy'); }
function avgCalcSellAddRow() { _acAddRow('sell'); }

// A row goes unless it is the tab's last.
function _acDel(side, btn) {
  var box = calcEl(AC_SIDES[side].entries), row = btn && btn.closest('.ac-row');
  if (box && row && box.contains(row) && box.querySelectorAll('.ac-row').length > 1) row.remove();
  _acCalc(side);
}
function avgCalcDel(btn) { _acDel('buy', btn); }
function avgCalcSellDel(btn) { _acDel('sell', btn); }

function _acSetApply(side, on) {
  var b = calcEl(AC_SIDES[side].apply);
  if (!b) return;
  b.disabled = !on;
  b.classList.toggle('off', !on);
}

function _acEmpty(side) {
  var s = AC_SIDES[side];
  calcSetText(s.avg, '—');
  calcSetText(s.amt, s.emptyAmt);
  calcSetText(s.qty, '—');
  calcSetText(s.cnt, s.emptyCnt);
  calcTag(s.tags, '', '');
  _acSetApply(side, false);
}

function _acCalc(side) {
  var s = AC_SIDES[side], box = calcEl(s.entries);
  if (!box) return;
  var amt = 0, qty = 0, filled = 0;
  box.querySelectorAll('.ac-row').forEach(function (row) {
    var p = calcNum(row.querySelector('.ac-price').value), q = calcNum(row.querySelector('.ac-qty').value);
    if (p === null || q === null || !(p > 0) || !(q > 0)) return;
    amt += p * q;
    qty += q;
    filled += 1;
  });
  var avg = qty > 0 ? amt / qty : 0;
  // Sums too large to hold show as no result rather than "Infinity".
  if (!(qty > 0) || !isFinite(amt) || !isFinite(qty) || !isFinite(avg * 1.03)) {
    _acEmpty(side);
    return;
  }
  calcSetText(s.avg, calcGroup(avg) + '원');
  calcSetText(s.amt, '총 ' + calcGroup(amt) + '원');
  calcSetText(s.qty, calcGroup(qty) + '주');
  calcSetText(s.cnt, filled + s.cntText);
  if (side === 'buy') calcTag(s.tags, 'red', '목표가 도달 ' + calcGroup(avg * 1.03) + '원 (+3%)');
  else calcTag(s.tags, 'grey', '체결가 적용 후 내 매매에서 수익률 확인');
  _acSetApply(side, true);
}
function avgCalcCalc() { _acCalc('buy'); }
function avgCalcSellCalc() { _acCalc('sell'); }

function _acResetSide(side) {
  var s = AC_SIDES[side], box = calcEl(s.entries);
  if (!box) return;
  box.textContent = '';
  s.start.forEach(function (ph) { box.appendChild(_acRow(side, ph[0], ph[1])); });
  var drop = calcEl(s.drop);
  if (drop) drop.classList.remove('open');
  _acEmpty(side);
}
function avgCalcReset() { _acResetSide('buy'); }
function avgCalcSellReset() { _acResetSide('sell'); }

// The picks of the my-trades table as now drawn.
function _acStocks() {
  var body = document.getElementById('myB'), out = [];
  if (!body) return out;
  body.querySelectorAll('tr.my-trade-row').forEach(function (tr) {
    var nm = tr.querySelector('td.nm');
    var name = nm ? nm.textContent.replace(/\s+/g, ' ').trim() : '';
    var sk = tr.getAttribute('data-safekey') || '';
    if (!name || !sk) return;
    out.push({name: name, safeKey: sk, close: tr.getAttribute('data-close') || '', h1: tr.getAttribute('data-h1') || '',
              h2: tr.getAttribute('data-h2') || ''});
  });
  return out;
}

// Shows or hides the list of picks the result can be applied to.
function _acApply(side) {
  var s = AC_SIDES[side], drop = calcEl(s.drop), btn = calcEl(s.apply);
  if (!drop) return;
  if (drop.classList.contains('open')) {
    drop.classList.remove('open');
    return;
  }
  var list = _acStocks();
  window[s.list] = list;
  drop.textContent = '';
  if (!list.length) {
    var none = document.createElement('div');
    none.className = 'ac-drop-none';
    none.textContent = '체크된 종목이 없습니다';
    drop.appendChild(none);
    drop.classList.add('open');
    return;
  }
  list.forEach(function (st, i) {
    var item = document.createElement('div');
    item.className = 'ac-drop-item';
    var b = document.createElement('b');
    b.textContent = st.name;
    item.appendChild(b);
    item.addEventListener('click', function (e) {
      e.stopPropagation();
      if (side === 'buy') avgCalcSelectStock(i);
      else avgCalcSellSelectStock(i);
    });
    drop.appendChild(item);
  });
  drop.classList.add('open');
  // From 100 ms on, the next click outside the list and its button closes it.
  setTimeout(function () {
    document.addEventListener('click', function watch(e) {
      document.removeEventListener('click', watch, true);
      if (!drop.contains(e.target) && !(btn && btn.contains(e.target))) drop.classList.remove('open');
    }, true);
  }, 100);
}
function avgCalcApply() { _acApply('buy'); }
function avgCalcSellApply() { _acApply('sell'); }

// Writes the shown average, as whole won, into the pick's drawer and applies it there.
function _acSelect(side, idx) {
  var s = AC_SIDES[side], drop = calcEl(s.drop);
  if (drop) drop.classList.remove('open');
  var st = (window[s.list] || [])[idx];
  var shown = calcEl(s.avg);
  var digits = shown ? shown.textContent.replace(/\D/g, '') : '';
  if (!st || !digits) return;
  var sk = st.safeKey;
  if (!document.getElementById('myDrawer_' + sk)) {
    var body = document.getElementById('myB');
    var rows = body ? body.querySelectorAll('tr.my-trade-row') : [];
    for (var i = 0; i < rows.length; i++) {
      if (rows[i].getAttribute('data-safekey') === sk) {
        myToggleDrawer(rows[i]);
        break;
      }
    }
  }
  setTimeout(function () {
    var field = document.getElementById(s.field + sk);
    if (!field) return;
    field.value = digits;
    myPreview(sk, st.close, st.h1, st.h2);
    setTimeout(function () { myDoApply(sk); }, 150);
  }, 300);
}
function avgCalcSelectStock(idx) { _acSelect('buy', idx); }
function avgCalcSellSelectStock(idx) { _acSelect('sell', idx); }
