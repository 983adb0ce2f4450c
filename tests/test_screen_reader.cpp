// SPDX-License-Identifier: GPL-3.0-or-later
// A blind player's session: the game runs as a program of its own under the Orca screen
// reader (desktop/screen_reader.sh), it is played by keyboard alone, and what Orca says is
// all the player knows of it.
#include "desktop/fixture_state.h"
#include "desktop/x11_keyboard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// X keycodes: the keys at their places on a PC keyboard.
constexpr int KeyTab = 23;
constexpr int KeyReturn = 36;
constexpr int KeySpace = 65;
constexpr int KeyDown = 116;
constexpr int KeyRight = 114;
constexpr int KeyI = 31;
constexpr int KeyN = 57;
constexpr int KeyV = 55;

// The main window, spoken as it gets the focus: by its title and role up to Orca 48, by its
// title alone in Orca 51.
const QString MainWindowSpoken = QStringLiteral("Зурбаты( frame)?\\.?");
// The game's news, spoken unasked: a notification's role and its text up to Orca 48, an
// announcement's text alone in Orca 51.
const QString News = QStringLiteral("(?:notification )?");

QString screenReaderState()
{
    return qEnvironmentVariable("ZURBATY_SCREEN_READER_STATE");
}

// Orca 43 and 48 say an object's role in other words ("push button", "button") and end it
// with a full stop or not: the patterns here allow both.
const QString ButtonRole = QStringLiteral("(push )?button\\.?");

// Whether Orca said a line that matches the whole of the pattern.
bool saidOf(const QStringList &said, const QString &pattern)
{
    const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern));
    return std::any_of(said.begin(), said.end(), [&](const QString &line) { return expected.match(line).hasMatch(); });
}

// Orca's log, read as it grows: each "SPEECH OUTPUT:" line is one thing said.
class Speech {
public:
    explicit Speech(const QString &path) : m_log(path) {}

    bool open()
    {
        if (!m_log.open(QIODevice::ReadOnly))
            return false;
        m_log.seek(m_log.size()); // what was said before this session is not ours
        return true;
    }

    // Waits until Orca says a line that matches the whole of the pattern, and passes by
    // what it says before; the match is empty when it does not say it in time.
    QRegularExpressionMatch waitFor(const QString &pattern, int milliseconds = 20000)
    {
        const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern));
        QRegularExpressionMatch found;
        const qsizetype first = m_next;
        const bool said = QTest::qWaitFor([&] {
            while (m_next < m_said.size()) {
                found = expected.match(m_said[m_next++]);
                if (found.hasMatch())
                    return true;
            }
            readNewLines();
            return false;
        }, milliseconds);
        if (!said)
            qWarning().noquote() << "Orca did not say" << pattern << "; it said last:" << m_said.mid(m_said.size() - 8);
        m_passedBy = m_said.mid(first, m_next - first - (said ? 1 : 0));
        return found;
    }

    // What Orca said in the last wait before the line waited for.
    const QStringList &passedBy() const { return m_passedBy; }

    // Until Orca's log has been still for a moment: as a listener lets it finish before the
    // next key, and Orca, still busy with a window that came up, may take the next focus for
    // the one it had and not say it.
    void waitUntilQuiet()
    {
        QElapsedTimer still;
        still.start();
        const bool quiet = QTest::qWaitFor([&] {
            if (readNewLines())
                still.restart();
            return still.elapsed() >= 300;
        }, 10000);
        if (!quiet)
            qWarning() << "Orca kept logging for 10 s";
    }

    const QStringList &said() const { return m_said; }

