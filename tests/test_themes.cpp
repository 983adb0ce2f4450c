// SPDX-License-Identifier: GPL-3.0-or-later
// The secondary windows and boxes by keyboard under each platform theme a Debian player can
// get, which Qt picks from the session's variables: none, Qt's GNOME theme, gtk3 (from
// qt6-gtk-platformtheme), Qt's KDE theme, and Plasma's own (plasma-integration). CTest runs
// this program once for each, with the variables such a session gives, on the openbox desktop
// of tests/desktop/desktop.sh; ZURBATY_THEME names the theme it is to find. Keys are pressed
// by their physical keycodes, as a player presses them: each once.
#include "gui_fixture.h"

#include "desktop/fixture_state.h"
#include "desktop/shortcut_table.h"
#include "desktop/x11_focus.h"
#include "picture_box.h"
#include "radio_group.h"

#include <QFile>
#include <QIcon>

namespace {

// X keycodes: evdev codes + 8.
constexpr int Escape = 9, Tab = 23, Return = 36, Space = 65, KeypadEnter = 104, Right = 114;

QString desktopState() { return QString::fromLocal8Bit(qgetenv("ZURBATY_DESKTOP_STATE")); }

// What shows that Qt took the theme: the icon theme it names, and the plugin it loaded, if any.
struct Theme {
    const char *name;
    const char *iconTheme;
    const char *plugin; // a file name among the libraries the process has loaded
};

const Theme themes[] = {
    {"none", "", ""},
    {"gnome", "Adwaita", ""},
    {"gtk3", "Adwaita", "libqgtk3.so"},
    {"kde", "breeze", ""},
    {"plasma", "breeze", "KDEPlasmaPlatformTheme6.so"},
};

bool libraryLoaded(const char *file)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + file);
}

// Where the focus is to be when the key is pressed.
enum class Focus { Opened, NextFigure, StepRule, LosesItem, Defaults };

// What the key must do.
enum class Effect { Closes, StaysOpen, ChoosesKey, ChoosesLosing, RestoresDefaults };

} // namespace

Q_DECLARE_METATYPE(Focus)
Q_DECLARE_METATYPE(Effect)

class TestThemes : public GuiTest {
    Q_OBJECT

    X11Keyboard keyboard;

    bool focus(QWidget *window) { return giveKeyboardTo(keyboard, window); }

    // Presses the key once and waits until the window has seen its release, or has gone.
    void press(QWidget *window, int keycode)
    {
        KeyReleaseSeen release(window->windowHandle(), quint32(keycode));
        keyboard.press(keycode);
        QVERIFY2(QTest::qWaitFor([&] { return release.seen || !window->isVisible(); }, 5000), "the key did not arrive");
    }

