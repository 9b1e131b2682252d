// The one way the program replaces a file: the new content goes to a
// temporary file beside it, is flushed and synced, and only then takes the
// old file's place, so a failed or interrupted write leaves the old file whole.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace pelamir {

// Writes exactly `data` to `path`. False with a description in `error` when
// anything fails; the old file (if any) is then unchanged.
bool write_file_atomic(const QString& path, const QByteArray& data, std::string* error);

}  // namespace pelamir
