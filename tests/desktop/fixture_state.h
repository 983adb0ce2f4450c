// SPDX-License-Identifier: GPL-3.0-or-later
// What a test on a test desktop takes from its fixture's state folder: the lines the fixture
// wrote there, and the folders that it and each program it starts keep their home and XDG
// folders in, so that nothing they write lands among the contributor's own files.
#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <cstdio>
#include <utility>

// The line that the fixture wrote into the file NAME of its state folder; empty if none.
inline QString stateLine(const QString &state, const QString &name)
{
    QFile file(QDir(state).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().trimmed()) : QString();
}

// HOME and the XDG folders in STATE/home, laid out as processes.sh lays them out for the
// fixture's own tools.
inline void keepHomeIn(const QString &state)
{
    const QString home = state + QStringLiteral("/home");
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
    const QString runtime = stateLine(state, QStringLiteral("runtime"));
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

// The variables that a test desktop's session gives the programs started in it, as its
// fixture wrote them into STATE/environment, one NAME=value a line.
inline QList<std::pair<QByteArray, QByteArray>> sessionEnvironment(const QString &state)
{
    QList<std::pair<QByteArray, QByteArray>> variables;
    QFile file(QDir(state).filePath(QStringLiteral("environment")));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (const int equals = line.indexOf('='); equals > 0)
                variables.append({line.left(equals), line.mid(equals + 1)});
    return variables;
}

// For a test on the X11 desktop of desktop.sh, which keeps its state in STATE: its display, and
// the fixture's home and runtime folders; false, said, where no such desktop runs.
inline bool useX11Desktop(const QString &state)
{
    const QString display = stateLine(state, QStringLiteral("display"));
    if (display.isEmpty()) {
        std::fprintf(stderr, "no desktop: run through CTest, which starts tests/desktop/desktop.sh\n");
        return false;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    keepHomeIn(state);
    useRuntimeOf(state);
    return true;
}
