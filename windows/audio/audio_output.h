// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one audio output: SDL_mixer loaded and SDL's audio started ahead of the
// first game, an output open only while a track plays, and a fresh start of SDL's audio
// when the output was lost or opening fails.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

struct TAudioLibrary;
// A track loaded by the output; what the library holds of it goes when the output closes,
// and the handle itself when the track is freed.
struct TTrack;

// How the desktop's sound settings list the output: the program's name and icon, the
// program's desktop id, and the stream's own name.
struct TStreamNames {
    QString application;
    QString icon;
    QString desktopId;
    QString stream;
};

class TAudioOutput : public QObject {
public:
    using Loader = std::function<TAudioLibrary()>;
    // Loads SDL_mixer with `load` (the real library unless a test stands in for a call).
    explicit TAudioOutput(TStreamNames names = {}, Loader load = {});
    ~TAudioOutput() override;

    // Loads the library and starts SDL's audio, opening no output. A failure is not shown:
    // Open meets it again and raises it.
    void Prepare() noexcept;
    // Opens an output unless one is open and still playing into the sound server; one that
    // lost its server is replaced after SDL's audio is started afresh. If opening fails,
    // SDL's audio is started afresh and asked once more; then it raises the library's text.
    void Open();
    // Done with the output: it closes a second later unless opened again by then, since
    // closing waits a tenth of a second for SDL's audio thread, and a game often follows a
    // game. It is released by itself when a track has finished.
    void Release();
    // Closes the output now, if one is open, after freeing what its tracks hold.
    void Close();
    bool IsOpen() const { return m_open; }

    // Loads a track for the open output; raises the library's text.
    TTrack *LoadMusic(const QString &fileName);
    // Plays the track once from its start, if the output is open and the track still loaded.
    void PlayMusic(TTrack *track);
    void HaltMusic();
    void FreeMusic(TTrack *track);

private:
    const TAudioLibrary &library();
    void nameTheStream(const TAudioLibrary &audio) const;
    bool startAudio();
    void stopAudio();
    bool openOutput();
    bool outputLost() const;
    void freeTrackData(TTrack *track);
    static void onMusicFinished();
    static void onMixed(void *, unsigned char *, int);

    TStreamNames m_names;
    Loader m_load;
    std::unique_ptr<TAudioLibrary> m_library;
    QString m_error;
    bool m_started = false;
    bool m_open = false;
    std::vector<TTrack *> m_tracks;
    QTimer m_closeTimer;
};

// Made at start-up, before the windows; the music player plays through it.
extern TAudioOutput *AudioOutput;
