// The debug log as tests read it: each entry as "[LEVEL] message", its
// continuation lines as they are.
#pragma once

#include <QFile>
#include <QStringList>

#include "app/debuglog.h"

inline void clear_debug_log() { QFile::remove(QString::fromStdString(pelamir::_get_debug_log_path())); }

inline QStringList debug_log_lines() {
    QFile f(QString::fromStdString(pelamir::_get_debug_log_path()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << (line.startsWith('[') && line.size() > 22 ? line.mid(22) : line);
    return out;
}

inline int count_lines(const QStringList& lines, const QString& prefix) {
    int n = 0;
    for (const QString& l : lines)
        if (l.startsWith(prefix)) ++n;
    return n;
}
