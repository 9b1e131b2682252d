// The today tab: the rise section and the close-bet check section of the
// newest save day as numbered accordion panels, closed at first. Store texts
// are inserted as text; a row's values travel with its button, never inside
// markup or script text.

// The two sections shown, in this order; any other section is sent but not shown.
var TD_SECTIONS = [
  {title: '상승 기대 종목', kind: 'rise', check: false,
   sub: '전일 점수가 높았던 종목 중 상승 흐름이 이어질 가능성을 확인합니다.'},
  {title: '종가베팅 결과체크', kind: 'check', check: true,
   sub: '전일 매수 종목의 1일차 흐름과 수익 여부를 확인합니다.'}
];
var TD_LABEL_SHOWN = {'상승 기대': '상승 기대 종목'};

function tdEl(tag, cls, text) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

// Entries grouped under the section opened last; separators and rows before
// any header belong to no section.
function tdGroup(entries) {
  var groups = {}, cur = null;
  entries.forEach(function (e) {
    if (!e || typeof e !== 'object') return;
    if (e.type === 'section') {
      var label = String(e.label === undefined ? '' : e.label);
      if (Object.prototype.hasOwnProperty.call(TD_LABEL_SHOWN, label)) label = TD_LABEL_SHOWN[label];
      if (!Object.prototype.hasOwnProperty.call(groups, label)) groups[label] = [];
      cur = groups[label];
    } else if (e.type === 'row' && cur) {
      cur.push(e);
    }
  });
  return groups;
}

function tdText(v) { return v === undefined || v === null ? '' : String(v); }

// The "지지/손절선" cell: a button that keeps the row's values as its own data.
function tdSupportCell(r) {
  var td = tdEl('td', 'td-sl');
  if (!r.code) {
    td.appendChild(tdEl('span', 'td-dash', '-'));
    return td;
  }
  var b = tdEl('button', 'edge-btn', '지지/손절선');
  b.dataset.code = tdText(r.code);
  b.dataset.name = tdText(r.name);
  b.dataset.zone = tdText(r.zone);
  b.dataset.a107 = tdText(r.A107);
  b.dataset.a103 = tdText(r.A103);
  b.addEventListener('click', function (ev) {
    ev.stopPropagation();
    var d = b.dataset;
    if (typeof openSupportLine === 'function') openSupportLine(d.code, d.name, d.zone, d.a107, d.a103);
  });
  td.appendChild(b);
  return td;
}

function tdPanel(sec, rows, num) {
  var acc = tdEl('div', 'td-acc td-' + sec.kind);
  var head = tdEl('div', 'td-head');
  head.appendChild(tdEl('div', 'td-num', String(num)));
  var txt = tdEl('div', 'td-htxt');
  var title = tdEl('div', 'td-title', sec.title);
  title.appendChild(tdEl('span', 'td-cnt', rows.length + '개'));
  txt.appendChild(title);
  txt.appendChild(tdEl('div', 'td-sub', sec.sub));
  head.appendChild(txt);
  head.appendChild(tdEl('div', 'td-arrow', '▼'));
  head.addEventListener('click', function () { acc.classList.toggle('open'); });
  acc.appendChild(head);

  var body = tdEl('div', 'td-body');
  var names = tdEl('div', 'td-names');
  names.appendChild(tdEl('div', 'td-nm-h', '종목명'));
  var tw = tdEl('div', 'td-tw');
  var table = tdEl('table', 'td-tbl');
  var thead = tdEl('thead'), hr = tdEl('tr');
  var cols = ['종가', '등락률', '총점', '영역', '규모'];
  if (sec.check) cols.push('지지/손절선');
  cols.forEach(function (c) { hr.appendChild(tdEl('th', '', c)); });
  thead.appendChild(hr);
  table.appendChild(thead);
  var tbody = tdEl('tbody');
  rows.forEach(function (r) {
    var line = tdEl('div', 'td-nm');
    line.appendChild(tdEl('span', 'td-dot'));
    line.appendChild(tdEl('span', 'td-nm-t', tdText(r.name)));
    names.appendChild(line);

    var tr = tdEl('tr');
    tr.appendChild(tdEl('td', 'td-px', F(r.close)));
    var chg = tdEl('td', 'chg');
    chg.appendChild(tdEl('span', '', tdText(r.rate) + '%'));
    tr.appendChild(chg);
    var pts = tdEl('td');
    pts.innerHTML = SC(r.pts ? r.pts : 0);  // formatter output, escaped by the formatter
    tr.appendChild(pts);
    var zone = tdEl('td');
    zone.innerHTML = ZN(r.zone);
    tr.appendChild(zone);
    var size = tdEl('td');
    size.innerHTML = SZ(r.size);
    tr.appendChild(size);
    if (sec.check) tr.appendChild(tdSupportCell(r));
    tbody.appendChild(tr);
  });
  table.appendChild(tbody);
  tw.appendChild(table);
  body.appendChild(names);
  body.appendChild(tw);
  acc.appendChild(body);
  return acc;
}

function updateToday(text) {
  var d = typeof text === 'string' ? JSON.parse(text) : text;
  var entries = d && Array.isArray(d.rows) ? d.rows : [];
  var groups = tdGroup(entries);
  var wrap = document.getElementById('tdAccWrap');
  if (!wrap) return;
  wrap.textContent = '';
  var num = 0;
  TD_SECTIONS.forEach(function (sec) {
    var rows = Object.prototype.hasOwnProperty.call(groups, sec.title) ? groups[sec.title] : [];
    if (!rows.length) return;
    wrap.appendChild(tdPanel(sec, rows, ++num));
  });
  if (!num) wrap.appendChild(tdEl('div', 'td-empty', '저장된 데이터가 없습니다.'));
}
