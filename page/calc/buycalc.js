// The buy calculator "매수 계산기": investment, current price, target return
// and margin rate give the shares that can be bought, the margin needed, the
// purchase amount, the target price and the profit at the target. The
// investment and the target can be kept as fixed values in buy_calc.json.

// The leading number of a text (after blanks): "3", "2.5", "-1"; null when
// the text does not start with one or the number is too large to hold.
var CALC_NUM_RE = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)/;
function calcNum(t) {
  if (t === null || t === undefined) return null;
  var m = CALC_NUM_RE.exec(String(t));
  if (!m) return null;
  var n = Number(m[1]);
  return isFinite(n) ? n : null;
}

// A whole number grouped by "," every three digits; a half rounds up.
var _calcGroupFmt = (typeof Intl !== 'undefined' && Intl.NumberFormat)
  ? new Intl.NumberFormat('en-US', {maximumFractionDigits: 0}) : null;
function calcGroup(n) {
  var r = Math.round(n);
  if (r === 0) r = 0;  // no "-0"
  return _calcGroupFmt ? _calcGroupFmt.format(r) : String(r).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

// A percentage echoed from a field: the number's shortest form (40, 2.5).
function calcPct(n) { return String(n); }

function calcEl(id) { return document.getElementById(id); }
function calcSetText(id, text) {
  var el = calcEl(id);
  if (el) el.textContent = text;
}

// A tag of the tag line: red, blue or grey.
function calcTag(line, cls, text) {
  var el = calcEl(line);
  if (!el) return;
  el.textContent = '';
  if (!text) return;
  var t = document.createElement('span');
  t.className = 'calc-tag ' + cls;
  t.textContent = text;
  el.appendChild(t);
}

function _bcField(id, label, type, placeholder) {
  return '<div class="calc-field"><label class="calc-label" for="' + id + '">' + label + '</label>' +
         '<input class="calc-input" id="' + id + '" type="' + type + '" placeholder="' + placeholder + '"' +
         (type === 'text' ? ' inputmode="numeric"' : '') + '></div>';
}

function _bcCard(label, id, subId, sub, cls) {
  return '<div class="calc-card' + (cls ? ' ' + cls : '') + '"><div class="calc-card-l">' + label + '</div>' +
         '<div class="calc-card-v" id="' + id + '">—</div>' +
         '<div class="calc-card-s"' + (subId ? ' id="' + subId + '"' : '') + '>' + sub + '</div></div>';
}

function _bcBuild() {
  var ov = document.createElement('div');
  ov.id = 'buyCalcOverlay';
  ov.className = 'avg-calc-overlay bc';
  ov.innerHTML =
    '<div class="calc-popup">' +
      '<div class="calc-head"><span class="calc-title">매수 계산기</span><span class="calc-badge bc-badge">종가베팅</span>' +
        '<button class="calc-x" id="bcClose">✕</button></div>' +
      '<div class="calc-note">현재가와 증거금률을 입력하면 매수 수량과 실제 증거금을 계산합니다</div>' +
      '<div class="calc-grid2">' +
        _bcField('bcInvest', '투자 금액 (원)', 'text', '예) 30,000,000') +
        _bcField('bcPrice', '현재가 (원)', 'number', '예) 15,750') +
        _bcField('bcTarget', '목표 수익률 (%)', 'number', '예) 3') +
        _bcField('bcMargin', '증거금률 (%)', 'number', '예) 40') +
      '</div>' +
      '<div class="calc-cards">' +
        _bcCard('매수 가능 수량', 'bcQty', 'bcQtySub', '주') +
        _bcCard('실제 증거금', 'bcMarginNeed', 'bcMarginSub', '원') +
        _bcCard('총 매수금액', 'bcTotal', '', '원') +
        _bcCard('목표가', 'bcTargetPrice', 'bcTargetSub', '원', 'green') +
      '</div>' +
      '<div class="calc-tags" id="bcTags"></div>' +
      '<div class="calc-actions">' +
        '<button class="calc-btn" id="bcReset">새로고침</button>' +
        '<button class="calc-btn main" id="bcSave">고정값 저장</button>' +
        '<button class="calc-btn" id="bcClose2">닫기</button>' +
      '</div>' +
    '</div>';
  document.body.appendChild(ov);
  calcEl('bcClose').addEventListener('click', closeBuyCalc);
  calcEl('bcClose2').addEventListener('click', closeBuyCalc);
  calcEl('bcReset').addEventListener('click', buyCalcReset);
  calcEl('bcSave').addEventListener('click', buyCalcSave);
  calcEl('bcInvest').addEventListener('input', bcFormatInvest);
  ['bcPrice', 'bcTarget', 'bcMargin'].forEach(function (id) { calcEl(id).addEventListener('input', buyCalcCalc); });
  return ov;
}

// The saved investment as it is shown: its leading integer, grouped.
function _bcInvestText(v) {
  var m = /^\s*(\d+)/.exec(String(v));
  if (!m) return null;
  var n = Number(m[1]);
  return isFinite(n) ? calcGroup(n) : null;
}

function openBuyCalc() {
  var ov = calcEl('buyCalcOverlay') || _bcBuild();
  ov.classList.add('open');
  try {
    var saved = window._bcSaved;
    if (saved && saved.invest) {
      var t = _bcInvestText(saved.invest);
      if (t !== null) calcEl('bcInvest').value = t;
    }
    if (saved && saved.target) calcEl('bcTarget').value = saved.target;
    buyCalcCalc();
  } catch (e) {}
}

function closeBuyCalc() {
  var ov = calcEl('buyCalcOverlay');
  if (ov) ov.classList.remove('open');
}

// Regroups the investment's digits (leading zeros go); a field without any
// digit stays as typed.
function bcFormatInvest() {
  var f = calcEl('bcInvest');
  if (!f) return;
  var digits = f.value.replace(/\D/g, '');
  if (digits) {
    var n = Number(digits);
    if (isFinite(n)) f.value = calcGroup(n);
  }
  buyCalcCalc();
}

function _bcValue(id) {
  var f = calcEl(id);
  return f ? calcNum(id === 'bcInvest' ? f.value.replace(/,/g, '') : f.value) : null;
}

function buyCalcCalc() {
  if (!calcEl('bcQty')) return;
  // A field that reads no number, or a negative one, counts as missing.
  function positive(n) { return n !== null && n > 0 ? n : 0; }
  var invest = positive(_bcValue('bcInvest')), price = positive(_bcValue('bcPrice'));
  var margin = positive(_bcValue('bcMargin')), target = _bcValue('bcTarget');
  if (target === null || target === 0) target = 3;
  var qty = 0, total = 0, marginNeed = 0, targetPrice = 0, profit = 0, profitRate = 0;
  if (invest && price && margin) {
    qty = Math.floor(invest / price);
    total = qty * price;
    marginNeed = total * margin / 100;
    targetPrice = Math.round(price * (1 + target / 100));
    profit = (targetPrice - price) * qty;
    profitRate = marginNeed > 0 ? profit / marginNeed * 100 : 0;
  }
  // Figures too large to hold show as no result rather than "Infinity".
  if (!invest || !price || !margin || ![qty, total, marginNeed, targetPrice, profit, profitRate].every(isFinite)) {
    ['bcQty', 'bcMarginNeed', 'bcTotal', 'bcTargetPrice'].forEach(function (id) { calcSetText(id, '—'); });
    calcSetText('bcQtySub', '주');
    calcSetText('bcMarginSub', '원');
    calcSetText('bcTargetSub', '원');
    calcTag('bcTags', '', '');
    return;
  }
  calcSetText('bcQty', calcGroup(qty));
  calcSetText('bcQtySub', '주 · 총 ' + calcGroup(total) + '원');
  calcSetText('bcMarginNeed', calcGroup(marginNeed));
  calcSetText('bcMarginSub', '원 (' + calcPct(margin) + '% 적용)');
  calcSetText('bcTotal', calcGroup(total));
  calcSetText('bcTargetPrice', calcGroup(targetPrice));
  calcSetText('bcTargetSub', '원 (+' + calcPct(target) + '%)');
  calcTag('bcTags', 'red', '목표가 도달 시 +' + calcGroup(profit) + '원 (증거금 대비 +' +
                           (Math.round(profitRate * 10) / 10).toFixed(1) + '%)');
}

function buyCalcReset() {
  var price = calcEl('bcPrice');
  if (price) price.value = '';
  if (!B) {
    buyCalcCalc();
    return;
  }
  B.onLoadBuyCalc(function (text) {
    try {
      var saved = JSON.parse(text);
      var invest = saved && saved.invest ? _bcInvestText(saved.invest) : null;
      calcEl('bcInvest').value = invest === null ? '' : invest;
      calcEl('bcTarget').value = saved && saved.target ? saved.target : '';
    } catch (e) {}
    buyCalcCalc();
  });
}

// Keeps the investment and the target; "저장 완료!" shows only once the
// program has written the file.
function buyCalcSave() {
  var inv = calcEl('bcInvest'), tgt = calcEl('bcTarget'), btn = calcEl('bcSave');
  if (!inv || !tgt) return;
  var invest = inv.value.replace(/,/g, ''), target = tgt.value;
  if (!invest) {
    calcTag('bcTags', 'blue', '투자금액을 먼저 입력해주세요');
    return;
  }
  if (!B) return;
  var data = {invest: invest, target: target};
  window._bcSaved = {invest: invest, target: target};
  B.onSaveBuyCalc(JSON.stringify(data), function (ok) {
    if (!btn) return;
    btn.textContent = ok ? '저장 완료!' : '저장 실패';
    btn.classList.toggle('fail', !ok);
    clearTimeout(btn._bcTimer);
    btn._bcTimer = setTimeout(function () {
      btn.textContent = '고정값 저장';
      btn.classList.remove('fail');
    }, 1200);
  });
}
