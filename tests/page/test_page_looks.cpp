// Every scene of the screenshot tool, looked at by the test instead of by
// eye: the contrast of every drawn text in the light look (and of the dark
// footer's faint labels), and what stays in reach at the window's minimum
// size (the nine tabs, the title bar's controls, tables scrolling sideways).
#include <QApplication>
#include <QtTest>

#include "shell/dirozivuv.h"
#include "tests/page/page_harness.h"
#include "tests/peers/engine_main.h"

using pagetest::PageHarness;

namespace {

// The contrast of each text node drawn in sight, computed from the drawn
// colours: the text's colour (with the opacity of it and its ancestors) over
// the backgrounds of its ancestors, composited from the page's own up; a
// gradient counts with each of its colours and the worst one decides. A text
// under something else (a modal's backdrop), out of sight, transparent (a
// gradient-filled title), of a disabled control or of the logo and the
// program's name (a logotype) is not looked at.
// Returns [text, place, ratio, need, colour, background] for each text below
// the contrast it needs: `hint` matches the hints and placeholders (3:1), as do
// texts of symbols alone (marks such as ✕ ▼ ★); every other text needs 4.5:1.
const char* const kContrast = R"JS(
(function(hint, only){
  function rgba(s){s=(s||'').trim();var h=/^#([0-9a-f]{6})$/i.exec(s);
    if(h){var n=parseInt(h[1],16);return [n>>16&255,n>>8&255,n&255,1];}
    var m=/rgba?\(([^)]*)\)/.exec(s);if(!m)return null;
    var p=m[1].split(',').map(parseFloat);return [p[0],p[1],p[2],p.length>3?p[3]:1];}
  // The engine does not give the computed style of ::placeholder: the colour
  // of the most specific (then the last) rule for it that matches the field.
  function placeholderColor(f){
    var best=null;
    function spec(sel){return (sel.match(/#/g)||[]).length*100+(sel.match(/[.\[]|:(?!:)/g)||[]).length*10+
      (sel.replace(/[#.][\w-]+|\[[^\]]*\]|:[\w-]+/g,'').match(/[a-z]+/gi)||[]).length;}
    Array.prototype.forEach.call(document.styleSheets,function(sh){Array.prototype.forEach.call(sh.cssRules,function(r){
      if(!r.selectorText||r.selectorText.indexOf('::placeholder')<0||!r.style.color)return;
      r.selectorText.split(',').forEach(function(p){
        if(p.indexOf('::placeholder')<0)return;
        var base=p.replace('::placeholder','').trim();
        if(!f.matches(base))return;
        var sp=spec(base);if(!best||sp>=best.sp)best={sp:sp,c:r.style.color};
      });});});
    if(!best)return [117,117,117,1];
    var v=/^var\((--[\w-]+)\)$/.exec(best.c.trim());
    return rgba(v?getComputedStyle(f).getPropertyValue(v[1]):best.c);
  }
  function allColors(s){var out=[],re=/rgba?\([^)]*\)/g,m;while((m=re.exec(s||'')))out.push(rgba(m[0]));return out;}
  function over(t,b){var a=t[3];return [t[0]*a+b[0]*(1-a),t[1]*a+b[1]*(1-a),t[2]*a+b[2]*(1-a),1];}
  function mix(b,x,o){return [b[0]+(x[0]-b[0])*o,b[1]+(x[1]-b[1])*o,b[2]+(x[2]-b[2])*o,1];}
  function lum(c){function ch(v){v/=255;return v<=0.03928?v/12.92:Math.pow((v+0.055)/1.055,2.4);}
    return 0.2126*ch(c[0])+0.7152*ch(c[1])+0.0722*ch(c[2]);}
  function ratio(a,b){var x=lum(a),y=lum(b);return (Math.max(x,y)+0.05)/(Math.min(x,y)+0.05);}
  function hex(c){return '#'+c.slice(0,3).map(function(v){var h=Math.round(v).toString(16);return h.length<2?'0'+h:h;}).join('');}
  // One node's paint: the ways its background may look over a backdrop.
  function layers(cs){
    var bg=rgba(cs.backgroundColor)||[0,0,0,0];
    var stops=cs.backgroundImage&&cs.backgroundImage!=='none'?allColors(cs.backgroundImage):[];
    if(!stops.length)return [function(b){return over(bg,b);}];
    return stops.map(function(s){return function(b){return over(s,over(bg,b));};});
  }
  function place(e){var p=[];for(var n=e;n&&n!==document.body&&p.length<4;n=n.parentElement)
    p.unshift(n.tagName.toLowerCase()+(n.id?'#'+n.id:'')+(n.className&&typeof n.className==='string'?'.'+n.className.trim().split(/\s+/).join('.'):''));
    return p.join(' > ');}
  // Pulses and fades are looked at as they rest: transitions run to their
  // end, running animations are taken off.
  document.getAnimations().forEach(function(a){
    if(typeof CSSTransition!=='undefined'&&a instanceof CSSTransition)a.finish();else a.cancel();
  });
  var bad=[], seen=0;
  // What is drawn as text: text nodes, and the values and placeholders of
  // the fields (a placeholder is held to 3:1).
  var items=[];
  var walker=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);
  for(var t=walker.nextNode();t;t=walker.nextNode()){
    var range=document.createRange();range.selectNodeContents(t);
    items.push({text:t.nodeValue.trim(),e:t.parentElement,r:range.getBoundingClientRect()});
  }
  document.querySelectorAll('input,textarea').forEach(function(f){
    if(/^(checkbox|radio|range|hidden|button|submit)$/.test(f.type))return;
    var ph=!f.value;
    items.push({text:ph?(f.placeholder||'').trim():f.value.trim(),e:f,r:f.getBoundingClientRect(),placeholder:ph});
  });
  for(var it=0;it<items.length;it++){
    var text=items[it].text, e=items[it].e, r=items[it].r, placeholder=!!items[it].placeholder;
    if(!text||!e||e.closest('script,style,svg,[disabled],.tb-logo,.tb-title'))continue;
    if(only&&!e.closest(only))continue;
    if(r.width<1||r.height<1)continue;
    var cx=Math.min(Math.max(r.left+r.width/2,0),innerWidth-1),cy=Math.min(Math.max(r.top+r.height/2,0),innerHeight-1);
    if(r.right<=0||r.bottom<=0||r.left>=innerWidth||r.top>=innerHeight)continue;
    var hit=document.elementFromPoint(cx,cy);
    if(!hit||!(hit===e||e.contains(hit)||hit.contains(e)))continue;
    var cs=getComputedStyle(e);
    if(cs.visibility!=='visible')continue;
    var fill=placeholder?placeholderColor(e):rgba(cs.webkitTextFillColor)||rgba(cs.color);
    if(!fill||fill[3]===0)continue;
    var chain=[];for(var n=e;n;n=n.parentElement)chain.unshift(n);
    var nodes=chain.map(function(n){var s=getComputedStyle(n);return {op:parseFloat(s.opacity),ways:layers(s)};});
    var shown=nodes.reduce(function(a,n){return a*n.op;},1);
    if(shown<0.05)continue;
    seen++;
    // Every way the ancestors' gradients may lie under the text, at most 64.
    var combos=[[]];
    nodes.forEach(function(n){var next=[];combos.forEach(function(c){n.ways.forEach(function(w,i){
      if(next.length<64)next.push(c.concat([i]));});});combos=next;});
    var worst=null;
    combos.forEach(function(c){
      function draw(withText){
        function at(i,b){if(i===nodes.length)return withText?over(fill,b):b;
          var b1=nodes[i].ways[c[i]](b);return mix(b,at(i+1,b1),nodes[i].op);}
        return at(0,[255,255,255,1]);
      }
      var fg=draw(true),bk=draw(false),q=ratio(fg,bk);
      if(!worst||q<worst.q)worst={q:q,fg:fg,bk:bk};
    });
    var symbols=!/[0-9A-Za-z\u3131-\u318e\uac00-\ud7a3]/.test(text);
    var need=(symbols||placeholder||(hint&&e.closest(hint)))?3:4.5;
    if(worst.q<need)bad.push([text.slice(0,40),place(e),Math.round(worst.q*100)/100,need,hex(worst.fg),hex(worst.bk)]);
  }
  return {seen:seen,bad:bad};
})
)JS";

// What stays in reach in a window of the page's size: every tab and title
// bar control lies inside the window (and, with no popup over them, is what
// a click there hits); no panel is wider than the window; and every table
// wider than its panel scrolls sideways inside it to its last column.
// Returns the faults found.
const char* const kReach = R"JS(
(function(){
  var bad=[], W=innerWidth, H=innerHeight;
  function inside(r){return r.left>=0&&r.top>=0&&r.right<=W+0.5&&r.bottom<=H+0.5;}
  var tb=document.getElementById('titlebar').getBoundingClientRect();
  var hitBar=document.elementFromPoint(tb.left+tb.width/2,tb.top+5);
  var free=!!hitBar&&!!hitBar.closest('#titlebar');
  var controls=[].slice.call(document.querySelectorAll('#tabBar .tab'));
  ['cbBriefing','btnSettings','btnMin','btnClose'].forEach(function(id){controls.push(document.getElementById(id));});
  controls.forEach(function(c){
    var r=c.getBoundingClientRect(),name=c.id||c.getAttribute('data-t');
    if(!inside(r)){bad.push(name+' out of the window');return;}
    if(!free)return;
    var hit=document.elementFromPoint(r.left+r.width/2,r.top+r.height/2);
    if(!hit||!(hit===c||c.contains(hit)))bad.push(name+' covered');
  });
  var cnt=document.querySelector('.cnt');
  if(cnt.scrollWidth>cnt.clientWidth+1)bad.push('the panel is '+cnt.scrollWidth+' px wide in '+cnt.clientWidth);
  document.querySelectorAll('.pnl.a .tw, .pnl.a .td-tw').forEach(function(tw){
    var t=tw.querySelector('table');
    if(!t||!tw.getClientRects().length)return;
    var cr=cnt.getBoundingClientRect(),wr=tw.getBoundingClientRect();
    if(wr.right>cr.right+1)bad.push('a table wrapper runs out of its panel');
    if(t.scrollWidth<=tw.clientWidth+1)return;
    var ox=getComputedStyle(tw).overflowX;
    if(ox!=='auto'&&ox!=='scroll'){bad.push('a wide table is cut ('+t.scrollWidth+' px in '+tw.clientWidth+')');return;}
    var keep=tw.scrollLeft;tw.scrollLeft=tw.scrollWidth;
    var cells=t.rows.length?t.rows[0].cells:[];
    var last=cells.length?cells[cells.length-1].getBoundingClientRect():null;
    var box=tw.getBoundingClientRect();
    if(!last||last.right>box.right+1)bad.push('a wide table does not scroll to its last column');
    tw.scrollLeft=keep;
  });
  return bad;
})()
)JS";

// Hints and placeholders of the page, which need 3:1: explanatory lines
// beside or under what they explain, and the marks of an empty value.
const char* const kHints = ".sel-hint,.my-drawer-hint,.td-sub,.hi-cal-d.wkend,.tl-tab.empty,.ss-b.d";

}  // namespace

class TestPageLooks : public QObject {
    Q_OBJECT

