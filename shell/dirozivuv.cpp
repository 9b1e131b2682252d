#include "shell/dirozivuv.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QWebEngineView>
#include <stdexcept>

#include "app/debuglog.h"
#include "page/page.h"

namespace pelamir {

QString write_page_file(const QString& html) {
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/pelamir_XXXXXX.html"));
    f.setAutoRemove(false);
    if (!f.open()) throw std::runtime_error("cannot create the page file: " + f.errorString().toStdString());
    QByteArray bytes = html.toUtf8();
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bytes.replace("\n", "\r\n");
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error("cannot write the page file: " + f.errorString().toStdString());
    QString path = f.fileName();
    f.close();
    return path;
}

DiroziVuv::DiroziVuv() {
    setWindowTitle(QStringLiteral("Pelamir"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                   : QRect(0, 0, 1600, 1000);
    int w = qMin(1500, avail.width()), h = qMin(950, avail.height());
    setGeometry(avail.x() + (avail.width() - w) / 2, avail.y() + (avail.height() - h) / 2, w, h);
    setup_ui();
}

DiroziVuv::~DiroziVuv() {
    // The view goes before the application object does.
    delete web;
    web = nullptr;
}

void DiroziVuv::setup_ui() {
    web = new QWebEngineView(this);
    setCentralWidget(web);
    _html_file = write_page_file(get_html_template());
    web->load(QUrl::fromLocalFile(_html_file));
}

void DiroziVuv::closeEvent(QCloseEvent* event) {
    debug_log("앱 정상 종료 (closeEvent)", "INFO");
    event->accept();
}

}  // namespace pelamir
