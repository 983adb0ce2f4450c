// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the game against a floor in one run: start-up to the first paint of the idle main
// window against a bare Qt window with the same menu (separate processes, medians), peak
// memory of both, CPU used while idle, the first new game of a process (median over
// processes), and in this process a new game of 30 figures and one move with its repaint.
// Run it in a folder holding the data files: benchmark [RUNS]
#include "game_u.h"
#include "main_u.h"
#include "startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

namespace {

struct ProbeRun {
    double milliseconds = -1;
    long memoryKb = -1;
    double idleCpuMs = -1;
    double firstGameMs = -1;
};

ProbeRun runProbe(const QString &program, const QStringList &arguments = {},
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    probe.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program,
                arguments);
    ProbeRun run;
    QByteArray output;
    while (probe.state() != QProcess::NotRunning || probe.bytesAvailable()) {
        probe.waitForReadyRead(50);
        output += probe.readAll();
        if (run.milliseconds < 0 && output.contains("painted\n"))
            run.milliseconds = double(clock.nsecsElapsed()) / 1e6;
        if (probe.state() == QProcess::NotRunning && !probe.bytesAvailable())
            break;
    }
    probe.waitForFinished();
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("memory "))
            run.memoryKb = line.mid(7).toLong();
        if (line.startsWith("idle-cpu-ms "))
            run.idleCpuMs = line.mid(12).toDouble();
        if (line.startsWith("first-game-ms "))
            run.firstGameMs = line.mid(14).toDouble();
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename Action>
double medianMilliseconds(int runs, Action &&action)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        action();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// A start for the deal's generator that gives 30 figures, so every measured game is the largest.
quint64 startForThirty = 0;
quint64 fixedStart()
{
    return startForThirty;
}

void findSeedForThirty()
{
    for (quint64 start = 1;; ++start) {
        startForThirty = start;
        SetSeedSource(fixedStart);
        if (StartGame().Count == MaxFigures)
            break;
    }
    ResetGame();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    // Interleaved, so that a change in the machine's load touches both alike.
    std::vector<double> gameStart, floorStart, gameMemory, floorMemory;
    runProbe("startup_probe");
    runProbe("floor_probe");
    for (int i = 0; i < runs; ++i) {
        const ProbeRun game = runProbe("startup_probe");
        const ProbeRun floor = runProbe("floor_probe");
        gameStart.push_back(game.milliseconds);
        floorStart.push_back(floor.milliseconds);
        gameMemory.push_back(double(game.memoryKb));
        floorMemory.push_back(double(floor.memoryKb));
    }
    const ProbeRun idle = runProbe("startup_probe", {"idle"});
    // The first game of a run happens once per process; each deals 30 figures.
    findSeedForThirty();
    std::vector<double> firstGames;
    for (int i = 0; i < runs; ++i)
        firstGames.push_back(runProbe("startup_probe", {"first-game", QString::number(startForThirty)}).firstGameMs);
    const double firstGame = median(firstGames);
    // The same on a real sound server, where opening an output costs more than on the
    // silent driver: ZURBATY_BENCH_PULSE_SERVER names a PulseAudio server.
    const QString pulseServer = qEnvironmentVariable("ZURBATY_BENCH_PULSE_SERVER");
    double firstGameOnServer = -1;
    if (!pulseServer.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), pulseServer);
        environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
            times.push_back(runProbe("startup_probe", {"first-game", QString::number(startForThirty)}, environment).firstGameMs);
        firstGameOnServer = median(times);
    }

    CreateForms();
    fmMain->show();
    QCoreApplication::processEvents();
    fmMain->N4Click(); // the first game, measured above
    const double newGame = medianMilliseconds(runs * 5, [] { fmMain->N4Click(); });
    // A new game outside the clock, then the click and the repaint it causes inside it.
    std::vector<double> moves;
    for (int i = 0; i < runs * 5; ++i) {
        fmMain->N4Click();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        fmMain->b1->click();
        QCoreApplication::processEvents();
        moves.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double move = median(moves);
    const double fullRepaint = medianMilliseconds(runs * 5, [] { fmMain->repaint(); });
    DestroyForms();

    const double ratio = median(gameStart) / median(floorStart);
    const double extraMb = (median(gameMemory) - median(floorMemory)) / 1024;
    std::printf("start-up to first paint: game %.1f ms, floor %.1f ms, ratio %.3f (target <= 1.10) over %d runs each\n",
                median(gameStart), median(floorStart), ratio, runs);
    std::printf("peak memory: game %.1f MB, floor %.1f MB, extra %.1f MB (target <= 8)\n", median(gameMemory) / 1024,
                median(floorMemory) / 1024, extraMb);
    std::printf("CPU in the 2 s after the first paint, the audio library loaded in them: %.1f ms\n", idle.idleCpuMs);
    std::printf("first new game of a run, 0.3 s after the first paint (opens the audio output): %.3f ms (target < 10) over %d runs\n",
                firstGame, runs);
    if (firstGameOnServer >= 0)
        std::printf("the same on PulseAudio: %.3f ms (target < 10) over %d runs\n", firstGameOnServer, runs);
    std::printf("new game of 30 figures over a running one (deal, track opened and started): %.3f ms (target < 10)\n", newGame);
    std::printf("one move with the repaint it causes: %.3f ms (target < 2)\n", move);
    std::printf("a repaint of the whole window with 29 figures, for comparison: %.3f ms\n", fullRepaint);
    const bool met = ratio <= 1.10 && extraMb <= 8 && firstGame < 10 && firstGameOnServer < 10 && newGame < 10 && move < 2;
    std::printf("%s\n", met ? "all targets met" : "some targets missed");
    return 0;
}
