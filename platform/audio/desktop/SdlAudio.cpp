/*
 * Opens the default output device through SDL and has its callback pull stereo float frames from
 * the server's mixer. When a step fails, the same server is returned without a device.
 */
#include "platform/audio/desktop/SdlAudio.h"

#include <SDL2/SDL.h>

#include "platform/core/Log.h"
#include "platform/core/Printable.h"

namespace lh {

namespace {

constexpr int kRate = 44100;

void fill(void* mixer, Uint8* stream, int bytes) {
    // A stereo float frame takes 8 bytes, so a request of 8192 bytes is 1024 frames.
    static_cast<Mixer*>(mixer)->mix(reinterpret_cast<float*>(stream),
                                    bytes / int(2 * sizeof(float)), 2);
}

} // namespace

std::unique_ptr<MixerAudio> openSdlAudio(const std::string& soundsDir) {
    auto audio = std::make_unique<MixerAudio>(soundsDir, kRate);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::info("no audio (" + printable(SDL_GetError()) + "): the game runs silent");
        return audio;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024; // about 23 ms: short enough for a tap to feel immediate
    want.callback = fill;
    // The mixer lives inside the heap-allocated server, so this address stays valid when the
    // unique_ptr is returned.
    want.userdata = &audio->mixer();
    SDL_AudioSpec have{};
    // Allowing no changes makes SDL convert, so fill() can count on stereo float.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        Log::info("no audio device (" + printable(SDL_GetError()) + "): the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return audio;
    }
    // The device stops calling the mixer before the mixer goes.
    audio->setDevice([dev] {
        SDL_CloseAudioDevice(dev);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    });
    // SDL opens devices paused; the callbacks start here, once the closer is set.
    SDL_PauseAudioDevice(dev, 0);
    return audio;
}

} // namespace lh
