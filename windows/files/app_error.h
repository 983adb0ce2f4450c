// SPDX-License-Identifier: GPL-3.0-or-later
// The error the program's readers and its audio raise: its text is what the error box shows.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class AppError : public std::exception {
public:
    explicit AppError(const QString &message) : m_message(message), m_bytes(message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_bytes.constData(); }

private:
    QString m_message;
    QByteArray m_bytes;
};
