// The main window's two chart popups: the edge chart read from the data
// server on a worker, the support-line chart asked of the feed.
#include <stdexcept>

#include "app/ceilings.h"
#include "app/config.h"
#include "app/print.h"
#include "feed/charts/edge_chart.h"
#include "feed/wire/feed_protocol.h"
#include "shell/dirozivuv.h"
#include "sync/data_server.h"

namespace pelamir {

// The failure's kind, with the status of an HTTP error.
static std::string failure_text(const ApiReply& r) {
    return r.kind == "HTTPError" ? r.kind + " " + std::to_string(r.status) : r.kind;
}

void DiroziVuv::request_min_chart(const QString& code) {
    const std::string asked = code.toStdString();
    _edge_code.put(asked);
    // Read afresh for each request and copied here: the worker reads nothing
    // of the window but its mailboxes.
    const ServerSettings s = load_settings();
    const QString base = s.UBUNTU_API_URL, key = s.UBUNTU_API_KEY;
    _sync_workers.start("DiroziVuv::request_min_chart", [this, asked, base, key](Liveness& life) {
        Json rec;
        try {
            // A longer chart is read past at its ceiling, so it costs no memory.
            ListCuts cuts("/m/edge_chart");
            ApiReply r = DataServerApi::get_from(base, key, QStringLiteral("/m/edge_chart"),
                                                 ApiQuery{{QStringLiteral("code"), qs(clean_chart_code(asked))}},
                                                 8000, kMaxChartCandles, &cuts);
            if (!r.ok) throw std::runtime_error(failure_text(r));
            rec = edge_chart_record(r.object, &cuts);
        } catch (const std::exception& e) {
            print_line(std::string("엣지 차트 우분투 조회 오류: ") + e.what());
            rec = edge_chart_empty();
        }
        rec["code"] = asked;
        life.run([&] {
            if (_edge_code.get_or(std::string()) != asked) return;  // another stock was asked for since
            _ws_min_chart_buf.put(std::move(rec));
            QMetaObject::invokeMethod(this, "_ws_min_chart_cb", Qt::QueuedConnection);
        });
    });
}

void DiroziVuv::_ws_min_chart_cb() {
    Json rec = _ws_min_chart_buf.get_or(Json::object());
    // A reply that names its stock is drawn only while that stock is the one
    // asked for; the name itself is not the page's.
    if (rec.is_object()) {
        auto it = rec.find("code");
        if (it != rec.end()) {
            if (!it->is_string() ||
                clean_chart_code(it->get<std::string>()) != clean_chart_code(_edge_code.get_or(std::string())))
                return;
            rec.erase(it);
        }
    }
    run_js(QStringLiteral("updateEdgeChart(") + qs(json_dump(rec, page_json_options())) + QStringLiteral(")"));
}

void DiroziVuv::request_support_line(const QString& code) {
    print_line(QStringLiteral("지지/손절선 요청: [") + code + QStringLiteral("]"));
    _ws_send(feed_min_chart_request(code.toStdString()));
}

void DiroziVuv::_ws_support_line_cb() {
    const Json msg = _ws_support_line_buf.get_or(Json::object());
    run_js(QStringLiteral("updateSupportLine(") + qs(json_dump(msg, page_json_options())) + QStringLiteral(")"));
}

}  // namespace pelamir
