// Settings popup, opened by the title bar's "설정" pill: text size (a zoom of
// the panels, with columns hidden as it grows), text brightness, the light
// look, keeping the window on top, mute and the entry alerts. Nothing here is
// saved by the page: the theme, the pin, mute and the alerts go to the program,
// the rest lives as long as the page.

var SETTINGS_BASE_SIZE = 13;
var SETTINGS_MIN_SIZE = 10;
var SETTINGS_MAX_SIZE = 18;
var SETTINGS_MIN_BRIGHT = 0.3;
var SETTINGS_MAX_BRIGHT = 1.5;

// The two looks' own text colours, --t1 to --t5.
var SETTINGS_TEXT_RGB = {
  dark: [[241, 245, 249], [203, 213, 225], [176, 190, 197], [148, 163, 184], [100, 116, 139]],
  light: [[26, 26, 46], [55, 65, 81], [75, 85, 99], [107, 114, 128], [209, 213, 219]]
};

// Columns that give way as the zoom grows: [position from 0, zoom at which it hides].
var SETTINGS_ZOOM_COLS = [
  { head: 'pfH', body: 'pfB', checkColumn: true, cols: [[2, 1.20], [3, 1.30], [4, 1.10]] },
  { head: 'myH', body: 'myB', checkColumn: false, cols: [[2, 1.10], [3, 1.20], [4, 1.05], [14, 1.30]] }
];

function _settingsRow(title, sub, control) {
  return '<div class="s-row"><div class="s-txt"><div class="s-title">' + title + '</div>' +
         '<div class="s-subtitle">' + sub + '</div></div>' + control + '</div>';
}

function _settingsSteps(prefix) {
  return '<div class="s-steps">' +
         '<button class="s-step s-reset" id="' + prefix + 'Reset">↺</button>' +
         '<button class="s-step" id="' + prefix + 'Dn">−</button>' +
         '<button class="s-step" id="' + prefix + 'Up">+</button></div>';
}

function _settingsSwitch(id, on) {
  return '<div class="s-switch ' + (on ? 'on' : 'off') + '" id="' + id + '"><span class="s-dot"></span></div>';
}

function _settingsHasClass(id, cls) {
  var el = document.getElementById(id);
  return !!el && el.classList.contains(cls);
}

// Adds or removes "on" on a carrier element in the title bar.
function _settingsMirror(id, on) {
  var el = document.getElementById(id);
  if (el) el.classList.toggle('on', on);
}

function openSettings() {
  var ov = document.getElementById('settingsOverlay');
  if (!ov) {
    ov = document.createElement('div');
    ov.id = 'settingsOverlay';
    ov.className = 'settings-overlay';
    document.body.appendChild(ov);
  }

  var light = document.body.classList.contains('light');
  var pin = _settingsHasClass('cbPin', 'on');
  var mute = !!window._settingsMute;
  var alertOn = _settingsHasClass('cbAlert', 'on');

  ov.innerHTML =
    '<div class="s-popup">' +
      '<div class="s-head"><span class="s-head-title">설정</span>' +
        '<button class="s-close" id="sClose">✕</button></div>' +
      '<div class="s-body">' +
        '<div class="s-section">' +
          '<div class="s-label">화면</div>' +
          _settingsRow('글씨 크기', '표 및 데이터 텍스트 크기', _settingsSteps('sFont')) +
          _settingsRow('글씨 밝기', '전체 텍스트 밝기 조절', _settingsSteps('sBright')) +
          _settingsRow('화이트모드', '밝은 테마로 전환', _settingsSwitch('sTheme', light)) +
          _settingsRow('항상 위 표시', '다른 창 위에 고정', _settingsSwitch('sPin', pin)) +
        '</div>' +
        '<div class="s-section">' +
          '<div class="s-label">알림 / 소리</div>' +
          _settingsRow('음소거', '모든 알림음 끄기', _settingsSwitch('sMute', mute)) +
          _settingsRow('주력/매매 진입 알림', '종목 영역 진입 시 알림음', _settingsSwitch('sAlert', alertOn)) +
        '</div>' +
      '</div>' +
    '</div>';

  function click(id, fn) {
    var el = ov.querySelector('#' + id);
    if (el) el.addEventListener('click', fn);
  }
  // A switch swaps "on" and "off" first, then acts with its new state.
  function toggle(id, fn) {
    click(id, function () {
      var on = !this.classList.contains('on');
      this.classList.toggle('on', on);
      this.classList.toggle('off', !on);
      fn(on);
    });
  }

  click('sClose', closeSettings);
  click('sFontUp', function () { _settingsSetFont(Math.min(SETTINGS_MAX_SIZE, _settingsFont() + 1)); });
  click('sFontDn', function () { _settingsSetFont(Math.max(SETTINGS_MIN_SIZE, _settingsFont() - 1)); });
  click('sFontReset', function () {
    window._settingsFontSize = SETTINGS_BASE_SIZE;
    var cnt = document.querySelector('.cnt');
    if (cnt) cnt.style.zoom = '1';
    applyColVisibility(1.0);
  });
  click('sBrightUp', function () {
    _settingsSetBright(Math.min(SETTINGS_MAX_BRIGHT, Math.round((_settingsBright() + 0.1) * 10) / 10));
  });
  click('sBrightDn', function () {
    _settingsSetBright(Math.max(SETTINGS_MIN_BRIGHT, Math.round((_settingsBright() - 0.1) * 10) / 10));
  });
  click('sBrightReset', function () { _settingsSetBright(1.0); });
  toggle('sTheme', function (on) {
    // The program switches the look and tells the page; only ask when it differs.
    if (on !== document.body.classList.contains('light') && B) B.onToggleTheme();
  });
  toggle('sPin', function (on) {
    _settingsMirror('cbPin', on);
    if (B) B.onToggleTopmost(on ? 1 : 0);
  });
  toggle('sMute', function (on) {
    window._settingsMute = on;
    if (B) B.onToggleMute(on ? 1 : 0);
  });
  toggle('sAlert', function (on) {
    _settingsMirror('cbAlert', on);
    if (B) B.onToggleAlert(on ? 1 : 0);
  });

  ov.classList.add('open');
}

