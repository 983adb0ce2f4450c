// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the start-up probes: reports the first paint of a window, then the process's
// peak memory in kB; in idle mode also the CPU time used over two idle seconds, in
// first-game mode the time of the game's first new game.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace probe {

long peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// After the first paint: "idle" measures the CPU used over two idle seconds; "first-game"
// waits a moment, as a person looks at the window, then times `firstGame`; "stay" keeps the
// window until the process is ended, for a desktop to draw it; no mode ends at once.
class FirstPaint : public QObject {
public:
    FirstPaint(QByteArray mode, std::function<void()> firstGame) : m_mode(std::move(mode)), m_firstGame(std::move(firstGame)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Report once the paint is done and flushed.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        std::printf("painted\nmemory %ld\n", peakMemoryKb());
        std::fflush(stdout);
        if (m_mode == "idle") {
            const double before = cpuSeconds();
            QTimer::singleShot(2000, [before] {
                std::printf("idle-cpu-ms %.1f\n", (cpuSeconds() - before) * 1000);
                QCoreApplication::exit(0);
            });
        } else if (m_mode == "first-game" && m_firstGame) {
            QTimer::singleShot(300, [this] {
                QElapsedTimer clock;
                clock.start();
                m_firstGame();
                std::printf("first-game-ms %.3f\n", double(clock.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                std::_Exit(0);
            });
        } else if (m_mode != "stay") {
            // At once: work queued behind the paint (the game loads its audio library then)
            // is not start-up, and would blur an instruction count of it.
            std::_Exit(0);
        }
    }

    QByteArray m_mode;
    std::function<void()> m_firstGame;
    bool m_seen = false;
};

} // namespace probe

// Builds nothing itself: installs a FirstPaint on `window`, shows it and runs the loop.
inline int runProbe(QWidget *window, int argc, char *argv[], std::function<void()> firstGame = {})
{
    probe::FirstPaint firstPaint(argc > 1 ? QByteArray(argv[1]) : QByteArray(), std::move(firstGame));
    window->installEventFilter(&firstPaint);
    window->show();
    return QCoreApplication::exec();
}
