/*
 * Reads files whole, and replaces them by renaming a complete, synced temporary file over the
 * target. write_file_atomically tries an unnamed file first and turns to a named one where that is
 * unsupported; both ways hand the temporary name back in `tmp` for the single rename at the end.
 * The clean-up functions recognise leftovers by the same mark and random length that the names are
 * built from, so those constants and the mkostemp suffix must change together.
 */
#include "app/atomic_file.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pelamir {

bool read_whole_file(const QString& path, QByteArray* out, std::string* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = path.toStdString() + ": " + f.errorString().toStdString();
        return false;
    }
    *out = f.readAll();
    // readAll has no failure result of its own, so the error state tells a broken read from an
    // empty file, which succeeds with empty bytes.
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = path.toStdString() + ": " + f.errorString().toStdString();
        return false;
    }
    return true;
}

namespace {

constexpr char kTempMark[] = ".tmp";
constexpr int kTempRandom = 6;  // letters and digits, as mkstemp makes them

// A fresh temporary name beside `target`.
std::string temp_name(const std::string& target) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char r[kTempRandom] = {};
    // Without random bytes the process id and a counter vary the name. A clash does no harm:
    // linkat refuses an existing name and the caller tries another.
    if (::getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
        static unsigned counter = 0;
        const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
        for (int i = 0; i < kTempRandom; ++i) r[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string name = target + kTempMark;
    // The terminating zero is left out of the count, giving 62 characters: byte 64 becomes index
    // 2, 'c'.
    for (unsigned char c : r) name += kChars[c % (sizeof kChars - 1)];
    return name;
}

bool write_all(int fd, std::string_view bytes, int* err) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        // An interrupted write is repeated; a short one moves `p` on and the loop writes the rest.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            *err = w < 0 ? errno : ENOSPC;
            return false;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    return true;
}

// Writes, sets the mode and syncs; the file stays open.
bool fill(int fd, std::string_view bytes, mode_t mode, int* err) {
    if (!write_all(fd, bytes, err)) return false;
    // fchmod sets the mode exactly, where a mode given at creation would be narrowed by the umask.
    // The sync comes before any rename, so the target's name does not pass to data still waiting
    // to be written.
    if (::fchmod(fd, mode) != 0 || ::fdatasync(fd) != 0) {
        *err = errno;
        return false;
    }
    return true;
}

enum class Unnamed { linked, unsupported, failed };

// The bytes in an unnamed file of the target's folder, linked under a fresh
// temporary name once complete (`*tmp`).
Unnamed write_unnamed(const std::string& target, std::string_view bytes, mode_t mode, std::string* tmp, int* err) {
    const size_t slash = target.rfind('/');
    // The folder part of the target: "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Kernels or file systems without unnamed files.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return Unnamed::unsupported;
        *err = errno;
        return Unnamed::failed;
    }
    // The error is passed by value, so it is read before close can change errno. Closing a file
    // that was never linked also discards it.
    auto done = [&](Unnamed how, int e) {
        ::close(fd);
        *err = e;
        return how;
    };
    if (!fill(fd, bytes, mode, err)) return done(Unnamed::failed, *err);
    // This path is a symbolic link to the open file; AT_SYMLINK_FOLLOW below makes linkat name the
    // file itself, not the link.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // Only a name already taken leads to another try; other errors leave the loop with errno still
    // set for the checks below.
    for (int attempt = 0; attempt < 16; ++attempt) {
        *tmp = temp_name(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp->c_str(), AT_SYMLINK_FOLLOW) == 0) {
            // A failed close can report a late write error, so the file, which has a name by now,
            // is removed.
            if (::close(fd) != 0) {
                const int e = errno;
                ::unlink(tmp->c_str());
                *err = e;
                return Unnamed::failed;
            }
            return Unnamed::linked;
        }
        if (errno != EEXIST) break;
    }
    // No /proc to link through: the named way, from the start.
    if (errno == ENOENT) return done(Unnamed::unsupported, 0);
    return done(Unnamed::failed, errno);
}

// The bytes in a named temporary file (`*tmp`).
bool write_named(const std::string& target, std::string_view bytes, mode_t mode, std::string* tmp, int* err) {
    std::vector<char> name(target.begin(), target.end());
    static const char kSuffix[] = ".tmpXXXXXX";
    // mkostemp rewrites the six X in place and needs a writable, zero-terminated string.
    name.insert(name.end(), kSuffix, kSuffix + sizeof kSuffix);  // with its terminating zero
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    *tmp = name.data();
    if (!fill(fd, bytes, mode, err)) {
        ::close(fd);
        ::unlink(tmp->c_str());
        return false;
    }
    if (::close(fd) != 0) {
        *err = errno;
        ::unlink(tmp->c_str());
        return false;
    }
    return true;
}

}  // namespace

bool write_file_atomically(const QString& path, std::string_view bytes, std::string* error) {
    const std::string target = QFile::encodeName(path).toStdString();
    auto fail = [&](int err) {
        if (error) *error = target + ": " + std::strerror(err);
        return false;
    };
    struct stat old{};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed) {
        if (S_ISDIR(old.st_mode)) return fail(EISDIR);
        // rename asks for write permission on the folder, not on the file it replaces, so this
        // check is what protects a read-only file.
        if (::access(target.c_str(), W_OK) != 0) return fail(errno);
    }
    const mode_t mode = existed ? (old.st_mode & 07777) : [] {
        // The umask can be read only by setting it, hence the swap and the restore. A mask of 022
        // gives a new file 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    std::string tmp;
    int err = 0;
    switch (write_unnamed(target, bytes, mode, &tmp, &err)) {
        case Unnamed::linked: break;
        case Unnamed::failed: return fail(err);
        case Unnamed::unsupported:
            if (!write_named(target, bytes, mode, &tmp, &err)) return fail(err);
            break;
    }
    // Both names are in one folder, so the rename swaps the file in one step and readers see
    // either the old or the new one.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        // Kept because unlink may overwrite errno.
        const int e = errno;
        ::unlink(tmp.c_str());
        return fail(e);
    }
    return true;
}

bool is_temp_file_name(const QString& name, const std::function<bool(const QString&)>& own) {
    // Where the mark must start: "journal.json.tmpAb12Cd" has 22 characters, less 6 and 4 is 12,
    // and the first 12 are "journal.json". Zero or less means no name stands before the mark.
    const int at = name.size() - kTempRandom - (static_cast<int>(sizeof kTempMark) - 1);
    if (at <= 0 || name.mid(at, sizeof kTempMark - 1) != QLatin1String(kTempMark)) return false;
    for (int i = name.size() - kTempRandom; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return own(name.left(at));
}

void remove_temp_leftovers(const QString& folder, const std::function<bool(const QString&)>& own) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!is_temp_file_name(name, own)) continue;
        const QByteArray p = QFile::encodeName(QDir(folder).filePath(name));
        struct stat st{};
        // lstat does not follow a symbolic link, so a link put under such a name is left in place.
        if (::lstat(p.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(p.constData());
    }
}

}  // namespace pelamir
