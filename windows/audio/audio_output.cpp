// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one audio output, on SDL_mixer.
#include "audio_output.h"

#include "app_error.h"
#include "audio_library.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>

TAudioOutput *AudioOutput = nullptr;

struct TTrack {
    Mix_Music *music;
};

namespace {

constexpr int CloseDelayMs = 1000;
// An output mixes every 50 ms or so; one that has not mixed for this long plays into a
// sound server that is gone. SDL 2's pipewire driver (2.26, Debian 12's) says so in no
// other way: the check goes once every driver reports it with SDL_AUDIODEVICEREMOVED.
constexpr std::chrono::milliseconds StalledAfter{500};

// SDL_mixer calls back without a context, on its own thread: the output that is open,
// and when it last mixed.
std::atomic<TAudioOutput *> finishedTarget = nullptr;
std::atomic<std::chrono::steady_clock::rep> lastMixed = 0;

std::chrono::steady_clock::rep now()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

bool stalled()
{
    const std::chrono::steady_clock::duration silent(now() - lastMixed.load());
    return silent > StalledAfter;
}

AppError audioError(const QString &text)
{
    return AppError(text.isEmpty() ? QStringLiteral("Unknown error code") : text);
}

} // namespace

TAudioOutput::TAudioOutput(TStreamNames names, Loader load)
    : m_names(std::move(names)), m_load(load ? std::move(load) : Loader(LoadAudioLibrary))
{
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(CloseDelayMs);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        if (m_open && !m_library->PlayingMusic())
            Close();
    });
}

TAudioOutput::~TAudioOutput()
{
    Close();
    for (TTrack *track : m_tracks)
        delete track;
    stopAudio();
}

const TAudioLibrary &TAudioOutput::library()
{
    if (!m_library)
        m_library = std::make_unique<TAudioLibrary>(m_load());
    return *m_library;
}

void TAudioOutput::Prepare() noexcept
{
    try {
        library();
        startAudio();
    } catch (const AppError &) {
    }
}

// Read when SDL's audio starts and when an output opens. SDL 2 and SDL 3 read different hints
// (an unknown hint is kept and never read): SDL 3's stand in the names that it has, SDL 2's
// the rest. SDL 2 gives the sound server no icon, and SDL's PulseAudio driver no role: the
// sound libraries take those from the environment, unless the player has set it.
void TAudioOutput::nameTheStream(const TAudioLibrary &audio) const
{
    const QByteArray application = m_names.application.toUtf8();
    const QByteArray icon = m_names.icon.toUtf8();
    const QByteArray desktopId = m_names.desktopId.toUtf8();
    const QByteArray stream = m_names.stream.toUtf8();
    audio.SetHint(SDL_HINT_APP_NAME, application.constData());
    audio.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, application.constData());
    audio.SetHint("SDL_APP_ID", desktopId.constData()); // SDL 3
    audio.SetHint("SDL_AUDIO_DEVICE_APP_ICON_NAME", icon.constData()); // SDL 3
    audio.SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, stream.constData());
    // PipeWire's word for a game's stream, which its PulseAudio server reports as "game".
    audio.SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "Game");

    const auto unlessSet = [](const char *variable, const QByteArray &value) {
        if (!qEnvironmentVariableIsSet(variable))
            qputenv(variable, value);
    };
    // libpulse's properties of the program, which the server gives its streams.
    unlessSet("PULSE_PROP", "media.role=\"game\" application.icon_name=\"" + icon + "\" application.id=\"" + desktopId + '"');
    // libpipewire's, over those of each stream.
    unlessSet("PIPEWIRE_PROPS", "{ application.icon-name = \"" + icon + "\" application.id = \"" + desktopId + "\" }");
}

// SDL keeps its error text through later calls that succeed, and SDL_mixer writes its own
// only when none is set: every call whose failure is shown runs on a cleared text, and the
// text is read right after the failure.
bool TAudioOutput::startAudio()
{
    if (m_started)
        return true;
    const TAudioLibrary &audio = library();
    // Otherwise SDL takes over SIGINT and SIGTERM and the program no longer ends on them.
    audio.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    nameTheStream(audio);
    audio.ClearError();
    m_started = audio.InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!m_started)
        m_error = QString::fromUtf8(audio.GetError());
    return m_started;
}

