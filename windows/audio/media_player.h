// SPDX-License-Identifier: GPL-3.0-or-later
// The invisible background-music player: set a file name, open, play once without
// waiting, stop, close. It plays through the program's audio output.
#pragma once

#include <QObject>
#include <QString>

struct TTrack;

class TMediaPlayer : public QObject {
public:
    explicit TMediaPlayer(QObject *owner);
    ~TMediaPlayer() override;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }

    // Closes any open track, then opens the file; raises the audio library's text on failure.
    void Open();
    // Starts from the beginning, once; raises "No MCI device open" with no track open.
    void Play();
    void Stop();
    // Releases the open track, if any, and the audio output with it.
    void Close();
    bool IsOpen() const { return m_track != nullptr; }

private:
    void requireOpenTrack() const;
    void freeTrack();

    QString m_fileName;
    TTrack *m_track = nullptr;
};
