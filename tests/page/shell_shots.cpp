// Grabs the page shell to PNG files for a look by eye, in both looks, with a
// sample table drawn through the shell's formatters.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/page/page_shots OUTDIR [shell]

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWebEngineView>

#include <cstdio>

#include "page/page.h"
#include "tests/page/page_harness.h"

using pagetest::PageHarness;
using pagetest::shoot;

namespace {

// A live-style table filled through F, SC, ZN, SZ, RT and WL, with highlighted rows.
const char* const kSample = R"JS(
(function(){
  var rows=[
    ['A','에코프로비엠',245000,'12.35',98000,182000,6,'주력 영역','대형','+8.2%','승'],
    ['B','한미반도체',132500,'7.8',15400,61000,5,'매매 영역','중소형','3.4','승'],
    ['C','<b>태그</b>',8450,'4.1',1200,3100,4,'관찰 영역','중소형','-2.1%','패'],
    ['D','삼성전자',71200,'2.2',20500,4250000,3,'비매매 영역','대형','0','-'],
    ['E','HLB',95600,'15.01',8800,125000,6,'주력 영역','대형','','']
  ];
  var cls={'주력 영역':'rt-rt-major','매매 영역':'rt-rt-trade'};
  var h='<div class="rt-ctrl" style="display:flex;gap:10px;margin-bottom:18px">'+
    '<button class="rt-live" id="btnLive"><span id="liveText">실시간 분석 OFF</span></button>'+
    '<button class="rt-live" id="btnTimeline" style="margin-right:14px">타임라인</button></div>'+
    '<div class="tw"><table><thead><tr><th>#</th><th>날짜</th><th>종목명</th><th>현재가</th><th>등락률</th>'+
    '<th>거래대금(억)</th><th>시총(억)</th><th>총점</th><th>영역</th><th>규모</th><th>수익률</th><th>승패</th></tr></thead>'+
    '<tbody id="rtB">';
  rows.forEach(function(r,i){
    var k=cls[r[7]]||'';
    h+='<tr data-nm="'+esc(r[0])+'" class="'+k+'"><td>'+(i+1)+'</td><td class="dt">2025-03-07</td><td class="nm">'+
      (k?'<span class="major-star">★</span>':'')+esc(r[1])+'</td><td>'+F(r[2])+'</td><td class="chg"><span>+'+esc(r[3])+
      '%</span></td><td class="vol">'+F(r[4])+'</td><td class="vol">'+F(r[5])+'</td><td>'+SC(r[6])+'</td><td>'+ZN(r[7])+
      '</td><td>'+SZ(r[8])+'</td><td>'+RT(r[9])+'</td><td>'+WL(r[10])+'</td></tr>';
  });
  for(var j=0;j<4;j++)h+='<tr data-nm="x'+j+'"><td>'+(6+j)+'</td><td class="dt">2025-03-06</td><td class="nm">종목'+j+
    '</td><td>'+F(1000*(j+1))+'</td><td class="chg"><span>+1.0%</span></td><td class="vol">'+F(600+j)+'</td><td class="vol">'+
    F(5000)+'</td><td>'+SC(2)+'</td><td>'+ZN('관찰 영역')+'</td><td>'+SZ('중소형')+'</td><td>'+RT(-0.5)+'</td><td>'+WL('패')+'</td></tr>';
  h+='</tbody></table></div>';
  document.getElementById('p-실시간').innerHTML=h;
  foldTable('rtB','rtFold',6);
  applyMajorOverlay('rtB');
  updatePlayBtn(true);
  updateClock('2025-03-07  14:05:03');
  updateVersion('v2.5.0');
  updateSyncBtn('ok','최신 상태');
  updateStatus('조회 완료 (214개 중 상위 15개 | 주력/매매 7개)');
})();
)JS";

}  // namespace

// Walks the shell from its bare start to the filled table, the theme lock and another tab. Nothing
// is reset between the steps, so a dialog opened for one picture has to be closed before the next
// step that should not show it.
static bool scene_shell(PageHarness& h, const QString& out) {
    bool ok = true;
    // Taken before the sample script runs, because afterwards the page no longer has its start
    // state.
    ok &= shoot(h, out + QStringLiteral("/shell-start-dark.png"));
    // The sample holds Korean text in a narrow string, so it is decoded as UTF-8 explicitly.
    h.js(QString::fromUtf8(kSample));
    ok &= shoot(h, out + QStringLiteral("/shell-dark.png"));
    h.js(QStringLiteral("setTheme(false,true)"));
    PageHarness::pause(300);  // the logo's turn
    ok &= shoot(h, out + QStringLiteral("/shell-light.png"));
    // The sample table has nine rows, five written out and four generated, so a fold at six leaves
    // three to unfold. Leaving the tab and coming back before the grab shows whether the unfolded
    // state outlives a change of tab.
    h.js(QStringLiteral("foldTable('rtB','rtFold',6);rtFold.click();document.querySelector('[data-t=\"당일강세\"]').click();"
                        "document.querySelector('[data-t=\"실시간\"]').click();"));
    ok &= shoot(h, out + QStringLiteral("/shell-light-unfolded.png"));
    h.js(QStringLiteral("showThemeLock()"));
    ok &= shoot(h, out + QStringLiteral("/themelock-light.png"));
    // The lock is closed before the theme and the tab change and is then opened afresh, so the
    // dark picture shows a newly opened dialog over a different tab from the light one.
    h.js(QStringLiteral("closeThemeLock();setTheme(true,true);document.querySelector('[data-t=\"테마포착\"]').click();showThemeLock();"));
    ok &= shoot(h, out + QStringLiteral("/themelock-dark.png"));
    // Closes the lock again, otherwise it would still lie over the last tab.
    h.js(QStringLiteral("closeThemeLock();document.querySelector('[data-t=\"당일강세\"]').click();"));
    ok &= shoot(h, out + QStringLiteral("/tab-ds-dark.png"));
    return ok;
}

// Nothing uses this object by name; constructing it before main starts is what makes the scene
// available to the runner. Being static, it does not clash with the same name in the other scene
// files.
static const pagetest::ShotScene registered("shell", scene_shell);

