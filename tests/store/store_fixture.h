// Helpers the store tests share: a private data folder, file bytes, captured
// standard output and a write limit that makes a save fail half-way.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/config.h"

namespace storetest {

inline QByteArray u8(const char* s) { return QByteArray(s); }

// Points the data folder at a fresh temporary folder for the whole test run.
inline QTemporaryDir& use_private_data_dir() {
    static QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());
    pelamir::init_paths();
    return dir;
}

inline QByteArray read_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

inline void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// The file's identity: a store replaced through a temporary file gets a new one.
inline ino_t inode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_ino;
}

inline void remove_path(const QString& path) {
    QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) QDir(path).removeRecursively();
    else QFile::remove(path);
}

// Everything written to standard output (or to standard error, fd 2)
// between construction and take().
class StdoutCapture {
public:
    explicit StdoutCapture(int fd = 1) : fd_(fd) {
        std::fflush(stdout);
        std::fflush(stderr);
        file_.open();
        saved_ = ::dup(fd_);
        ::dup2(file_.handle(), fd_);
    }
    ~StdoutCapture() { restore(); }
    QString take() {
        restore();
        QFile f(file_.fileName());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(saved_, fd_);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int fd_;
    int saved_ = -1;
};

// While alive, no file of this process can grow past `bytes`: a write beyond
// fails (EFBIG) the way a full disk does, even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

}  // namespace storetest
