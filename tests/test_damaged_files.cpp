// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the program reads, damaged every way a user's folder can damage it: start-up and
// a new game of the kind that reads the file show the right box (or none) and the right look,
// and once the file is back a new game plays to its end.
#include "gui_fixture.h"

#include "help_u.h"

#include <QFileInfo>
#include <QtEndian>
#include <optional>
#include <vector>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

enum Damage { Missing, ZeroBytes, CutShort, OtherFormat, EnormousHeader, Directory, Unreadable };

QByteArray enormousHeader(const QString &name)
{
    QByteArray bytes = dataFile(name);
    if (name.endsWith(QLatin1String(".bmp"))) {
        qToLittleEndian<qint32>(1 << 20, bytes.data() + 18);
        qToLittleEndian<qint32>(1 << 20, bytes.data() + 22);
        return bytes;
    }
    // An ID3v2 tag that claims to be 256 MB long.
    return QByteArray("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + bytes;
}

int kindReading(const QString &name)
{
    if (name.startsWith(QLatin1String("key")) || name == QLatin1String("roxette.mp3"))
        return FigureKey;
    if (name.startsWith(QLatin1String("flag")) || name == QLatin1String("kiss.mp3"))
        return FigureFlag;
    return FigureMatch;
}

// Root reads a file whatever its permissions say, so a run as root takes the user "nobody"
// for as long as this lives; the data folder is opened to other users for it. Root's
// supplementary groups go too: `sudo` and `su` give root the group root, whose bits of the
// folder, not the other users', would then decide.
class AsOrdinaryUser {
public:
    explicit AsOrdinaryUser(const QString &folder)
    {
        if (geteuid() != 0)
            return;
        const passwd *nobody = getpwnam("nobody");
        QVERIFY2(nobody, "no user nobody");
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::ExeOther));
        m_groups.resize(getgroups(0, nullptr));
        QVERIFY(getgroups(int(m_groups.size()), m_groups.data()) == int(m_groups.size()));
        m_switched = true; // from here on the destructor returns to root
        QVERIFY(setgroups(1, &nobody->pw_gid) == 0);
        QVERIFY(setegid(nobody->pw_gid) == 0);
        QVERIFY(seteuid(nobody->pw_uid) == 0);
    }
    ~AsOrdinaryUser()
    {
        if (m_switched && (seteuid(0) != 0 || setegid(0) != 0 || setgroups(m_groups.size(), m_groups.data()) != 0))
            qFatal("cannot return to root");
    }

private:
    bool m_switched = false;
    std::vector<gid_t> m_groups; // root's supplementary groups
};

} // namespace

class TestDamagedFiles : public GuiTest {
    Q_OBJECT

    void damage(const QString &name, Damage how)
    {
        switch (how) {
        case Missing: folder->remove(name); break;
        case ZeroBytes: folder->write(name, ""); break;
        case CutShort: folder->write(name, dataFile(name).left(dataFile(name).size() / 2)); break;
        case OtherFormat: folder->write(name, name.endsWith(QLatin1String(".bmp")) ? pngBytes() : dataFile("match.bmp")); break;
        case EnormousHeader: folder->write(name, enormousHeader(name)); break;
        case Directory:
            folder->remove(name);
            QVERIFY(QDir().mkdir(folder->path(name)));
            break;
        case Unreadable: QVERIFY(QFile::setPermissions(folder->path(name), QFileDevice::WriteOwner)); break;
        }
    }

