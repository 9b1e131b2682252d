// The briefing's deck of slides: a frameless, rounded, always-dark 680x440
// dialog over the main window, with a web view of its own showing a page
// built for this one opening, and a channel object "bc" through which the
// page's close mark closes it. The view, its channel and the object go with
// the dialog.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>

class QWebChannel;
class QWebEngineView;

namespace pelamir {

class BriefingDlg;

// What the page reaches as "bc": its one slot accepts the dialog.
class BriefingBC : public QObject {
    Q_OBJECT
public:
    explicit BriefingBC(QDialog* dlg) : QObject(nullptr), dlg(dlg) {}
    QDialog* dlg;

public slots:
    void close();
};

class BriefingDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int W = 680;
    static constexpr int H = 440;

    // Builds the dialog with `parent` as its parent (centred on it), its mask,
    // the view with the channel, and loads `html` into the view.
    BriefingDlg(QWidget* parent, const QString& html);
    ~BriefingDlg() override;

    QWebEngineView* web() const { return _web; }
    QWebChannel* channel() const { return _channel; }
    BriefingBC* bc() const { return _bc; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWebEngineView* _web = nullptr;
    QWebChannel* _channel = nullptr;
    BriefingBC* _bc = nullptr;
};

}  // namespace pelamir
