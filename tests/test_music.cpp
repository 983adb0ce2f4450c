// SPDX-License-Identifier: GPL-3.0-or-later
// The background music, heard through SDL's disk audio driver: what the program plays
// is written to a file as raw 16-bit stereo samples, in real time.
#include "gui_fixture.h"

#include "audio_library.h"
#include "audio_output.h"
#include "media_player.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdlib>

namespace {

constexpr qint64 BytesPerSecond = 44100 * 2 * 2;

QString outputPath()
{
    return QString::fromLocal8Bit(qgetenv("SDL_DISKAUDIOFILE"));
}

qint64 outputSize()
{
    return QFileInfo(outputPath()).size();
}

// Where the next game's sound will start in the file: the disk driver writes a new file
// for every output it opens.
qint64 outputMark()
{
    return AudioOutput->IsOpen() ? outputSize() : 0;
}

// Waits until `bytes` more have been written after `mark`, then returns them.
QByteArray outputAfter(qint64 mark, qint64 bytes)
{
    QElapsedTimer waited;
    waited.start();
    while (outputSize() < mark + bytes && waited.elapsed() < 20000)
        QTest::qWait(20);
    QFile file(outputPath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(mark))
        return {};
    return file.read(bytes);
}

int loudestSample(const QByteArray &bytes)
{
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    int loudest = 0;
    for (qsizetype i = 0; i < bytes.size() / 2; ++i)
        loudest = std::max(loudest, std::abs(int(samples[i])));
    return loudest;
}

bool audible(const QByteArray &bytes)
{
    return loudestSample(bytes) > 1000;
}

// Plays through `output` in place of the program's own until the guard goes.
[[nodiscard]] auto playThrough(TAudioOutput *output)
{
    TAudioOutput *const real = std::exchange(AudioOutput, output);
    return qScopeGuard([real] { AudioOutput = real; });
}

// What follows the first non-zero sample.
QByteArray fromFirstSound(const QByteArray &bytes)
{
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size() / 2; ++i)
        if (samples[i] != 0)
            return bytes.mid(i / 2 * 4);
    return {};
}

} // namespace

class TestMusic : public GuiTest {
    Q_OBJECT

    static void endGameNow()
    {
        if (shown(fmMain->bMakeStep))
            QTest::mouseClick(fmMain->bMakeStep, Qt::LeftButton);
        cutHeapTo(1);
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
    }

private slots:
    void initTestCase() { QVERIFY2(!outputPath().isEmpty(), "run with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE"); }

    void playsDuringAGameAndStopsAtItsEnd()
    {
        start();
        newGame();
        QVERIFY(fmMain->MediaPlayer1->IsOpen());
        QVERIFY(audible(outputAfter(outputSize(), BytesPerSecond / 2)));
        endGameNow();
        QCOMPARE(watcher->boxes.size(), 1);
        QVERIFY(!fmMain->MediaPlayer1->IsOpen());
        const qint64 end = outputSize();
        // The output goes a second later: nothing more is written, and what was written
        // after the stop is silence (skipping what was already mixed before it).
        QVERIFY(AudioOutput->IsOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!AudioOutput->IsOpen(), 3000);
        const qint64 closed = outputSize();
        QTest::qWait(500);
        QCOMPARE(outputSize(), closed);
        QVERIFY(closed - end > BytesPerSecond / 2);
        const QByteArray after = outputAfter(end + BytesPerSecond / 5, closed - end - BytesPerSecond / 5);
        QCOMPARE(loudestSample(after), 0);
    }

