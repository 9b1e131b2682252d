// Replacing a file whole: the bytes go to a temporary file beside it, are
// synced to the disk, and only then take the old file's place, so a failure
// at any step (a full disk, a read-only file or folder, a crash) leaves the
// old file as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace pelamir {

// The whole file into `out`; false with a description in `error` when it
// cannot be opened or read.
bool read_whole_file(const QString& path, QByteArray* out, std::string* error);

// False with the system's reason in `error` ("No space left on device",
// "Permission denied", ...), prefixed by the path. A file that exists but is
// not writable is not replaced. The new file keeps the old one's permissions.
// Where the file system has them the bytes go to an unnamed file that gets a
// name only once it is complete, just before it takes the old one's place,
// so a process killed while writing leaves nothing behind; elsewhere a named
// temporary file, `path` + ".tmp" + six letters or digits, is written.
bool write_file_atomically(const QString& path, std::string_view bytes, std::string* error = nullptr);

// Whether `name` is the temporary name write_file_atomically gives a file
// whose own name `own` accepts.
bool is_temp_file_name(const QString& name, const std::function<bool(const QString&)>& own);

// Removes from `folder` the temporary files a killed process left behind for
// files whose names `own` accepts (regular files of exactly that name form,
// nothing else). For the start, before anything is written.
void remove_temp_leftovers(const QString& folder, const std::function<bool(const QString&)>& own);

}  // namespace pelamir
