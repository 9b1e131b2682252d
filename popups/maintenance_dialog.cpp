/*
 * Shows a fixed-size card with a title, an optional second line, a message, an optional contact
 * line and one button, while a clock runs in the header. The constructor settles the texts and
 * their fallbacks first, because _build reads them from the members to create the widgets. _build
 * also starts the timer that drives _tick, and the button's click ends the dialog with accept.
 */
#include "popups/maintenance_dialog.h"

#include <QHBoxLayout>
#include <QTime>
#include <QVBoxLayout>

#include "app/guard.h"
#include "app/numtext.h"
#include "app/version.h"

namespace pelamir {

// Refers to the shared constant instead of repeating its text, so the two wordings can't drift
// apart.
const char* const& MaintenanceDialog::DEFAULT_MSG = DEFAULT_MAINT_MSG;
const char* const MaintenanceDialog::DEFAULT_TITLE = "긴급 점검 중";
const char* const MaintenanceDialog::DEFAULT_SUBTITLE = "서비스가 일시 중단되었습니다";
const char* const MaintenanceDialog::CONTACT_TEXT = "문의  pelamir_help (카카오톡 채널)";

MaintenanceDialog::MaintenanceDialog(const Args& a) : QDialog(a.parent) {
    // A missing text and an empty one fall back alike here. The subtitle below stays an optional,
    // since for it the two cases mean different things.
    _msg = (a.msg && !a.msg->isEmpty()) ? *a.msg : QString::fromUtf8(DEFAULT_MSG);
    _title = (a.title && !a.title->isEmpty()) ? *a.title : QString::fromUtf8(DEFAULT_TITLE);
    _subtitle = a.subtitle;
    _show_contact = a.show_contact;
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(360, 340);
    _build();
    if (a.parent) {
        QRect g = a.parent->geometry();
        // The size is fixed by now, so plain numbers do: a parent at x 200 and 1360 wide puts the
        // card at 200 + 1000 / 2 = 700.
        move(static_cast<int>(g.x() + floor_div(g.width() - 360, 2)),
             static_cast<int>(g.y() + floor_div(g.height() - 340, 2)));
    }
}

// Plain text is set as the format before the text goes in, so a message containing tags is shown
// as typed and not rendered as markup.
static QLabel* plain_label(const QString& text, const char* style, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setStyleSheet(QString::fromUtf8(style));
    return l;
}

void MaintenanceDialog::_build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The #card selector keeps the border and radius on this widget; without a selector the child
    // widgets would take them too.
    card->setStyleSheet(QStringLiteral(
        "QWidget#card{background:#0c0f1a;border:1px solid rgba(239,68,68,0.25);border-radius:16px;}"));
    outer->addWidget(card);
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);

    auto* header = new QWidget(card);
    header->setObjectName(QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(52);
    // This sheet has no selector, so it reaches the header's children as well. That is why the
    // labels in it state a transparent background of their own.
    header->setStyleSheet(QStringLiteral(
        "background:rgba(239,68,68,0.07);border-bottom:1px solid rgba(239,68,68,0.12);"
        "border-top-left-radius:16px;border-top-right-radius:16px;"));
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(20, 0, 20, 0);
    auto* dot = new QLabel(header);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background:#f87171;border-radius:4px;"));
    hl->addWidget(dot);
    hl->addSpacing(8);
    hl->addWidget(plain_label(QStringLiteral("알림"),
                              "color:#f87171;font-size:12px;font-weight:700;background:transparent;", header));
    hl->addStretch();
    _clk = plain_label(QStringLiteral("00:00:00"),
                       "color:#b0bec5;font-size:10px;font-family:'Courier New';background:transparent;", header);
    _clk->setObjectName(QStringLiteral("clock"));
    hl->addWidget(_clk);
    cl->addWidget(header);

    auto* body = new QWidget(card);
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(24, 22, 24, 24);
    bl->setSpacing(0);
    auto* title = plain_label(_title, "color:#edf2f7;font-size:18px;font-weight:800;background:transparent;", body);
    title->setObjectName(QStringLiteral("title"));
    bl->addWidget(title);
    bl->addSpacing(4);
    // Three cases: no value shows the default line, an empty value adds no label at all, and other
    // text is shown as given.
    if (!_subtitle || !_subtitle->isEmpty()) {
        auto* sub = plain_label(_subtitle ? *_subtitle : QString::fromUtf8(DEFAULT_SUBTITLE),
                                "color:#b0bec5;font-size:11px;background:transparent;", body);
        sub->setObjectName(QStringLiteral("subtitle"));
        bl->addWidget(sub);
    }
    bl->addSpacing(14);
    auto* divider = new QWidget(body);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#1c2040;"));
    bl->addWidget(divider);
    bl->addSpacing(14);
    auto* msg = plain_label(_msg, "color:#b0bec5;font-size:12px;background:transparent;", body);
    msg->setObjectName(QStringLiteral("message"));
    msg->setWordWrap(true);
    bl->addWidget(msg);
    bl->addSpacing(14);
    if (_show_contact) {
        auto* contact = plain_label(QString::fromUtf8(CONTACT_TEXT),
                                    "color:#b0bec5;font-size:11px;background:transparent;", body);
        contact->setObjectName(QStringLiteral("contact"));
        bl->addWidget(contact);
    }
    // This gap is added whether or not the contact line is there, so without it the message and
    // the button stand 14 + 18 = 32 pixels apart.
    bl->addSpacing(18);
    _button = new QPushButton(QStringLiteral("확인 후 종료"), body);
    _button->setFixedHeight(44);
    _button->setCursor(Qt::PointingHandCursor);
    _button->setStyleSheet(QStringLiteral(
        "QPushButton{background:#f87171;color:#fff;border:none;border-radius:8px;font-size:13px;font-weight:700;}"
        "QPushButton:hover{background:#ef4444;}QPushButton:pressed{background:#dc2626;}"));
    // The click only accepts the dialog; nothing in this class quits the program.
    connect(_button, &QPushButton::clicked, this, &QDialog::accept);
    bl->addWidget(_button);
    cl->addWidget(body);

    _timer = new QTimer(this);
    _timer->setInterval(1000);
    connect(_timer, &QTimer::timeout, this, &MaintenanceDialog::_tick);
    _timer->start();
    // Fills the clock at once; otherwise the placeholder zeros would stay for the first second. It
    // needs _clk, created above.
    _tick();
}

// Reads the system time afresh on each tick instead of counting, so a late timer event can't make
// the clock drift.
void MaintenanceDialog::_tick() {
    guarded("MaintenanceDialog::_tick",
            [&] { _clk->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
}

}  // namespace pelamir
