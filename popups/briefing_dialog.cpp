/*
 * Shows a web page inside a frameless rounded card placed over the middle of its parent. The
 * constructor cuts the window and the view to one mask, publishes the bc object on a web channel
 * and loads the HTML last, so the page starts with the channel in place. A call from the page to
 * bc accepts the dialog.
 */
#include "popups/briefing_dialog.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/numtext.h"

namespace pelamir {

void BriefingBC::close() {
    if (dlg) dlg->accept();
}

// The card's outline as a one-bit mask: set inside the rounded rectangle.
static QBitmap card_mask() {
    QBitmap mask(BriefingDlg::W, BriefingDlg::H);
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(QRectF(0, 0, BriefingDlg::W, BriefingDlg::H), 16, 16);
    return mask;
}

BriefingDlg::BriefingDlg(QWidget* parent, const QString& html) : QDialog(parent) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(W, H);
    const QBitmap mask = card_mask();
    // The mask removes the corners from the window's shape, so clicks there don't land on the
    // card.
    setMask(mask);

    // BriefingBC hands QObject no parent, so the destructor has to delete it.
    _bc = new BriefingBC(this);

    _web = new QWebEngineView(this);
    _web->setContextMenuPolicy(Qt::NoContextMenu);
    _web->page()->setBackgroundColor(QColor(0, 0, 0, 0));
    _web->setMask(mask);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_web);

    _channel = new QWebChannel(_web);
    _channel->registerObject(QStringLiteral("bc"), _bc);
    _web->page()->setWebChannel(_channel);

    _web->setHtml(html, QUrl(QStringLiteral("about:blank")));

    if (parent) {
        const QRect g = parent->geometry();
        // A parent at x 100 and 1000 wide gives 100 + 320 / 2 = 260; one narrower than the card
        // gives a negative offset.
        move(static_cast<int>(g.x() + floor_div(g.width() - W, 2)),
             static_cast<int>(g.y() + floor_div(g.height() - H, 2)));
    }
}

BriefingDlg::~BriefingDlg() {
    // The view (and the channel, its child) first, while the object it
    // publishes still exists.
    delete _web;
    _web = nullptr;
    _channel = nullptr;
    delete _bc;
    _bc = nullptr;
}

void BriefingDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    p.setClipPath(path);
    p.fillPath(path, QColor(10, 11, 18));
}

}  // namespace pelamir
