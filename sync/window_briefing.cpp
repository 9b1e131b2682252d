// The main window's briefing: the "Z뉴스" badge's time stamp poll, the
// gathering of a briefing off the GUI thread and its dialog.
#include <QDate>
#include <QUrl>

#include "app/ceilings.h"
#include "app/config.h"
#include "app/guard.h"
#include "app/http.h"
#include "popups/briefing_dialog.h"
#include "shell/dirozivuv.h"
#include "sync/briefing.h"
#include "sync/data_server.h"

namespace pelamir {

void DiroziVuv::_check_briefing_update(bool init) {
    // Everything the worker reads is taken here, on the GUI thread.
    const QUrl url(load_settings().BRIEFING_STATUS_URL);
    DiroziVuv* win = this;
    _sync_workers.start("DiroziVuv::_check_briefing_update", [win, url, init](Liveness& life) {
        // Any failure ends the check silently; the next tick tries again.
        const std::optional<QString> script =
            briefing_ua_script_for(http_get(url, {}, 5000, kBriefingDocMaxBody), init);
        if (!script) return;
        life.run([&] {
            win->_briefing_ua_buf.put(Json(script->toStdString()));
            QMetaObject::invokeMethod(win, "_briefing_update_cb", Qt::QueuedConnection);
        });
    });
}

void DiroziVuv::_briefing_update_cb() {
    guarded("DiroziVuv::_briefing_update_cb", [&] {
        const Json v = _briefing_ua_buf.get_or(Json(""));
        if (v.is_string() && !v.get_ref<const std::string&>().empty())
            run_js(QString::fromStdString(v.get<std::string>()));
    });
}

namespace {

struct BriefingSources {
    QUrl doc_url;
    QString api_base, api_key;
};

// Gathers the briefing and this month's figures, each step on its own
// defaults when it fails, and always hands over to the dialog (unless the
// window has gone meanwhile).
void _show_briefing_popup_worker(DiroziVuv* win, const BriefingSources& src, Liveness& life) {
    BriefingStatus status;
    Json monthly = monthly_default();
    try {
        if (std::optional<Json> doc = read_briefing_document(http_get(src.doc_url, {}, 5000, kBriefingDocMaxBody)))
            status = briefing_status_from(*doc);
    } catch (...) {
        status = BriefingStatus();
    }
    // The window may have gone while the document was read: no second wait.
    if (life.alive()) {
        try {
            ListCuts cuts("/data");
            const ApiReply r = DataServerApi::get_from(src.api_base, src.api_key, QStringLiteral("/data"), std::nullopt,
                                                       8000, kMaxPickRows + 1, &cuts);
            const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
            if (cuts.any()) cuts.refuse();  // more records than the ceiling: the month stays at zeros
            else if (r.ok)
                if (std::optional<Json> m = monthly_result(r.object, month)) monthly = *m;
        } catch (...) {
            monthly = monthly_default();
        }
    }
    life.run([&] {
        win->_briefing_major.put(status.major);
        win->_briefing_trade.put(status.trade);
        win->_briefing_stats.put(status.stats);
        win->_briefing_monthly.put(monthly);
        win->_briefing_msgs.put(status.msgs);
        QMetaObject::invokeMethod(win, "_open_briefing_dialog", Qt::QueuedConnection);
    });
}

}  // namespace

void DiroziVuv::_show_briefing_popup() {
    if (_briefing_popup_open) return;
    _briefing_popup_open = true;
    try {
        const ServerSettings s = load_settings();
        BriefingSources src{QUrl(s.BRIEFING_STATUS_URL), s.UBUNTU_API_URL, s.UBUNTU_API_KEY};
        DiroziVuv* win = this;
        _sync_workers.start("DiroziVuv::_show_briefing_popup_worker",
                            [win, src](Liveness& life) { _show_briefing_popup_worker(win, src, life); });
    } catch (...) {
        // No worker, so no dialog will release the button.
        _briefing_popup_open = false;
        throw;
    }
}

std::unique_ptr<BriefingDlg> DiroziVuv::_make_briefing_dialog(const QString& html) {
    return std::make_unique<BriefingDlg>(this, html);
}

void DiroziVuv::_open_briefing_dialog() {
    guarded("DiroziVuv::_open_briefing_dialog", [&] {
        // Released however this ends: closed, or not built at all.
        struct Release {
            bool& guard;
            ~Release() { guard = false; }
        } release{_briefing_popup_open};
        const BriefingDeck deck =
            briefing_deck(_briefing_major.get_or(Json::array()), _briefing_trade.get_or(Json::array()),
                          _briefing_stats.get_or(Json::object()), _briefing_monthly.get_or(monthly_default()),
                          _briefing_msgs.get_or(Json::object()), QDate::currentDate());
        std::unique_ptr<BriefingDlg> dlg = _make_briefing_dialog(briefing_page_html(deck));
        if (!dlg) return;
        dlg->exec();
        // The dialog goes here with its view and channel, before the guard
        // is released.
    });
}

}  // namespace pelamir
