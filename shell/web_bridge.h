// The object the page reaches through its web channel under the name
// "bridge". Every slot runs on the GUI thread and hands the request to the
// main window; the bridge keeps no state of its own.
#pragma once

#include <QObject>
#include <QString>

#include "app/links.h"

namespace pelamir {

class DiroziVuv;

class WebBridge : public QObject {
    Q_OBJECT
public:
    explicit WebBridge(DiroziVuv* app);
    DiroziVuv* app;

public slots:
    void onTabChanged(const QString& tab_name);
    void onSaveStocks();
    void onFetchHigh();
    void onCaptureTheme();
    void onToggleAutoRefresh();
    void onRequestMinChart(const QString& code);
    void onRequestSupportLine(const QString& code);
    void onToggleTheme();
    void onManualSync();
    void onToggleTopmost(int state);
    void openUrl(const QString& url);
    void onToggleAlert(int state);
    void onRefreshStats();
    // True once the file holds the change (the page shows a failure else).
    bool onSaveOverride(const QString& data);
    QString onLoadOverrides();
    bool onResetOverride(const QString& key);
    void onShowBriefing();
    // True once the file holds `data` (the page shows success only then).
    bool onSaveBuyCalc(const QString& data);
    QString onLoadBuyCalc();
    void onMinimize();
    void onClose();
    void onToggleTimer();
    void onOpenTimeline();
    void onDsSessionChanged(const QString& s);
    void onHistorySelectDate(const QString& date_str);
    void onHistoryDateNav(const QString& d);
    // True once the file holds `data` (the page shows a failure else).
    bool onSaveMyChecked(const QString& data);
    void onLoadJournal();
    // True once the file holds the memo (the page shows success only then).
    bool onSaveJournal(const QString& date, const QString& memo);
    // The settings popup's mute switch: 1 on, anything else off.
    void onToggleMute(int state);
};

}  // namespace pelamir
