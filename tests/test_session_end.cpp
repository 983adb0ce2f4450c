// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a desktop session reaches the game as it reaches every X11 program: through the
// session manager, which asks it to save itself for a shutdown and then to die (XSMP). The game
// ends then, cancelling nothing, whatever window is open. The program as it ships, on the
// openbox desktop (desktop/desktop.sh), with a session manager of the test's own; the windows
// are opened by their shortcuts, pressed on the X server's keyboard.
#include "desktop/fixture_state.h"
#include "desktop/x11_keyboard.h"
#include "desktop/xsmp_manager.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int KeyI = 31; // X keycodes on evdev's map
constexpr int KeyP = 33;

QString desktopState()
{
    return QString::fromLocal8Bit(qgetenv("ZURBATY_DESKTOP_STATE"));
}

// The window that the window manager manages for the process, by its title; 0 if none.
unsigned long windowOf(qint64 pid, const QString &title)
{
    QProcess wmctrl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // titles as UTF-8
    wmctrl.setProcessEnvironment(environment);
    wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-p")});
    if (!wmctrl.waitForFinished())
        return 0;
    // Each line: window, desktop, PID, host, title.
    for (const QByteArray &line : wmctrl.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields[2].toLongLong() == pid
            && QString::fromUtf8(fields.mid(4).join(' ')) == title)
            return fields[0].toULong(nullptr, 16);
    }
    return 0;
}

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT

    QTemporaryDir folder; // a copy of data/, the game's current directory
    X11Keyboard keyboard;

private slots:
    void initTestCase()
    {
        QVERIFY2(keyboard.isOpen(), "no X display");
        QVERIFY(folder.isValid());
        const QDir data(QStringLiteral(ZURBATY_DATA_DIR));
        for (const QString &name : data.entryList(QDir::Files))
            QVERIFY(QFile::copy(data.filePath(name), folder.filePath(name)));
    }

    void gameEndsWithTheSession_data()
    {
        QTest::addColumn<int>("shortcut"); // with Ctrl; 0: none
        QTest::addColumn<QString>("window");
        QTest::newRow("the main window alone") << 0 << QString();
        QTest::newRow("the settings open") << KeyI << QStringLiteral("Установки");
        QTest::newRow("the rules open") << KeyP << QStringLiteral("Правила игры");
    }

    void gameEndsWithTheSession()
    {
        QFETCH(int, shortcut);
        QFETCH(QString, window);
        XsmpManager manager(QDir(stateLine(desktopState(), QStringLiteral("runtime"))).filePath(QStringLiteral("session-manager")));
        QVERIFY(manager.isListening());

        QProcess game;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SESSION_MANAGER"), manager.networkId());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        game.setProcessEnvironment(environment);
        game.setWorkingDirectory(folder.path());
        game.setProcessChannelMode(QProcess::ForwardedChannels);
        game.start(QStringLiteral(ZURBATY_PROGRAM), {});
        const auto end = qScopeGuard([&] {
            if (game.state() != QProcess::NotRunning) {
                game.kill();
                game.waitForFinished();
            }
        });
        QVERIFY(game.waitForStarted());
        QVERIFY2(QTest::qWaitFor([&] { return manager.registeredClients() == 1; }, 10000),
                 "the game did not register with the session manager");
        unsigned long main = 0;
        QVERIFY(QTest::qWaitFor([&] { return (main = windowOf(game.processId(), QStringLiteral("Зурбаты"))) != 0; }, 10000));
        if (shortcut) {
            QVERIFY2(QTest::qWaitFor([&] { return keyboard.focusedWindow() == main; }, 10000),
                     "the main window does not have the keyboard");
            keyboard.pressWithControl(shortcut);
            QVERIFY2(QTest::qWaitFor([&] { return windowOf(game.processId(), window) != 0; }, 10000),
                     qPrintable(window + QStringLiteral(" did not open")));
        }

        manager.endSession();
        const bool ended = QTest::qWaitFor([&] { return game.state() == QProcess::NotRunning; }, 10000);
        const QString events = manager.events().join(QStringLiteral(", "));
        QVERIFY2(ended, qPrintable(QStringLiteral("the game still runs after: ") + events));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 0);
        QVERIFY2(manager.events().contains(QStringLiteral("die")), qPrintable(events));
        QVERIFY2(!manager.events().contains(QStringLiteral("shutdown-cancelled")), qPrintable(events));
    }
};

int main(int argc, char *argv[])
{
    if (!useX11Desktop(desktopState()))
        return 1;
    QCoreApplication application(argc, argv);
    TestSessionEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_session_end.moc"
