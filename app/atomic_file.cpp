#include "app/atomic_file.h"

#include <QFile>
#include <fcntl.h>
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
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = path.toStdString() + ": " + f.errorString().toStdString();
        return false;
    }
    return true;
}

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
        if (::access(target.c_str(), W_OK) != 0) return fail(errno);
    }
    std::vector<char> tmp(target.begin(), target.end());
    static const char kSuffix[] = ".tmpXXXXXX";
    tmp.insert(tmp.end(), kSuffix, kSuffix + sizeof kSuffix);  // with its terminating zero
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    auto drop = [&](int err) {
        ::close(fd);
        ::unlink(tmp.data());
        return fail(err);
    };
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return drop(w < 0 ? errno : ENOSPC);
        p += w;
        left -= static_cast<size_t>(w);
    }
    const mode_t mode = existed ? (old.st_mode & 07777) : [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    if (::fchmod(fd, mode) != 0) return drop(errno);
    if (::fdatasync(fd) != 0) return drop(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.data());
        return fail(err);
    }
    if (::rename(tmp.data(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.data());
        return fail(err);
    }
    return true;
}

}  // namespace pelamir
