// The modal window that ends a run: servers unreachable, emergency
// maintenance, or an update required. One fixed dark look with a red accent.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <optional>

namespace pelamir {

class MaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    struct Args {
        QWidget* parent = nullptr;
        std::optional<QString> msg;       // missing or empty: the default message
        std::optional<QString> title;     // missing or empty: "긴급 점검 중"
        std::optional<QString> subtitle;  // missing: default line; empty: no line
        bool show_contact = true;
    };
    static const char* const& DEFAULT_MSG;  // the version document's default maintenance text
    static const char* const DEFAULT_TITLE;
    static const char* const DEFAULT_SUBTITLE;
    static const char* const CONTACT_TEXT;

    explicit MaintenanceDialog(const Args& args);

    QLabel* clockLabel() const { return _clk; }
    QPushButton* button() const { return _button; }

private slots:
    void _tick();

private:
    void _build();

    QString _msg;
    QString _title;
    std::optional<QString> _subtitle;
    bool _show_contact = true;
    QLabel* _clk = nullptr;
    QPushButton* _button = nullptr;
    QTimer* _timer = nullptr;
};

}  // namespace pelamir
