/*
 * Shows a small frameless bar over the parent window that names the stocks an alert is about, then
 * closes and deletes itself. The mode picks a set of colours and a label, the names are shortened
 * to one line, and the position comes from the parent's geometry. Two timers then drive the bar:
 * one blinks the dot, the other closes it.
 */
#include "popups/alert_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>
#include <QTimer>
#include <memory>

#include "app/numtext.h"

namespace pelamir {

// Any mode other than "leave" or "first", an empty one included, gets the look for a new stock.
// The references point to statics, so they stay valid after the call.
const AlertLook& alert_look(const QString& mode) {
    static const AlertLook leave{"rgba(251,146,60,0.07)", "rgba(251,146,60,0.30)", "#f59e0b", "#fb923c",
                                 "주력 종목 이탈", "#7a5a30"};
    static const AlertLook first{"rgba(124,58,237,0.07)", "rgba(124,58,237,0.30)", "#7c3aed", "#a78bfa",
                                 "주력 종목 감지", "#7a3030"};
    static const AlertLook enter{"rgba(239,68,68,0.07)", "rgba(239,68,68,0.30)", "#ef4444", "#f87171",
                                 "신규 종목 감지", "#7a3030"};
    if (mode == QLatin1String("leave")) return leave;
    if (mode == QLatin1String("first")) return first;
    return enter;
}

// Seven names give the first five followed by " 외 2개"; an empty list gives an empty text.
QString alert_names_text(const QStringList& names) {
    QString text = names.mid(0, 5).join(QStringLiteral(", "));
    if (names.size() > 5) text += QStringLiteral(" 외 %1개").arg(names.size() - 5);
    return text;
}

// Centres the bar on the window, then shifts it 120 pixels left and 18 down from the top. For a
// window at x 100 that is 1000 wide, a 400-pixel bar would start at 100 + 300 - 120 = 280.
QPoint alert_toast_pos(const QRect& w) {
    return QPoint(w.x() + static_cast<int>(floor_div(w.width() - kAlertToastWidth, 2)) - 120, w.y() + 18);
}

static QString dot_style(const char* color) {
    return QStringLiteral("QLabel { background: transparent; border: none; color: %1; font-size: 7px; }")
        .arg(QLatin1String(color));
}

QDialog* show_alert_toast(QWidget* parent, const QStringList& names, const QString& mode, int blink_ms,
                          int close_ms) {
    const AlertLook& look = alert_look(mode);
    auto* toast = new QDialog(parent);
    toast->setObjectName(QStringLiteral("toast"));
    toast->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    toast->setAttribute(Qt::WA_TranslucentBackground);
    // The dialog is destroyed once closed, so a caller must not use the returned pointer after
    // that without guarding it, for instance with QPointer.
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->setFixedSize(kAlertToastWidth, kAlertToastHeight);
    // geometry() is in screen coordinates only for a top-level window, which the parent should
    // therefore be. Without a parent the position is left to the window system.
    if (parent) toast->move(alert_toast_pos(parent->geometry()));

    auto* container = new QWidget(toast);
    container->setObjectName(QStringLiteral("container"));
    container->setGeometry(0, 0, kAlertToastWidth, kAlertToastHeight);
    // The QWidget selector also matches the children, which is why each label below resets its own
    // background and border.
    container->setStyleSheet(QStringLiteral("QWidget { background-color: %1; border: 1px solid %2; border-radius: 12px; }")
                                 .arg(QLatin1String(look.bar), QLatin1String(look.border)));

    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(0);

    auto* dot = new QLabel(QStringLiteral("●"), container);
    dot->setObjectName(QStringLiteral("dot"));
    dot->setStyleSheet(dot_style(look.dot));
    dot->setFixedWidth(18);
    row->addWidget(dot);
    row->addSpacing(10);

    auto* msg = new QLabel(QString::fromUtf8(look.label), container);
    msg->setObjectName(QStringLiteral("lbl_msg"));
    msg->setStyleSheet(
        QStringLiteral("QLabel { background: transparent; border: none; color: %1; font-size: 11px; font-weight: 700; }")
            .arg(QLatin1String(look.label_color)));
    // The fixed width makes the names start at the same place whichever label is shown.
    msg->setFixedWidth(110);
    row->addWidget(msg);
    row->addSpacing(12);

    auto* sep = new QWidget(container);
    sep->setObjectName(QStringLiteral("sep"));
    sep->setFixedSize(1, 14);
    sep->setStyleSheet(QStringLiteral("QWidget { background: %1; border: none; }").arg(QLatin1String(look.border)));
    row->addWidget(sep);
    row->addSpacing(12);

    auto* stocks = new QLabel(container);
    stocks->setObjectName(QStringLiteral("lbl_stocks"));
    stocks->setTextFormat(Qt::PlainText);  // names are the server's text
    stocks->setText(alert_names_text(names));
    stocks->setWordWrap(false);
    // A long text is cut at the bar's end rather than pushing the other items.
    stocks->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stocks->setStyleSheet(QStringLiteral(
        "QLabel { background: transparent; border: none; color: #edf2f7; font-size: 14px; font-weight: 700; }"));
    row->addWidget(stocks, 1);

    auto* timer_text = new QLabel(QStringLiteral("3초 후 닫힘"), container);
    timer_text->setObjectName(QStringLiteral("lbl_timer"));
    timer_text->setStyleSheet(QStringLiteral("QLabel { background: transparent; border: none; color: %1; font-size: 10px; }")
                                  .arg(QLatin1String(look.timer_color)));
    timer_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(timer_text);

    // The flag outlives this function and is flipped on each tick; sharing it through a pointer
    // lets the non-mutable lambda change it.
    auto dot_visible = std::make_shared<bool>(true);
    auto* blink = new QTimer(toast);
    blink->setObjectName(QStringLiteral("blink_timer"));
    const QString color = QString::fromUtf8(look.dot);
    // With dot as the context object, the connection ends when the label is destroyed, so the
    // captured pointer isn't used afterwards.
    QObject::connect(blink, &QTimer::timeout, dot, [dot, dot_visible, color] {
        *dot_visible = !*dot_visible;
        // The dot is painted transparent rather than hidden, because a hidden widget would leave
        // the layout and shift the rest. The temporary from toUtf8() lives until the whole
        // statement ends, long enough for dot_style to copy the colour.
        dot->setStyleSheet(dot_style(*dot_visible ? color.toUtf8().constData() : "transparent"));
    });
    blink->start(blink_ms);
    // Tied to the toast, so nothing fires if it was closed and deleted earlier.
    QTimer::singleShot(close_ms, toast, &QWidget::close);
    toast->show();
    return toast;
}

}  // namespace pelamir
