// SPDX-License-Identifier: GPL-3.0-or-later
// GNOME Shell through the tests' driver extension (gnome-shell/driver.js), called by the
// shell's Eval; KWin through its scripting, whose scripts report back over D-Bus, and the
// fake input protocol on a Wayland connection of the test's own.
#include "session_desktop.h"

#include "fake-input-client.h"
#include "fixture_state.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QSettings>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// KWin places windows in logical pixels, at halves too (507.5), which QJsonValue::toInt()
// would read as 0.
int pixelsOf(const QJsonValue &value) { return qRound(value.toDouble()); }

QRect rectOf(const QJsonValue &value)
{
    const QJsonArray numbers = value.toArray();
    return QRect(pixelsOf(numbers.at(0)), pixelsOf(numbers.at(1)), pixelsOf(numbers.at(2)), pixelsOf(numbers.at(3)));
}

// The window of that title among the desktop's answer, which lists the program's windows in
// their stacking order with the keys both desktops' drivers give.
ShownWindow shownWindowOf(const QJsonArray &windows, const QString &title)
{
    // Stays with found false when no title matches, so a caller has to look at found before it
    // uses the other fields.
    ShownWindow shown;
    // The loop goes on after a match, so of two windows with one title the later in the list wins,
    // which is the upper one where the list runs from bottom to top, as KWin's script sorts it.
    for (int position = 0; position < windows.size(); ++position) {
        const QJsonObject window = windows.at(position).toObject();
        if (window.value(QLatin1String("title")).toString() != title)
            continue;
        shown.found = true;
        shown.title = title;
        shown.frame = rectOf(window.value(QLatin1String("frame")));
        shown.titleBar = pixelsOf(window.value(QLatin1String("titleBar")));
        shown.focused = window.value(QLatin1String("focused")).toBool();
        shown.minimised = window.value(QLatin1String("minimized")).toBool();
        shown.canMinimise = window.value(QLatin1String("canMinimize")).toBool();
        shown.canMaximise = window.value(QLatin1String("canMaximize")).toBool();
        shown.canClose = window.value(QLatin1String("canClose")).toBool();
        // An index into this very array, counting the program's windows only. Both window()
        // methods use it to fetch the same entry again for the keys that differ between the
        // desktops.
        shown.stackPosition = position;
    }
    return shown;
}

// Turns each request into one JavaScript expression that callDriver() has the shell evaluate, and
// keeps no state of its own. A failed call comes back as a null value, which the methods read as
// no windows, false or 0, so a failure shows up as a warning and a negative answer rather than an
// error.
class GnomeShell : public SessionDesktop {
public:
    QString name() const override { return QStringLiteral("gnome"); }

    ShownWindow window(const QString &title) override
    {
        const QJsonArray windows = callDriver(QStringLiteral("windows(%1)").arg(pid())).toArray();
        ShownWindow shown = shownWindowOf(windows, title);
        if (shown.found) {
            const QJsonObject window = windows.at(shown.stackPosition).toObject();
            shown.application = window.value(QLatin1String("app")).toString();
            shown.titleWidth = pixelsOf(window.value(QLatin1String("titleWidth")));
        }
        return shown;
    }

    // One name for each entry the driver lists, in its order; repeated names are not filtered
    // here, as KWin's version does.
    QStringList applications() override
    {
        QStringList names;
        for (const QJsonValue name : callDriver(QStringLiteral("appsOf(%1)").arg(pid())).toArray())
            names << name.toString();
        return names;
    }

    void key(int evdevCode, bool pressed) override
    {
        callDriver(QStringLiteral("key(%1, %2)").arg(evdevCode).arg(pressed ? "true" : "false"));
    }

    void click(QPoint point) override { callDriver(QStringLiteral("click(%1, %2)").arg(point.x()).arg(point.y())); }

    bool activate(const QString &title) override
    {
        return callDriver(QStringLiteral("activate(%1, %2)").arg(pid()).arg(quoted(title))).toBool();
    }

