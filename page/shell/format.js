// Cell formatters shared by the tab renderers. Each returns markup for one
// table cell; whatever value it shows is escaped, so text from a server or a
// file is always shown as text.

// Escapes a value for use inside markup (element content or a quoted attribute).
function esc(v) {
  return String(v).replace(/[&<>"']/g, function (c) {
    return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
  });
}

// The cell shown for a value that is missing or cannot be read.
var DASH_CELL = '<span style="color:var(--t5)">-</span>';

// An amount grouped by thousands; empty for a missing value or the number 0.
// One formatter for every call: the same text as toLocaleString('ko-KR'),
// without setting up the locale on each of the many calls per table.
var _koNumber = (typeof Intl !== 'undefined' && Intl.NumberFormat) ? new Intl.NumberFormat('ko-KR') : null;
function F(n) {
  if (!n && n !== '0') return '';
  var x = Number(n);
  return _koNumber ? _koNumber.format(x) : x.toLocaleString('ko-KR');
}

// Score badge: high from 6, mid from 5, low below.
function SC(s) {
  var c = s >= 6 ? 'sc-h' : s >= 5 ? 'sc-m' : 'sc-l';
  return '<span class="sc ' + c + '">' + esc(s) + '</span>';
}

// Zone badge.
function ZN(z) {
  if (!z) return '';
  var c = z === '주력 영역' ? 'zn-m' : z === '매매 영역' ? 'zn-t' : 'zn-w';
  return '<span class="zn ' + c + '">' + esc(z) + '</span>';
}

// Size-class mark.
function SZ(s) {
  if (!s) return '';
  return '<span class="sz ' + (s === '대형' ? 'sz-b' : 'sz-s') + '">' + esc(s) + '</span>';
}

// Return in percent, read by its leading number ("+3.5%", "-1.2", 7).
function RT(v) {
  if (!v || v === '-') return DASH_CELL;
  var n = parseFloat(v);
  if (isNaN(n)) return DASH_CELL;
  if (n >= 0) {
    var a = 0.06 + Math.min(n / 10, 1) * 0.1;
    return '<span class="rt" style="color:var(--grn);background:rgba(16,185,129,' + a + ')">+' +
           n.toFixed(2) + '%</span>';
  }
  return '<span class="rt" style="color:var(--red);background:rgba(244,114,182,0.08)">' +
         n.toFixed(2) + '%</span>';
}

// Win/loss badge: a win only for exactly "승".
function WL(v) {
  if (!v || v === '-') return DASH_CELL;
  return '<span class="wl ' + (v === '승' ? 'wl-w' : 'wl-l') + '">' + esc(v) + '</span>';
}
