// SPDX-License-Identifier: GPL-3.0-or-later
// A session manager speaking XSMP, as the X Consortium's "X Session Management Protocol"
// describes the manager's part, through libSM's manager side.
#include "xsmp_manager.h"

#include <QByteArray>
#include <QFile>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <utility>

// After Qt's headers: libICE defines Bool, Status, True and False as macros.
#include <X11/SM/SMlib.h>

// Runs the manager's side of XSMP inside Qt's event loop: socket notifiers call accept() for a new
// connection and process() for bytes on an accepted one, and process() lets libICE decode them and
// call back into XsmpCallbacks. A Client joins the three layers: the ICE connection exists from
// accept(), while the libSM one is null until the program has set up XSMP. The callbacks keep the
// state of the save in the Client and append to the manager's m_events. A closed Client stays in
// m_clients until the manager is destroyed, so code that walks the list checks `closed` before
// touching the connection.
struct XsmpManager::Client {
    XsmpManager *manager;
    IceConn ice;
    SmsConn sms = nullptr;
    QSocketNotifier *notifier = nullptr;
    bool registered = false;
    bool closed = false; // the connection is closed, or goes at the end of its processing
    enum class Save { None, Checkpoint, Shutdown } saving = Save::None; // asked, not yet done
    bool shutdownWanted = false; // to be asked once the save in progress is done
    bool cancelled = false;      // cancelled the session's end
};

namespace {

// Only programs on this machine, through the socket's folder, reach the manager: libICE names
// such a program's connection "local/HOST" (1.0) or "unix/HOST" (1.1).
Bool onlyLocal(char *hostname)
{
    // The slash is part of the comparison: "local/box" passes, "localhost/box" and "tcp/box" do
    // not, and a null name is refused.
    return hostname && (std::strncmp(hostname, "local/", 6) == 0 || std::strncmp(hostname, "unix/", 5) == 0);
}

// libICE's and libSM's own handlers end the process on a broken connection: the broken
// connection is ended here instead, where its processing says so.
void keepGoingOnIoError(IceConn) {}
void keepGoingOnSmsError(SmsConn, Bool, int, unsigned long, int, int, SmPointer) {}

} // namespace

// Static functions, since libSM takes plain C function pointers; as the manager's friend, the
// struct reaches its private Client and m_events.
struct XsmpCallbacks {
    using Client = XsmpManager::Client;

    // libSM takes one manager's data for the process: a new program's connection tells which
    // manager it reached.
    static inline QList<XsmpManager *> managers;

    // The data is the Client that newClient stored beside each callback.
    static Client *of(SmPointer data) { return static_cast<Client *>(data); }

    // Call only while no save is in progress and `sms` is set. The state is changed before the
    // message goes out, so the answer finds Shutdown in `saving`.
    static void askToShutDown(Client *client)
    {
        client->shutdownWanted = false;
        client->saving = Client::Save::Shutdown;
        client->manager->m_events << QStringLiteral("save-yourself-shutdown");
        SmsSaveYourself(client->sms, SmSaveGlobal, True, SmInteractStyleAny, False);
    }

    // An id the program brings from an earlier session is dropped unread, so each registration
    // gets a new one. The callback owns both strings and frees them with free(), which also
    // accepts the null of a program without an earlier id.
    static Status registerClient(SmsConn sms, SmPointer data, char *previousId)
    {
        std::free(previousId);
        char *id = SmsGenerateClientID(sms);
        if (!id)
            return 0;
        const Status replied = SmsRegisterClientReply(sms, id);
        std::free(id);
        if (!replied)
            return 0;
        of(data)->registered = true;
        // The save opened here is a Checkpoint; an endSession() that comes before it is done only
        // sets shutdownWanted.
        of(data)->manager->m_events << QStringLiteral("registered");
        // The protocol asks this of a manager for a program new to the session.
        of(data)->saving = Client::Save::Checkpoint;
        SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
        return 1;
    }

    // Permission is given at once, whatever the other programs are doing.
    static void interactRequest(SmsConn sms, SmPointer data, int)
    {
        of(data)->manager->m_events << QStringLiteral("interact-request");
        SmsInteract(sms);
    }

    static void interactDone(SmsConn, SmPointer data, Bool cancelShutdown)
    {
        of(data)->manager->m_events << QStringLiteral("interact-done");
        if (cancelShutdown) {
            // Remembered for saveYourselfDone: the program still reports its save as done after
            // cancelling, and this flag then keeps it from being told to die.
            of(data)->cancelled = true;
            of(data)->manager->m_events << QStringLiteral("shutdown-cancelled");
        }
    }

