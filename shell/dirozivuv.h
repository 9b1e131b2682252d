// The main window: one frameless window whose whole surface is the page.
#pragma once

#include <QMainWindow>
#include <QString>

class QWebEngineView;

namespace pelamir {

class DiroziVuv : public QMainWindow {
    Q_OBJECT
public:
    DiroziVuv();
    ~DiroziVuv() override;

    QWebEngineView* web = nullptr;
    QString _html_file;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setup_ui();
};

// Writes `html` to a new uniquely named ".html" file in the temporary folder,
// UTF-8 without BOM, every line end as CR LF; returns its path. Throws when
// the file cannot be made or written.
QString write_page_file(const QString& html);

}  // namespace pelamir
