// SPDX-License-Identifier: GPL-3.0-or-later
// SDL and SDL_mixer, loaded on first use: linked in, their forty-odd libraries would
// add about a quarter to the program's start-up, before any music is wanted.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

struct TAudioLibrary {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_ClearError) ClearError;
    decltype(&SDL_PeepEvents) PeepEvents;
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_LoadMUS) LoadMUS;
    decltype(&Mix_FreeMusic) FreeMusic;
    decltype(&Mix_PlayMusic) PlayMusic;
    decltype(&Mix_HaltMusic) HaltMusic;
};

// Loads the library the first time; raises the loader's text if it cannot. Writable so that
// a test can stand in for one function with a failure no real file provokes.
TAudioLibrary &AudioLibrary();
// Loads it ahead of the first game. A failure is left for that game to report: it loads again.
void PreloadAudioLibrary();
