// The main window's Z statistics: read on a worker, set in the page on the
// GUI thread.
#include <stdexcept>

#include "app/ceilings.h"
#include "app/config.h"
#include "app/print.h"
#include "shell/dirozivuv.h"
#include "sync/data_server.h"
#include "sync/z_stats.h"

namespace pelamir {

void DiroziVuv::load_z_stats() {
    run_js(QString::fromLatin1(Z_STATS_LOADING));
    // Read afresh for each request, on this thread.
    const ServerSettings s = load_settings();
    const QString base = s.UBUNTU_API_URL, key = s.UBUNTU_API_KEY;
    _sync_workers.start("DiroziVuv::load_z_stats", [this, base, key](Liveness& life) {
        bool handed = false;
        try {
            ListCuts cuts("/z_stats");  // the grades are the longest list of it
            ApiReply r = DataServerApi::get_from(base, key, QStringLiteral("/z_stats"), std::nullopt, 8000, kMaxZGrades,
                                                 &cuts);
            if (!r.ok) throw std::runtime_error(r.kind == "HTTPError" ? r.kind + " " + std::to_string(r.status) : r.kind);
            std::optional<std::string> script = z_stats_script(r.object);
            if (script) {
                bool queued = true;
                life.run([&] {
                    _z_stats_buf.put(Json(std::move(*script)));
                    queued = QMetaObject::invokeMethod(this, "_z_stats_cb", Qt::QueuedConnection);
                });
                if (!queued) throw std::runtime_error("cannot queue _z_stats_cb");
                handed = true;
            }
            // else no statistics: the page shows that they could not be loaded
        } catch (const std::exception& e) {
            print_line(std::string("Z통계 로드 오류: ") + e.what());
        }
        if (!handed) life.run([&] { QMetaObject::invokeMethod(this, "_z_stats_failed_cb", Qt::QueuedConnection); });
    });
}

void DiroziVuv::_z_stats_cb() {
    const Json script = _z_stats_buf.get_or(Json(""));
    if (!script.is_string() || script.get_ref<const std::string&>().empty()) return;
    run_js(qs(script.get<std::string>() + Z_STATS_REDRAW));
}

void DiroziVuv::_z_stats_failed_cb() { run_js(QString::fromLatin1(Z_STATS_FAILED)); }

}  // namespace pelamir
