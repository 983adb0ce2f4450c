// SPDX-License-Identifier: GPL-3.0-or-later
// Which platform the program asks Qt for, by the session it starts in and the Qt it runs on.
#include "startup.h"

#include <QTest>

// Calls ChoosePlatform once for each row of a table and checks what it leaves in QT_QPA_PLATFORM.
// A row gives the session as environment variables, the command line and the Qt version as plain
// values, so one build covers several Qt versions. All four variables are set or unset before each
// call, so nothing carries over from the row before.
class TestPlatformChoice : public QObject {
    Q_OBJECT

    static void setOrUnset(const char *variable, const QByteArray &value)
    {
        // Null and empty differ here: a null value removes the variable, an empty one leaves it
        // set to nothing.
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
    }

private slots:
    void choice_data()
    {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("chosen"); // QT_QPA_PLATFORM before
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QVersionNumber>("qt");
        QTest::addColumn<QByteArray>("platforms"); // after; null: left to Qt
        const QByteArray none, xcb("xcb;wayland"), wayland("wayland-0"), display(":0");
        const QVersionNumber qt64(6, 4, 2), qt643(6, 4, 3), qt67(6, 7, 3), qt68(6, 8, 0), qt611(6, 11, 2);
        const auto row = [](const char *name, const char *desktop, const QByteArray &waylandDisplay,
                            const QByteArray &x11Display, const QByteArray &chosen, const QByteArray &argument,
                            const QVersionNumber &qt, const QByteArray &platforms) {
            // The order must be that of the columns above, since the values are streamed in by
            // position.
            QTest::newRow(name) << QByteArray(desktop) << waylandDisplay << x11Display << chosen << argument << qt
                                << platforms;
        };
        row("GNOME on Wayland, Qt 6.4", "GNOME", wayland, display, none, none, qt64, xcb);
        row("Ubuntu's GNOME", "ubuntu:GNOME", wayland, ":1", none, none, qt64, xcb);
        row("KDE Plasma, Qt 6.4", "KDE", wayland, display, none, none, qt64, xcb);
        row("lower case", "gnome", wayland, display, none, none, qt64, xcb);
        row("GNOME, Qt 6.11", "GNOME", wayland, display, none, none, qt611, xcb);
        // With X11 also at hand, KDE changes between this row and the next: 6.7.3 still gets
        // "xcb;wayland", 6.8.0 is left to Qt.
        row("KDE Plasma, Qt 6.7", "KDE", wayland, display, none, none, qt67, xcb);
        row("KDE Plasma, Qt 6.8", "KDE", wayland, display, none, none, qt68, none);
        row("KDE Plasma, Qt 6.11", "KDE", wayland, display, none, none, qt611, none);
        row("KDE first, Qt 6.8", "KDE:GNOME", wayland, display, none, none, qt68, none);
        row("GNOME first, Qt 6.8", "GNOME:KDE", wayland, display, none, none, qt68, xcb);
        // For other desktops the change comes at 6.4.3, so 6.4.2 and 6.4.3 are both tried.
        row("sway, Qt 6.4.2", "sway", "wayland-1", display, none, none, qt64, xcb);
        row("labwc, Qt 6.4.2", "labwc:wlroots", wayland, display, none, none, qt64, xcb);
        row("sway, Qt 6.4.3", "sway", "wayland-1", display, none, none, qt643, none);
        row("labwc, Qt 6.8", "labwc:wlroots", wayland, display, none, none, qt68, none);
        // constData() of a null array points to an empty string, so the desktop variable is set
        // but empty here, not unset.
        row("no desktop named, Qt 6.11", none.constData(), wayland, display, none, none, qt611, none);
        row("sway without X11, Qt 6.4.2", "sway", "wayland-1", none, none, none, qt64, none);
        // At 6.8 GNOME itself would get xcb, so a null result shows that the whole name is
        // compared.
        row("a name that holds GNOME", "GNOME-Flashback-like", wayland, display, none, none, qt68, none);
        row("no X11 server", "GNOME", wayland, none, none, none, qt64, none);
        row("an X11 session", "GNOME", none, display, none, none, qt64, none);
        row("the player's choice", "GNOME", wayland, display, "wayland", none, qt64, "wayland");
        // The same session without the argument gets xcb, as in the third row.
        row("-platform given", "KDE", wayland, display, none, "-platform", qt64, none);
    }

    void choice()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, argument);
        QFETCH(QVersionNumber, qt);
        QFETCH(QByteArray, platforms);
        setOrUnset("XDG_CURRENT_DESKTOP", desktop);
        setOrUnset("WAYLAND_DISPLAY", wayland);
        setOrUnset("DISPLAY", display);
        setOrUnset("QT_QPA_PLATFORM", chosen);
        QByteArray program("zurbaty"), value("wayland");
        char *arguments[] = {program.data(), argument.data(), value.data(), nullptr};
        // With an argument the call sees "zurbaty -platform wayland"; otherwise a count of 1 hides
        // the rest.
        ChoosePlatform(argument.isNull() ? 1 : 3, arguments, qt);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platforms.isNull() ? QByteArray() : platforms);
        // A null array equals an empty one in the comparison above; only this tells unset from set
        // to nothing.
        QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), !platforms.isNull());
    }
};

QTEST_GUILESS_MAIN(TestPlatformChoice)

#include "test_platform_choice.moc"
