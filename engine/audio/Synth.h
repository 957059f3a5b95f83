#pragma once
// The sound synthesiser: clips rendered at load from small JSON descriptors, the same
// samples every time (noise comes from a seeded generator of its own).
//
// An effect (.sfx.json) is a list of layers mixed together:
//   {"seed": 3, "peak": -3, "layers": [
//     {"wave": "sine", "frequency": "A5", "frequencyEnd": "A6",
//      "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.4, "hold": 0.2, "release": 0.3},
//      "vibrato": {"rate": 6, "depth": 0.3}, "filters": [{"type": "lowPass", "cutoff": 3000}],
//      "repeat": 4, "every": 0.08, "pitchStep": 4}]}
// A layer sounds for attack + decay + hold + release seconds from `start`; its pitch
// slides from `frequency` to `frequencyEnd` and its volume from `volume` to
// `volumeEnd` over that time. `repeat` plays it again every `every` seconds (easing
// toward `everyEnd`), `pitchStep` semitones higher and `gainStep` times louder each
// time. The mix is scaled so that its loudest sample sits at `peak` dBFS, with a
// short fade at both ends so that it starts and stops without a click.
//
// A music loop (.music.json) plays note patterns on instruments (layers whose pitch
// and hold come from the notes) for `bars` bars at `tempo` beats per minute; notes
// that ring past the end wrap round to the start, so the loop is seamless:
//   {"tempo": 120, "bars": 4, "instruments": {"bass": {...layer...}},
//    "tracks": [{"instrument": "bass", "bars": ["C2 - . C2  . . G1 -  ...16 steps..."]}]}
// A bar is beatsPerBar × stepsPerBeat steps separated by spaces: a note ("C4", "F#3",
// "Bb2", chords as "C4+E4+G4"), "x"/"X" (the instrument's own pitch, soft/accented),
// "-" (the previous note goes on) or "." (silence). A track's bars repeat to fill the loop.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

namespace engine {

enum class SynthWave { Sine = 0, Square = 1, Saw = 2, Triangle = 3, Noise = 4 };
enum class SynthFilterType { LowPass = 0, HighPass = 1, BandPass = 2 };
enum class SynthSlide { Exponential = 0, Linear = 1 };

// A frequency in Hz, written as a number or a note name ("A4" is 440 Hz).
struct SynthPitch {
    double hz = 0.0;
};
// Parses "C4", "F#3", "Bb2" (octaves -1…9); returns false on anything else.
bool ParseNoteName(std::string_view text, double& hz);

}  // namespace engine

ORB_ENUM_NAMES(engine::SynthWave, {"sine", engine::SynthWave::Sine}, {"square", engine::SynthWave::Square},
               {"saw", engine::SynthWave::Saw}, {"triangle", engine::SynthWave::Triangle},
               {"noise", engine::SynthWave::Noise});
ORB_ENUM_NAMES(engine::SynthFilterType, {"lowPass", engine::SynthFilterType::LowPass},
               {"highPass", engine::SynthFilterType::HighPass},
               {"bandPass", engine::SynthFilterType::BandPass});
ORB_ENUM_NAMES(engine::SynthSlide, {"exponential", engine::SynthSlide::Exponential},
               {"linear", engine::SynthSlide::Linear});

template <>
struct engine::FieldCodec<engine::SynthPitch> {
    static constexpr bool hasRefs = false;
    static void Read(engine::SynthPitch& v, engine::JsonView j, engine::LoadContext& ctx);
};