    bool minimise(const QString &title) override
    {
        return callDriver(QStringLiteral("minimize(%1, %2)").arg(pid()).arg(quoted(title))).toBool();
    }

    bool setLayouts(const char *layouts, const char *variants, int group) override
    {
        // Two steps: the driver has to accept the layouts, and then keymapSet() is asked again and
        // again for up to 5 seconds. Without the wait, a key sent straight after this call could
        // still be read under the former keymap. When the first step answers false, the wait is
        // skipped.
        return callDriver(QStringLiteral("setLayouts(%1, %2, %3)")
                              .arg(quoted(QLatin1String(layouts)), quoted(QLatin1String(variants)))
                              .arg(group))
                   .toBool()
               && QTest::qWaitFor([&] { return callDriver(QStringLiteral("keymapSet()")).toBool(); }, 5000);
    }

    // The shell's screenshot service answers a caller that owns an allowed name, or any
    // caller in unsafe mode, which the driver turns on.
    void screenshot(const QString &path) override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
                                                           QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"));
        // The arguments are the cursor, the flash and the file name: neither the pointer nor the
        // flash effect is wanted in a picture. The shell writes the file itself, so the path has
        // to make sense to its process too.
        call << false << false << path;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qWarning("no screenshot: %s", qPrintable(reply.errorMessage()));
    }

    qint64 firstShownAt(qint64 pid) override
    {
        return qint64(callDriver(QStringLiteral("firstFrame(%1)").arg(pid)).toDouble());
    }

private:
    static qint64 pid() { return QCoreApplication::applicationPid(); }

    // Makes a JavaScript string literal, quotes included, by writing the text as a one-element
    // JSON array and cutting off the brackets: a"b becomes ["a\"b"] and then "a\"b". The escaping
    // keeps a quote or backslash in a title from ending the literal early in the expression it is
    // put into.
    static QString quoted(const QString &text)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }

    // What zurbatyDriver.CALL answers: a JSON text read, or true or false.
    QJsonValue callDriver(const QString &call)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                              QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"));
        message << QStringLiteral("zurbatyDriver.") + call;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
        // Eval answers a pair: whether the expression ran, and its value or the error as text. An
        // expression that throws therefore still arrives as an ordinary reply, and only the first
        // of the pair tells it from a success.
        const QList<QVariant> answer = reply.arguments();
        if (reply.type() != QDBusMessage::ReplyMessage || answer.size() != 2 || !answer[0].toBool()) {
            qWarning("GNOME Shell: %s: %s %s", qPrintable(call), qPrintable(reply.errorMessage()),
                     answer.size() == 2 ? qPrintable(answer[1].toString()) : "");
            return QJsonValue();
        }
        // Eval answers the value as JSON: true, or a string that holds JSON of its own.
        const QJsonValue value = QJsonDocument::fromJson("[" + answer[1].toString().toUtf8() + "]").array().at(0);
        if (!value.isString())
            return value;
        // Here the value was a string, so it is parsed a second time. Text that holds an array
        // gives that array; anything else is taken as an object, and is an empty one if the text
        // holds none. Numbers and booleans have already been returned above.
        const QJsonDocument inner = QJsonDocument::fromJson(value.toString().toUtf8());
        return inner.isArray() ? QJsonValue(inner.array()) : QJsonValue(inner.object());
    }
};

// Where KWin's scripts send their answers: this process's own name on the session bus.
constexpr char ReportService[] = "org.zurbaty.Tests";

} // namespace

// The receiving end for the callDBus() calls in KWin's scripts; each call adds one text to the
// list. The interface name has to equal ReportService, because the scripts use that one constant
// as both service and interface. Only slots marked Q_SCRIPTABLE are exported, as the objects are
// registered with ExportScriptableSlots.
class ScriptReports : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zurbaty.Tests")

public:
    QStringList received;

public slots:
    Q_SCRIPTABLE void Report(const QString &text) { received << text; }
};

