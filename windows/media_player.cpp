// SPDX-License-Identifier: GPL-3.0-or-later
// The background-music player on SDL_mixer.
#include "media_player.h"

#include "audio_library.h"
#include "error_box.h"

#include <QFile>

namespace {

const QString NoDeviceText = QStringLiteral("No MCI device open");
const QString UnknownErrorText = QStringLiteral("Unknown error code");

bool audioOpen = false;

// SDL keeps its error text through later calls that succeed, and SDL_mixer writes its own
// only when none is set: every call whose failure is shown runs on a cleared text, and
// this is read right after the failure.
AppError lastAudioError()
{
    const QString text = QString::fromUtf8(AudioLibrary().GetError());
    return AppError(text.isEmpty() ? UnknownErrorText : text);
}

// A sound server that stops or restarts takes the output with it; SDL says so with an event.
bool audioOutputLost(const TAudioLibrary &audio)
{
    bool lost = false;
    SDL_Event event;
    while (audio.PeepEvents(&event, 1, SDL_GETEVENT, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED) > 0)
        lost = lost || (event.type == SDL_AUDIODEVICEREMOVED && !event.adevice.iscapture);
    return lost;
}

void closeAudioOutput()
{
    AudioLibrary().CloseAudio();
    AudioLibrary().QuitSubSystem(SDL_INIT_AUDIO);
    audioOpen = false;
}

// Opening and closing the output costs about 0.1 s, so it is opened once and kept while it works.
void ensureAudioOutput()
{
    if (audioOpen && audioOutputLost(AudioLibrary()))
        closeAudioOutput();
    if (audioOpen)
        return;
    const TAudioLibrary &audio = AudioLibrary();
    // Otherwise SDL takes over SIGINT and SIGTERM and the program no longer ends on them.
    audio.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    audio.ClearError();
    if (audio.InitSubSystem(SDL_INIT_AUDIO) < 0)
        throw lastAudioError();
    audio.ClearError();
    if (audio.OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) < 0) {
        const AppError error = lastAudioError();
        audio.QuitSubSystem(SDL_INIT_AUDIO);
        throw error;
    }
    audioOpen = true;
}

} // namespace

TMediaPlayer::TMediaPlayer(QObject *owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer()
{
    Close();
}

void TMediaPlayer::Open()
{
    Close();
    ensureAudioOutput();
    AudioLibrary().ClearError();
    m_music = AudioLibrary().LoadMUS(QFile::encodeName(m_fileName).constData());
    if (!m_music)
        throw lastAudioError();
}

void TMediaPlayer::Play()
{
    requireOpenTrack();
    AudioLibrary().PlayMusic(m_music, 0);
}

void TMediaPlayer::Stop()
{
    requireOpenTrack();
    AudioLibrary().HaltMusic();
}

void TMediaPlayer::requireOpenTrack() const
{
    if (!m_music)
        throw AppError(NoDeviceText);
}

void TMediaPlayer::Close()
{
    if (!m_music)
        return;
    AudioLibrary().HaltMusic();
    AudioLibrary().FreeMusic(m_music);
    m_music = nullptr;
}

void TMediaPlayer::ShutdownAudio()
{
    if (audioOpen)
        closeAudioOutput();
}