    // The key's effect, in the window open now: whether it closed, and the settings it leaves.
    void verifyEffect(QWidget *window, Effect effect)
    {
        const bool closes = effect == Effect::Closes;
        if (closes)
            QVERIFY2(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000), "the window stayed open");
        else
            QTest::qWait(300); // a close would have come by now
        QCOMPARE(window->isVisible(), !closes);
        if (window != fmSettings)
            return;
        QCOMPARE(int(FigureKind), effect == Effect::ChoosesKey ? FigureKey : FigureMatch);
        QCOMPARE(LastMoveRule(), effect == Effect::ChoosesLosing ? 1 : 0);
        QCOMPARE(FirstMover(), 0);
        QCOMPARE(fmSettings->result(), int(closes ? QDialog::Accepted : QDialog::Rejected));
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(keyboard.isOpen(), "no X display");
        const QByteArray wanted = qgetenv("ZURBATY_THEME");
        const Theme *theme = nullptr;
        for (const Theme &each : themes)
            if (wanted == each.name)
                theme = &each;
        QVERIFY2(theme, "ZURBATY_THEME names no theme of the table");
        qInfo("theme %s: icon theme \"%s\"", theme->name, qPrintable(QIcon::themeName()));
        if (*theme->iconTheme)
            QCOMPARE(QIcon::themeName(), QLatin1String(theme->iconTheme));
        else
            QVERIFY(QIcon::themeName() != QLatin1String("Adwaita") && QIcon::themeName() != QLatin1String("breeze"));
        for (const Theme &each : themes)
            if (*each.plugin)
                QCOMPARE(libraryLoaded(each.plugin), &each == theme);
    }

    // Each key once, with the focus where a player has it, in the settings, the rules and About.
    void keysInTheWindows_data()
    {
        QTest::addColumn<Secondary>("window");
        QTest::addColumn<Focus>("where");
        QTest::addColumn<int>("key");
        QTest::addColumn<Effect>("effect");
        const auto row = [](const char *name, Secondary window, Focus where, int key, Effect effect) {
            QTest::newRow(name) << window << where << key << effect;
        };
        row("settings: Enter on the chosen figure", Secondary::Settings, Focus::Opened, Return, Effect::Closes);
        row("settings: keypad Enter on the chosen figure", Secondary::Settings, Focus::Opened, KeypadEnter, Effect::Closes);
        row("settings: Enter on the next figure", Secondary::Settings, Focus::NextFigure, Return, Effect::Closes);
        row("settings: keypad Enter on the next figure", Secondary::Settings, Focus::NextFigure, KeypadEnter, Effect::Closes);
        row("settings: Enter on a radio button", Secondary::Settings, Focus::StepRule, Return, Effect::Closes);
        row("settings: keypad Enter on a radio button", Secondary::Settings, Focus::StepRule, KeypadEnter, Effect::Closes);
        row("settings: Space on the next figure", Secondary::Settings, Focus::NextFigure, Space, Effect::ChoosesKey);
        row("settings: Space on a radio button", Secondary::Settings, Focus::LosesItem, Space, Effect::ChoosesLosing);
        row("settings: Enter on По умолчанию", Secondary::Settings, Focus::Defaults, Return, Effect::RestoresDefaults);
        row("settings: Esc", Secondary::Settings, Focus::Opened, Escape, Effect::StaysOpen);
        row("rules: Enter", Secondary::Rules, Focus::Opened, Return, Effect::StaysOpen);
        row("rules: keypad Enter", Secondary::Rules, Focus::Opened, KeypadEnter, Effect::StaysOpen);
        row("rules: Esc", Secondary::Rules, Focus::Opened, Escape, Effect::StaysOpen);
        row("about: Enter", Secondary::About, Focus::Opened, Return, Effect::Closes);
        row("about: keypad Enter", Secondary::About, Focus::Opened, KeypadEnter, Effect::Closes);
        row("about: Space", Secondary::About, Focus::Opened, Space, Effect::Closes);
        row("about: Esc", Secondary::About, Focus::Opened, Escape, Effect::StaysOpen);
    }

    void keysInTheWindows()
    {
        QFETCH(Secondary, window);
        QFETCH(Focus, where);
        QFETCH(int, key);
        QFETCH(Effect, effect);
        start();
        bool pressed = false;
        whileModal(window, [&] {
            QWidget *const opened = dialogOf(window);
            QVERIFY2(focus(opened), "the window did not get the keyboard");
            switch (where) {
            case Focus::Opened: break;
            case Focus::NextFigure:
                press(opened, Right);
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(fmSettings->imKey));
                break;
            case Focus::StepRule:
                press(opened, Tab);
                QTRY_COMPARE(QApplication::focusWidget(), fmSettings->rgStep->Item(0));
                break;
            case Focus::LosesItem: // where the arrows would also choose it
                fmSettings->rgStep->Item(1)->setFocus(Qt::TabFocusReason);
                QTRY_COMPARE(QApplication::focusWidget(), fmSettings->rgStep->Item(1));
                break;
            case Focus::Defaults:
                QTest::mouseClick(fmSettings->imKey, Qt::LeftButton);
                fmSettings->rgStep->Item(1)->click();
                fmSettings->bbCancel->setFocus(Qt::TabFocusReason);
                QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(fmSettings->bbCancel));
                break;
            }
            if (QTest::currentTestFailed())
                return;
            if (window == Secondary::Settings)
                fmSettings->setResult(QDialog::Rejected); // so that the OK result is seen to be new
            press(opened, key);
            verifyEffect(opened, effect);
            pressed = true;
        });
        QVERIFY(pressed);
    }

    // Tab goes round the settings in their order and comes back to the chosen figure.
    void tabOrderOfTheSettings()
    {
        start();
        QList<QWidget *> visited;
        whileModal(Secondary::Settings, [&] {
            QVERIFY2(focus(fmSettings), "the settings did not get the keyboard");
            visited << QApplication::focusWidget();
            for (int i = 0; i < 5; ++i) {
                press(fmSettings, Tab);
                QTRY_VERIFY(QApplication::focusWidget() != visited.last());
                visited << QApplication::focusWidget();
            }
        });
        const QList<QWidget *> expected = {fmSettings->imMatch, fmSettings->rgStep->Item(0), fmSettings->rgFirst->Item(0),
                                           fmSettings->bbOk, fmSettings->bbCancel, fmSettings->imMatch};
        QCOMPARE(visited, expected);
    }

    // The boxes: a plain "OK", with no picture, that Enter presses; the error box with its
    // stop sign drawn.
    void boxes_data()
    {
        QTest::addColumn<Secondary>("box");
        QTest::addColumn<int>("key");
        QTest::newRow("end of game, Enter") << Secondary::EndOfGameBox << Return;
        QTest::newRow("end of game, keypad Enter") << Secondary::EndOfGameBox << KeypadEnter;
        QTest::newRow("error, Enter") << Secondary::ErrorBox << Return;
    }

    void boxes()
    {
        QFETCH(Secondary, box);
        QFETCH(int, key);
        start();
        QString okText;
        bool okPicture = true;
        qsizetype iconPixels = 0;
        bool closed = false;
        watcher->onBox = [&](QMessageBox *shown) {
            QAbstractButton *ok = shown->button(QMessageBox::Ok);
            okText = ok->text();
            okPicture = !ok->icon().isNull();
            const QImage icon = shown->iconPixmap().toImage();
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    iconPixels += qAlpha(icon.pixel(x, y)) > 0;
            QVERIFY2(focus(shown), "the box did not get the keyboard");
            press(shown, key);
            closed = QTest::qWaitFor([&] { return !shown->isVisible(); }, 2000);
        };
        openSecondary(box);
        QTRY_COMPARE(watcher->boxes.size(), 1);
        QCOMPARE(okText, QStringLiteral("OK"));
        QVERIFY(!okPicture);
        if (box == Secondary::ErrorBox)
            QVERIFY2(iconPixels > 100, qPrintable(QStringLiteral("the stop sign has %1 pixels drawn").arg(iconPixels)));
        QVERIFY2(closed, "the key did not end the box");
    }
};

int main(int argc, char *argv[])
{
    if (!useX11Desktop(desktopState()))
        return 1;
    QApplication application(argc, argv);
    TestThemes test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_themes.moc"
