// The notice popup: both looks, the texts as plain text, the link strip and
// its button, which opens only web links and leaves the popup open, the text
// view's heights and the placement on the parent.
#include <QtTest>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include "popups/notice_popup.h"

using namespace pelamir;

// Receives every link handed to the system, whatever its scheme.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses stay in the order they arrived, repeats included, so two clicks on one link leave
    // two entries.
    QList<QUrl> opened;
    // From here on QDesktopServices::openUrl calls the slot named "open" on this object instead of
    // starting a program. The slot is looked up by that name, so renaming it means changing the
    // string too.
    LinkCatcher() {
        // Schemes the popup has to refuse are caught as well, so a link opened by mistake turns up
        // in the list and fails the test instead of launching something.
        for (const char* s : {"http", "https", "file", "ftp", "javascript", "data", "mailto"})
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    // The handlers belong to the whole process and point at this object, so they are taken off
    // before it goes. Both lists must name the same schemes.
    ~LinkCatcher() override {
        for (const char* s : {"http", "https", "file", "ftp", "javascript", "data", "mailto"})
            QDesktopServices::unsetUrlHandler(s);
    }
public slots:
    // This has to remain a slot taking one QUrl, because QDesktopServices invokes it through the
    // meta-object system.
    void open(const QUrl& url) { opened << url; }
};

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The checks reach the popup's widgets by object name, so those names are part of
// what is tested.
class TestNoticePopup : public QObject {
    Q_OBJECT

