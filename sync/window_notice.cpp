// The main window's server notice and maintenance poll: both read the maker's
// version document while the program runs.
#include <QCoreApplication>
#include <QTimer>

#include "app/config.h"
#include "app/guard.h"
#include "app/version.h"
#include "popups/maintenance_dialog.h"
#include "popups/notice_popup.h"
#include "shell/dirozivuv.h"
#include "shell/theme_manager.h"
#include "sync/version_polls.h"

namespace pelamir {

void DiroziVuv::_show_notice_if_any() {
    if (_notice_shown) return;
    // Everything the worker reads is taken here, on the GUI thread.
    const QUrl url = version_url();
    DiroziVuv* win = this;
    _sync_workers.start("DiroziVuv::_show_notice_if_any", [win, url](Liveness& life) {
        std::optional<ServerNotice> notice;
        try {
            notice = read_notice(http_get(url, {}, 5000, kVersionDocMaxBody));
        } catch (...) {
            return;  // silent: no notice this run
        }
        if (!notice) return;
        life.run([&] {
            bool expected = false;
            if (!win->_notice_shown.compare_exchange_strong(expected, true)) return;
            QMetaObject::invokeMethod(win, "_do_show_notice", Qt::QueuedConnection, Q_ARG(QString, notice->title),
                                      Q_ARG(QString, notice->content), Q_ARG(QString, notice->patch_url));
        });
    });
}

void DiroziVuv::_do_show_notice(const QString& title, const QString& content, const QString& patch_url) {
    guarded("DiroziVuv::_do_show_notice", [&] {
        NoticePopupDialog::Args a;
        a.parent = this;
        a.title = title;
        a.content = content;
        a.patch_url = patch_url;
        a.is_dark = ThemeManager::is_dark();
        // A hidden child of the window once closed; there is one per run.
        auto* dlg = new NoticePopupDialog(a);
        dlg->exec();
    });
}

void DiroziVuv::_start_polls() {
    // Once per run: a later start-up sequence makes no second timer.
    if (_maint_timer) return;
    _maint_timer = new QTimer(this);
    connect(_maint_timer, &QTimer::timeout, this,
            [this] { guarded("DiroziVuv::_check_maintenance", [&] { _check_maintenance(); }); });
    _maint_timer->start(30000);
    // The briefing current now counts as seen; later ones light the badge.
    _check_briefing_update(true);
    _briefing_timer = new QTimer(this);
    // Today's server timeline, once per run.
    _check_timeline_on_start();
    connect(_briefing_timer, &QTimer::timeout, this,
            [this] { guarded("DiroziVuv::_check_briefing_update", [&] { _check_briefing_update(); }); });
    _briefing_timer->start(120000);
}

void DiroziVuv::_check_maintenance() {
    try {
        // On the GUI thread, waiting for the answer.
        std::optional<QString> msg =
            read_maintenance(http_get(version_url(), {}, 5000, kVersionDocMaxBody), QString::fromUtf8(CURRENT_VERSION));
        if (!msg) return;
        MaintenanceDialog::Args a;
        a.parent = this;
        a.msg = *msg;
        MaintenanceDialog dlg(a);
        // No further poll, also not inside the dialog's own event loop.
        if (_maint_timer) _maint_timer->stop();
        dlg.exec();
        // Ends every event loop with code 0; the window's own close handling
        // is not run first.
        QCoreApplication::quit();
    } catch (...) {
        // silent; the next poll comes 30 s later
    }
}

}  // namespace pelamir
