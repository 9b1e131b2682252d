#include "store/atomic_file.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pelamir {

bool write_file_atomic(const QString& path, const QByteArray& data, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path.toStdString() + ": " + why;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString().toStdString());
    // commit() of Qt 5 does not notice a failed final flush and would put a
    // cut-off temporary file in place of the old one: flush and sync here,
    // and drop the temporary file (by not committing) when either fails.
    if (file.write(data) != data.size() || !file.flush()) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        return fail(why);
    }
    if (::fdatasync(file.handle()) != 0) {
        const std::string why = std::strerror(errno);
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString().toStdString());
    return true;
}

}  // namespace pelamir
