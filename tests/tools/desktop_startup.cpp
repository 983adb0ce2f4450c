// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up on a test desktop, for the benchmark (scripts/benchmark.sh --desktops): the game's
// probe, which chooses its platform as the game does, and the bare Qt window with the game's
// menu, run natively, RUNS times each in turn, started as the session of STATE starts a program.
// Prints the medians from exec to the desktop's first showing of the window (GNOME Shell's
// first frame of it, KWin's first content of it) and to the program's own first paint.
// Run it in a folder holding the data files: desktop_startup STATE PROBES RUNS|first
//   PROBES is the folder of startup_probe and floor_probe. With "first", the game's probe
//   starts once, as the first program of a session: what the desktop starts on demand for
//   it is not warmed up.
#include "desktop/fixture_state.h"
#include "desktop/session_desktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

qint64 microsecondsNow()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

struct Start {
    double painted = -1; // ms after exec
    double shown = -1;
};

Start startOnce(SessionDesktop &desktop, const QString &program, const QStringList &platform)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Start start;
    const qint64 began = microsecondsNow();
    probe.start(program, QStringList{QStringLiteral("stay")} + platform);
    QByteArray output;
    qint64 shownAt = 0;
    static_cast<void>(QTest::qWaitFor([&] {
        output += probe.readAllStandardOutput();
        if (start.painted < 0 && output.contains("painted\n"))
            start.painted = double(microsecondsNow() - began) / 1000;
        if (!shownAt)
            shownAt = desktop.firstShownAt(probe.processId());
        return (start.painted >= 0 && shownAt) || probe.state() == QProcess::NotRunning;
    }, 10000)); // what did not come is -1, looked at by the caller
    if (shownAt)
        start.shown = double(shownAt - began) / 1000;
    probe.kill();
    probe.waitForFinished();
    return start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: desktop_startup STATE PROBES RUNS|first\n");
        return 2;
    }
    const QString state = QString::fromLocal8Bit(argv[1]);
    const QString probes = QString::fromLocal8Bit(argv[2]);
    const bool firstOnly = qstrcmp(argv[3], "first") == 0;
    const int runs = std::max(1, atoi(argv[3]));
    for (const auto &[name, value] : sessionEnvironment(state))
        qputenv(name.constData(), value);
    keepHomeIn(state);
    useRuntimeOf(state);
    // This program needs no window of its own; the probes it starts take the session's platform.
    int qtArgc = 3;
    char platformOption[] = "-platform", offscreen[] = "offscreen";
    char *qtArgv[] = {argv[0], platformOption, offscreen, nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    std::unique_ptr<SessionDesktop> desktop = SessionDesktop::open(state);
    if (!desktop) {
        std::fprintf(stderr, "no test desktop in %s\n", argv[1]);
        return 1;
    }
    desktop->firstShownAt(0); // from here on the desktop counts the windows that appear

    const QString game = probes + QStringLiteral("/startup_probe");
    const QString floor = probes + QStringLiteral("/floor_probe");
    const QStringList native{QStringLiteral("-platform"), QStringLiteral("wayland")};
    if (firstOnly) {
        const Start first = startOnce(*desktop, game, {});
        if (first.shown < 0 || first.painted < 0) {
            std::fprintf(stderr, "the first start-up on %s: the desktop did not show it or the game did not paint\n",
                         qPrintable(desktop->name()));
            return 1;
        }
        std::printf("first start-up: shown %.0f ms, painted %.0f ms\n", first.shown, first.painted);
        return 0;
    }
    startOnce(*desktop, game, {}); // a first start of each fills the file cache
    startOnce(*desktop, floor, native);
    std::vector<double> gameShown, floorShown, gamePainted, floorPainted;
    for (int run = 0; run < runs; ++run) {
        const Start gameStart = startOnce(*desktop, game, {});
        const Start floorStart = startOnce(*desktop, floor, native);
        for (const auto &[start, shown, painted] : {std::tuple{gameStart, &gameShown, &gamePainted},
                                                    std::tuple{floorStart, &floorShown, &floorPainted}}) {
            if (start.shown < 0 || start.painted < 0) {
                std::fprintf(stderr, "a start-up on %s that the desktop did not show or the program did not paint\n",
                             qPrintable(desktop->name()));
                return 1;
            }
            shown->push_back(start.shown);
            painted->push_back(start.painted);
        }
    }
    const double shownRatio = median(gameShown) / median(floorShown);
    std::printf("start-up to the desktop's first showing: game %.0f ms, bare window natively %.0f ms, ratio %.2f over %d runs each\n",
                median(gameShown), median(floorShown), shownRatio, runs);
    std::printf("start-up to the program's first paint: game %.0f ms, bare window natively %.0f ms\n",
                median(gamePainted), median(floorPainted));
    std::printf("game from %.0f to %.0f ms, bare window from %.0f to %.0f ms\n",
                *std::min_element(gameShown.begin(), gameShown.end()), *std::max_element(gameShown.begin(), gameShown.end()),
                *std::min_element(floorShown.begin(), floorShown.end()), *std::max_element(floorShown.begin(), floorShown.end()));
    return 0;
}
