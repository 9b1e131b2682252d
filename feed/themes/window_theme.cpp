// The main window's theme tab: the market-index bar, the theme cards and
// their live rates.
#include <QTimer>

#include "app/guard.h"
#include "feed/themes/theme_tab.h"
#include "shell/dirozivuv.h"

namespace pelamir {

Json DiroziVuv::_build_topbar_from_index(const Json& idx) const { return topbar_payload(idx, _ws_zone_buf.get()); }

void DiroziVuv::_ws_index_cb() {
    const Json idx = _ws_index_buf.get_or(Json::object());
    if (!idx.is_object() || idx.empty()) return;
    run_js(QString::fromStdString(topbar_script(_build_topbar_from_index(idx))));
}

void DiroziVuv::_ws_zone_cb() {
    const std::optional<Json> zone = _ws_zone_buf.get();
    if (!zone || !json_truthy(*zone)) return;
    run_js(QString::fromStdString(topbar_zone_script(*zone)));
}

void DiroziVuv::_ws_theme_cb() {
    const Json cards = _ws_theme_buf.get_or(Json::array());
    if (!theme_ranking_drawable(cards)) return;  // the shown cards stay
    run_js(QString::fromStdString(theme_script(cards)));
}

// Everything pending goes in one page call. While that call is in the page,
// later updates wait in the pending map (the newest per code) and go together
// once the page is done, so a burst costs the page a few calls however many
// frames it holds.
void DiroziVuv::_ws_theme_rate_cb() {
    if (_theme_rate_in_flight) return;
    std::vector<Json> batch;
    _ws_theme_rate_pending.update([&](ThemeRatePending& p) { batch = p.take(); });
    if (batch.empty()) return;
    _theme_rate_in_flight = true;
    const unsigned seq = ++_theme_rate_seq;
    run_js(QString::fromStdString(theme_rate_batch_script(batch)));
    if (!_theme_rate_guard) {
        // A page that never answers does not hold the rates back for good.
        _theme_rate_guard = new QTimer(this);
        _theme_rate_guard->setSingleShot(true);
        connect(_theme_rate_guard, &QTimer::timeout, this, [this] {
            guarded("DiroziVuv::_theme_rates_drawn", [&] { _theme_rates_drawn(_theme_rate_seq); });
        });
    }
    _theme_rate_guard->start(_theme_rate_guard_ms);
    _page_ack([this, seq] { _theme_rates_drawn(seq); });
}

void DiroziVuv::_theme_rates_drawn(unsigned seq) {
    if (!_theme_rate_in_flight || seq != _theme_rate_seq) return;  // a late answer
    _theme_rate_in_flight = false;
    if (_theme_rate_guard) _theme_rate_guard->stop();
    _ws_theme_rate_cb();
}

void DiroziVuv::refresh_theme_tab() {
    try {
        // Also without any quote: the bar then shows zeros.
        run_js(QString::fromStdString(topbar_script(_build_topbar_from_index(_ws_index_buf.get_or(Json::object())))));
    } catch (...) {
    }
    const Json cards = _ws_theme_buf.get_or(Json::array());
    if (theme_ranking_drawable(cards)) run_js(QString::fromStdString(theme_script(cards)));
}

}  // namespace pelamir
