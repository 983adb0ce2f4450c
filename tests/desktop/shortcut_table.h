// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard layouts a player may type on, and what Ctrl with each letter key must do on
// them: exactly the command at its key, or nothing; and the end-of-game box, which takes no
// command while it is open. Shared by the X11 and Wayland tests, which press the keys by their
// place (evdev key codes) on their own kind of keyboard.
#pragma once

#include "../gui_fixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <functional>
#include <xkbcommon/xkbcommon.h>

struct KeyboardLayouts {
    const char *name;
    const char *layouts;  // as xkb takes them: "ru,us"
    const char *variants; // one for each layout, comma-separated
    int group;            // the layout active: 0 is the first
};

inline const QList<KeyboardLayouts> &shortcutLayouts()
{
    static const QList<KeyboardLayouts> layouts = {
        {"ru(phonetic)", "ru", "phonetic", 0},
        {"ru(phonetic),us", "ru,us", "phonetic,", 0},
        {"bg", "bg", "", 0},
        {"rs", "rs", "", 0},
        {"ua", "ua", "", 0},
        {"by", "by", "", 0},
        {"kz", "kz", "", 0},
        {"ru", "ru", "", 0},
        {"ru,us", "ru,us", "", 0},
        {"us,ru switched to ru", "us,ru", "", 1},
        {"us(dvorak)", "us", "dvorak", 0},
        {"us", "us", "", 0},
    };
    return layouts;
}

// The 26 letter keys by their US letters, and the key right of M, where Dvorak has its V.
inline const QList<std::pair<char, int>> &letterKeys()
{
    static const QList<std::pair<char, int>> keys = {
        {'a', 30}, {'b', 48}, {'c', 46}, {'d', 32}, {'e', 18}, {'f', 33}, {'g', 34}, {'h', 35}, {'i', 23},
        {'j', 36}, {'k', 37}, {'l', 38}, {'m', 50}, {'n', 49}, {'o', 24}, {'p', 25}, {'q', 16}, {'r', 19},
        {'s', 31}, {'t', 20}, {'u', 22}, {'v', 47}, {'w', 17}, {'x', 45}, {'y', 21}, {'z', 44}, {'.', 52},
    };
    return keys;
}

constexpr int KeyQ = 16;

// The key (evdev code) of the US letter.
inline int keyOf(char letter)
{
    for (const auto &[usLetter, key] : letterKeys())
        if (usLetter == letter)
            return key;
    return 0;
}

// What the layouts type on the key (evdev code), by xkbcommon's own reading of them.
inline QString typedBy(const KeyboardLayouts &layouts, int key)
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", layouts.layouts, layouts.variants, ""};
    xkb_keymap *keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    QString text;
    if (keymap) {
        xkb_state *state = xkb_state_new(keymap);
        xkb_state_update_mask(state, 0, 0, 0, 0, 0, xkb_layout_index_t(layouts.group));
        char bytes[16] = {};
        xkb_state_key_get_utf8(state, xkb_keycode_t(key + 8), bytes, sizeof bytes);
        text = QString::fromUtf8(bytes);
        xkb_state_unref(state);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return text;
}

// "i: settings" for each key that must start a command: where the layout types the
// command's Latin letter, or at the US letter's place where it types no Latin letters.
inline QStringList expectedShortcuts(const KeyboardLayouts &layouts)
{
    int latinLetters = 0;
    for (const auto &[usLetter, key] : letterKeys()) {
        const QString typed = typedBy(layouts, key);
        latinLetters += typed.size() == 1 && typed.front() >= u'a' && typed.front() <= u'z';
    }
    const bool latin = latinLetters > 13;
    QStringList result;
    for (const auto &[usLetter, key] : letterKeys()) {
        const QString typed = typedBy(layouts, key);
        const char letter = latin ? (typed.size() == 1 ? typed.front().toLatin1() : 0) : usLetter;
        const char *command = letter == 'i' ? "settings" : letter == 'n' ? "new game" : letter == 'v' ? "exit"
                              : letter == 'p' ? "rules" : nullptr;
        if (command)
            result << QStringLiteral("%1: %2").arg(QLatin1Char(usLetter)).arg(QLatin1String(command));
    }
    return result;
}

// Which of the main window's commands ran, and which keys the program has seen released.
class KeyboardWitness : public CommandWitness {
public:
    KeyboardWitness() { qApp->installEventFilter(this); }

    QList<quint32> released; // xkb keycodes

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && watched->isWindowType())
            released << static_cast<QKeyEvent *>(event)->nativeScanCode();
        return false;
    }
};

// Whether a key's release (by xkb keycode) has reached the window.
class KeyReleaseSeen : public QObject {
public:
    KeyReleaseSeen(QWindow *window, quint32 keycode) : m_window(window), m_keycode(keycode)
    {
        qApp->installEventFilter(this);
    }

    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::KeyRelease
            && static_cast<QKeyEvent *>(event)->nativeScanCode() == m_keycode)
            seen = true;
        return false;
    }

private:
    QWindow *m_window;
    quint32 m_keycode;
};

// Whether the keyboard is on the window: a Shift pressed now by `pressShift` arrives there,
// tried for that long.
inline bool keyboardOn(QWidget *window, const std::function<void()> &pressShift, int milliseconds = 1000)
{
    constexpr quint32 LeftShift = 42 + 8; // as an xkb keycode
    KeyReleaseSeen shift(window->windowHandle(), LeftShift);
    QElapsedTimer since;
    since.start();
    do {
        pressShift();
        if (QTest::qWaitFor([&] { return shift.seen; }, 300))
            return true;
    } while (since.elapsed() < milliseconds);
    return false;
}