namespace {

// Collects what the compositor announces during one roundtrip. input stays null if the fake input
// interface is not offered, or only in a version below 4, the one that brought key events;
// KWin::isOpen() then says false.
struct FakeInputRegistry {
    org_kde_kwin_fake_input *input = nullptr;

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
    {
        auto *found = static_cast<FakeInputRegistry *>(data);
        if (qstrcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
            found->input = static_cast<org_kde_kwin_fake_input *>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
    // Does nothing, but has to be there: libwayland aborts when an event arrives for which the
    // listener has no function.
    static void globalRemove(void *, wl_registry *, uint32_t) {}
};

const wl_registry_listener fakeInputListener = {FakeInputRegistry::global, FakeInputRegistry::globalRemove};

// Asks and steers windows through scripts, and sends keys and clicks over its own Wayland
// connection. key() and click() use m_input unchecked, so an object may be used only once isOpen()
// has said true, which SessionDesktop::open() sees to.
class KWin : public SessionDesktop {
public:
    explicit KWin(const QString &state) : m_state(state)
    {
        // The socket's name comes from the session's variables as the fixture wrote them, not from
        // this process's own environment.
        QByteArray socket;
        for (const auto &[name, value] : sessionEnvironment(state))
            if (name == "WAYLAND_DISPLAY")
                socket = value;
        m_display = wl_display_connect(socket.constData());
        if (m_display) {
            wl_registry *registry = wl_display_get_registry(m_display);
            FakeInputRegistry found;
            // The listener gets a pointer to the local found, so the registry has to be destroyed
            // before the constructor leaves this block. The input object bound through it is a
            // proxy of its own and lives on.
            wl_registry_add_listener(registry, &fakeInputListener, &found);
            // The announcements arrive only while events are dispatched: the roundtrip sends the
            // request and waits until the compositor has answered it, and by then found.input is
            // set if it ever will be.
            wl_display_roundtrip(m_display);
            wl_registry_destroy(registry);
            m_input = found.input;
        }
        if (m_input)
            org_kde_kwin_fake_input_authenticate(m_input, "zurbaty tests", "to play the game as a person does");
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.registerService(QLatin1String(ReportService));
        bus.registerObject(QStringLiteral("/Report"), &m_reports, QDBusConnection::ExportScriptableSlots);
        // A second object with a list of its own: runScript() clears the first list before each
        // script, which would lose the reports of new windows if they went there too.
        bus.registerObject(QStringLiteral("/Shown"), &m_shown, QDBusConnection::ExportScriptableSlots);
        // KWin writes titles in the font its settings name, the fixture's.
        m_titleFont.fromString(QSettings(state + QStringLiteral("/home/.config/kdeglobals"), QSettings::IniFormat)
                                   .value(QStringLiteral("WM/activeFont")).toStringList().join(QLatin1Char(',')));
    }

    ~KWin() override
    {
        // The watching script belongs to KWin and would stay loaded after this object, calling a
        // receiver that is gone.
        if (m_watching)
            scripting(QStringLiteral("unloadScript"), {QStringLiteral("zurbaty-tests-shown")});
        // Before the disconnect below, because the input object is a proxy that lives on that
        // connection.
        if (m_input)
            org_kde_kwin_fake_input_destroy(m_input);
        if (m_display)
            wl_display_disconnect(m_display);
    }

    bool isOpen() const { return m_input != nullptr; }

    QString name() const override { return QStringLiteral("kde"); }

    ShownWindow window(const QString &title) override
    {
        const QJsonArray windows = QJsonDocument::fromJson(runScript(QStringLiteral(R"(
            report(windows().sort(function (a, b) { return a.stackingOrder - b.stackingOrder; }).map(function (w) {
                var f = w.frameGeometry, c = w.clientGeometry; // KWin 6 only
                return { title: w.caption, frame: [f.x, f.y, f.width, f.height], titleBar: c ? c.y - f.y : 0,
                         focused: w.active, minimized: w.minimized, canMinimize: w.minimizable,
                         canMaximize: w.maximizable, canClose: w.closeable, desktopFile: w.desktopFileName,
                         windowClass: w.resourceClass };
            }));)")).toUtf8()).array();
        // With no report the text is empty, parses to an empty array and gives a window that is
        // not found.
        ShownWindow shown = shownWindowOf(windows, title);
        if (shown.found) {
            shown.application = applicationOf(windows.at(shown.stackPosition).toObject());
            // The scripts give no width for the title's text, so it is measured here in the font
            // that KWin's settings name.
            shown.titleWidth = QFontMetrics(m_titleFont).horizontalAdvance(title);
        }
        return shown;
    }

    // Several windows of one application give its name once, in the order in which KWin lists the
    // windows.
    QStringList applications() override
    {
        const QJsonArray windows = QJsonDocument::fromJson(runScript(QStringLiteral(R"(
            report(windows().map(function (w) { return { desktopFile: w.desktopFileName, windowClass: w.resourceClass }; }));)"))
                                                               .toUtf8()).array();
        QStringList names;
        for (const QJsonValue window : windows)
            if (!names.contains(applicationOf(window.toObject())))
                names << applicationOf(window.toObject());
        return names;
    }

    void key(int evdevCode, bool pressed) override
    {
        org_kde_kwin_fake_input_keyboard_key(m_input, evdevCode, pressed ? 1 : 0);
        // Wayland requests are buffered; the roundtrip sends this one and waits until KWin has
        // dealt with it, so keys keep their order and a press is not left behind in the buffer.
        wl_display_roundtrip(m_display);
    }

    void click(QPoint point) override
    {
        constexpr unsigned ButtonLeft = 0x110;
        // The pointer has to be moved first, since a button event carries no position and goes to
        // whatever lies under the pointer. Coordinates are 24.8 fixed point: 100 is sent as 25600.
        org_kde_kwin_fake_input_pointer_motion_absolute(m_input, wl_fixed_from_int(point.x()), wl_fixed_from_int(point.y()));
        org_kde_kwin_fake_input_button(m_input, ButtonLeft, 1);
        org_kde_kwin_fake_input_button(m_input, ButtonLeft, 0);
        wl_display_roundtrip(m_display);
    }

    bool activate(const QString &title) override
    {
        // KWin 6 has windowList and activeWindow, KWin 5 clientList and activeClient, so the
        // presence of the one decides which property is set. A title that is not found still
        // reports false, which spares the caller runScript()'s full wait; the comparison is with
        // the JSON text of the boolean.
        return runScript(QStringLiteral(R"(
            var w = windowTitled(%1);
            if (w) {
                w.minimized = false; // as the task manager does for a minimised window
                if (workspace.windowList) workspace.activeWindow = w; else workspace.activeClient = w;
            }
            report(!!w);)").arg(quoted(title))) == QLatin1String("true");
    }

    bool minimise(const QString &title) override
    {
        return runScript(QStringLiteral(R"(
            var w = windowTitled(%1);
            if (w) w.minimized = true;
            report(!!w);)").arg(quoted(title))) == QLatin1String("true");
    }

    // As the keyboard settings do: KWin reads its layouts again when told, and then offers
    // to switch between them, when there are two or more.
    bool setLayouts(const char *layouts, const char *variants, int group) override
    {
        QFile settings(m_state + QStringLiteral("/home/.config/kxkbrc"));
        if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || settings.write(QByteArray("[Layout]\nUse=true\nLayoutList=") + layouts + "\nVariantList=" + variants + "\n") < 0)
            return false;
        // Closing flushes the file, and it has to come before both notices below, as KWin reads
        // the file when it gets one of them.
        settings.close();
        // KWin 6.6 and before reload on the keyboard settings' signal; KWin 6.7 on the notice
        // that KConfig sends of a changed file, naming its groups and keys.
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.send(QDBusMessage::createSignal(QStringLiteral("/Layouts"), QStringLiteral("org.kde.keyboard"), QStringLiteral("reloadConfig")));
        using ChangedKeys = QMap<QString, QByteArrayList>;
        // Qt D-Bus can send a type of one's own inside a QVariant only once it is registered, and
        // the map needs the registration of its value type as well.
        qDBusRegisterMetaType<QByteArrayList>();
        qDBusRegisterMetaType<ChangedKeys>();
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/kxkbrc"), QStringLiteral("org.kde.kconfig.notify"),
                                                          QStringLiteral("ConfigChanged"));
        changed << QVariant::fromValue(ChangedKeys{{QStringLiteral("Layout"), {"Use", "LayoutList", "VariantList"}}});
        bus.send(changed);
        // A single layout, such as "us", leaves nothing to switch to, so group is not looked at.
        // With "us,ru" the code goes on and asks for the layout that group names.
        if (!QByteArray(layouts).contains(','))
            return true;
        QDBusMessage choose = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Layouts"),
                                                             QStringLiteral("org.kde.KeyboardLayouts"), QStringLiteral("setLayout"));
        choose << uint(group);
        // The notices are signals and bring no answer, so KWin may not have read the new layouts
        // yet. The same call is repeated until KWin answers true or 5 seconds have passed.
        return QTest::qWaitFor([&] {
            const QDBusMessage reply = bus.call(choose);
            return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() && reply.arguments()[0].toBool();
        }, 5000);
    }

    // KWin answers the picture's layout and then writes its pixels into a pipe. KWin 6
    // composites without a GPU by QPainter only, and has no screenshot interface then.
    void screenshot(const QString &path) override
    {
        int ends[2];
        // O_CLOEXEC keeps both ends out of programs that this process starts; a writing end
        // inherited there would hold the pipe open.
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        QDBusMessage reply;
        {
            // The call lives in a block of its own so that its copy of the writing end is closed
            // before the reading starts. Were it still open, and fewer bytes came than announced,
            // the read below would wait for ever instead of returning 0.
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                               QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureArea"));
            // The windows in question belong to this very process, the caller, so they have to
            // stay in the picture.
            const QVariantMap options = {{QStringLiteral("hide-caller-windows"), false}};
            // The types are part of the D-Bus signature: x and y are signed, width and height
            // unsigned, hence the u. The area starts at the desktop's top left corner.
            call << 0 << 0 << 1280u << 1024u << options << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
            close(ends[1]); // the call holds a copy of its own, gone with it
            reply = QDBusConnection::sessionBus().call(call);
        }
        QByteArray pixels;
        QVariantMap layout;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            layout = qdbus_cast<QVariantMap>(reply.arguments().first());
            // The stride is a line's length in bytes, padding included, so a stride of 5120 and a
            // height of 1024 make 5242880 bytes. The product is taken in qsizetype, as the first
            // factor is widened before the multiplication.
            pixels.resize(qsizetype(layout.value(QStringLiteral("stride")).toUInt()) * layout.value(QStringLiteral("height")).toUInt());
            qsizetype got = 0;
            while (got < pixels.size()) {
                // A pipe hands over a large picture in pieces, so each read goes on where the last
                // one ended. 0 means that the writing end is closed, and a negative value an
                // error; both end the loop.
                const ssize_t read = ::read(ends[0], pixels.data() + got, size_t(pixels.size() - got));
                if (read <= 0)
                    break;
                got += read;
            }
            // Cuts off the part that was never filled, so that the size check below notices an
            // incomplete picture.
            pixels.truncate(got);
        }
        close(ends[0]);
        // QImage does not copy these bytes: pixels has to stay alive and unchanged until the image
        // is saved. KWin gives the format as a number of QImage::Format.
        const QImage image(reinterpret_cast<const uchar *>(pixels.constData()), layout.value(QStringLiteral("width")).toInt(),
                           layout.value(QStringLiteral("height")).toInt(), layout.value(QStringLiteral("stride")).toInt(),
                           QImage::Format(layout.value(QStringLiteral("format")).toInt()));
        if (pixels.isEmpty() || pixels.size() < image.sizeInBytes() || !image.save(path))
            qWarning("no screenshot: %s", qPrintable(reply.errorMessage()));
    }

    // The time of a process's first reported window, or 0 while there is none. The first call
    // loads the watching script, which hears only of windows added after that, so it has to be
    // made before the program in question starts. Reports are taken in by the event loop, so a
    // caller that asks repeatedly has to let it run in between.
    qint64 firstShownAt(qint64 pid) override
    {
        if (!m_watching)
            watchNewWindows();
        // The first report of that process counts, in the order of arrival. The script's
        // milliseconds become microseconds: "4321 1700000000123" gives 1700000000123000 for
        // process 4321.
        for (const QString &report : std::as_const(m_shown.received)) // "PID MILLISECONDS"
            if (const QStringList fields = report.split(QLatin1Char(' ')); fields.value(0).toLongLong() == pid)
                return fields.value(1).toLongLong() * 1000;
        return 0;
    }

private:
    static QString quoted(const QString &text)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }

    // A script that stays loaded and reports each new window once KWin has its first content
    // to draw.
    void watchNewWindows()
    {
        // A file apart from script.js, which runScript() writes anew for each of its scripts.
        const QString path = m_state + QStringLiteral("/watch.js");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(QStringLiteral(R"(
                function shown(w) { callDBus("%1", "/Shown", "%1", "Report", w.pid + " " + Date.now()); }
                (workspace.windowAdded || workspace.clientAdded).connect(function (w) {
                    // A Wayland window arrives with its content; KWin 5 tells no readyForPainting.
                    if (w.readyForPainting === true || (w.readyForPainting === undefined && !w.windowId)) {
                        shown(w);
                        return;
                    }
                    var told = false;
                    (w.readyForPaintingChanged || w.windowShown).connect(function () {
                        if (!told)
                            shown(w);
                        told = true;
                    });
                });
            )").arg(QLatin1String(ReportService)).toUtf8()) < 0)
            return;
        file.close();
        scripting(QStringLiteral("loadScript"), {path, QStringLiteral("zurbaty-tests-shown")});
        scripting(QStringLiteral("start"), {});
        // Set only after the file was written: if that fails, the next firstShownAt() tries again.
        // Once set, it keeps a second copy from being loaded and tells the destructor to unload
        // this one.
        m_watching = true;
    }

    // The menu entry a window belongs to: the one its desktop file name names, or on X11 the
    // one whose StartupWMClass is its class, as Plasma's task manager matches them.
    static QString applicationOf(const QJsonObject &window)
    {
        const QString desktopFile = window.value(QLatin1String("desktopFile")).toString();
        // completeBaseName() takes off the last suffix only, so org.example.app.desktop gives
        // org.example.app, where baseName() would stop at org.
        const QString entry = QFileInfo(QStringLiteral(ZURBATY_DESKTOP_ENTRY)).completeBaseName();
        if (desktopFile == entry)
            return menuEntryValue("Name");
        if (desktopFile.isEmpty()
            && window.value(QLatin1String("windowClass")).toString().compare(menuEntryValue("StartupWMClass"), Qt::CaseInsensitive) == 0)
            return menuEntryValue("Name");
        // A window that matches the menu entry in neither way gives its own desktop file name or
        // class, so a failed comparison in a test shows what the window did claim to be.
        return desktopFile.isEmpty() ? window.value(QLatin1String("windowClass")).toString() : desktopFile;
    }

    // Runs the body as a KWin script, with windows() (the program's, by its PID), windowTitled()
    // and report(value); what it reported, as JSON.
    QString runScript(const QString &body)
    {
        // The body is appended after the arg() calls, so a percent sign in it, from a title for
        // instance, is not taken for a placeholder. windowTitled() gives undefined when no window
        // has the title, which the scripts test for.
        const QString script = QStringLiteral(R"(
            function windows() {
                var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
                return all.filter(function (w) { return w.pid === %1; });
            }
            function windowTitled(title) { return windows().filter(function (w) { return w.caption === title; })[0]; }
            function report(value) { callDBus("%2", "/Report", "%2", "Report", JSON.stringify(value)); }
        )").arg(QCoreApplication::applicationPid()).arg(QLatin1String(ReportService)) + body;
        const QString path = m_state + QStringLiteral("/script.js");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script.toUtf8()) < 0)
            return {};
        file.close();
        // A name of its own for each run, so that a script is never taken for an earlier one that
        // KWin still has loaded.
        const QString plugin = QStringLiteral("zurbaty-tests-%1").arg(++m_scripts);
        // Has to come before the script is loaded: the wait below ends as soon as the list holds
        // something, and a leftover answer would pass for this script's.
        m_reports.received.clear();
        scripting(QStringLiteral("loadScript"), {path, plugin});
        // Loading only registers the script; start makes KWin run it. Its report comes back as a
        // separate D-Bus call to this process, which is why the wait below has to keep the event
        // loop running.
        scripting(QStringLiteral("start"), {});
        static_cast<void>(QTest::qWaitFor([&] { return !m_reports.received.isEmpty(); }, 5000)); // looked at below
        scripting(QStringLiteral("unloadScript"), {plugin});
        if (m_reports.received.isEmpty()) {
            qWarning("KWin: no report from %s", qPrintable(body));
            return {};
        }
        return m_reports.received.first();
    }

    // Blocks until KWin replies. The callers here drop the reply, so a script that fails to load
    // or run is noticed in runScript() only by its missing report.
    static QDBusMessage scripting(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                                           QStringLiteral("org.kde.kwin.Scripting"), method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call);
    }

