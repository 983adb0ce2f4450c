// Shared by the start-up probes: reports the first paint of a window, then the process's
// peak memory in kB; in idle mode also the CPU time used over two idle seconds.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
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

class FirstPaint : public QObject {
public:
    explicit FirstPaint(bool idle) : m_idle(idle) {}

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
        // At once: work queued behind the paint (the game loads its audio library then)
        // is not start-up, and would blur an instruction count of it.
        if (!m_idle)
            std::_Exit(0);
        const double before = cpuSeconds();
        QTimer::singleShot(2000, [before] {
            std::printf("idle-cpu-ms %.1f\n", (cpuSeconds() - before) * 1000);
            QCoreApplication::exit(0);
        });
    }

    bool m_idle;
    bool m_seen = false;
};

} // namespace probe

// Builds nothing itself: installs a FirstPaint on `window`, shows it and runs the loop.
inline int runProbe(QWidget *window, int argc, char *argv[])
{
    probe::FirstPaint firstPaint(argc > 1 && QByteArray(argv[1]) == "idle");
    window->installEventFilter(&firstPaint);
    window->show();
    return QCoreApplication::exec();
}
