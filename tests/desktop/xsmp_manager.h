// SPDX-License-Identifier: GPL-3.0-or-later
// A session manager as GNOME's and KDE's are to their X11 programs: it speaks XSMP (libSM) on
// a socket of its own, registers the programs that connect, and ends the session as a logout
// does. Kept apart from Qt's headers: libICE's macros (Bool, Status, True) clash with Qt's names.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

class XsmpManager : public QObject {
public:
    // Listens at the socket PATH, which must not exist yet.
    explicit XsmpManager(const QString &path);
    ~XsmpManager() override;

    bool isListening() const { return !m_networkId.isEmpty(); }
    // The value of SESSION_MANAGER for a program of this session.
    QString networkId() const { return m_networkId; }
    // Programs registered and still connected.
    int registeredClients() const;
    // The end of the session, as a logout asks it: every registered program is told to save
    // itself for a shutdown, interaction allowed; each that is done is told to die. One that
    // cancels the shutdown, or fails its save, is not.
    void endSession();
    // What the programs said and were told, in order ("registered", "save-yourself-done",
    // "die", "shutdown-cancelled", "closed" …).
    const QStringList &events() const { return m_events; }

private:
    friend struct XsmpCallbacks;
    struct Client;

    void accept(void *listener);
    void process(Client *client);

    void *m_listeners = nullptr; // IceListenObj *
    int m_listenerCount = 0;
    QList<QSocketNotifier *> m_listenerNotifiers;
    QList<Client *> m_clients;
    QString m_networkId;
    QStringList m_events;
    bool m_ending = false;
};
