// The main window's server sync and notices.
#include <QCoreApplication>

#include "app/guard.h"
#include "app/print.h"
#include "shell/dirozivuv.h"
#include "sync/pick_merge.h"

namespace pelamir {

static QString sync_tag_script(const char* state, const QString& msg = QString()) {
    QString s = QStringLiteral("updateSyncBtn(") + QString::fromStdString(json_quote(state));
    if (!msg.isNull()) s += QStringLiteral(", ") + QString::fromStdString(json_quote(msg.toStdString()));
    return s + QStringLiteral(")");
}

// The footer tag for a merge outcome: what was added or updated, nothing new,
// or a failure.
static QString tag_for(const MergeResult& m) {
    if (m.count > 0) return sync_tag_script("ok", QStringLiteral("%1건 추가").arg(m.count));
    if (m.failed) return sync_tag_script("fail", QStringLiteral("연결 실패"));
    return sync_tag_script("ok", QStringLiteral("최신 상태"));
}

void DiroziVuv::_sync_and_load() {
    run_js(sync_tag_script("syncing"));
    QCoreApplication::processEvents();
    try {
        run_js(tag_for(fetch_close_data_from_ubuntu(8)));
    } catch (...) {
        run_js(sync_tag_script("fail", QStringLiteral("연결 실패")));
    }
    try {
        fetch_ds_data_from_ubuntu();
    } catch (const std::exception& e) {
        print_line(std::string("당일강세 우분투 로드 오류: ") + e.what());
    }
    load_z_stats();
    // A view that fails to draw is logged and does not cost the run its
    // polls: the maintenance switch must still be able to end it.
    guarded("DiroziVuv::_load_initial_data", [&] { _load_initial_data(); });
    _start_polls();
}

void DiroziVuv::_load_initial_data() {
    refresh_ds_tab();
    refresh_profit_table();
    refresh_stats_table();
    refresh_history_tab();
    refresh_today_tab();
}

void DiroziVuv::manual_sync() {
    run_js(sync_tag_script("syncing"));
    QCoreApplication::processEvents();
    try {
        MergeResult m = fetch_close_data_from_ubuntu(8);
        run_js(tag_for(m));
        if (m.count > 0) {
            refresh_profit_table();
            refresh_stats_table();
            refresh_history_tab();
            refresh_today_tab();
        }
    } catch (...) {
        run_js(sync_tag_script("fail", QStringLiteral("연결 실패")));
    }
}

}  // namespace pelamir
