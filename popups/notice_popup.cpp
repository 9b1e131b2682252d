/*
 * Builds a modal notice card from a title, a text, a link and a choice of two colour tables. The
 * constructor fixes the width, lets _build create the widgets and settle the height, and only then
 * centres the result on the parent. Every style sheet is put together from the chosen table when
 * the widgets are made, so an open notice doesn't follow a later change of theme. The link button
 * passes its address to _open_url, which checks it at the click.
 */
#include "popups/notice_popup.h"

#include <QDate>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "app/guard.h"
#include "app/links.h"
#include "app/numtext.h"

namespace pelamir {

const char* const NoticePopupDialog::DEFAULT_TITLE = "공지사항";
const char* const NoticePopupDialog::TAG_TEXT = "Pelamir 공지사항";
const char* const NoticePopupDialog::PATCH_TEXT = "  패치노트 보기  →";

namespace {

// The eighteen colour roles of one look.
struct Colours {
    // DARK and LIGHT fill these by position, and all of them have the same type. A role added or
    // moved here must be added or moved in both tables, or colours shift to the wrong role without
    // a compile error.
    const char *card_bg, *card_border, *body_bg, *body_border, *tag_color, *ttl_color, *badge_bg, *badge_border,
        *badge_color, *date_color, *content_color, *patch_bg, *patch_border, *patch_color, *patch_hover, *close_bg,
        *close_color, *close_hover;
    // These two hold whole style declarations, not single colours, because the header's gradient
    // and the icon's frame differ between the looks.
    const char *hdr_style, *icon_style;
};

// Entries follow the member order of Colours, from card_bg to close_hover, then the header and
// icon styles.
const Colours DARK = {
    "#0a0b14",
    "rgba(99,102,241,0.28)",
    "transparent",
    "rgba(255,255,255,0.05)",
    "#818cf8",
    "#f1f5f9",
    "rgba(99,102,241,0.2)",
    "rgba(99,102,241,0.35)",
    "#818cf8",
    "#475569",
    "#cbd5e1",
    "rgba(99,102,241,0.08)",
    "rgba(99,102,241,0.22)",
    "#a5b4fc",
    "rgba(99,102,241,0.15)",
    "rgba(255,255,255,0.08)",
    "#94a3b8",
    "rgba(255,255,255,0.18)",
    "background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(79,70,229,0.3),stop:1 rgba(124,58,237,0.15));"
    "border-top-left-radius:15px;border-top-right-radius:15px;",
    "color:#a5b4fc;font-size:15px;font-weight:700;font-style:normal;background:rgba(99,102,241,0.25);"
    "border:1px solid rgba(99,102,241,0.4);border-radius:10px;",
};

// Same order as DARK. The header's 15-pixel corners sit just inside the card's 16-pixel ones with
// their 1-pixel border.
const Colours LIGHT = {
    "#ffffff",
    "rgba(37,99,235,0.2)",
    "transparent",
    "rgba(0,0,0,0.07)",
    "#2563eb",
    "#1e293b",
    "rgba(37,99,235,0.08)",
    "rgba(37,99,235,0.25)",
    "#2563eb",
    "#94a3b8",
    "#374151",
    "rgba(37,99,235,0.07)",
    "rgba(37,99,235,0.25)",
    "#1d4ed8",
    "rgba(37,99,235,0.13)",
    "rgba(0,0,0,0.06)",
    "#64748b",
    "rgba(0,0,0,0.12)",
    "background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 rgba(37,99,235,0.12),stop:1 rgba(59,130,246,0.06));"
    "border-top-left-radius:15px;border-top-right-radius:15px;",
    "color:#2563eb;font-size:15px;font-weight:700;font-style:normal;background:rgba(37,99,235,0.1);"
    "border:1px solid rgba(37,99,235,0.25);border-radius:10px;",
};

// A height of zero for the two line buttons hides the arrows and leaves only the thin handle.
const char* const SCROLL_STYLE =
    "QScrollBar:vertical{width:4px;background:transparent;border-radius:2px;}"
    "QScrollBar::handle:vertical{background:rgba(99,102,241,0.3);border-radius:2px;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}";
// Used for both looks, so it isn't part of Colours.
const char* const LINK_STRIP_STYLE = "background:transparent;border-bottom:1px solid rgba(255,255,255,0.05);";

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Text from the server passes through here, so the format is set to plain before the text and tags
// in a title appear literally. The name is read as Latin-1 and should stay plain ASCII.
QLabel* plain_label(const QString& text, const QString& style, const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setStyleSheet(style);
    return l;
}

// A bare QWidget needs WA_StyledBackground for its style sheet's background and border to be drawn
// in full.
QWidget* plain_widget(const QString& style, const char* name, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(style);
    return w;
}

}  // namespace

NoticePopupDialog::NoticePopupDialog(const Args& a) : QDialog(a.parent) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(500);
    // Set before the dialog is shown, as Qt needs for modality to take effect; it also holds when
    // the caller uses show() instead of exec().
    setModal(true);
    _build(a.title, a.content, a.patch_url, a.is_dark);
    if (a.parent) {
        const QRect g = a.parent->geometry();
        // The preferred size as the dialog took it in _build: the layout's
        // height at the fixed width of 500.
        const QSize hint = size();
        // For example, a parent at x 100 and 1200 wide puts the card at 100 + 700 / 2 = 450. The
        // height depends on the notice, so this must come after _build.
        move(static_cast<int>(g.x() + floor_div(g.width() - hint.width(), 2)),
             static_cast<int>(g.y() + floor_div(g.height() - hint.height(), 2)));
    }
}