namespace engine {

struct SynthEnvelope {
    float attack = 0.005f;  // seconds from silence to full
    float decay = 0.0f;     // seconds from full to the sustain level
    float sustain = 1.0f;   // level held, 0…1
    float hold = 0.0f;      // seconds at the sustain level
    float release = 0.05f;  // seconds from the sustain level to silence
    float curve = 1.0f;     // 1: straight decay and release; higher falls faster at first
    double Length() const { return double(attack) + decay + hold + release; }
    static void Reflect(Fields<SynthEnvelope>& f) {
        f.Add("attack", &SynthEnvelope::attack)
            .Add("decay", &SynthEnvelope::decay)
            .Add("sustain", &SynthEnvelope::sustain)
            .Add("hold", &SynthEnvelope::hold)
            .Add("release", &SynthEnvelope::release)
            .Add("curve", &SynthEnvelope::curve);
    }
};

// A two-pole state-variable filter; the cutoff slides over the layer's length.
struct SynthFilter {
    SynthFilterType type = SynthFilterType::LowPass;
    float cutoff = 1000.0f;    // Hz
    float cutoffEnd = 0.0f;    // Hz at the end; 0 keeps `cutoff`
    float resonance = 0.707f;  // Q: 0.707 is flat, higher rings at the cutoff
    static void Reflect(Fields<SynthFilter>& f) {
        f.Add("type", &SynthFilter::type)
            .Add("cutoff", &SynthFilter::cutoff)
            .Add("cutoffEnd", &SynthFilter::cutoffEnd)
            .Add("resonance", &SynthFilter::resonance);
    }
};

struct SynthVibrato {
    float rate = 0.0f;   // Hz
    float depth = 0.0f;  // semitones either way
    float delay = 0.0f;  // seconds before it starts
    static void Reflect(Fields<SynthVibrato>& f) {
        f.Add("rate", &SynthVibrato::rate)
            .Add("depth", &SynthVibrato::depth)
            .Add("delay", &SynthVibrato::delay);
    }
};

// Frequency modulation by a sine at `ratio` × the pitch (bells, chimes, twangs).
struct SynthFm {
    float ratio = 2.0f;
    float index = 0.0f;      // modulation depth; 0 is off
    float indexEnd = -1.0f;  // depth at the end; below 0 keeps `index`
    static void Reflect(Fields<SynthFm>& f) {
        f.Add("ratio", &SynthFm::ratio).Add("index", &SynthFm::index).Add("indexEnd", &SynthFm::indexEnd);
    }
};

struct SynthLayer {
    SynthWave wave = SynthWave::Sine;
    SynthPitch frequency{440.0};   // noise ignores it: shape noise with filters
    SynthPitch frequencyEnd{0.0};  // 0: no slide
    SynthSlide slide = SynthSlide::Exponential;
    float duty = 0.5f;  // square: share of the cycle that is high
    float volume = 1.0f;
    float volumeEnd = -1.0f;  // below 0: no slide
    float start = 0.0f;       // seconds
    float detune = 0.0f;      // cents
    SynthEnvelope envelope;
    SynthVibrato vibrato;
    SynthFm fm;
    std::vector<SynthFilter> filters;
    int repeat = 1;
    float every = 0.1f;
    float everyEnd = -1.0f;  // below 0: every repeat at `every`
    float pitchStep = 0.0f;  // semitones per repeat
    float gainStep = 1.0f;   // volume factor per repeat
    static void Reflect(Fields<SynthLayer>& f) {
        f.Add("wave", &SynthLayer::wave)
            .Add("frequency", &SynthLayer::frequency)
            .Add("frequencyEnd", &SynthLayer::frequencyEnd)
            .Add("slide", &SynthLayer::slide)
            .Add("duty", &SynthLayer::duty)
            .Add("volume", &SynthLayer::volume)
            .Add("volumeEnd", &SynthLayer::volumeEnd)
            .Add("start", &SynthLayer::start)
            .Add("detune", &SynthLayer::detune)
            .Add("envelope", &SynthLayer::envelope)
            .Add("vibrato", &SynthLayer::vibrato)
            .Add("fm", &SynthLayer::fm)
            .Add("filters", &SynthLayer::filters)
            .Add("repeat", &SynthLayer::repeat)
            .Add("every", &SynthLayer::every)
            .Add("everyEnd", &SynthLayer::everyEnd)
            .Add("pitchStep", &SynthLayer::pitchStep)
            .Add("gainStep", &SynthLayer::gainStep);
    }
};

struct SfxDescriptor {
    int sampleRate = 44100;
    int64_t seed = 1;
    float peak = -1.0f;      // dBFS of the loudest sample
    float fadeIn = 0.002f;   // seconds
    float fadeOut = 0.005f;  // seconds
    float length = 0.0f;     // seconds: the clip is cut or padded with silence to it; 0 ends with the layers
    std::vector<SynthLayer> layers;
    static void Reflect(Fields<SfxDescriptor>& f) {
        f.Add("sampleRate", &SfxDescriptor::sampleRate)
            .Add("seed", &SfxDescriptor::seed)
            .Add("peak", &SfxDescriptor::peak)
            .Add("fadeIn", &SfxDescriptor::fadeIn)
            .Add("fadeOut", &SfxDescriptor::fadeOut)
            .Add("length", &SfxDescriptor::length)
            .Add("layers", &SfxDescriptor::layers);
    }
};

// A feedback echo on the whole loop, its delay in beats.
struct SynthEcho {
    float beats = 0.0f;  // 0 is off
    float feedback = 0.3f;
    float mix = 0.25f;
    static void Reflect(Fields<SynthEcho>& f) {
        f.Add("beats", &SynthEcho::beats).Add("feedback", &SynthEcho::feedback).Add("mix", &SynthEcho::mix);
    }
};

struct MusicTrack {
    std::string instrument;
    std::vector<std::string> bars;
    float volume = 1.0f;
    int transpose = 0;  // semitones
    static void Reflect(Fields<MusicTrack>& f) {
        f.Add("instrument", &MusicTrack::instrument)
            .Add("bars", &MusicTrack::bars)
            .Add("volume", &MusicTrack::volume)
            .Add("transpose", &MusicTrack::transpose);
    }
};

struct MusicDescriptor {
    int sampleRate = 44100;
    int64_t seed = 1;
    float peak = -3.0f;
    float tempo = 120.0f;  // beats per minute
    int beatsPerBar = 4;
    int stepsPerBeat = 4;
    int bars = 4;
    std::map<std::string, SynthLayer> instruments;
    std::vector<MusicTrack> tracks;
    SynthEcho echo;
    static void Reflect(Fields<MusicDescriptor>& f) {
        f.Add("sampleRate", &MusicDescriptor::sampleRate)
            .Add("seed", &MusicDescriptor::seed)
            .Add("peak", &MusicDescriptor::peak)
            .Add("tempo", &MusicDescriptor::tempo)
            .Add("beatsPerBar", &MusicDescriptor::beatsPerBar)
            .Add("stepsPerBeat", &MusicDescriptor::stepsPerBeat)
            .Add("bars", &MusicDescriptor::bars)
            .Add("instruments", &MusicDescriptor::instruments)
            .Add("tracks", &MusicDescriptor::tracks)
            .Add("echo", &MusicDescriptor::echo);
    }
};

// Render a descriptor to a mono clip. `where` names the file in error messages;
// bad values throw AssetError "<where>: <json path>: <what>".
AudioClip RenderSfx(JsonView json, const std::string& where);
AudioClip RenderMusic(JsonView json, const std::string& where);
AudioClip RenderSfx(const SfxDescriptor& d, const std::string& where = "sound");
AudioClip RenderMusic(const MusicDescriptor& d, const std::string& where = "music");

// Names this build of the synthesiser, for clips kept between runs.
const char* SynthBuildId();

}  // namespace engine
