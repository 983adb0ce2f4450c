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
    decltype(&SDL_PumpEvents) PumpEvents;
    decltype(&SDL_PeepEvents) PeepEvents;
    decltype(&Mix_OpenAudio) OpenAudio;
    decltype(&Mix_CloseAudio) CloseAudio;
    decltype(&Mix_LoadMUS) LoadMUS;
    decltype(&Mix_FreeMusic) FreeMusic;
    decltype(&Mix_PlayMusic) PlayMusic;
    decltype(&Mix_HaltMusic) HaltMusic;
    decltype(&Mix_PlayingMusic) PlayingMusic;
    decltype(&Mix_HookMusicFinished) HookMusicFinished;
    decltype(&Mix_SetPostMix) SetPostMix;
};

// Loads the library, which then stays loaded until the program ends; raises the loader's
// text if it cannot, and then keeps nothing of it.
TAudioLibrary LoadAudioLibrary();
