// Replacing a file whole: the bytes go to a temporary file beside it, are
// synced to the disk, and only then take the old file's place, so a failure
// at any step (a full disk, a read-only file or folder, a crash) leaves the
// old file as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace pelamir {

// The whole file into `out`; false with a description in `error` when it
// cannot be opened or read.
bool read_whole_file(const QString& path, QByteArray* out, std::string* error);

// False with the system's reason in `error` ("No space left on device",
// "Permission denied", ...), prefixed by the path. A file that exists but is
// not writable is not replaced. The new file keeps the old one's permissions.
bool write_file_atomically(const QString& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace pelamir