// Whether the keyboard stays on the window for as long as a person would notice it go: a
// Shift pressed every so often all that time arrives there, each within its own wait.
inline bool keyboardStaysOn(QWidget *window, const std::function<void()> &pressShift, int milliseconds)
{
    constexpr quint32 LeftShift = 42 + 8;
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < milliseconds) {
        KeyReleaseSeen shift(window->windowHandle(), LeftShift);
        pressShift();
        if (!QTest::qWaitFor([&] { return shift.seen; }, 300))
            return false;
        QTest::qWait(100);
    }
    return true;
}

// Whether the program has seen the release of the US letter's key, so that what the key
// was to do is done by now.
inline bool releaseSeen(const KeyboardWitness &witness, char letter)
{
    return witness.released.contains(quint32(keyOf(letter) + 8)); // xkb keycodes are evdev codes + 8
}

// What a desktop's keyboard does for the table.
struct DesktopKeyboard {
    std::function<void(const KeyboardLayouts &)> setLayouts; // returns once the server has them
    std::function<void(int key)> press;
    std::function<void(int key)> pressWithControl;
    std::function<void(QWidget *window)> focus; // returns once the window has the keyboard
};

// Sets the layouts and returns once the program reads keys with them: Q typed into a line
// edit of its own until it shows the letter the layouts put there.
inline void useLayouts(const DesktopKeyboard &keyboard, const KeyboardLayouts &layouts)
{
    keyboard.setLayouts(layouts);
    const QString wanted = typedBy(layouts, KeyQ);
    QVERIFY(!wanted.isEmpty());
    QLineEdit probe;
    probe.setWindowTitle(QStringLiteral("keyboard probe"));
    probe.show();
    keyboard.focus(&probe);
    if (QTest::currentTestFailed())
        return;
    const bool read = QTest::qWaitFor([&] {
        keyboard.press(KeyQ);
        QTest::qWait(50);
        return probe.text().endsWith(wanted);
    }, 10000);
    QVERIFY2(read, qPrintable(QStringLiteral("%1: typed \"%2\", not \"%3\"").arg(QLatin1String(layouts.name), probe.text(), wanted)));
}

// Ctrl with each letter key, each press seen through to its release: "i: settings" in
// `result` for each key that started a command.
inline void measureShortcuts(const DesktopKeyboard &keyboard, ModalWatcher &watcher, QStringList &result)
{
    KeyboardWitness witness;
    for (const auto &[usLetter, key] : letterKeys()) {
        if (!fmMain->isVisible()) // after Ctrl+V
            fmMain->show();
        keyboard.focus(fmMain);
        if (QTest::currentTestFailed())
            return;
        witness.commands.clear();
        witness.released.clear();
        watcher.onWindow = [](QDialog *window) { window->done(QDialog::Accepted); };
        keyboard.pressWithControl(key);
        // A key that opens a window has its release go to the main window it blocks, which drops it.
        const bool seen = QTest::qWaitFor([&] {
            return witness.released.contains(quint32(key + 8)) || !witness.commands.isEmpty();
        }, 5000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(seen, qPrintable(QStringLiteral("Ctrl+%1 did not arrive").arg(QLatin1Char(usLetter))));
        for (const QString &command : witness.commands)
            result << QStringLiteral("%1: %2").arg(QLatin1Char(usLetter)).arg(command);
    }
}

// The table's rows, for a test's _data function: one "row" column, named by the layouts.
inline void addLayoutRows()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < shortcutLayouts().size(); ++row)
        QTest::newRow(shortcutLayouts()[row].name) << row;
}

// One row of the table, in a program already started: the layouts set, then Ctrl with each
// letter key, which must do exactly what the layouts promise.
inline void verifyShortcutRow(const DesktopKeyboard &keyboard, ModalWatcher &watcher, int row)
{
    const KeyboardLayouts &layouts = shortcutLayouts()[row];
    useLayouts(keyboard, layouts);
    if (QTest::currentTestFailed())
        return;
    QStringList measured;
    measureShortcuts(keyboard, watcher, measured);
    qInfo("%s: %s", layouts.name, qPrintable(measured.join(QStringLiteral(", "))));
    QCOMPARE(measured, expectedShortcuts(layouts));
    QVERIFY(watcher.boxes.isEmpty());
}

// In a game on the human's turn: the human's winning move opens the end-of-game box, and
// Ctrl+N pressed in it, seen through to its release, starts no game.
inline void verifyEndBoxTakesNoCommand(const DesktopKeyboard &keyboard, ModalWatcher &watcher)
{
    cutHeapTo(1);
    int heapWhileBoxOpen = -1;
    watcher.onBox = [&](QMessageBox *box) {
        keyboard.focus(box);
        KeyboardWitness witness;
        keyboard.pressWithControl(keyOf('n'));
        QVERIFY2(QTest::qWaitFor([&] { return releaseSeen(witness, 'n'); }), "Ctrl+N did not arrive");
        heapWhileBoxOpen = witness.commands.isEmpty() ? FigureCount : -1;
    };
    QTest::mouseClick(fmMain->b1, Qt::LeftButton);
    QCOMPARE(watcher.texts(), QStringList{"Человек выиграл!"});
    QCOMPARE(heapWhileBoxOpen, 0);
}