// Hides the popup; what it shows is rebuilt at the next opening.
function closeSettings() {
  var ov = document.getElementById('settingsOverlay');
  if (ov) ov.classList.remove('open');
}

function _settingsFont() {
  var s = window._settingsFontSize;
  return typeof s === 'number' ? s : SETTINGS_BASE_SIZE;
}

function _settingsSetFont(size) {
  window._settingsFontSize = size;
  var z = size / SETTINGS_BASE_SIZE;
  var cnt = document.querySelector('.cnt');
  if (cnt) cnt.style.zoom = z.toFixed(3);
  applyColVisibility(z);
}

function _settingsBright() {
  var v = window._settingsBrightness;
  return typeof v === 'number' ? v : 1.0;
}

function _settingsSetBright(v) {
  window._settingsBrightness = v;
  applyTextBrightness(v);
}

// Hides the zoom-dependent columns of the profit and my-trades tables at or
// above their zoom, and shows them again below it. The profit table's check
// column, when shown, moves every listed column one to the right.
function applyColVisibility(zoom) {
  SETTINGS_ZOOM_COLS.forEach(function (t) {
    var head = document.getElementById(t.head), body = document.getElementById(t.body);
    if (!head || !body) return;
    var headRows = _settingsRows(head), bodyRows = _settingsRows(body);
    var first = headRows.length && headRows[0].cells[0];
    var shift = t.checkColumn && first && first.classList.contains('cb-th') ? 1 : 0;
    t.cols.forEach(function (c) {
      var pos = c[0] + shift, display = zoom >= c[1] ? 'none' : '';
      [headRows, bodyRows].forEach(function (rows) {
        for (var i = 0; i < rows.length; i++) {
          var cell = rows[i].cells[pos];
          if (cell) cell.style.display = display;
        }
      });
    });
  });
}

function _settingsRows(el) {
  if (el.tagName === 'TR') return [el];
  return el.rows || el.querySelectorAll('tr');
}

// Sets the five text colours --t1 to --t5 on the root element to the look's
// own colours times v (each channel rounded, at most 255).
//
// The light look declares its own text colours on the body, where they win
// over the root's, and a theme switch recomputes nothing. So the root also
// keeps the factor's colours for both looks, and settings.css hands the set
// of the look in force to the body once the brightness has been changed.
function applyTextBrightness(v) {
  var root = document.documentElement;
  var light = document.body.classList.contains('light');
  function rgb(c) {
    return 'rgb(' + c.map(function (x) { return Math.min(255, Math.round(x * v)); }).join(',') + ')';
  }
  for (var i = 0; i < 5; i++) {
    root.style.setProperty('--t' + (i + 1), rgb(SETTINGS_TEXT_RGB[light ? 'light' : 'dark'][i]));
    root.style.setProperty('--sb-dark-t' + (i + 1), rgb(SETTINGS_TEXT_RGB.dark[i]));
    root.style.setProperty('--sb-light-t' + (i + 1), rgb(SETTINGS_TEXT_RGB.light[i]));
  }
  root.classList.add('s-bright');
}
