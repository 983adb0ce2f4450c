// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop session as the tests of tests/test_gnome_kde.cpp see and drive it: the program's
// windows as the desktop shows them, and keys and clicks sent through the desktop, as a
// person's are. One for GNOME Shell, one for KWin; the fixture's state folder names which.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

// One of this program's windows, as the desktop shows it.
struct ShownWindow {
    bool found = false;
    QString title;
    QRect frame; // with the desktop's title bar and border
    int titleBar = 0; // its height; 0 where the desktop does not say (KWin 5, mutter 48)
    bool focused = false;
    bool minimised = false;
    bool canMinimise = false;
    bool canMaximise = false;
    bool canClose = false;
    QString application; // the name of the menu entry the desktop takes it to be, if any
    int stackPosition = -1; // among the program's windows, the lowest first
    int titleWidth = 0; // of the title, in the font the desktop writes titles in
};

class SessionDesktop {
public:
    virtual ~SessionDesktop() = default;

    // The desktop whose fixture wrote STATE; none if no fixture did.
    static std::unique_ptr<SessionDesktop> open(const QString &state);

    virtual QString name() const = 0;
    // The program's window of that title; not found while the desktop does not show it.
    virtual ShownWindow window(const QString &title) = 0;
    // The names of the menu entries that the program's windows are taken to be, each once.
    virtual QStringList applications() = 0;
    virtual void key(int evdevCode, bool pressed) = 0;
    virtual void click(QPoint point) = 0;
    // As a person chooses the window, by its title bar or its entry in the task bar, which
    // brings a minimised window back.
    virtual bool activate(const QString &title) = 0;
    virtual bool minimise(const QString &title) = 0;
    virtual bool setLayouts(const char *layouts, const char *variants, int group) = 0;
    virtual void screenshot(const QString &path) = 0;
    // When the desktop first showed a window of process PID, in microseconds since the epoch;
    // 0 while it has not. GNOME Shell tells when it drew the window's first frame, KWin when it
    // had the window's first content to draw. Counts the windows that appeared after the first call.
    virtual qint64 firstShownAt(qint64 pid) = 0;
};

// The value of KEY in the menu entry that the test's build wrote ("Name", "StartupWMClass").
QString menuEntryValue(const char *key);