    void secondGameCutsTheFirstTrackAndStartsFromTheBeginning()
    {
        start();
        constexpr qint64 compared = BytesPerSecond / 2;
        FigureKind = FigureKey;
        qint64 mark = outputMark();
        newGame();
        const QByteArray keysFromStart = fromFirstSound(outputAfter(mark, BytesPerSecond)).left(compared);
        QCOMPARE(keysFromStart.size(), compared);

        FigureKind = FigureMatch;
        newGame();
        QVERIFY(audible(outputAfter(outputSize(), BytesPerSecond / 2)));
        FigureKind = FigureKey;
        mark = outputMark();
        newGame();
        const QByteArray heard = outputAfter(mark, 2 * BytesPerSecond);
        // The keys' tune is heard sample for sample from its start, with nothing of the matches mixed in.
        const qsizetype start = heard.indexOf(keysFromStart.left(4096));
        QVERIFY(start >= 0);
        QCOMPARE(heard.mid(start, compared), keysFromStart);
    }

    void missingTrackStopsTheNewGame()
    {
        folder->remove("kiss.mp3");
        start();
        FigureKind = FigureFlag;
        newGame();
        // Ends in a quote, so the box adds no full stop.
        QCOMPARE(watcher->texts(), QStringList{"Couldn't open 'kiss.mp3'"});
        QCOMPARE(watcher->boxes.first().icon, QMessageBox::Critical);
        verifyLook(Look::Idle);
        QVERIFY(logLines().isEmpty());
        QVERIFY(FigureCount >= 10); // dealt onto the hidden field
        verifyBoard();
        QVERIFY(!fmMain->MediaPlayer1->IsOpen());

        verifyNextGamePlays();
        QVERIFY(audible(outputAfter(outputSize(), BytesPerSecond / 2)));
    }