private:
    // True when the log grew.
    bool readNewLines()
    {
        const QByteArray read = m_log.readAll();
        m_partial += read;
        qsizetype end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_partial.left(end));
            m_partial.remove(0, end + 1);
            // SPEECH OUTPUT: 'text'{'established': False}, or from Orca 48 on
            // SPEECH OUTPUT: 'text' {'established': False, 'family': {'name': None, …}}
            static const QRegularExpression spoken(QStringLiteral("SPEECH OUTPUT: '(.*?)'(\\s*\\{.*\\})?\\s*$"));
            const QRegularExpressionMatch found = spoken.match(line);
            if (!found.hasMatch())
                continue;
            const QString said = found.captured(1).trimmed();
            // Orca 48 says a notification's role and its text apart; Orca 43 in one line, as kept here.
            if (said == QLatin1String("notification")) {
                m_role = said + QLatin1Char(' ');
                continue;
            }
            m_said << std::exchange(m_role, QString()) + said;
        }
        return !read.isEmpty();
    }

    QFile m_log;
    QByteArray m_partial;
    QStringList m_said;
    QStringList m_passedBy;
    qsizetype m_next = 0;
    QString m_role; // said alone, before the text it belongs to
};

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QProcess game;
    std::unique_ptr<X11Keyboard> keyboard;
    std::unique_ptr<Speech> speech;

    // One move of the game as Orca says it; the remaining count follows from what was said.
    struct Move {
        int removed;
        int remaining;
        QString next; // "Ваш ход.", "Ходит компьютер." or empty when the game is over
    };

    // Keys pressed as a listener presses them, once Orca is done.
    void press(int keycode)
    {
        speech->waitUntilQuiet();
        keyboard->press(keycode);
    }

    void pressWithControl(int keycode)
    {
        speech->waitUntilQuiet();
        keyboard->pressWithControl(keycode);
    }

    // A choice and its state: Orca 43 says them apart, Orca 48 in one line.
    bool heardChoice(const QString &name, const QString &state)
    {
        const QRegularExpressionMatch said = speech->waitFor(QStringLiteral("%1(\\.| %2\\.?)").arg(name, state));
        return said.hasMatch() && (said.captured(1) != QLatin1String(".") || speech->waitFor(state).hasMatch());
    }

    Move heardMove(const QString &mover, int before)
    {
        const QRegularExpressionMatch said = speech->waitFor(
            News + QStringLiteral("Ходит %1\\. Убирается фигур:(\\d)\\. Остается фигур:(\\d+)\\.? ?(.*)").arg(mover));
        if (!said.hasMatch())
            return {0, -1, {}};
        const Move move{said.captured(1).toInt(), said.captured(2).toInt(), said.captured(3)};
        if (move.remaining != before - move.removed || move.removed < 1 || move.removed > 3) {
            qWarning() << "a move that does not add up:" << before << said.captured(0);
            return {move.removed, -1, {}};
        }
        return move;
    }