    QString m_state;
    wl_display *m_display = nullptr;
    org_kde_kwin_fake_input *m_input = nullptr;
    // The answers to runScript(), emptied before each script.
    ScriptReports m_reports;
    // The lines "PID MILLISECONDS" from the watching script, kept for the object's whole life so
    // that a later firstShownAt() still finds them.
    ScriptReports m_shown;
    bool m_watching = false;
    // Read from kdeglobals in the constructor. QSettings splits the font's description at its
    // commas into a list, so it is joined again before QFont reads it.
    QFont m_titleFont;
    int m_scripts = 0;
};

} // namespace

// The menu entry's key, as the test's build wrote it.
QString menuEntryValue(const char *key)
{
    // Gives the value of the first line that starts with the key and an equals sign. That sign is
    // part of the comparison, so "Name" does not match "Name[ru]=..."; for "Name=Game" the text
    // from position 5 on is returned. The result is empty if the file cannot be opened or has no
    // such line.
    QFile entry(QStringLiteral(ZURBATY_DESKTOP_ENTRY));
    if (entry.open(QIODevice::ReadOnly))
        for (const QByteArray &line : entry.readAll().split('\n'))
            if (line.startsWith(QByteArray(key) + '='))
                return QString::fromUtf8(line.mid(qstrlen(key) + 1));
    return {};
}

// Picks the driver by the line in the state folder's file "desktop", with the same words that
// name() gives back. The caller owns the result and has to expect null: for a missing or different
// name, and for a KDE session whose fake input could not be reached.
std::unique_ptr<SessionDesktop> SessionDesktop::open(const QString &state)
{
    const QString desktop = stateLine(state, QStringLiteral("desktop"));
    if (desktop == QLatin1String("gnome"))
        return std::make_unique<GnomeShell>();
    if (desktop == QLatin1String("kde")) {
        // The constructor cannot report a failure itself, so the object is built first and asked
        // afterwards; if it is not open, it is destroyed here and null is returned.
        auto kwin = std::make_unique<KWin>(state);
        if (kwin->isOpen())
            return kwin;
    }
    return nullptr;
}

#include "session_desktop.moc"