    // Each failure shows its own text, whatever failed before it. A decoder that gives up
    // without a word stands in for the library here: no file makes mpg123 do that.
    void unplayableTracks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("afterAnotherFailure");
        QTest::addColumn<QString>("error");
        QByteArray garbage(5000, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919 + 13) % 251);
        const QString garbageText = QStringLiteral("mpg123_getformat: Message: I am done with this track.");
        QTest::newRow("zero bytes") << QByteArray("") << false << "music_mpg123: corrupt mp3 file (bad tags.)";
        QTest::newRow("garbage") << garbage << false << garbageText;
        QTest::newRow("garbage, after a missing track: the decoder's own text") << garbage << true << garbageText;
        QTest::newRow("no text") << QByteArray() << false << "Unknown error code.";
        QTest::newRow("no text, after a missing track") << QByteArray() << true << "Unknown error code.";
    }

    void unplayableTracks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, afterAnotherFailure);
        QFETCH(QString, error);
        folder->remove("kiss.mp3");
        start();
        if (afterAnotherFailure) {
            FigureKind = FigureFlag;
            newGame();
            QCOMPARE(watcher->texts(), QStringList{"Couldn't open 'kiss.mp3'"});
            watcher->boxes.clear();
            FigureKind = FigureMatch;
            activateMain();
        }
        {
            // The silent decoder stands in through an output of its own, for this one game.
            TAudioOutput silent({}, [] {
                TAudioLibrary audio = LoadAudioLibrary();
                audio.LoadMUS = [](const char *) -> Mix_Music * { return nullptr; };
                return audio;
            });
            if (bytes.isNull()) {
                const auto guard = playThrough(&silent);
                newGame();
            } else {
                folder->write("scorpions.mp3", bytes);
                newGame();
            }
        }
        QCOMPARE(watcher->texts(), QStringList{error});
        verifyLook(Look::Idle);
        folder->restore("scorpions.mp3");
        activateMain();
        newGame();
        QCOMPARE(watcher->boxes.size(), 1);
        verifyLook(Look::HumansTurn);
    }

    // An output that cannot be opened is asked once more, after a fresh start of SDL's audio.
    void failedOpenStartsAudioAnew_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("fails once") << 1 << QStringList{};
        QTest::newRow("fails twice") << 2 << QStringList{"Unknown error code."};
    }

    void failedOpenStartsAudioAnew()
    {
        QFETCH(int, failures);
        QFETCH(QStringList, boxes);
        static int failuresLeft, starts;
        static decltype(&SDL_InitSubSystem) realStart;
        static decltype(&Mix_OpenAudio) realOpen;
        failuresLeft = failures;
        starts = 0;
        start();
        TAudioOutput failing({}, [] {
            TAudioLibrary audio = LoadAudioLibrary();
            realStart = std::exchange(audio.InitSubSystem, [](Uint32 flags) {
                ++starts;
                return realStart(flags);
            });
            realOpen = std::exchange(audio.OpenAudio, [](int frequency, Uint16 format, int channels, int chunk) {
                return failuresLeft-- > 0 ? -1 : realOpen(frequency, format, channels, chunk);
            });
            return audio;
        });
        const auto guard = playThrough(&failing);
        newGame();
        QCOMPARE(watcher->texts(), boxes);
        QCOMPARE(starts, 2);
        verifyLook(boxes.isEmpty() ? Look::HumansTurn : Look::Idle);
        QCOMPARE(fmMain->MediaPlayer1->IsOpen(), boxes.isEmpty());
        QCOMPARE(failing.IsOpen(), boxes.isEmpty());
        fmMain->MediaPlayer1->Close(); // its track goes with the stand-in
    }

    // SDL 3 (under sdl2-compat) reports a lost device only once its events are pumped, and
    // goes on mixing into a stand-in that an output opened anew takes again: a new game
    // during the game starts SDL's audio anew, and its track is heard.
    void lostDeviceStartsAudioAnew()
    {
        static int starts;
        static bool deviceGone, removalQueued;
        static decltype(&SDL_InitSubSystem) realStart;
        starts = 0;
        deviceGone = removalQueued = false;
        start();
        TAudioOutput output({}, [] {
            TAudioLibrary audio = LoadAudioLibrary();
            realStart = std::exchange(audio.InitSubSystem, [](Uint32 flags) {
                ++starts;
                return realStart(flags);
            });
            audio.PumpEvents = [] { removalQueued = removalQueued || std::exchange(deviceGone, false); };
            audio.PeepEvents = [](SDL_Event *events, int, SDL_eventaction, Uint32, Uint32) {
                if (!std::exchange(removalQueued, false))
                    return 0;
                *events = SDL_Event{};
                events->adevice.type = SDL_AUDIODEVICEREMOVED;
                return 1;
            };
            return audio;
        });
        const auto guard = playThrough(&output);
        newGame();
        QCOMPARE(starts, 1);
        deviceGone = true;
        activateMain();
        newGame();
        QCOMPARE(starts, 2);
        QVERIFY(audible(outputAfter(outputSize(), BytesPerSecond / 4)));
        QCOMPARE(watcher->texts(), QStringList{});
        fmMain->MediaPlayer1->Close(); // its track goes with the stand-in
    }

    void trackShorterThanTheGame()
    {
        // The first frames of a track make a track of about a second.
        folder->write("scorpions.mp3", dataFile("scorpions.mp3").left(6000));
        start();
        newGame();
        QVERIFY(audible(outputAfter(outputSize(), BytesPerSecond / 4)));
        // Its end lets the output go while the game goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!AudioOutput->IsOpen(), 5000);
        QVERIFY(fmMain->MediaPlayer1->IsOpen());
        verifyLook(Look::HumansTurn);
        endGameNow();
        QCOMPARE(watcher->texts(), QStringList{"Человек выиграл!"});
        QVERIFY(!fmMain->MediaPlayer1->IsOpen());
    }

    void operationsWithoutAnOpenTrack()
    {
        start();
        TMediaPlayer player(nullptr);
        QCOMPARE(raisedText([&] { player.Play(); }), QStringLiteral("No MCI device open"));
        QCOMPARE(raisedText([&] { player.Stop(); }), QStringLiteral("No MCI device open"));
        QCOMPARE(raisedText([&] { player.Close(); player.Close(); }), QString());
        player.SetFileName(QStringLiteral(ZURBATY_DATA_DIR "/roxette.mp3"));
        player.Open();
        player.Close();
        player.Close();
        QCOMPARE(raisedText([&] { player.Play(); }), QStringLiteral("No MCI device open"));
    }
};

QTEST_MAIN(TestMusic)
#include "test_music.moc"