private slots:
    void initTestCase()
    {
        qputenv("DISPLAY", stateLine(screenReaderState(), QStringLiteral("display")).toUtf8());
        keyboard = std::make_unique<X11Keyboard>();
        QVERIFY2(keyboard->isOpen(), "no X display: run desktop/screen_reader.sh start first");
        speech = std::make_unique<Speech>(QDir(screenReaderState()).filePath(QStringLiteral("orca-debug.log")));
        QVERIFY(speech->open());

        QVERIFY(folder.isValid());
        const QDir data(QStringLiteral(ZURBATY_DATA_DIR));
        for (const QString &name : data.entryList(QDir::Files))
            QVERIFY(QFile::copy(data.filePath(name), folder.filePath(name)));
        keepHomeIn(screenReaderState());
        useRuntimeOf(screenReaderState());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", stateLine(screenReaderState(), QStringLiteral("bus-address")));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("SDL_AUDIODRIVER", "dummy");
        environment.remove("QT_ACCESSIBILITY"); // the desktop turns accessibility on, not we
        environment.remove("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        game.setProcessEnvironment(environment);
        game.setWorkingDirectory(folder.path());
        game.setProcessChannelMode(QProcess::ForwardedChannels);
        game.start(QStringLiteral(ZURBATY_PROGRAM), {});
        QVERIFY(game.waitForStarted());
        QVERIFY(speech->waitFor(MainWindowSpoken).hasMatch());
    }

    // In the settings the figure pictures are a choice: the arrows move, Space chooses.
    void figureChosenInTheSettings()
    {
        pressWithControl(KeyI);
        QVERIFY(speech->waitFor("Установки dialog\\.?").hasMatch());
        QVERIFY(heardChoice("Спички", "selected radio button"));
        press(KeyRight);
        QVERIFY(heardChoice("Ключи", "not selected radio button"));
        press(KeySpace);
        QVERIFY(speech->waitFor("selected").hasMatch());
        press(KeyTab);
        QVERIFY(speech->waitFor("Делающий последний ход panel\\.?").hasMatch());
        press(KeyReturn);
        QVERIFY(speech->waitFor(MainWindowSpoken).hasMatch());
    }

    // A whole game, the player taking one figure a turn: the heap at the start, every move
    // with what is left and whose turn it is, then the winner; then the menu, by keyboard.
    void wholeGameByKeyboard()
    {
        pressWithControl(KeyN);
        const QRegularExpressionMatch opening =
            speech->waitFor(News + "На игровом поле (\\d+) фигур\\. Ваш ход\\.");
        QVERIFY(opening.hasMatch());
        int heap = opening.captured(1).toInt();
        QVERIFY2(heap >= 10 && heap <= 30, qPrintable(opening.captured(0)));

        // The focus is where the next move is made, and Orca names it before the news: "1", or "Сделать ход".
        QVERIFY2(saidOf(speech->passedBy(), "1 " + ButtonRole), qPrintable(speech->passedBy().join(" | ")));
        QString lastMover;
        for (bool humans = true; heap > 0; humans = !humans) {
            press(KeySpace);
            lastMover = humans ? QStringLiteral("человек") : QStringLiteral("компьютер");
            const Move move = heardMove(lastMover, heap);
            QVERIFY2(move.remaining >= 0, "no move of 1 to 3 figures that leaves what it says");
            QCOMPARE(move.remaining, heap - move.removed);
            if (humans)
                QCOMPARE(move.removed, 1);
            heap = move.remaining;
            if (heap == 0)
                break;
            QCOMPARE(move.next, humans ? QStringLiteral("Ходит компьютер.") : QStringLiteral("Ваш ход."));
            const QString focused = (humans ? QStringLiteral("Сделать ход ") : QStringLiteral("1 ")) + ButtonRole;
            QVERIFY2(saidOf(speech->passedBy(), focused), qPrintable(speech->passedBy().join(" | ")));
        }

        // Who takes the last figure wins, unless the settings say otherwise. Orca 48 says the
        // box before the last move, Orca 43 after it; Orca 51 says its parts in another order.
        const QStringList beforeTheLastMove = speech->passedBy();
        const QString winner = lastMover == QStringLiteral("человек") ? QStringLiteral("Человек") : QStringLiteral("Компьютер");
        QStringList box{QStringLiteral("alert Завершение игры\\.?"), winner + " выиграл!", "OK " + ButtonRole};
        box.removeIf([&](const QString &part) { return saidOf(beforeTheLastMove, part); });
        while (!box.isEmpty()) {
            const QString said = speech->waitFor("(?:" + box.join('|') + ")").captured(0);
            QVERIFY2(!said.isEmpty(), qPrintable(box.join(", ")));
            box.removeIf([&](const QString &part) { return saidOf({said}, part); });
        }
        press(KeyReturn);
        QVERIFY(speech->waitFor("Меню menu bar\\.?").hasMatch());

        // From the menu, the next game: "Игра", then its second item.
        press(KeyDown);
        QVERIFY(speech->waitFor("Игра( menu)?\\.?").hasMatch());
        press(KeyDown);
        QVERIFY(speech->waitFor("Установки( menu item)?\\.?.*").hasMatch());
        press(KeyDown);
        QVERIFY(speech->waitFor("Новая игра\\.?.*").hasMatch());
        press(KeyReturn);
        QVERIFY(speech->waitFor(News + "На игровом поле \\d+ фигур\\. Ваш ход\\.").hasMatch());
    }

    void cleanupTestCase()
    {
        if (game.state() == QProcess::Running) {
            pressWithControl(KeyV); // "Выход"
            if (!game.waitForFinished(10000))
                game.kill();
        }
        // What Orca said over the session, for the record.
        if (speech)
            for (const QString &line : speech->said())
                qInfo().noquote() << "Orca:" << line;
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestScreenReader)
#include "test_screen_reader.moc"
