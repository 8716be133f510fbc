/*
 * Turns play, stop and level changes of audio sources into commands for the mixer. Each source
 * that plays gets a voice id, kept in playing_ under its address until a stop, its removal or a
 * play without a usable clip drops the entry. A start sends the levels at once; after that
 * render() compares each source with what was last sent and passes on only differences. render()
 * reads through the stored source pointer, so an entry must go before its source is freed.
 */
#include "platform/audio/MixerAudio.h"

#include <algorithm>
#include <stdexcept>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavReader.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"

namespace lh {

MixerAudio::MixerAudio(std::string soundsDir, int sampleRate)
    : dir_(std::move(soundsDir)), mixer_(sampleRate) {}

// Runs before the members are destroyed, so mixer_ still exists while the device shuts down.
MixerAudio::~MixerAudio() {
    if (closeDevice_) closeDevice_();
}

std::shared_ptr<const SoundClip> MixerAudio::clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    std::shared_ptr<const SoundClip> c;
    // The empty test comes first because front() needs a character. Names such as "../x" or "a/b"
    // never become part of a file path.
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.front() == '.') {
        Log::error("sound clip " + inQuotes(name) + " is not a clip name: it plays nothing");
    } else {
        try {
            c = std::make_shared<const SoundClip>(readWav(dir_ + "/" + name + ".wav"));
        } catch (const std::exception& e) {
            Log::error(std::string("sound clip ") + inQuotes(name) + ": " + e.what() +
                       ": it plays nothing");
        }
    }
    // A null is stored too, so a bad name is read and logged only once.
    clips_.emplace(name, c);
    return c;
}

void MixerAudio::setVolumes(float music, float effects) {
    music = std::clamp(music, 0.0f, 1.0f);
    effects = std::clamp(effects, 0.0f, 1.0f);
    // Or-ed in, so a second call before render() with unchanged values does not lose the first
    // call's change.
    levelsChanged_ |= music != music_ || effects != effects_;
    music_ = music;
    effects_ = effects;
}

float MixerAudio::levelOf(const std::string& clip) const {
    const std::string_view suffix = "_music";
    // The length test keeps the subtraction from wrapping on short names. "boss_music" has 10
    // characters and the suffix 6, so the compare starts at 4 and matches.
    bool music = clip.size() >= suffix.size() &&
                 clip.compare(clip.size() - suffix.size(), suffix.size(), suffix) == 0;
    return music ? music_ : effects_;
}

void MixerAudio::play(const AudioSource& s) {
    auto c = clip(s.clip);
    auto it = playing_.find(&s);
    if (!c) {
        if (it != playing_.end()) mixer_.stop(it->second.id), playing_.erase(it);
        return;
    }
    // A source that already has an entry keeps its id, so playing it again restarts its voice
    // instead of adding a second.
    if (it == playing_.end())
        it = playing_.emplace(&s, Playing{next_++, &s, s.volume, s.pitch}).first;
    // The counter wraps to 0 after the largest id, and 0 belongs to one-shots.
    if (next_ == 0) next_ = 1;
    it->second.volume = s.volume;
    it->second.pitch = s.pitch;
    mixer_.play(it->second.id, std::move(c), s.volume * levelOf(s.clip), s.pitch, s.loop);
}

void MixerAudio::playOneShot(const AudioSource& s, std::string_view name) {
    // No entry is made in playing_, so render() and stop() do not reach a one-shot: its level
    // stays as it started.
    if (auto c = clip(std::string(name)))
        mixer_.oneShot(std::move(c), s.volume * levelOf(std::string(name)), s.pitch);
}

void MixerAudio::stop(const AudioSource& s) {
    if (auto it = playing_.find(&s); it != playing_.end()) {
        mixer_.stop(it->second.id);
        playing_.erase(it);
    }
}

void MixerAudio::componentRemoved(Component& c) {
    // Only the address is compared: the component may be half torn down.
    if (auto it = playing_.find(&c); it != playing_.end()) {
        mixer_.stop(it->second.id);
        playing_.erase(it);
    }
}

void MixerAudio::render() {
    for (auto& [key, p] : playing_) {
        // p.volume is the source's own volume without the player's level, so a changed level shows
        // only through the flag.
        if (!levelsChanged_ && p.source->volume == p.volume && p.source->pitch == p.pitch) continue;
        p.volume = p.source->volume;
        p.pitch = p.source->pitch;
        mixer_.set(p.id, p.volume * levelOf(p.source->clip), p.pitch);
    }
    levelsChanged_ = false;
    // master_ starts at -1, so an ordinary listener volume, even 1, is sent on the first frame.
    if (AudioListener::volume != master_) {
        master_ = AudioListener::volume;
        mixer_.setMasterVolume(master_);
    }
}

} // namespace lh
