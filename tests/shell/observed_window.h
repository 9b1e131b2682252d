// A main window whose page scripts and outward calls are recorded, so tests
// can check what it sends and calls, and in which order.
#pragma once

#include <QStringList>
#include <QThread>
#include <stdexcept>

#include "shell/dirozivuv.h"

using namespace pelamir;

// Apart from the script hook, the overrides note their name and skip the real work. A test that
// wants the real work calls the base version by its qualified name.
class ObservedWindow : public DiroziVuv {
public:
    QStringList scripts;
    // Entry i is the thread that ran script i, so both lists must grow together.
    QList<QThread*> scriptThreads;
    QStringList calls;
    // When false, scripts are still recorded but no longer reach the page.
    bool forward = true;

protected:
    void _run_js_now(const QString& code) override {
        // Noted before forwarding, so the record exists by the time the page gets the script.
        scripts << code;
        scriptThreads << QThread::currentThread();
        if (forward) DiroziVuv::_run_js_now(code);
    }

public:
    void _start_websocket() override { calls << "_start_websocket"; }
    void _sync_and_load() override { calls << "_sync_and_load"; }
    void _show_notice_if_any() override { calls << "_show_notice_if_any"; }
    void refresh_ds_tab() override { calls << "refresh_ds_tab"; }
    void refresh_profit_table() override { calls << "refresh_profit_table"; }
    void refresh_stats_table() override { calls << "refresh_stats_table"; }
    void refresh_history_tab() override { calls << "refresh_history_tab"; }
    void refresh_today_tab() override { calls << "refresh_today_tab"; }
    void refresh_theme_tab() override { calls << "refresh_theme_tab"; }
    void _request_index() override { calls << "_request_index"; }
    void auto_save_stocks() override {
        calls << "auto_save_stocks";
        // The call is recorded even when it throws. With failJobs at 2, two calls throw and the
        // third returns normally.
        if (failJobs > 0) {
            --failJobs;
            throw std::runtime_error("save failed");
        }
    }
    void auto_fetch_high_prices() override {
        calls << "auto_fetch_high_prices";
        if (failJobs > 0) {
            --failJobs;
            throw std::runtime_error("fetch failed");
        }
    }
    void _capture_timeline(int hour) override { calls << QString("_capture_timeline(%1)").arg(hour); }
    void request_data() override { calls << "request_data"; }
    // One budget shared by auto_save_stocks and auto_fetch_high_prices: a failure in either uses
    // it up for both.
    int failJobs = 0;
    using DiroziVuv::eventFilter;
    using DiroziVuv::mouseMoveEvent;
    using DiroziVuv::mousePressEvent;
    using DiroziVuv::mouseReleaseEvent;
};