void TAudioOutput::stopAudio()
{
    if (!m_started)
        return;
    m_library->QuitSubSystem(SDL_INIT_AUDIO);
    m_started = false;
}

bool TAudioOutput::openOutput()
{
    if (!startAudio())
        return false;
    const TAudioLibrary &audio = library();
    audio.ClearError();
    lastMixed = now();
    m_open = audio.OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
    if (!m_open) {
        m_error = QString::fromUtf8(audio.GetError());
        return false;
    }
    finishedTarget = this;
    audio.HookMusicFinished(&TAudioOutput::onMusicFinished);
    audio.SetPostMix(&TAudioOutput::onMixed, nullptr);
    return true;
}

// A sound server that stops or restarts takes the output with it. Some of SDL's drivers say
// so with an event; the others stop mixing. SDL 3 (under sdl2-compat) queues that event only
// when the events are pumped, and keeps mixing into a stand-in for the lost device.
bool TAudioOutput::outputLost() const
{
    bool lost = false;
    SDL_Event event;
    m_library->PumpEvents();
    while (m_library->PeepEvents(&event, 1, SDL_GETEVENT, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED) > 0)
        lost = lost || (event.type == SDL_AUDIODEVICEREMOVED && !event.adevice.iscapture);
    return lost || stalled();
}

void TAudioOutput::Open()
{
    m_closeTimer.stop();
    if (m_open && !outputLost())
        return;
    const bool lost = m_open;
    Close();
    // SDL 3 opens its stand-in for a lost default device again, playing into nothing: only
    // SDL's audio started anew finds the sound server that came back.
    if (lost)
        stopAudio();
    if (openOutput())
        return;
    // A driver chosen while no sound server ran, or one whose server went away and came
    // back, is only replaced by starting SDL's audio anew.
    stopAudio();
    if (!openOutput())
        throw audioError(m_error);
}

void TAudioOutput::Release()
{
    if (m_open)
        m_closeTimer.start();
}

void TAudioOutput::Close()
{
    m_closeTimer.stop();
    if (!m_open)
        return;
    m_library->HookMusicFinished(nullptr);
    m_library->SetPostMix(nullptr, nullptr);
    finishedTarget = nullptr;
    for (TTrack *track : m_tracks)
        freeTrackData(track);
    m_library->CloseAudio();
    m_open = false;
}

TTrack *TAudioOutput::LoadMusic(const QString &fileName)
{
    const TAudioLibrary &audio = library();
    audio.ClearError();
    Mix_Music *music = audio.LoadMUS(QFile::encodeName(fileName).constData());
    if (!music)
        throw audioError(QString::fromUtf8(audio.GetError()));
    m_tracks.push_back(new TTrack{music});
    return m_tracks.back();
}

void TAudioOutput::PlayMusic(TTrack *track)
{
    if (m_open && track->music)
        m_library->PlayMusic(track->music, 0);
}

// Halting calls the finished hook at once, on this thread: without it, no release follows.
void TAudioOutput::HaltMusic()
{
    if (!m_open)
        return;
    m_library->HookMusicFinished(nullptr);
    m_library->HaltMusic();
    m_library->HookMusicFinished(&TAudioOutput::onMusicFinished);
}

void TAudioOutput::FreeMusic(TTrack *track)
{
    const auto loaded = std::find(m_tracks.begin(), m_tracks.end(), track);
    assert(loaded != m_tracks.end());
    freeTrackData(track);
    m_tracks.erase(loaded);
    delete track;
}

void TAudioOutput::freeTrackData(TTrack *track)
{
    if (track->music)
        library().FreeMusic(std::exchange(track->music, nullptr));
}

// On the audio thread, with the output locked: the output is released on the main thread.
// Only an output that then plays nothing closes.
void TAudioOutput::onMusicFinished()
{
    // Qt drops the call if the output is gone by then.
    if (TAudioOutput *output = finishedTarget.load())
        QMetaObject::invokeMethod(output, &TAudioOutput::Release, Qt::QueuedConnection);
}

void TAudioOutput::onMixed(void *, unsigned char *, int)
{
    lastMixed = now();
}
