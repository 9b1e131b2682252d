// The modal window that shows the server notice: a tinted header with the
// title, a body with the badge, today's date and the notice text, and a strip
// that holds the patch-notes button when there is a link. Dark or light look.
#pragma once

#include <QDialog>
#include <QString>

namespace pelamir {

class NoticePopupDialog : public QDialog {
    Q_OBJECT
public:
    struct Args {
        QWidget* parent = nullptr;  // centred on it when given
        QString title;              // empty: "공지사항"
        QString content;            // shown as plain text
        QString patch_url;          // empty: no patch-notes button
        bool is_dark = true;
    };
    static const char* const DEFAULT_TITLE;
    static const char* const TAG_TEXT;
    static const char* const PATCH_TEXT;

    explicit NoticePopupDialog(const Args& args);

    // Hands the link to the system's default handler when it is an absolute
    // http or https address with a host; any failure is ignored.
    static void _open_url(const QString& url);

private:
    void _build(const QString& title, const QString& content, const QString& patch_url, bool is_dark);
};

}  // namespace pelamir
