// SPDX-License-Identifier: GPL-3.0-or-later
// The background-music player.
#include "media_player.h"

#include "app_error.h"
#include "audio_output.h"

#include <cassert>

namespace {

const QString NoDeviceText = QStringLiteral("No MCI device open");

TAudioOutput &output()
{
    assert(AudioOutput); // made at start-up
    return *AudioOutput;
}

} // namespace

TMediaPlayer::TMediaPlayer(QObject *owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer()
{
    Close();
}

// A new game over a running one keeps the output while that still reaches the sound server.
void TMediaPlayer::Open()
{
    freeTrack();
    output().Open();
    try {
        m_track = output().LoadMusic(m_fileName);
    } catch (const AppError &) {
        output().Release();
        throw;
    }
}

void TMediaPlayer::Play()
{
    requireOpenTrack();
    output().PlayMusic(m_track);
}

void TMediaPlayer::Stop()
{
    requireOpenTrack();
    output().HaltMusic();
}

void TMediaPlayer::requireOpenTrack() const
{
    if (!m_track)
        throw AppError(NoDeviceText);
}

void TMediaPlayer::freeTrack()
{
    if (!m_track)
        return;
    output().HaltMusic();
    output().FreeMusic(m_track);
    m_track = nullptr;
}

void TMediaPlayer::Close()
{
    if (!m_track)
        return;
    freeTrack();
    output().Release();
}
