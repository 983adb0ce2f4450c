// SPDX-License-Identifier: GPL-3.0-or-later
// SDL and SDL_mixer, loaded on first use.
#include "audio_library.h"

#include "app_error.h"

#include <dlfcn.h>

namespace {

// The versioned name is the one a runtime package installs; the plain .so name usually comes only
// with development files.
const char *const MixerLibrary = "libSDL2_mixer-2.0.so.0";

AppError loaderError()
{
    // Reading dlerror also clears it, so call this once per failure, before any other dl call.
    return AppError(QString::fromLocal8Bit(dlerror()));
}

// Searches SDL_mixer and what it links, SDL among them.
template <typename Function>
bool resolve(void *library, const char *name, Function &function)
{
    // The cast is unchecked: the signature comes from the SDL headers through the table's decltype
    // fields, so name and field must match.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

TAudioLibrary LoadAudioLibrary()
{
    // RTLD_NOW binds every function here, so an unresolved one fails the load instead of a later
    // call.
    void *library = dlopen(MixerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw loaderError();
    TAudioLibrary audio{};
    // The chain stops at the first missing name, leaving dlerror's text about that one.
    const bool complete = resolve(library, "SDL_SetHint", audio.SetHint)
                          && resolve(library, "SDL_InitSubSystem", audio.InitSubSystem)
                          && resolve(library, "SDL_QuitSubSystem", audio.QuitSubSystem)
                          && resolve(library, "SDL_GetError", audio.GetError)
                          && resolve(library, "SDL_ClearError", audio.ClearError)
                          && resolve(library, "SDL_PumpEvents", audio.PumpEvents)
                          && resolve(library, "SDL_PeepEvents", audio.PeepEvents)
                          && resolve(library, "Mix_OpenAudio", audio.OpenAudio)
                          && resolve(library, "Mix_CloseAudio", audio.CloseAudio)
                          && resolve(library, "Mix_LoadMUS", audio.LoadMUS)
                          && resolve(library, "Mix_FreeMusic", audio.FreeMusic)
                          && resolve(library, "Mix_PlayMusic", audio.PlayMusic)
                          && resolve(library, "Mix_HaltMusic", audio.HaltMusic)
                          && resolve(library, "Mix_PlayingMusic", audio.PlayingMusic)
                          && resolve(library, "Mix_HookMusicFinished", audio.HookMusicFinished)
                          && resolve(library, "Mix_SetPostMix", audio.SetPostMix);
    if (!complete) {
        // Copied before dlclose, which may replace the loader's text.
        const AppError error = loaderError();
        dlclose(library);
        throw error;
    }
    // The handle is dropped without dlclose, since unloading would leave these pointers dangling.
    return audio;
}