    // Only recorded: no save is started by it.
    static void saveYourselfRequest(SmsConn, SmPointer data, int, Bool, int, Bool, Bool)
    {
        of(data)->manager->m_events << QStringLiteral("save-yourself-request");
    }

    // Granted at once, without waiting for other programs. `saving` is left alone, so the
    // save-yourself-done that follows is still matched to the save that began it.
    static void saveYourselfPhase2Request(SmsConn sms, SmPointer data)
    {
        of(data)->manager->m_events << QStringLiteral("save-yourself-phase2-request");
        SmsSaveYourselfPhase2(sms);
    }

    static void saveYourselfDone(SmsConn sms, SmPointer data, Bool success)
    {
        Client *client = of(data);
        client->manager->m_events << (success ? QStringLiteral("save-yourself-done") : QStringLiteral("save-yourself-failed"));
        // Cleared before the branches, because askToShutDown sets it again. With endSession()
        // called during the first save, the answers run: Checkpoint done, save complete, shutdown
        // asked; then Shutdown done, die.
        const Client::Save done = std::exchange(client->saving, Client::Save::None);
        if (done == Client::Save::Checkpoint) {
            SmsSaveComplete(sms);
            if (client->shutdownWanted)
                askToShutDown(client);
        } else if (done == Client::Save::Shutdown && success && !client->cancelled) {
            client->manager->m_events << QStringLiteral("die");
            SmsDie(sms);
        }
    }

    static void closeConnection(SmsConn sms, SmPointer data, int count, char **reasons)
    {
        SmFreeReasons(count, reasons);
        Client *client = of(data);
        client->manager->m_events << QStringLiteral("closed");
        // Fetched before SmsCleanUp, which frees the libSM connection it is read from.
        IceConn ice = SmsGetIceConnection(sms);
        SmsCleanUp(sms);
        // Null from here on, so that neither process() nor the destructor cleans it up a second
        // time.
        client->sms = nullptr;
        client->notifier->setEnabled(false);
        // Without negotiation the close does not wait for the other side's agreement.
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice); // freed once its processing returns
        client->closed = true;
    }

    // The values are not kept, but libSM hands over their ownership: each property is freed, then
    // the array that held them.
    static void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
    {
        for (int i = 0; i < count; ++i)
            SmFreeProperty(properties[i]);
        std::free(properties);
    }

    static void deleteProperties(SmsConn, SmPointer, int count, char **names)
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }

    // Answers with an empty list, in keeping with setProperties, which stores nothing.
    static void getProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

    // A program has set up XSMP on a connection that the manager accepted.
    static Status newClient(SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
    {
        const IceConn ice = SmsGetIceConnection(sms);
        Client *client = nullptr;
        // There is no break, so within a manager the last match wins. That matters because closed
        // Clients keep their old pointer, and libICE may get the same address for a newer
        // connection, which stands later in the list.
        for (XsmpManager *manager : std::as_const(managers))
            for (Client *connected : std::as_const(manager->m_clients))
                if (connected->ice == ice)
                    client = connected;
        // Zero makes libSM refuse the program.
        if (!client)
            return 0;
        client->sms = sms;
        std::memset(callbacks, 0, sizeof *callbacks);
        callbacks->register_client = {registerClient, client};
        callbacks->interact_request = {interactRequest, client};
        callbacks->interact_done = {interactDone, client};
        callbacks->save_yourself_request = {saveYourselfRequest, client};
        callbacks->save_yourself_phase2_request = {saveYourselfPhase2Request, client};
        callbacks->save_yourself_done = {saveYourselfDone, client};
        callbacks->close_connection = {closeConnection, client};
        callbacks->set_properties = {setProperties, client};
        callbacks->delete_properties = {deleteProperties, client};
        callbacks->get_properties = {getProperties, client};
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
                | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
                | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
                | SmsGetPropertiesProcMask;
        return 1;
    }
};

