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
#include "picture_box.h"
#include "settings_u.h"

#include <QApplication>
#include <QEvent>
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

// Whether XDG_CURRENT_DESKTOP ("ubuntu:GNOME") names GNOME or KDE among its desktops.
bool x11ServesDesktopBetter(const QByteArray &currentDesktops)
{
    for (const QByteArray &desktop : currentDesktops.split(':')) {
        const QByteArray name = desktop.trimmed().toUpper();
        if (name == "GNOME" || name == "KDE")
            return true;
    }
    return false;
}

} // namespace

void ChoosePlatform(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    if (x11ServesDesktopBetter(qgetenv("XDG_CURRENT_DESKTOP")))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland"); // Wayland still, should X11 fail to start
}

void CreateForms()
{
    // Before the first window: desktops tie the windows to the menu entry by these, the Wayland
    // app id and the X11 window class (its entry's StartupWMClass), whatever the executable's name.
    QCoreApplication::setApplicationName(QStringLiteral("zurbaty"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zurbaty.zurbaty"));
    // The menu bar and the message boxes too: then only one font family is ever loaded.
    QApplication::setFont(DesignFont(WindowFontPixels));
    InstallAnnouncerAccessibility();
    InstallPictureBoxAccessibility();
    AudioOutput = new TAudioOutput;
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
