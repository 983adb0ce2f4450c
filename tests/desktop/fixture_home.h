// SPDX-License-Identifier: GPL-3.0-or-later
// A test on a test desktop, and each program it starts, keep their home and XDG folders in
// the fixture's state folder: nothing they write lands among the contributor's own files.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <utility>

inline void keepHomeIn(const QString &state)
{
    const QString home = state + QStringLiteral("/test-home");
    const std::pair<const char *, const char *> folders[] = {
        {"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"}, {"XDG_STATE_HOME", "/.local/state"},
        {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"}};
    for (const auto &[variable, folder] : folders) {
        const QString path = home + QLatin1String(folder);
        QDir().mkpath(path);
        qputenv(variable, path.toLocal8Bit());
    }
}

// The fixture's private folder for sockets, as the tools' XDG_RUNTIME_DIR, so that Qt does
// not make one of its own under /tmp.
inline void useRuntimeOf(const QString &state)
{
    QFile file(state + QStringLiteral("/runtime"));
    if (file.open(QIODevice::ReadOnly))
        qputenv("XDG_RUNTIME_DIR", file.readAll().trimmed());
}
