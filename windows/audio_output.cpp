// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one audio output, on SDL_mixer.
#include "audio_output.h"

#include "audio_library.h"
#include "error_box.h"

#include <QFile>

TAudioOutput *AudioOutput = nullptr;

namespace {

constexpr int CloseDelayMs = 1000;

// SDL_mixer calls back without a context, on its own thread: the output that is open.
TAudioOutput *finishedTarget = nullptr;

AppError audioError(const QString &text)
{
    return AppError(text.isEmpty() ? QStringLiteral("Unknown error code") : text);
}

} // namespace

TAudioOutput::TAudioOutput(Loader load) : m_load(load ? std::move(load) : Loader(LoadAudioLibrary))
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
    m_open = audio.OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
    if (!m_open) {
        m_error = QString::fromUtf8(audio.GetError());
        return false;
    }
    finishedTarget = this;
    audio.HookMusicFinished(&TAudioOutput::onMusicFinished);
    return true;
}

// A sound server that stops or restarts takes the output with it. Some of SDL's drivers say
// so with an event; for the others a new game after the end of the last one opens afresh.
bool TAudioOutput::outputLost() const
{
    bool lost = false;
    SDL_Event event;
    while (m_library->PeepEvents(&event, 1, SDL_GETEVENT, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED) > 0)
        lost = lost || (event.type == SDL_AUDIODEVICEREMOVED && !event.adevice.iscapture);
    return lost;
}

void TAudioOutput::Open()
{
    m_closeTimer.stop();
    if (m_open && !outputLost())
        return;
    Close();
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
    finishedTarget = nullptr;
    m_library->CloseAudio();
    m_open = false;
}

_Mix_Music *TAudioOutput::LoadMusic(const QString &fileName)
{
    const TAudioLibrary &audio = library();
    audio.ClearError();
    Mix_Music *music = audio.LoadMUS(QFile::encodeName(fileName).constData());
    if (!music)
        throw audioError(QString::fromUtf8(audio.GetError()));
    return music;
}

void TAudioOutput::PlayMusic(_Mix_Music *music)
{
    if (m_open)
        m_library->PlayMusic(music, 0);
}

void TAudioOutput::HaltMusic()
{
    if (m_open)
        m_library->HaltMusic();
}

void TAudioOutput::FreeMusic(_Mix_Music *music)
{
    library().FreeMusic(music);
}

// On the audio thread, with the output locked: the output is released on the main thread.
// Halting a track for the next one calls back too, so only an output that then plays
// nothing closes.
void TAudioOutput::onMusicFinished()
{
    TAudioOutput *output = finishedTarget;
    // Qt drops the call if the output is gone by then.
    QMetaObject::invokeMethod(output, &TAudioOutput::Release, Qt::QueuedConnection);
}
