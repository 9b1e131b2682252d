// The strong-stock tab: the day's date, one button per session (unavailable
// when the session has no rows today, active for the one shown) and the shown
// session's table, folded after 5 rows. Texts from the payload are inserted as
// text; formatter output is escaped by the formatter.

var DS_COLS = [['종목명', 18], ['현재가', 10], ['등락률', 10], ['시가총액(억)', 13], ['거래대금(억)', 13],
               ['등락점수', 10], ['거래점수', 10], ['총점', 8], ['영역', 8]];

function dsText(v) { return v === undefined || v === null ? '' : String(v); }

function dsEl(tag, cls, text) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function dsBuildHeader() {
  var h = document.getElementById('dsH');
  if (!h || h.getAttribute('data-built')) return;
  var tr = document.createElement('tr');
  DS_COLS.forEach(function (c) {
    var th = dsEl('th', '', c[0]);
    th.style.width = c[1] + '%';
    tr.appendChild(th);
  });
  h.appendChild(tr);
  h.setAttribute('data-built', '1');
}

function dsSessionBar(sessions, available, active) {
  var bar = document.getElementById('dsSess');
  if (!bar) return;
  bar.textContent = '';
  sessions.forEach(function (s) {
    var name = dsText(s);
    var b = dsEl('button', 'ss-b', name);
    if (name === active) b.classList.add('a');
    if (available.indexOf(name) < 0) b.classList.add('d');
    b.addEventListener('click', function () {
      if (B) B.onDsSessionChanged(name);
    });
    bar.appendChild(b);
  });
}

function dsCell(tr, cls, text) {
  var td = dsEl('td', cls, text);
  tr.appendChild(td);
  return td;
}

function dsRow(r) {
  var tr = document.createElement('tr');
  var name = dsText(r.name);
  var zone = dsText(r.zone);
  tr.setAttribute('data-nm', name);
  var nm = dsCell(tr, 'nm');
  if (zone.indexOf('주력') >= 0) {
    tr.className = 'rt-major';
    nm.appendChild(dsEl('span', 'major-star', '★'));
  }
  nm.appendChild(document.createTextNode(name));
  dsCell(tr, 'px', F(r.price));
  var chg = dsCell(tr, 'chg');
  chg.appendChild(dsEl('span', '', '+' + dsText(r.rate) + '%'));
  dsCell(tr, 'vol', F(r.mcap));
  dsCell(tr, 'vol', F(r.vol));
  dsCell(tr, 'sco', dsText(r.rs));
  dsCell(tr, 'sco', dsText(r.vs));
  dsCell(tr, '').innerHTML = SC(r.pts ? r.pts : 0);  // formatter output, escaped by the formatter
  dsCell(tr, '').innerHTML = ZN(zone);
  return tr;
}

function updateDs(text) {
  var d = typeof text === 'string' ? JSON.parse(text) : text;
  if (!d || typeof d !== 'object') d = {};
  var sessions = Array.isArray(d.sessions) ? d.sessions : [];
  var available = Array.isArray(d.available) ? d.available.map(dsText) : [];
  var rows = Array.isArray(d.rows) ? d.rows : [];

  var date = document.getElementById('dsDate');
  if (date) date.textContent = dsText(d.dateLabel) || '-';
  dsSessionBar(sessions, available, dsText(d.activeSession));
  dsBuildHeader();

  var body = document.getElementById('dsB');
  if (!body) return;
  body.textContent = '';
  rows.forEach(function (r) {
    if (r && typeof r === 'object') body.appendChild(dsRow(r));
  });
  foldTable('dsB', 'dsFold', 5);
  // Rows that unfold get their overlays placed once they are shown.
  var fold = document.getElementById('dsFold');
  if (fold && !fold.getAttribute('data-ov')) {
    fold.setAttribute('data-ov', '1');
    fold.addEventListener('click', function () { applyMajorOverlayDeferred('dsB'); });
  }
  applyMajorOverlayDeferred('dsB');
}