// Creates the widgets from top to bottom: header, body, link strip. Each gets an object name by
// which it can be found or styled. The arguments aren't stored, so whatever is needed after this
// call has to be copied, as the link is.
void NoticePopupDialog::_build(const QString& title, const QString& content, const QString& patch_url, bool is_dark) {
    const Colours& c = is_dark ? DARK : LIGHT;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The selector names the card, so its border and radius don't pass down to the widgets inside
    // it.
    QWidget* card = plain_widget(S("QWidget#noticeCard{background:") + S(c.card_bg) + S(";border:1px solid ") +
                                     S(c.card_border) + S(";border-radius:16px;}"),
                                 "noticeCard", this);
    outer->addWidget(card);
    auto* vbox = new QVBoxLayout(card);
    vbox->setContentsMargins(0, 0, 0, 0);
    vbox->setSpacing(0);

    // Header: icon, tag line over the title, the close button at the right.
    QWidget* hdr = plain_widget(S(c.hdr_style), "hdr", card);
    auto* hrow = new QHBoxLayout(hdr);
    hrow->setContentsMargins(20, 16, 20, 16);
    hrow->setSpacing(12);
    QLabel* icon = plain_label(QStringLiteral("i"), S(c.icon_style), "icon", hdr);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    hrow->addWidget(icon);
    auto* tbox = new QVBoxLayout();
    tbox->setContentsMargins(0, 0, 0, 0);
    tbox->setSpacing(2);
    tbox->addWidget(plain_label(S(TAG_TEXT),
                                S("color:") + S(c.tag_color) +
                                    S(";font-size:10px;font-weight:700;background:transparent;letter-spacing:1px;"),
                                "tag", hdr));
    // Only the title has a fallback; empty content leaves the text area blank.
    tbox->addWidget(plain_label(title.isEmpty() ? S(DEFAULT_TITLE) : title,
                                S("color:") + S(c.ttl_color) +
                                    S(";font-size:16px;font-weight:700;background:transparent;"),
                                "ttl", hdr));
    hrow->addLayout(tbox);
    // The stretch takes the spare width, which pushes the close button to the right edge.
    hrow->addStretch();
    auto* close_btn = new QPushButton(QStringLiteral("✕"), hdr);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    close_btn->setFixedSize(24, 24);
    close_btn->setCursor(Qt::PointingHandCursor);
    // A radius of 12 on a 24-pixel square makes the button a circle. On hover the mark takes the
    // title's colour.
    close_btn->setStyleSheet(S("QPushButton{background:") + S(c.close_bg) + S(";border:none;border-radius:12px;color:") +
                             S(c.close_color) + S(";font-size:12px;}QPushButton:hover{background:") +
                             S(c.close_hover) + S(";color:") + S(c.ttl_color) + S(";}"));
    // The close mark accepts the dialog, while Escape, by QDialog's default, rejects it. A caller
    // that looks at the result will see the two differ.
    connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
    hrow->addWidget(close_btn);
    vbox->addWidget(hdr);

    // Body: the badge row, then the notice text.
    QWidget* body = plain_widget(S("background:") + S(c.body_bg) + S(";border-bottom:1px solid ") + S(c.body_border) +
                                     S(";"),
                                 "body", card);
    auto* blayout = new QVBoxLayout(body);
    blayout->setContentsMargins(22, 16, 22, 16);
    blayout->setSpacing(10);
    auto* badge_row = new QHBoxLayout();
    badge_row->setContentsMargins(0, 0, 0, 0);
    badge_row->setSpacing(8);
    badge_row->addWidget(plain_label(QStringLiteral("공지"),
                                     S("color:") + S(c.badge_color) + S(";font-size:10px;font-weight:700;background:") +
                                         S(c.badge_bg) + S(";border:1px solid ") + S(c.badge_border) +
                                         S(";border-radius:4px;padding:2px 8px;"),
                                     "badge", body));
    // The date is the local day on which the popup is built, not one that came with the notice.
    badge_row->addWidget(plain_label(QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")),
                                     S("color:") + S(c.date_color) + S(";font-size:10px;background:transparent;"),
                                     "date_lbl", body));
    badge_row->addStretch();
    blayout->addLayout(badge_row);
    auto* content_lbl = new QTextEdit(body);
    content_lbl->setObjectName(QStringLiteral("content_lbl"));
    content_lbl->setAcceptRichText(false);
    // This call is what keeps tags in the notice literal; turning rich text off above concerns
    // only what a user could paste or type.
    content_lbl->setPlainText(content);
    content_lbl->setReadOnly(true);
    content_lbl->setStyleSheet(S("QTextEdit{color:") + S(c.content_color) +
                               S(";font-size:12px;background:transparent;border:none;line-height:1.85;}"));
    // The text area stays between 80 and 300 pixels high. A longer notice scrolls inside it, so
    // the window can't grow without limit.
    content_lbl->setMinimumHeight(80);
    content_lbl->setMaximumHeight(300);
    content_lbl->setSizePolicy(content_lbl->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    content_lbl->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    content_lbl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set on the scroll bar itself, apart from the sheet of the text area.
    content_lbl->verticalScrollBar()->setStyleSheet(S(SCROLL_STYLE));
    blayout->addWidget(content_lbl);
    vbox->addWidget(body);

    // The link strip is always there; it holds the button only for a link.
    QWidget* link_widget = plain_widget(S(LINK_STRIP_STYLE), "link_widget", card);
    auto* llayout = new QVBoxLayout(link_widget);
    llayout->setContentsMargins(22, 14, 22, 14);
    llayout->setSpacing(8);
    // Only emptiness is tested here. Whether the address may be opened is decided in _open_url at
    // the click.
    if (!patch_url.isEmpty()) {
        auto* patch_btn = new QPushButton(S(PATCH_TEXT), link_widget);
        patch_btn->setObjectName(QStringLiteral("patch_btn"));
        patch_btn->setFixedHeight(40);
        patch_btn->setCursor(Qt::PointingHandCursor);
        patch_btn->setStyleSheet(S("QPushButton{text-align:left;padding:0 14px;background:") + S(c.patch_bg) +
                                 S(";border:1px solid ") + S(c.patch_border) + S(";border-radius:8px;color:") +
                                 S(c.patch_color) +
                                 S(";font-size:12px;font-weight:700;font-family:inherit;}QPushButton:hover{background:") +
                                 S(c.patch_hover) + S(";}"));
        // The lambda copies the address, since the reference passed to _build is gone by the time
        // of a click. With the dialog as context, the connection ends when the dialog does.
        connect(patch_btn, &QPushButton::clicked, this,
                [url = patch_url] { guarded("NoticePopupDialog::_open_url", [&] { _open_url(url); }); });
        llayout->addWidget(patch_btn);
    }
    vbox->addWidget(link_widget);

    // Takes the height from the finished layout. It has to stay last, because the constructor
    // reads size() right afterwards to centre the window.
    adjustSize();
}

// Catches everything, so a link that can't be opened leaves the popup as it was. StrictMode takes
// the address as written, where Qt's default mode would try to correct it.
void NoticePopupDialog::_open_url(const QString& url) {
    try {
        if (is_openable_url(url)) QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
    } catch (...) {
    }
}

}  // namespace pelamir