XsmpManager::XsmpManager(const QString &path)
{
    // Done once for the process, by the first manager; its result is remembered, so after a
    // failure no later manager listens either. The error handlers are in place before any
    // connection can exist.
    static const bool initialised = [] {
        IceSetIOErrorHandler(keepGoingOnIoError);
        SmsSetErrorHandler(keepGoingOnSmsError);
        char error[256] = "";
        return SmsInitialize("zurbaty-tests", "1.0", XsmpCallbacks::newClient, nullptr, onlyLocal, sizeof error, error)
               != 0;
    }();
    // m_networkId stays empty on this return and the next, which is how isListening() reports
    // failure.
    if (!initialised)
        return;
    int count = 0;
    IceListenObj *listeners = nullptr;
    char error[256] = "";
    // On every transport that libICE has: its network ones say on stderr that a path is no port.
    QByteArray port = QFile::encodeName(path);
    if (!IceListenForWellKnownConnections(port.data(), &count, &listeners, sizeof error, error)) {
        qWarning("the session manager cannot listen at %s: %s", port.constData(), error);
        return;
    }
    XsmpCallbacks::managers << this;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], onlyLocal);
        auto *notifier = new QSocketNotifier(IceGetListenConnectionNumber(listeners[i]), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, listener = listeners[i]] { accept(listener); });
        m_listenerNotifiers << notifier;
    }
    // One string naming all the listeners, allocated by libICE and freed here once copied.
    char *ids = IceComposeNetworkIdList(count, listeners);
    m_networkId = QString::fromLocal8Bit(ids);
    std::free(ids);
    m_listeners = listeners;
    m_listenerCount = count;
}

XsmpManager::~XsmpManager()
{
    for (Client *client : std::as_const(m_clients)) {
        if (!client->closed) {
            if (client->sms)
                SmsCleanUp(client->sms);
            IceSetShutdownNegotiation(client->ice, False);
            IceCloseConnection(client->ice);
        }
        // These notifiers have no parent, so they are deleted here, for closed Clients too.
        delete client->notifier;
        delete client;
    }
    // Before the listeners are freed, since that closes the descriptors these notifiers watch.
    qDeleteAll(m_listenerNotifiers);
    if (m_listeners)
        IceFreeListenObjs(m_listenerCount, static_cast<IceListenObj *>(m_listeners));
    XsmpCallbacks::managers.removeAll(this);
}

int XsmpManager::registeredClients() const
{
    int count = 0;
    for (const Client *client : m_clients)
        count += client->registered && !client->closed;
    return count;
}

// Returns without waiting: the answers arrive through the event loop, which the caller must keep
// running.
void XsmpManager::endSession()
{
    for (Client *client : std::as_const(m_clients)) {
        if (!client->registered || client->closed)
            continue;
        // The protocol allows one save at a time.
        if (client->saving == Client::Save::None)
            XsmpCallbacks::askToShutDown(client);
        else
            client->shutdownWanted = true;
    }
}

void XsmpManager::accept(void *listener)
{
    IceAcceptStatus status;
    // The ICE handshake is not finished here; the later calls of process() carry it on.
    const IceConn ice = IceAcceptConnection(static_cast<IceListenObj>(listener), &status);
    if (!ice)
        return;
    auto *client = new Client{this, ice};
    client->notifier = new QSocketNotifier(IceConnectionNumber(ice), QSocketNotifier::Read);
    connect(client->notifier, &QSocketNotifier::activated, this, [this, client] { process(client); });
    // The Client is in the list before the event loop can deliver its first message, as newClient
    // looks it up there.
    m_clients << client;
}

void XsmpManager::process(Client *client)
{
    if (client->closed)
        return;
    const IceProcessMessagesStatus status = IceProcessMessages(client->ice, nullptr, nullptr);
    // `closed` is tested first because closeConnection may have run inside the call above; the
    // connection is then freed, and asking for its status below would read freed memory.
    if (client->closed || status == IceProcessMessagesConnectionClosed) {
        client->closed = true; // and freed by libICE
        client->notifier->setEnabled(false);
        return;
    }
    const IceConnectStatus connection = IceConnectionStatus(client->ice);
    // A connection that broke or was refused in the handshake is still allocated, so it is closed
    // here. It is recorded as "connection-lost", apart from the "closed" of a program that took
    // its leave.
    if (status == IceProcessMessagesIOError || connection == IceConnectRejected || connection == IceConnectIOError) {
        m_events << QStringLiteral("connection-lost");
        client->notifier->setEnabled(false);
        if (client->sms)
            SmsCleanUp(client->sms);
        client->sms = nullptr;
        IceSetShutdownNegotiation(client->ice, False);
        IceCloseConnection(client->ice);
        client->closed = true;
    }
}
