// SPDX-License-Identifier: GPL-3.0-or-later
// Creating and destroying the program's audio output and its four windows.
#include "startup.h"

#include "about_u.h"
#include "announcer.h"
#include "audio_output.h"
#include "design_font.h"
#include "error_box.h"
#include "help_u.h"
#include "main_u.h"
#include "modal_window.h"
#include "picture_box.h"
#include "settings_u.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <algorithm>

namespace {

// The audio library's forty-odd libraries take tens of milliseconds to load, and starting
// SDL's audio as long again: both happen once the main window is on screen, so that
// neither start-up nor the first game waits for them.
class PrepareAudioAfterFirstPaint : public QObject {
public:
    explicit PrepareAudioAfterFirstPaint(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, AudioOutput, &TAudioOutput::Prepare);
        }
        return false;
    }
};

enum class Desktop { Gnome, Kde, Other };

// The desktop that XDG_CURRENT_DESKTOP ("ubuntu:GNOME") names first among GNOME and KDE.
Desktop desktopOf(const QByteArray &currentDesktops)
{
    for (const QByteArray &desktop : currentDesktops.split(':')) {
        const QByteArray name = desktop.trimmed().toUpper();
        if (name == "GNOME")
            return Desktop::Gnome;
        if (name == "KDE")
            return Desktop::Kde;
    }
    return Desktop::Other;
}

// Whether the game goes through the session's X11 server on that desktop, with that Qt.
// Qt 6.8's Wayland platform tells the desktop that a modal window is a dialog of the main
// window (xdg-dialog), and KWin keeps it with the game; with Qt 6.4's a modal window fell
// behind, lost the keyboard or was minimised alone. On GNOME, Qt draws the title bars itself
// on Wayland, and Qt 6.8's and 6.11's draw every button of the desktop's layout on every
// window, whatever the window offers, and cut a caption that does not fit beside them;
// through X11, GNOME draws each window's own buttons. GNOME's branch ends once Qt's title bar
// draws only a window's own buttons; KDE's once every supported release has Qt 6.8 or later.
bool x11ServesBetter(Desktop desktop, const QVersionNumber &runningQt)
{
    // On every desktop, Qt's Wayland platform before 6.4.3 may destroy a window's frame
    // callback twice when the window hides as a frame arrives (a dialog closed while the game
    // draws), and libwayland aborts the program. Retired once every supported release has a
    // later Qt (Debian 12 has 6.4.2).
    if (runningQt < QVersionNumber(6, 4, 3))
        return true;
    switch (desktop) {
    case Desktop::Gnome:
        return true;
    case Desktop::Kde:
        return runningQt < QVersionNumber(6, 8);
    case Desktop::Other:
        break;
    }
    return false;
}

} // namespace

void ChoosePlatform(int argc, char **argv) { ChoosePlatform(argc, argv, QLibraryInfo::version()); }

void ChoosePlatform(int argc, char **argv, const QVersionNumber &runningQt)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    if (x11ServesBetter(desktopOf(qgetenv("XDG_CURRENT_DESKTOP")), runningQt))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland"); // Wayland still, should X11 fail to start
}

namespace {

const QString DesktopId = QStringLiteral("org.zurbaty.zurbaty");

// As the menu entry names the game and draws its icon: the desktop's sound settings list the
// music so.
const TStreamNames MusicStream = {QStringLiteral("Зурбаты"), QStringLiteral("zurbaty"), DesktopId,
                                  QStringLiteral("Фоновая музыка")};

} // namespace

void CreateForms()
{
    // Before the first window: desktops tie the windows to the menu entry by these, the Wayland
    // app id and the X11 window class (its entry's StartupWMClass), whatever the executable's name.
    QCoreApplication::setApplicationName(QStringLiteral("zurbaty"));
    QGuiApplication::setDesktopFileName(DesktopId);
    // The menu bar and the message boxes too: then only one font family is ever loaded.
    QApplication::setFont(DesignFont(WindowFontPixels));
    InstallAnnouncerAccessibility();
    InstallPictureBoxAccessibility();
    EndModalWindowsWhenTheProgramEnds();
    AudioOutput = new TAudioOutput(MusicStream);
    fmMain = new TfmMain;
    new PrepareAudioAfterFirstPaint(fmMain);
    RunGuarded([] { fmMain->FormCreate(); });
    fmAbout = new TfmAbout;
    fmSettings = new TfmSettings;
    RunGuarded([] { fmSettings->FormCreate(); });
    fmHelp = new TfmHelp;
    RunGuarded([] { fmHelp->FormCreate(); });
}

void DestroyForms()
{
    // The figures on the field go with the main window, its music player's track with it.
    delete fmMain;
    fmMain = nullptr;
    std::fill(std::begin(Figures), std::end(Figures), nullptr);
    delete fmAbout;
    fmAbout = nullptr;
    delete fmSettings;
    fmSettings = nullptr;
    delete fmHelp;
    fmHelp = nullptr;
    delete AudioOutput;
    AudioOutput = nullptr;
}