    void repair(const QString &name)
    {
        QDir(folder->path(name)).removeRecursively();
        QFile::setPermissions(folder->path(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        folder->restore(name);
    }

    // Plays the running game to its end, the human always taking one.
    void playToTheEnd()
    {
        const qsizetype boxes = watcher->boxes.size();
        for (int moves = 0; FigureCount > 0 && moves < 40; ++moves)
            QTest::mouseClick(shown(fmMain->b1) ? fmMain->b1 : fmMain->bMakeStep, Qt::LeftButton);
        QCOMPARE(watcher->boxes.size(), boxes + 1);
        QCOMPARE(watcher->boxes.last().title, QStringLiteral("Завершение игры"));
        verifyLook(Look::Idle);
    }

private slots:
    void damagedFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("atStartUp"); // the box at start-up, empty for none
        QTest::addColumn<QString>("atNewGame"); // the box at a new game: empty for none, * for the audio library's text

        const QList<std::pair<Damage, const char *>> damages = {
            {Missing, "missing"}, {ZeroBytes, "zero bytes"}, {CutShort, "cut short"}, {OtherFormat, "other format"},
            {EnormousHeader, "enormous header"}, {Directory, "directory"}, {Unreadable, "unreadable"}};

        for (const char *picture : {"match.bmp", "key.bmp", "flag.bmp"}) {
            const QString name = QLatin1String(picture);
            const bool readAtStartUp = name != QLatin1String("match.bmp");
            for (const auto &[damage, label] : damages) {
                QString error;
                if (damage == Missing || damage == Directory || damage == Unreadable)
                    error = QStringLiteral("Cannot open file %1.").arg(name);
                else if (damage != ZeroBytes)
                    error = QStringLiteral("Bitmap image is not valid.");
                QTest::addRow("%s, %s", picture, label) << name << int(damage) << (readAtStartUp ? error : QString()) << error;
            }
        }
        for (const auto &[damage, label] : damages) {
            if (damage == EnormousHeader)
                continue;
            const bool unopenable = damage == Missing || damage == Directory || damage == Unreadable;
            QTest::addRow("help.txt, %s", label) << "help.txt" << int(damage)
                                                << (unopenable ? QStringLiteral("Cannot open file help.txt.") : QString())
                                                << QString();
        }
        for (const char *track : {"scorpions.mp3", "roxette.mp3", "kiss.mp3"}) {
            for (const auto &[damage, label] : damages) {
                // A track cut short is still a track; everything else is refused by the decoder.
                const QString error = damage == Missing ? QStringLiteral("Couldn't open '%1'").arg(QLatin1String(track))
                                      : damage == CutShort ? QString()
                                                           : QStringLiteral("*");
                QTest::addRow("%s, %s", track, label) << QString::fromLatin1(track) << int(damage) << QString() << error;
            }
        }
    }

    void damagedFile()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        QFETCH(QString, atStartUp);
        QFETCH(QString, atNewGame);

        damage(file, Damage(how));
        {
            std::optional<AsOrdinaryUser> user;
            if (how == Unreadable)
                user.emplace(QFileInfo(folder->path(file)).path());
            if (QTest::currentTestFailed())
                return;
            start();
            QCOMPARE(watcher->texts(), atStartUp.isEmpty() ? QStringList() : QStringList{atStartUp});
            verifyLook(Look::Idle);
            if (file == QLatin1String("help.txt") && !atStartUp.isEmpty())
                QCOMPARE(fmHelp->mmHelp->toPlainText(), QStringLiteral("mmHelp"));

            watcher->boxes.clear();
            FigureKind = quint8(kindReading(file));
            newGame();
            verifyBoard();
            if (atNewGame.isEmpty()) {
                QVERIFY(watcher->boxes.isEmpty());
                QVERIFY(FigureCount >= 10);
                playToTheEnd();
            } else {
                QCOMPARE(watcher->boxes.size(), 1);
                if (atNewGame == QLatin1String("*"))
                    QVERIFY(!watcher->boxes.first().text.isEmpty());
                else
                    QCOMPARE(watcher->boxes.first().text, atNewGame);
                QCOMPARE(watcher->boxes.first().icon, QMessageBox::Critical);
                verifyLook(Look::Idle);
                QVERIFY(logLines().isEmpty());
            }
        }

        repair(file);
        watcher->boxes.clear();
        activateMain();
        newGame();
        QVERIFY(watcher->boxes.isEmpty());
        verifyBoard();
        playToTheEnd();
        verifyBoard();
        ++m_casesPassed;
    }

    void cleanupTestCase() { qInfo("%d damaged-file cases passed", m_casesPassed); }

private:
    int m_casesPassed = 0;
};

QTEST_MAIN(TestDamagedFiles)
#include "test_damaged_files.moc"