    static NoticePopupDialog::Args args(const QString& title, const QString& content, const QString& link,
                                        bool dark = true) {
        // The parent keeps its default here; placement() sets it afterwards.
        NoticePopupDialog::Args a;
        a.title = title;
        a.content = content;
        a.patch_url = link;
        a.is_dark = dark;
        return a;
    }
    // Gives null when no child of type W has that name. linkStrip() uses this to prove that the
    // button is absent, while style() needs the widget to exist.
    template <class W = QWidget>
    static W* child(QWidget& d, const char* name) {
        return d.findChild<W*>(QString::fromLatin1(name));
    }
    // Returns the sheet set on the widget itself, not what it inherits, so the expected strings
    // have to match it character for character.
    static QString style(QWidget& d, const char* name) { return child(d, name)->styleSheet(); }

private slots:
    // QFETCH in looks() finds a column by its name and type, so a column renamed here must be
    // renamed there too.
    void looks_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("patch");
        QTest::newRow("dark") << true
                              << "QWidget#noticeCard{background:#0a0b14;border:1px solid rgba(99,102,241,0.28);border-radius:16px;}"
                              << "color:#f1f5f9;font-size:16px;font-weight:700;background:transparent;"
                              << "stop:0 rgba(79,70,229,0.3),stop:1 rgba(124,58,237,0.15)"
                              << "QTextEdit{color:#cbd5e1;font-size:12px;background:transparent;border:none;line-height:1.85;}"
                              << "QPushButton{text-align:left;padding:0 14px;background:rgba(99,102,241,0.08);border:1px solid "
                                 "rgba(99,102,241,0.22);border-radius:8px;color:#a5b4fc;font-size:12px;font-weight:700;"
                                 "font-family:inherit;}QPushButton:hover{background:rgba(99,102,241,0.15);}";
        QTest::newRow("light") << false
                               << "QWidget#noticeCard{background:#ffffff;border:1px solid rgba(37,99,235,0.2);border-radius:16px;}"
                               << "color:#1e293b;font-size:16px;font-weight:700;background:transparent;"
                               << "stop:0 rgba(37,99,235,0.12),stop:1 rgba(59,130,246,0.06)"
                               << "QTextEdit{color:#374151;font-size:12px;background:transparent;border:none;line-height:1.85;}"
                               << "QPushButton{text-align:left;padding:0 14px;background:rgba(37,99,235,0.07);border:1px solid "
                                  "rgba(37,99,235,0.25);border-radius:8px;color:#1d4ed8;font-size:12px;font-weight:700;"
                                  "font-family:inherit;}QPushButton:hover{background:rgba(37,99,235,0.13);}";
    }
    void looks() {
        QFETCH(bool, dark);
        QFETCH(QString, card);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(QString, content);
        QFETCH(QString, patch);
        // The link must not be empty, since the button whose style is compared below exists only
        // with one.
        NoticePopupDialog d(args("t", "c", "https://x.kr/n", dark));
        QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(d.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(d.isModal());
        QCOMPARE(style(d, "noticeCard"), card);
        QCOMPARE(style(d, "ttl"), title);
        QVERIFY(style(d, "hdr").contains(header));
        // The card's radius is 16 with a border 1 px wide, so its inner curve has radius 15, which
        // the header's top corners follow.
        QVERIFY(style(d, "hdr").endsWith("border-top-left-radius:15px;border-top-right-radius:15px;"));
        QCOMPARE(style(d, "content_lbl"), content);
        QCOMPARE(style(d, "patch_btn"), patch);
        // The tag and the badge share this colour in both looks. The icon has it only in the light
        // look; in the dark one it is the paler #a5b4fc.
        const char* accent = dark ? "#818cf8" : "#2563eb";
        QVERIFY(style(d, "tag").startsWith(QString("color:") + accent + ";"));
        QVERIFY(style(d, "badge").startsWith(QString("color:") + accent + ";"));
        QVERIFY(style(d, "icon").startsWith(dark ? "color:#a5b4fc;" : "color:#2563eb;"));
        QVERIFY(style(d, "date_lbl").startsWith(dark ? "color:#475569;" : "color:#94a3b8;"));
        QVERIFY(style(d, "body").endsWith(dark ? "border-bottom:1px solid rgba(255,255,255,0.05);"
                                               : "border-bottom:1px solid rgba(0,0,0,0.07);"));
        QCOMPARE(style(d, "close_btn"),
                 dark ? QString("QPushButton{background:rgba(255,255,255,0.08);border:none;border-radius:12px;color:#94a3b8;"
                                "font-size:12px;}QPushButton:hover{background:rgba(255,255,255,0.18);color:#f1f5f9;}")
                      : QString("QPushButton{background:rgba(0,0,0,0.06);border:none;border-radius:12px;color:#64748b;"
                                "font-size:12px;}QPushButton:hover{background:rgba(0,0,0,0.12);color:#1e293b;}"));
        // The same in both looks.
        QCOMPARE(style(d, "link_widget"), QString("background:transparent;border-bottom:1px solid rgba(255,255,255,0.05);"));
        // The scroll bar carries a sheet of its own, apart from the text view's, and only its
        // handle rule is pinned here.
        QVERIFY(child<QTextEdit>(d, "content_lbl")->verticalScrollBar()->styleSheet().contains(
            "QScrollBar::handle:vertical{background:rgba(99,102,241,0.3);border-radius:2px;}"));
    }

    void texts_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        // An empty title is replaced by a default heading; other titles are shown unchanged.
        QTest::newRow("empty title") << "" << QString::fromUtf8("공지사항");
        QTest::newRow("own title") << QString::fromUtf8("정기 점검") << QString::fromUtf8("정기 점검");
        // The entity must appear as its five characters, not as a lone ampersand.
        QTest::newRow("markup title stays text") << "<b>x</b> &amp;" << "<b>x</b> &amp;";
    }
    void texts() {
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        // Tags, a bare ampersand, an empty line and leading spaces are all things that reading the
        // text as HTML would alter or drop.
        const QString content = QString::fromUtf8("<h1>큰</h1> & <a href='x'>링크</a>\n둘째 줄\n\n  넷째");
        NoticePopupDialog d(args(title, content, ""));
        // A QLabel by default guesses the format from its text and would render tags, so a label
        // added to the popup has to be set to plain text as well.
        for (QLabel* l : d.findChildren<QLabel*>()) QCOMPARE(l->textFormat(), Qt::PlainText);
        QCOMPARE(child<QLabel>(d, "ttl")->text(), shownTitle);
        QCOMPARE(child<QLabel>(d, "tag")->text(), QString::fromUtf8("Pelamir 공지사항"));
        QCOMPARE(child<QLabel>(d, "badge")->text(), QString::fromUtf8("공지"));
        QCOMPARE(child<QLabel>(d, "icon")->text(), QString("i"));
        QCOMPARE(child<QLabel>(d, "date_lbl")->text(), QDate::currentDate().toString("yyyy.MM.dd"));
        QCOMPARE(child<QPushButton>(d, "close_btn")->text(), QString::fromUtf8("✕"));
        auto* view = child<QTextEdit>(d, "content_lbl");
        QVERIFY(view->isReadOnly());
        QCOMPARE(view->toPlainText(), content);
        // Three line breaks give four blocks, and the empty third line counts as one.
        QCOMPARE(view->document()->blockCount(), 4);  // each line break starts a line
        // Text set as plain is escaped in the HTML output, so a real heading tag there would mean
        // that the content had been parsed.
        QVERIFY(!view->toHtml().contains("<h1"));
        QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(view->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }

    // Without a link the strip stays, empty, at the end of the card.
    void linkStrip_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("no link") << "";
        QTest::newRow("link") << "https://x.kr/notes";
    }
    void linkStrip() {
        QFETCH(QString, link);
        NoticePopupDialog d(args("t", "c", link));
        QWidget* strip = child(d, "link_widget");
        QVERIFY(strip);
        QLayout* cardLayout = child(d, "noticeCard")->layout();
        QCOMPARE(cardLayout->count(), 3);
        QCOMPARE(cardLayout->itemAt(2)->widget(), strip);
        QCOMPARE(strip->layout()->contentsMargins(), QMargins(22, 14, 22, 14));
        auto* btn = child<QPushButton>(d, "patch_btn");
        // Without a link the button is not merely hidden but never created, and the strip's layout
        // holds nothing.
        if (link.isEmpty()) {
            QVERIFY(!btn);
            QCOMPARE(strip->layout()->count(), 0);
            QVERIFY(d.findChildren<QPushButton*>().size() == 1);  // the close button alone
            return;
        }
        QVERIFY(btn);
        QCOMPARE(btn->parentWidget(), strip);
        QCOMPARE(btn->text(), QString::fromUtf8("  패치노트 보기  →"));
        QCOMPARE(btn->height(), 40);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The width is read once the window is exposed and the layout has run. The dialog's 500
        // less the strip's side margins of 22 leaves 456.
        QCOMPARE(btn->width(), 500 - 22 - 22);
    }

    void linkOpensOnlyWebAddressesAndKeepsThePopup_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        // The query and the fragment have to survive, because the opened address is compared with
        // the whole link.
        QTest::newRow("https") << "https://pelamir.example/notes?v=2.5.0#a" << true;
        QTest::newRow("http with port") << "http://127.0.0.1:8080/n" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://x.kr/n" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("mailto") << "mailto:a@x.kr" << false;
        // The scheme is a web one but the host is empty, so checking the scheme alone would let
        // this through.
        QTest::newRow("no host") << "http:///n" << false;
        QTest::newRow("relative") << "/notes" << false;
        // Without a scheme this parses as a relative path, not as the host x.kr.
        QTest::newRow("no scheme") << "x.kr/notes" << false;
        QTest::newRow("not an address") << "http://exa mple.com" << false;
    }
    void linkOpensOnlyWebAddressesAndKeepsThePopup() {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // Declared before the dialog so that it is in place for the clicks and is destroyed after
        // the dialog.
        LinkCatcher catcher;
        NoticePopupDialog d(args("t", "c", link));
        d.show();
        auto* btn = child<QPushButton>(d, "patch_btn");
        // The button is there for refused links too; the address is judged on the click.
        QVERIFY(btn);
        // The second click shows that the first left the popup working: a web link arrives twice,
        // a refused one not at all.
        btn->click();
        btn->click();
        QCOMPARE(catcher.opened.size(), opens ? 2 : 0);
        if (opens) QCOMPARE(catcher.opened.first().toString(), link);
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), 0);
    }

    void closeButtonEndsTheModalRun() {
        NoticePopupDialog d(args("t", "c", "https://x.kr"));
        // Set up before exec(), which blocks in its own event loop; the timer fires inside that
        // loop, and the click is what lets exec() return.
        QTimer::singleShot(50, child<QPushButton>(d, "close_btn"), &QPushButton::click);
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
    }

    // Always 500 wide; the text view keeps between 80 and 300 px and longer
    // text scrolls inside it.
    void sizes_data() {
        QTest::addColumn<QString>("content");
        // Rows with false check only the height bounds and the missing horizontal bar, not that
        // the vertical bar is absent.
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("one word") << "x" << false;
        // With no space to wrap at, the word has to be broken inside to grow downwards and scroll
        // vertically.
        QTest::newRow("one long line") << QString(3000, QChar('w')) << true;
        QStringList many;
        for (int i = 0; i < 80; ++i) many << QString::fromUtf8("공지 %1번째 줄").arg(i);
        QTest::newRow("many lines") << many.join('\n') << true;
    }
    void sizes() {
        QFETCH(QString, content);
        QFETCH(bool, scrolls);
        NoticePopupDialog d(args("t", content, ""));
        QCOMPARE(d.width(), 500);
        // Equal minimum and maximum fix the width, so neither long content nor the user can change
        // it.
        QCOMPARE(d.minimumWidth(), 500);
        QCOMPARE(d.maximumWidth(), 500);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::qWait(50);
        QCOMPARE(d.width(), 500);
        auto* view = child<QTextEdit>(d, "content_lbl");
        QVERIFY2(view->height() >= 80 && view->height() <= 300, qPrintable(QString::number(view->height())));
        // Polled, because the bar may appear only after further events have been handled.
        if (scrolls) QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        QVERIFY(!view->horizontalScrollBar()->isVisible());
    }

    // x = parent x + (parent width - width) // 2, y likewise, flooring.
    void placement_data() {
        QTest::addColumn<int>("parentWidth");
        QTest::addColumn<int>("heightDelta");  // parent height = dialog height + delta
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("centred") << 1000 << 280 << 250 << 140;
        // 999 - 500 = 499, and half of that floors to 249.
        QTest::newRow("odd width") << 999 << 281 << 249 << 140;
        // 499 - 500 = -1, which floors to -1; plain C++ integer division would give 0.
        QTest::newRow("one narrower") << 499 << -1 << -1 << -1;
        // Across, -300 halves evenly to -150. Down, -301 floors to -151, where truncation would
        // give -150.
        QTest::newRow("much narrower") << 200 << -301 << -150 << -151;
    }
    void placement() {
        QFETCH(int, parentWidth);
        QFETCH(int, heightDelta);
        QFETCH(int, dx);
        QFETCH(int, dy);
        // The height is measured on a throwaway dialog with the same texts, so the rows hold
        // whatever height the popup takes.
        const int dh = NoticePopupDialog(args("t", "c", "")).height();
        QWidget parent;
        // A position other than 0,0 shows that the parent's own offset is added: the centred row
        // expects 100 + 250 = 350 and 50 + 140 = 190.
        parent.setGeometry(100, 50, parentWidth, dh + heightDelta);
        NoticePopupDialog::Args a = args("t", "c", "");
        a.parent = &parent;
        NoticePopupDialog d(a);
        QCOMPARE(d.size(), QSize(500, dh));
        QCOMPARE(d.pos(), QPoint(100 + dx, 50 + dy));
    }

    // With nothing to centre on, the dialog keeps the position a widget has before it is first
    // shown.
    void withoutParentNotMoved() {
        NoticePopupDialog d(args("t", "c", ""));
        QCOMPARE(d.pos(), QPoint(0, 0));
        QCOMPARE(d.parentWidget(), nullptr);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestNoticePopup)
#include "test_notice_popup.moc"
