/*
 * Plays clips through OpenAL, or only keeps time for them when there is no device. Start takes a
 * voice slot, gives it a source and a shared buffer if a context exists, and returns an id that
 * Stop and the queries resolve through Impl::Find. At the end of each frame MixFrame copies the
 * owners' settings to their voices, advances silent or loopback output, and releases finished
 * voices. The output is opened lazily by the first real sound or by GetOutput, unless OpenLoopback
 * chose one before. OpenAL calls act on the current context, so the public methods select theirs
 * first.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "engine/audio/BusLimiter.h"
#include "engine/core/Log.h"

namespace engine {

AudioSystem& Scene::Audio() {
    return Service<AudioSystem>();
}

namespace {

// alcMakeContextCurrent is process-wide; several scenes (tests) may each own a device.
ALCcontext* g_currentContext = nullptr;

// Each flag is process-wide, so a message appears once even when many scenes run into the same
// condition.
void LogOnce(bool& flag, LogLevel level, const std::string& text) {
    if (flag) return;
    flag = true;
    Log::Write(level, text);
}
bool g_loggedHeadless = false;
bool g_loggedNoDevice = false;
bool g_loggedNoVoice = false;

struct LoopbackApi {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    bool Load() {
        // render is looked up last, and once it is set later calls skip the lookup.
        if (render) return true;
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return open && supported && render;
    }
};
LoopbackApi g_loopback;

}  // namespace

struct AudioSystem::Impl {
    // A reusable slot. gain, pitch and looping hold the values last applied, with -1 meaning none
    // yet; generation tells successive sounds in the same slot apart.
    struct Voice {
        uint32_t generation = 1;
        bool active = false;
        bool main = false;
        AudioSource* owner = nullptr;
        std::shared_ptr<const AudioClip> clip;
        float volumeScale = 1.0f;
        ALuint source = 0;  // 0 with silent output
        double cursor = 0;  // seconds into the clip, silent output only
        float gain = -1, pitch = -1;
        int looping = -1;
    };
    // Holding the clip keeps its address from being reused by another clip while that address is
    // the key in buffers.
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;
        ALuint id = 0;
    };

    Output output = Output::Unopened;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int rate = 44100;
    int channels = 1;
    double mixedSeconds = 0;   // loopback: game time mixed so far
    uint64_t mixedFrames = 0;  // loopback: sample frames rendered so far
    std::vector<float> captured;
    BusLimiter limiter;
    std::vector<Voice> voices;
    std::vector<uint32_t> freeVoices;
    std::vector<ALuint> idleSources;
    std::unordered_map<const AudioClip*, Buffer> buffers;

    // Skips the switch when this context is already current. That works only while every change of
    // context also updates g_currentContext, as CloseDevice does when it clears both.
    void MakeCurrent() const {
        if (context && g_currentContext != context) {
            alcMakeContextCurrent(context);
            g_currentContext = context;
        }
    }

    // Uploads a clip once and shares the buffer among all voices playing it; buffers stay until
    // the device closes. Returns 0 on failure, which Start treats as no voice available.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) return it->second.id;
        ALuint id = 0;
        // Clears any older error, so the check after the next call reports only that call.
        alGetError();
        alGenBuffers(1, &id);
        if (alGetError() != AL_NO_ERROR) return 0;
        alBufferData(id, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     clip->Samples().data(), ALsizei(clip->Samples().size() * sizeof(int16_t)),
                     clip->SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            return 0;
        }
        buffers[clip.get()] = Buffer{clip, id};
        return id;
    }

    // Prefers a source returned by Release over creating one, so the number of sources follows the
    // peak of simultaneous sounds. Returns 0 when OpenAL will not give another.
    ALuint TakeSource() {
        if (!idleSources.empty()) {
            ALuint s = idleSources.back();
            idleSources.pop_back();
            return s;
        }
        ALuint s = 0;
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;
        // Placed at the listener with no distance falloff, so sounds are not positional. These
        // settings survive reuse and are made only once per source.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        return s;
    }

    // An id is valid only while its generation matches the slot. If slot 3 was handed out with
    // generation 1 and then released, it moves to generation 2, and the old id finds nothing even
    // when a new sound occupies the slot.
    Voice* Find(VoiceId id) {
        if (!id || id.index >= voices.size()) return nullptr;
        Voice& v = voices[id.index];
        return v.active && v.generation == id.generation ? &v : nullptr;
    }
    const Voice* Find(VoiceId id) const { return const_cast<Impl*>(this)->Find(id); }

    bool Playing(const Voice& v) const {
        // Without a source the cursor decides. A looping main sound never ends by itself, while a
        // one-shot ends once the cursor reaches the clip's duration.
        if (!v.source) return v.cursor < v.clip->Duration() || (v.main && v.looping == 1);
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_INITIAL;
    }

    // Must be called once per active voice: a second call would put the same index in the free
    // list twice, and two sounds would then share a slot.
    void Release(uint32_t index) {
        Voice& v = voices[index];
        if (v.source) {
            // Stopped first because OpenAL refuses to change the buffer of a playing source.
            // Detaching it also allows the buffer to be deleted later.
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            idleSources.push_back(v.source);
        }
        v.active = false;
        v.source = 0;
        v.clip.reset();
        v.owner = nullptr;
        // Makes all ids handed out for this slot stale. Zero is skipped when the counter wraps, so
        // no live voice carries it.
        if (++v.generation == 0) v.generation = 1;
        freeVoices.push_back(index);
    }

    // Needs a voice with an owner, which every active voice has. Only values that differ from the
    // last ones applied are sent to OpenAL.
    void ApplyTo(Voice& v) {
        const AudioSource& s = *v.owner;
        // Both factors are clamped separately, so a scale above 1 cannot make up for a low volume:
        // volume 0.5 with scale 2 gives 0.5, not 1.
        float gain = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * std::clamp(v.volumeScale, 0.0f, 1.0f);
        float pitch = std::max(0.0f, s.pitch);
        int looping = v.main && s.loop ? 1 : 0;
        if (v.source) {
            if (gain != v.gain) alSourcef(v.source, AL_GAIN, gain);
            if (pitch != v.pitch) alSourcef(v.source, AL_PITCH, pitch);
            if (looping != v.looping) alSourcei(v.source, AL_LOOPING, looping);
        }
        v.gain = gain;
        v.pitch = pitch;
        v.looping = looping;
    }

    // Ends every sound and returns to Unopened, so the next Start may open an output again. Owners
    // are told first, since Release clears the owner pointer. Sources are deleted before buffers,
    // and the context is made non-current and destroyed before its device is closed.
    void CloseDevice() {
        for (uint32_t i = 0; i < voices.size(); ++i) {
            if (!voices[i].active) continue;
            if (voices[i].owner) voices[i].owner->Forget();
        }
        for (uint32_t i = 0; i < voices.size(); ++i)
            if (voices[i].active) Release(i);
        if (context) {
            MakeCurrent();
            if (!idleSources.empty()) alDeleteSources(ALsizei(idleSources.size()), idleSources.data());
            for (auto& [k, b] : buffers) alDeleteBuffers(1, &b.id);
            alcMakeContextCurrent(nullptr);
            g_currentContext = nullptr;
            alcDestroyContext(context);
        }
        idleSources.clear();
        buffers.clear();
        if (device) alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        output = Output::Unopened;
    }
};

AudioSystem::AudioSystem(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
    scene_.AddPhaseHook(FramePhase::EndOfFrame, this);
}

AudioSystem::~AudioSystem() {
    // The hook goes first, so the scene holds no pointer to this system while it is torn down.
    scene_.RemovePhaseHook(this);
    impl_->CloseDevice();
}

Result<void> AudioSystem::OpenLoopback(int sampleRate, int channels) {
    if (channels != 1 && channels != 2)
        return Error(ErrorKind::Malformed, "the loopback device is mono or stereo");
    if (sampleRate < 8000 || sampleRate > 192000)
        return Error(ErrorKind::Malformed, "bad loopback sample rate " + std::to_string(sampleRate));
    // Arguments are checked before this point, so a bad rate or channel count leaves the present
    // output running. From here on all sounds are gone, and a failure ends in Silent, which keeps
    // EnsureOutput from opening a real device instead.
    impl_->CloseDevice();
    if (!g_loopback.Load()) {
        impl_->output = Output::Silent;
        return Error(ErrorKind::Unsupported, "this OpenAL has no loopback device (ALC_SOFT_loopback)");
    }
    ALCdevice* device = g_loopback.open(nullptr);
    ALCenum layout = channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
    if (!device || !g_loopback.supported(device, sampleRate, layout, ALC_FLOAT_SOFT)) {
        if (device) alcCloseDevice(device);
        impl_->output = Output::Silent;
        return Error(ErrorKind::Unsupported,
                     "the loopback device cannot render " + std::to_string(sampleRate) + " Hz float samples");
    }
    // Float output: no dither and no clipping, so what is measured is what was mixed.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            layout,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,
                            ALC_FALSE,
                            0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        alcCloseDevice(device);
        impl_->output = Output::Silent;
        return Error(ErrorKind::IoError, "cannot create a context on the loopback device");
    }
    impl_->device = device;
    impl_->context = context;
    impl_->rate = sampleRate;
    impl_->channels = channels;
    impl_->mixedSeconds = 0;
    impl_->mixedFrames = 0;
    impl_->captured.clear();
    impl_->limiter.Reset(sampleRate, channels);
    impl_->output = Output::Loopback;
    impl_->MakeCurrent();
    // A new context starts at full gain, so a volume set earlier has to be applied again.
    alListenerf(AL_GAIN, listenerVolume_);
    return Ok();
}

// Decides once: a failure settles on Silent, and later sounds do not retry the device.
void AudioSystem::EnsureOutput() {
    if (impl_->output != Output::Unopened) return;
    if (scene_.Headless()) {
        LogOnce(g_loggedHeadless, LogLevel::Info, "audio: headless, sounds are silent");
        impl_->output = Output::Silent;
        return;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    // The device's own limiter on the summed mix, so a crowded moment never clips.
    const ALCint deviceAttrs[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    ALCcontext* context = device ? alcCreateContext(device, deviceAttrs) : nullptr;
    if (!context) {
        if (device) alcCloseDevice(device);
        LogOnce(g_loggedNoDevice, LogLevel::Warning,
                "audio: no sound device could be opened, sounds are silent");
        impl_->output = Output::Silent;
        return;
    }
    impl_->device = device;
    impl_->context = context;
    impl_->output = Output::Device;
    impl_->MakeCurrent();
    // The default stands if the query writes nothing.
    ALCint rate = 44100;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    impl_->rate = rate;
    impl_->channels = 2;
    alListenerf(AL_GAIN, listenerVolume_);
}

AudioSystem::Output AudioSystem::GetOutput() {
    EnsureOutput();
    return impl_->output;
}

int AudioSystem::OutputRate() const {
    return impl_->rate;
}
int AudioSystem::OutputChannels() const {
    return impl_->channels;
}
const std::vector<float>& AudioSystem::Captured() const {
    return impl_->captured;
}

// Hands over the samples without copying and leaves the capture empty. The count of mixed frames
// carries on, so consecutive takes join without a gap.
std::vector<float> AudioSystem::TakeCaptured() {
    std::vector<float> out;
    out.swap(impl_->captured);
    return out;
}

void AudioSystem::SetListenerVolume(float volume) {
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (impl_->context) {
        impl_->MakeCurrent();
        alListenerf(AL_GAIN, listenerVolume_);
    }
}

// Asks each voice's state, because a sound that has ended keeps its slot until the next MixFrame.
size_t AudioSystem::PlayingVoiceCount() const {
    impl_->MakeCurrent();
    size_t n = 0;
    for (const auto& v : impl_->voices)
        if (v.active && impl_->Playing(v)) ++n;
    return n;
}

// Returns an empty id when there is nothing to play or no source to be had. Both exits come before
// a voice slot is taken, so neither leaves a slot to give back.
VoiceId AudioSystem::Start(AudioSource& owner, const Res<AudioClip>& clip, float volumeScale, bool main) {
    // Tested before EnsureOutput, so an empty clip does not cause a device to be opened.
    if (!clip || clip->FrameCount() == 0) return {};
    EnsureOutput();
    impl_->MakeCurrent();
    ALuint source = 0;
    if (impl_->context) {
        ALuint buffer = impl_->BufferFor(clip.Shared());
        source = buffer ? impl_->TakeSource() : 0;
        if (!source) {
            LogOnce(g_loggedNoVoice, LogLevel::Warning, "audio: out of voices, a sound was dropped");
            return {};
        }
        alSourcei(source, AL_BUFFER, ALint(buffer));
    }
    uint32_t index;
    if (!impl_->freeVoices.empty()) {
        index = impl_->freeVoices.back();
        impl_->freeVoices.pop_back();
    } else {
        index = uint32_t(impl_->voices.size());
        impl_->voices.emplace_back();
    }
    Impl::Voice& v = impl_->voices[index];
    v.active = true;
    v.main = main;
    v.owner = &owner;
    v.clip = clip.Shared();
    v.volumeScale = volumeScale;
    v.source = source;
    v.cursor = 0;
    // No real setting is negative, so ApplyTo sends all three values. A reused source would
    // otherwise keep the gain, pitch or loop flag of its previous sound.
    v.gain = v.pitch = -1;
    v.looping = -1;
    // Applied before playback starts, so the first samples already have the right volume and
    // pitch.
    impl_->ApplyTo(v);
    if (source) alSourcePlay(source);
    return VoiceId{index, v.generation};
}

void AudioSystem::Stop(VoiceId id) {
    impl_->MakeCurrent();
    if (impl_->Find(id)) impl_->Release(id.index);
}

bool AudioSystem::IsPlaying(VoiceId id) const {
    impl_->MakeCurrent();
    const Impl::Voice* v = impl_->Find(id);
    return v && impl_->Playing(*v);
}

double AudioSystem::PlaybackTime(VoiceId id) const {
    impl_->MakeCurrent();
    const Impl::Voice* v = impl_->Find(id);
    if (!v || !impl_->Playing(*v)) return 0.0;
    if (!v->source) {
        double d = v->clip->Duration();
        // The silent cursor keeps growing across loops, so it is folded back: 2.5 s into a 1 s
        // loop reports 0.5. The duration test avoids a division by zero.
        return v->looping == 1 && d > 0 ? std::fmod(v->cursor, d) : v->cursor;
    }
    ALint offset = 0;
    alGetSourcei(v->source, AL_SAMPLE_OFFSET, &offset);
    // OpenAL counts this offset in frames, so stereo needs no extra division: 22050 in a 44100 Hz
    // clip is 0.5 s.
    return double(offset) / v->clip->SampleRate();
}

void AudioSystem::Apply(AudioSource& owner) {
    impl_->MakeCurrent();
    for (auto& v : impl_->voices)
        if (v.active && v.owner == &owner) impl_->ApplyTo(v);
}

void AudioSystem::RunPhase(FramePhase phase, float) {
    if (phase != FramePhase::EndOfFrame) return;
    MixFrame(scene_.Time().unscaledDeltaTime);
}

void AudioSystem::MixFrame(float seconds) {
    Impl& m = *impl_;
    m.MakeCurrent();
    // Settings come first, so this frame's advance or mix already uses them.
    for (auto& v : m.voices)
        if (v.active) m.ApplyTo(v);
    if (m.output == Output::Silent) {
        for (auto& v : m.voices)
            if (v.active) v.cursor += double(seconds) * v.pitch;
    } else if (m.output == Output::Loopback) {
        m.mixedSeconds += seconds;
        // Rounds the running total rather than each frame, so errors do not add up. At 48000 Hz
        // and 144 frames a second, 333.33 are due per step, and the totals 333, 667, 1000 give
        // blocks of 333, 334 and 333.
        auto due = uint64_t(std::llround(m.mixedSeconds * m.rate));
        if (due > m.mixedFrames) {
            size_t frames = size_t(due - m.mixedFrames);
            size_t at = m.captured.size();
            m.captured.resize(at + frames * size_t(m.channels));
            // The write position is computed after the resize, which may have moved the storage.
            g_loopback.render(m.device, m.captured.data() + at, ALCsizei(frames));
            // The summed bus through the limiter: nothing beyond -1 dBFS, nothing clipped.
            m.limiter.Process(std::span<float>(m.captured.data() + at, frames * size_t(m.channels)));
            m.mixedFrames = due;
        }
    }
    // Finished sounds give their voices back; their sources learn it when they ask.
    for (uint32_t i = 0; i < m.voices.size(); ++i) {
        Impl::Voice& v = m.voices[i];
        if (!v.active || m.Playing(v)) continue;
        m.Release(i);
    }
}

}  // namespace engine
