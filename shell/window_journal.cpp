// The main window's side of the trading journal and the buy calculator's
// fixed values: the bridge hands the page's requests here, the file forms are
// kept in journal_file.cpp.
#include <QDir>
#include <QThread>
#include <QTime>
#include <exception>

#include "app/config.h"
#include "app/debuglog.h"
#include "app/print.h"
#include "shell/dirozivuv.h"
#include "shell/journal_file.h"
#include "app/atomic_file.h"

namespace pelamir {

namespace {

QString journal_path() { return data_dir() + QStringLiteral("/journal.json"); }

}  // namespace

// Each request reads the file on a short-lived thread of its own; the script
// it makes runs in the page on the GUI thread. Once the window has ended its
// hold, nothing more is queued.
void DiroziVuv::load_journal_async() {
    std::shared_ptr<Liveness> life = _jnl_life;
    DiroziVuv* win = this;
    QThread* t = QThread::create([life, win] {
        try {
            const QString script = QStringLiteral("_jnlSetData(") +
                                   QString::fromStdString(journal_literal(read_journal_for_page(journal_path()))) +
                                   QStringLiteral(")");
            life->run([&] { win->run_js(script); });
        } catch (const std::exception& e) {
            error_output(std::string("journal load: ") + e.what());
        } catch (...) {
            error_output("journal load failed");
        }
    });
    _jnl_threads << t;
    connect(t, &QThread::finished, this, [this, t] {
        _jnl_threads.removeOne(t);
        t->deleteLater();
    });
    t->start();
}

void DiroziVuv::_stop_journal_loads() {
    _jnl_life->end();
    for (QThread* t : _jnl_threads) {
        // A load only reads one file; a thread that does not end in time is
        // left alone rather than destroyed while it runs.
        if (t->wait(3000)) delete t;
    }
    _jnl_threads.clear();
}

// The data folder is looked up outside the guard: when it cannot be made,
// the error leaves the slot.
bool DiroziVuv::save_journal(const QString& date, const QString& memo) {
    const QString path = journal_path();
    std::string error;
    const std::string now = QTime::currentTime().toString(QStringLiteral("HH:mm")).toStdString();
    if (save_journal_entry(path, date.toStdString(), memo.toStdString(), now, &error)) return true;
    print_failure("onSaveJournal error: " + error);
    return false;
}

bool DiroziVuv::save_buy_calc_text(const QString& data) {
    std::string error;
    if (write_file_atomically(paths().BUY_CALC_FILE, data.toStdString(), &error)) {
        print_line("[BuyCalc] 저장 완료: " + data.toStdString());
        return true;
    }
    print_failure("[BuyCalc] 저장 실패: " + error);
    return false;
}

QString DiroziVuv::load_buy_calc_text() {
    bool exists = false;
    QString text;
    std::string error;
    if (!read_buy_calc_file(paths().BUY_CALC_FILE, &exists, &text, &error)) {
        print_line("[BuyCalc] 로드 실패: " + error);
        return QStringLiteral("{}");
    }
    if (!exists) return QStringLiteral("{}");
    print_line("[BuyCalc] 로드: " + text.toStdString());
    return text;
}

}  // namespace pelamir