    static QStringList describe(const QVariantList& bad) {
        QStringList out;
        for (const QVariant& v : bad) {
            const QVariantList b = v.toList();
            out << QStringLiteral("%1 [%2] %3:1 < %4:1 (%5 on %6)")
                       .arg(b[0].toString(), b[1].toString(), b[2].toString(), b[3].toString(), b[4].toString(),
                            b[5].toString());
        }
        return out;
    }

private slots:
    // Every text in sight in every light shot reaches 4.5:1, hints and
    // placeholders 3:1; in the dark shots the footer's "TIME" label and
    // version box reach 3:1.
    void lightLookTextsReadable() {
        QStringList failures;
        int lightShots = 0, texts = 0;
        const bool ran = pagetest::check_shot_scenes(
            QSize(1420, 820), {QStringLiteral("dialogs")}, 400, [&](PageHarness& h, const QString& shot) {
                const bool light = h.js(QStringLiteral("document.body.classList.contains('light')")).toBool();
                const QString call = QString::fromUtf8(kContrast) + QStringLiteral("(%1,%2)");
                const QVariantMap r =
                    (light ? h.run(call.arg(pagetest::js_str(QString::fromUtf8(kHints)), QStringLiteral("null")))
                           : h.run(call.arg(QStringLiteral("'.f-lbl,#fVer'"), QStringLiteral("'.f-lbl,#fVer'"))))
                        .toMap();
                if (light) {
                    ++lightShots;
                    texts += r.value(QStringLiteral("seen")).toInt();
                }
                for (const QString& f : describe(r.value(QStringLiteral("bad")).toList())) failures << shot + ": " + f;
                return true;
            });
        QVERIFY(ran);
        QVERIFY(lightShots >= 25);
        QVERIFY(texts > 2000);
        for (const QString& f : failures) qWarning("%s", qPrintable(f));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 texts below their contrast").arg(failures.size())));
    }

    // At the window's minimum size every tab and title bar control stays in
    // reach in every scene, and wide tables scroll sideways in their panel.
    void minimumSizeKeepsEverythingInReach() {
        QStringList faults;
        int wideTables = 0;
        const QSize least(pelamir::MAIN_WINDOW_MIN_WIDTH, pelamir::MAIN_WINDOW_MIN_HEIGHT);
        const bool ran = pagetest::check_shot_scenes(least, {QStringLiteral("dialogs")}, 0, [&](PageHarness& h, const QString& shot) {
            for (const QString& f : h.run(QString::fromUtf8(kReach)).toStringList()) faults << shot + ": " + f;
            wideTables += h.run(QStringLiteral("[].filter.call(document.querySelectorAll('.pnl.a .tw'),function(tw){"
                                               "return tw.scrollWidth>tw.clientWidth+1;}).length")).toInt();
            return true;
        });
        QVERIFY(ran);
        QVERIFY(wideTables > 0);  // the scenes do show tables cut by this width
        for (const QString& f : faults) qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }
};

PELAMIR_ENGINE_TEST_MAIN(TestPageLooks, QApplication)
#include "test_page_looks.moc"
