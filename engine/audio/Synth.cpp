/*
 * Turns sound and music descriptors, given as structs or JSON, into 16-bit mono clips. Both
 * renderers check the descriptor, expand layers into VoiceSpecs, add the voices into a buffer of
 * doubles and let Finish scale and round the result. A sound effect mixes its voices straight into
 * the buffer and fades the ends; a music loop first reads text bars into notes, then wraps voice
 * tails and echo round the loop. The checks have to run first, because later steps divide by the
 * checked values and size buffers from them. VoiceSpecs point into the descriptor, so it must
 * outlive the render.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <tuple>

namespace engine {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double MIN_ATTACK = 0.001;   // seconds: no layer starts with a click
constexpr double MIN_RELEASE = 0.002;  // nor stops with one
// A larger block means fewer pow, exp2 and tan calls but coarser envelopes. At 44100 Hz a block
// lasts about 0.73 ms, less than the shortest attack.
constexpr size_t BLOCK = 32;           // samples per control-rate step

// sin(2π·phase) for phase in [0, 1), from a table: the same values on every machine
// that computes the table the same way, and far cheaper than std::sin per sample.
constexpr int SINE_TABLE = 4096;
struct SineTable {
    // The extra last entry lets FastSin read v[i + 1] at i = 4095 without wrapping.
    double v[SINE_TABLE + 1];
    SineTable() {
        for (int i = 0; i <= SINE_TABLE; ++i) v[i] = std::sin(TWO_PI * i / SINE_TABLE);
    }
};
// Filled during static initialisation, so rendering must not start from another file's static
// initialiser.
const SineTable g_sine;
// Interpolates linearly between two table entries: phase 0.25 gives x = 1024, the entry holding 1.
// Taking the floor of a tiny negative phase can round it to exactly 1.0; the mask then sends index
// 4096 to 0.
inline double FastSin(double phase) {
    double x = phase * SINE_TABLE;
    auto i = int(x);
    double frac = x - i;
    i &= SINE_TABLE - 1;
    return g_sine.v[i] + (g_sine.v[i + 1] - g_sine.v[i]) * frac;
}

// Scrambles a seed so that neighbours such as 5 and 6 give unrelated streams. It relies on
// unsigned overflow wrapping round.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The noise of one voice: xorshift32, its own seed, so voices do not share a stream.
struct Noise {
    uint32_t state;
    // Xorshift would stay at 0 for good if it started there, so the lowest bit is forced on.
    explicit Noise(uint64_t seed) : state(uint32_t(SplitMix(seed)) | 1u) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps 1…2^32-1 to the open range -1 to 1.
        return double(state) / 2147483648.0 - 1.0;
    }
};

// Smooths a jump of height 2 at the phase wrap, to reduce aliasing. `t` is the phase and `dt` the
// phase step: the result runs from 0 up to 1 in the last step before the wrap and from -1 back to
// 0 in the first step after it. With dt = 0.01 and t = 0.005 it is -0.25. The two windows stay
// apart while dt is below 0.5.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Zavalishin's topology-preserving state-variable filter.
struct Svf {
    SynthFilterType type;
    // `k` is the damping, so a higher resonance damps less. ic1 and ic2 are the integrator states;
    // they carry over from block to block and must not be reset when the cutoff moves.
    double k, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
    Svf(SynthFilterType t, double q) : type(t), k(1.0 / q) {}
    void Tune(double cutoff, double rate) {
        // The tangent corrects the frequency warping of the digital filter, and the clamp keeps it
        // away from the pole at half the sample rate. At 44100 Hz the highest cutoff is 19845 Hz.
        double g = std::tan(std::numbers::pi * std::clamp(cutoff, 10.0, 0.45 * rate) / rate);
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // The type is a template argument so that Process chooses once per block and the sample loop
    // has no branch on it.
    template <SynthFilterType T>
    void Run(double* buf, size_t count) {
        for (size_t j = 0; j < count; ++j) {
            const double x = buf[j];
            const double v3 = x - ic2;
            const double v1 = a1 * ic1 + a2 * v3;
            const double v2 = ic2 + a2 * ic1 + a3 * v3;
            ic1 = 2.0 * v1 - ic1;
            ic2 = 2.0 * v2 - ic2;
            if constexpr (T == SynthFilterType::LowPass) buf[j] = v2;
            if constexpr (T == SynthFilterType::HighPass) buf[j] = x - k * v1 - v2;
            // Not scaled by `k`, so the gain at the cutoff equals the resonance: a resonance of 5
            // makes that frequency five times louder.
            if constexpr (T == SynthFilterType::BandPass) buf[j] = v1;
        }
    }
    void Process(double* buf, size_t count) {
        switch (type) {
            case SynthFilterType::LowPass:
                return Run<SynthFilterType::LowPass>(buf, count);
            case SynthFilterType::HighPass:
                return Run<SynthFilterType::HighPass>(buf, count);
            case SynthFilterType::BandPass:
                return Run<SynthFilterType::BandPass>(buf, count);
        }
    }
};

// Value at `u` (0…1) of the way from `from` to `to`; a `to` of 0 means no slide. From 100 to 400
// at u = 0.5, the exponential shape gives 200 and the linear one 250. A ratio needs a positive
// start, so other starts fall back to linear.
double Slide(double from, double to, double u, SynthSlide shape) {
    if (to <= 0.0 || to == from) return from;
    if (shape == SynthSlide::Linear || from <= 0.0) return from + (to - from) * u;
    return from * std::pow(to / from, u);
}

// (1 - x) raised to the envelope's curve; the common curves without pow.
double Fall(double x, double curve) {
    const double y = 1.0 - x;
    if (curve == 1.0) return y;
    if (curve == 2.0) return y * y;
    return std::pow(y, curve);
}

// Subtracts each finished stage from `t`, so every test works with the time inside its own stage.
// `attack` and `release` arrive already raised to their minimums, and a decay of 0 is skipped
// before it can divide. With sustain 0.5, curve 1 and a decay of 0.2 s, the level 0.1 s into the
// decay is 0.75.
double EnvelopeAt(const SynthEnvelope& e, double attack, double hold, double release, double t) {
    if (t < attack) return t / attack;
    t -= attack;
    const double decay = e.decay;
    if (t < decay) return e.sustain + (1.0 - e.sustain) * Fall(t / decay, e.curve);
    t -= decay;
    if (t < hold) return e.sustain;
    t -= hold;
    if (t < release) return e.sustain * Fall(t / release, e.curve);
    return 0.0;
}

// The oscillator state of one voice, run a block at a time.
struct Osc {
    // Phases are in turns, not radians, and persist between blocks so that the wave continues
    // without a jump.
    double phase = 0.0, modPhase = 0.0;
    double duty = 0.5, ratio = 2.0;
    Noise noise{0};
};

// Fills `buf` with `count` samples, the phase step (and FM depth) ramping from the
// block's first control values to its last.
template <SynthWave W, bool FM>
void Oscillate(Osc& o, double* buf, size_t count, double dt0, double dt1, double fm0, double fm1) {
    const double inv = 1.0 / double(count);
    for (size_t j = 0; j < count; ++j) {
        // `w` stops one step short of 1: the end values belong to the first sample of the next
        // block, so the ramps join without a repeated value.
        const double w = double(j) * inv;
        const double dt = dt0 + (dt1 - dt0) * w;
        double p = o.phase;
        if constexpr (FM) {
            // The index is in radians, hence the division to get turns. Only this sample's phase
            // is shifted, not o.phase, so modulation does not make the pitch drift.
            p += (fm0 + (fm1 - fm0) * w) * FastSin(o.modPhase) * (1.0 / TWO_PI);
            p -= std::floor(p);
            o.modPhase += dt * o.ratio;
            o.modPhase -= std::floor(o.modPhase);
        }
        double s;
        if constexpr (W == SynthWave::Sine) {
            s = FastSin(p);
        } else if constexpr (W == SynthWave::Square) {
            s = p < o.duty ? 1.0 : -1.0;
            // The wave rises at phase 0 and falls at phase `duty`. `q` is the phase measured from
            // the falling edge: with duty 0.25 and p = 0.3 it wraps to 0.05. The second correction
            // is subtracted because that edge goes down.
            s += PolyBlep(p, dt);
            double q = p + 1.0 - o.duty;
            s -= PolyBlep(q >= 1.0 ? q - 1.0 : q, dt);
            // At duty 0.25 the mean is 0.25 - 0.75 = -0.5, so 0.5 is added back.
            s -= 2.0 * o.duty - 1.0;  // no DC: a narrow pulse would thump
        } else if constexpr (W == SynthWave::Saw) {
            s = 2.0 * p - 1.0 - PolyBlep(p, dt);
        } else if constexpr (W == SynthWave::Triangle) {
            // Runs from 1 at phase 0 to -1 at 0.5 and back. It has corners but no jumps, so it
            // gets no PolyBlep.
            s = 4.0 * std::abs(p - 0.5) - 1.0;
        } else {
            s = o.noise.Next();
        }
        o.phase += dt;
        // One subtraction is enough because RenderVoice caps the step at 0.49.
        if (o.phase >= 1.0) o.phase -= 1.0;
        buf[j] = s;
    }
}

using OscFn = void (*)(Osc&, double*, size_t, double, double, double, double);
// Picks the loop once per voice, which keeps wave and FM tests out of the per-sample code.
template <bool FM>
OscFn PickOsc(SynthWave w) {
    switch (w) {
        case SynthWave::Sine:
            return &Oscillate<SynthWave::Sine, FM>;
        case SynthWave::Square:
            return &Oscillate<SynthWave::Square, FM>;
        case SynthWave::Saw:
            return &Oscillate<SynthWave::Saw, FM>;
        case SynthWave::Triangle:
            return &Oscillate<SynthWave::Triangle, FM>;
        case SynthWave::Noise:
            return &Oscillate<SynthWave::Noise, FM>;
    }
    return &Oscillate<SynthWave::Sine, FM>;
}

// One sounding of a layer: its own pitch, hold time and gain.
struct VoiceSpec {
    // Not owned: points into the descriptor. RenderMusic also uses the address to tell instruments
    // apart.
    const SynthLayer* layer;
    double start;      // seconds
    double frequency;  // Hz at the start
    // 0 means the pitch does not slide.
    double frequencyEnd;
    double hold;  // seconds at the sustain level
    double gain;
    uint64_t seed;
};

// Must apply the same minimums as RenderVoice, since callers size their buffers from it. With
// attack 0, decay 0.1, hold 0 and release 0 the voice lasts 0.103 s.
double VoiceLength(const VoiceSpec& v) {
    const SynthEnvelope& e = v.layer->envelope;
    return std::max(double(e.attack), MIN_ATTACK) + e.decay + v.hold +
           std::max(double(e.release), MIN_RELEASE);
}

// Adds the voice into `out`; with `wrap` the buffer is a loop and the voice wraps round.
void RenderVoice(const VoiceSpec& v, int rate, std::vector<double>& out, bool wrap) {
    const SynthLayer& L = *v.layer;
    const SynthEnvelope& e = L.envelope;
    const double attack = std::max(double(e.attack), MIN_ATTACK);
    const double release = std::max(double(e.release), MIN_RELEASE);
    const double length = VoiceLength(v);
    const auto n = size_t(std::ceil(length * rate));
    const auto first = int64_t(std::llround(v.start * rate));
    // Detune is in cents, 1200 to the octave.
    const double detune = std::exp2(double(L.detune) / 1200.0);
    // A negative end value means no change over the voice; the FM index follows the same rule.
    const double vol0 = L.volume, vol1 = L.volumeEnd >= 0 ? double(L.volumeEnd) : vol0;
    const double fm0 = L.fm.index, fm1 = L.fm.indexEnd >= 0 ? double(L.fm.indexEnd) : fm0;
    const bool fm = fm0 != 0.0 || fm1 != 0.0;
    Osc osc;
    osc.duty = std::clamp(double(L.duty), 0.01, 0.99);
    osc.ratio = L.fm.ratio;
    osc.noise = Noise(v.seed);
    const OscFn oscillate = fm ? PickOsc<true>(L.wave) : PickOsc<false>(L.wave);
    std::vector<Svf> filters;
    // Stays parallel to L.filters: the block loop uses one index for both.
    for (const auto& f : L.filters) filters.emplace_back(f.type, std::max(0.1, double(f.resonance)));
    // Pitch, loudness, modulation depth and cutoffs move at control rate, one value
    // per block, ramped linearly within it.
    struct Control {
        double dt, gain, fmIndex;
    };
    // Control values at sample `i`. The last block asks for i = n, at or past the voice's end,
    // where `u` is held at 1 and the envelope has run out, so the voice ramps down to silence.
    auto control = [&](size_t i) {
        const double t = double(i) / rate;
        const double u = length > 0 ? std::min(1.0, t / length) : 0.0;
        double f = Slide(v.frequency, v.frequencyEnd, u, L.slide) * detune;
        // Depth is in semitones. The sine starts from 0 when the delay ends, so the pitch does not
        // jump as vibrato sets in.
        if (L.vibrato.depth != 0.0f && t >= L.vibrato.delay)
            f *= std::exp2(double(L.vibrato.depth) / 12.0 *
                           std::sin(TWO_PI * L.vibrato.rate * (t - L.vibrato.delay)));
        double gain = EnvelopeAt(e, attack, v.hold, release, t) * (vol0 + (vol1 - vol0) * u) * v.gain;
        // Keeps the pitch below half the sample rate, about 21609 Hz at a rate of 44100.
        // PolyBlep's separate windows and the oscillator's single wrap subtraction both depend on
        // this cap.
        return Control{std::min(f / rate, 0.49), gain, fm0 + (fm1 - fm0) * u};
    };
    const auto size = int64_t(out.size());
    double buf[BLOCK];
    Control c0 = control(0);
    for (size_t block = 0; block < n; block += BLOCK) {
        const size_t count = std::min(BLOCK, n - block);
        const Control c1 = control(block + count);
        const double u = length > 0 ? double(block) / rate / length : 0.0;
        oscillate(osc, buf, count, c0.dt, c1.dt, c0.fmIndex, c1.fmIndex);
        // Filters run in series, each in place on the previous one's output. The gain is applied
        // afterwards, so the envelope silences their ringing too.
        for (size_t k = 0; k < filters.size(); ++k) {
            const SynthFilter& wanted = L.filters[k];
            const bool sweeps = wanted.cutoffEnd > 0 && wanted.cutoffEnd != wanted.cutoff;
            // A fixed cutoff is tuned once, on the first block; a sweep is retuned for each block.
            if (block == 0 || sweeps)
                filters[k].Tune(Slide(wanted.cutoff, wanted.cutoffEnd, u, SynthSlide::Exponential), rate);
            filters[k].Process(buf, count);
        }
        const double inv = 1.0 / double(count);
        int64_t at = first + int64_t(block);
        if (wrap) {
            at %= size;
            if (at < 0) at += size;
        }
        for (size_t j = 0; j < count; ++j) {
            const double s = buf[j] * (c0.gain + (c1.gain - c0.gain) * (double(j) * inv));
            if (wrap) {
                out[size_t(at)] += s;
                if (++at == size) at = 0;
            } else {
                // Samples outside the buffer are dropped, which is how a sound's explicit length
                // cuts off long voices.
                if (at >= 0 && at < size) out[size_t(at)] += s;
                ++at;
            }
        }
        // Reusing the end values as the next start saves a control call and keeps gain and pitch
        // continuous.
        c0 = c1;
    }
}

// The voices of a layer's repeats, starting at `offset` seconds.
void LayerVoices(const SynthLayer& L, double offset, double frequency, double frequencyEnd, double hold,
                 double gain, uint64_t seed, std::vector<VoiceSpec>& out) {
    double at = offset + L.start;
    double g = gain;
    for (int r = 0; r < L.repeat; ++r) {
        // Raises the pitch by pitchStep semitones per repeat: with a step of 2, the repeat r = 3
        // is 6 semitones up, a ratio of about 1.414.
        double step = std::exp2(double(L.pitchStep) * r / 12.0);
        // An end frequency of 0 stays 0, as it stands for "no slide". Mixing `r` into the seed
        // gives repeats different noise.
        out.push_back({&L, at, frequency * step, frequencyEnd > 0 ? frequencyEnd * step : 0.0, hold, g,
                       SplitMix(seed * 1000003ull + uint64_t(r))});
        // The gap moves from `every` towards `everyEnd`. With 3 repeats, every 0.1 and everyEnd
        // 0.2, the voices start at 0, 0.1 and 0.25 s. A single repeat has no gap to spread, and
        // the test avoids dividing by 0.
        double u = L.repeat > 1 ? double(r) / double(L.repeat - 1) : 0.0;
        at += L.everyEnd >= 0 ? L.every + (L.everyEnd - L.every) * u : L.every;
        g *= L.gainStep;
    }
}

// ---- checks ------------------------------------------------------------------------

struct Checker {
    std::string where;
    // Callers use the checked value straight afterwards, so they rely on FailAt not returning.
    // Conditions say what is allowed rather than what is wrong, so a NaN fails its range check.
    void Need(bool ok, const std::string& path, const std::string& what) const {
        if (!ok) LoadContext::FailAt(where + ": " + path, what);
    }
    void Layer(const SynthLayer& L, const std::string& p, bool inMusic) const {
        bool pitched = L.wave != SynthWave::Noise;
        // Noise ignores pitch, and an instrument may leave it at 0 because its notes supply one.
        Need(L.frequency.hz > 0 || !pitched || inMusic, p + ".frequency", "must be above 0 Hz");
        Need(L.frequency.hz <= 20000 && L.frequencyEnd.hz <= 20000, p + ".frequency",
             "must be 20000 Hz or less");
        Need(L.volume >= 0 && L.volume <= 4, p + ".volume", "must be from 0 to 4");
        Need(L.start >= 0, p + ".start", "must be 0 or more");
        const SynthEnvelope& e = L.envelope;
        Need(e.attack >= 0 && e.decay >= 0 && e.hold >= 0 && e.release >= 0, p + ".envelope",
             "times must be 0 or more");
        Need(e.sustain >= 0 && e.sustain <= 1, p + ".envelope.sustain", "must be from 0 to 1");
        Need(e.curve >= 0.1f && e.curve <= 10, p + ".envelope.curve", "must be from 0.1 to 10");
        Need(e.Length() <= 60, p + ".envelope", "a layer lasts at most 60 seconds");
        Need(L.duty > 0 && L.duty < 1, p + ".duty", "must be between 0 and 1");
        Need(L.repeat >= 1 && L.repeat <= 1000, p + ".repeat", "must be from 1 to 1000");
        Need(L.every > 0 || L.repeat == 1, p + ".every", "must be above 0");
        Need(L.gainStep > 0 && L.gainStep <= 4, p + ".gainStep", "must be above 0 and at most 4");
        Need(L.vibrato.rate >= 0 && std::abs(L.vibrato.depth) <= 24, p + ".vibrato",
             "rate must be 0 or more and depth within 24 semitones");
        Need(L.fm.ratio > 0 && std::abs(L.fm.index) <= 50, p + ".fm",
             "ratio must be above 0, index within 50");
        for (size_t i = 0; i < L.filters.size(); ++i) {
            const auto& f = L.filters[i];
            std::string fp = p + ".filters[" + std::to_string(i) + "]";
            Need(f.cutoff > 0 && f.cutoffEnd >= 0, fp + ".cutoff", "must be above 0 Hz");
            Need(f.resonance >= 0.1f && f.resonance <= 20, fp + ".resonance", "must be from 0.1 to 20");
        }
    }
    void Common(int rate, float peak) const {
        Need(rate >= 8000 && rate <= 96000, "sampleRate", "must be from 8000 to 96000");
        // A peak above 0 dBFS would make Finish clip the loudest samples.
        Need(peak <= 0 && peak >= -60, "peak", "must be from -60 to 0 dBFS");
    }
};

// Scales the mix so its loudest sample sits at `peakDb`, and rounds it to 16 bits.
std::vector<int16_t> Finish(std::vector<double>& mix, float peakDb) {
    double loudest = 0.0;
    for (double s : mix) loudest = std::max(loudest, std::abs(s));
    // Silence gets a scale of 0 instead of a division by 0. Since the whole mix is scaled, layer
    // volumes matter only relative to one another: at a peak of -6 dB the loudest sample lands at
    // 16422, whatever its level was.
    double scale = loudest > 0 ? std::pow(10.0, peakDb / 20.0) / loudest : 0.0;
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(mix[i] * scale, -1.0, 1.0) * 32767.0));
    return out;
}

template <class D>
D ReadDescriptor(JsonView json, const std::string& where, std::string_view kind) {
    D d;
    LoadContext ctx;
    ctx.file = where;
    if (!json.IsObject())
        ctx.Fail(std::string("a ") + std::string(kind) + " descriptor must be a JSON object");
    ReadRecord(d, json, ctx, kind);
    return d;
}

// One hit, note or chord of a track. `step` counts from the start of the loop, not of the bar, so
// a note can be held over a bar line.
struct NoteEvent {
    std::vector<double> hz;  // empty: the instrument's own pitch
    int step = 0;
    int steps = 1;
    double velocity = 1.0;
};

// Splits on runs of whitespace, so extra spaces may group the steps of a bar.
std::vector<std::string> Tokens(const std::string& bar) {
    std::istringstream in(bar);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

}  // namespace

// Reads a capital letter, an optional # or b, and a one-digit octave with an optional minus sign;
// writes `hz` only on success. "F#3" has semitone 5 + 1 = 6, so midi is 12 * 4 + 6 = 54 and the
// result is about 185 Hz. "A4" gives 69 and exactly 440.
bool ParseNoteName(std::string_view text, double& hz) {
    // Counted up from C, where an octave starts. A flat may go below it: "Cb4" has semitone -1 and
    // midi 59, the same as "B3".
    static constexpr int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2) return false;
    char letter = text[0];
    if (letter < 'A' || letter > 'G') return false;
    int semitone = SEMITONES[letter - 'A'];
    size_t i = 1;
    if (text[i] == '#') {
        ++semitone;
        ++i;
    } else if (text[i] == 'b') {
        --semitone;
        ++i;
    }
    std::string_view octaveText = text.substr(i);
    if (octaveText.empty()) return false;
    bool negative = octaveText[0] == '-';
    if (negative) octaveText.remove_prefix(1);
    if (octaveText.size() != 1 || octaveText[0] < '0' || octaveText[0] > '9') return false;
    int octave = (octaveText[0] - '0') * (negative ? -1 : 1);
    int midi = 12 * (octave + 1) + semitone;
    hz = 440.0 * std::exp2((midi - 69) / 12.0);
    return true;
}

// Any change to the synthesiser (or to the descriptor defaults in its header)
// recompiles this file and so changes the name.
const char* SynthBuildId() {
    return "synth " __DATE__ " " __TIME__;
}

AudioClip RenderSfx(JsonView json, const std::string& where) {
    // The temporary descriptor lives until the inner call returns, so the voices' layer pointers
    // stay valid.
    return RenderSfx(ReadDescriptor<SfxDescriptor>(json, where, "sound"), where);
}

AudioClip RenderMusic(JsonView json, const std::string& where) {
    return RenderMusic(ReadDescriptor<MusicDescriptor>(json, where, "music"), where);
}

AudioClip RenderSfx(const SfxDescriptor& d, const std::string& where) {
    Checker check{where};
    check.Common(d.sampleRate, d.peak);
    check.Need(!d.layers.empty(), "layers", "a sound needs at least one layer");
    check.Need(d.fadeIn >= 0 && d.fadeOut >= 0, "fadeIn", "fades must be 0 seconds or more");
    std::vector<VoiceSpec> voices;
    for (size_t i = 0; i < d.layers.size(); ++i) {
        const SynthLayer& L = d.layers[i];
        check.Layer(L, "layers[" + std::to_string(i) + "]", false);
        LayerVoices(L, 0.0, L.frequency.hz, L.frequencyEnd.hz, L.envelope.hold, 1.0,
                    SplitMix(uint64_t(d.seed)) + i, voices);
    }
    double length = 0.0;
    for (const auto& v : voices) length = std::max(length, v.start + VoiceLength(v));
    check.Need(d.length >= 0 && d.length <= 60, "length", "must be from 0 to 60 seconds");
    // An explicit length replaces the computed one: a shorter one cuts voices off, a longer one
    // adds silence. 0 fits the clip to its last voice.
    if (d.length > 0) length = d.length;
    // Repeats can run past 60 seconds even when each layer passes its own check, so the total is
    // tested before the buffer is allocated.
    check.Need(length <= 60.0, "layers", "a sound lasts at most 60 seconds");
    std::vector<double> mix(size_t(std::ceil(length * d.sampleRate)), 0.0);
    for (const auto& v : voices) RenderVoice(v, d.sampleRate, mix, false);
    // Short fades at both ends: whatever the layers do, the clip starts and ends at 0.
    const auto fadeIn = size_t(double(d.fadeIn) * d.sampleRate);
    const auto fadeOut = size_t(double(d.fadeOut) * d.sampleRate);
    // A fade of 0 seconds skips its loop, so nothing divides by 0.
    for (size_t i = 0; i < mix.size() && i < fadeIn; ++i) mix[i] *= double(i) / double(fadeIn);
    for (size_t i = 0; i < mix.size() && i < fadeOut; ++i)
        mix[mix.size() - 1 - i] *= double(i) / double(fadeOut);
    // Finish runs after the fades, so the peak is measured on what will be heard.
    return AudioClip(d.sampleRate, 1, Finish(mix, d.peak));
}

AudioClip RenderMusic(const MusicDescriptor& d, const std::string& where) {
    Checker check{where};
    check.Common(d.sampleRate, d.peak);
    check.Need(d.tempo >= 20 && d.tempo <= 400, "tempo", "must be from 20 to 400 beats per minute");
    check.Need(d.beatsPerBar >= 1 && d.beatsPerBar <= 16, "beatsPerBar", "must be from 1 to 16");
    check.Need(d.stepsPerBeat >= 1 && d.stepsPerBeat <= 16, "stepsPerBeat", "must be from 1 to 16");
    check.Need(d.bars >= 1 && d.bars <= 256, "bars", "must be from 1 to 256");
    check.Need(!d.tracks.empty(), "tracks", "a loop needs at least one track");
    check.Need(d.echo.beats >= 0 && d.echo.feedback >= 0 && d.echo.feedback < 0.95f && d.echo.mix >= 0,
               "echo", "beats and mix must be 0 or more, feedback from 0 to below 0.95");
    for (const auto& [name, L] : d.instruments) check.Layer(L, "instruments." + name, true);

    const int stepsPerBar = d.beatsPerBar * d.stepsPerBeat;
    // Tempo 120 with 4 steps per beat gives 0.125 s per step; two bars of 16 steps then last 4 s.
    const double stepSeconds = 60.0 / d.tempo / d.stepsPerBeat;
    const double loopSeconds = stepSeconds * stepsPerBar * d.bars;
    check.Need(loopSeconds <= 300.0, "bars", "a loop lasts at most 300 seconds");
    const auto loopFrames = size_t(std::llround(loopSeconds * d.sampleRate));

    std::vector<VoiceSpec> voices;
    for (size_t t = 0; t < d.tracks.size(); ++t) {
        const MusicTrack& track = d.tracks[t];
        std::string tp = "tracks[" + std::to_string(t) + "]";
        auto inst = d.instruments.find(track.instrument);
        check.Need(inst != d.instruments.end(), tp + ".instrument",
                   "no instrument '" + track.instrument + "'");
        check.Need(!track.bars.empty(), tp + ".bars", "a track needs at least one bar");
        const SynthLayer& L = inst->second;
        // Read every bar into notes on the loop's step grid.
        std::vector<NoteEvent> notes;
        int stepAt = 0;
        for (int bar = 0; bar < d.bars; ++bar) {
            // A short track repeats: 2 bars in an 8-bar loop play four times. Bars beyond the
            // loop's length are not read or checked.
            size_t b = size_t(bar) % track.bars.size();
            std::string bp = tp + ".bars[" + std::to_string(b) + "]";
            auto tokens = Tokens(track.bars[b]);
            // An exact count keeps stepAt on the grid for the bars that follow.
            check.Need(int(tokens.size()) == stepsPerBar, bp,
                       std::to_string(tokens.size()) + " steps, a bar has " + std::to_string(stepsPerBar));
            for (const std::string& tok : tokens) {
                if (tok == "-") {
                    // A dash lengthens the last note only if that note reaches this step. In "C4 -
                    // . -" the note lasts 2 steps and the final dash is a rest.
                    if (!notes.empty() && notes.back().step + notes.back().steps == stepAt)
                        ++notes.back().steps;
                } else if (tok == "x" || tok == "X") {
                    notes.push_back({{}, stepAt, 1, tok == "X" ? 1.0 : 0.6});
                } else if (tok != ".") {
                    NoteEvent ev{{}, stepAt, 1, 1.0};
                    size_t from = 0;
                    // Splits a chord such as "C4+E4+G4" at the plus signs. The `<=` lets a
                    // trailing plus yield an empty name, which is then rejected.
                    while (from <= tok.size()) {
                        size_t plus = tok.find('+', from);
                        std::string name =
                            tok.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
                        double hz = 0;
                        check.Need(ParseNoteName(name, hz), bp, "'" + tok + "' is not a note, x, X, - or .");
                        ev.hz.push_back(hz * std::exp2(track.transpose / 12.0));
                        if (plus == std::string::npos) break;
                        from = plus + 1;
                    }
                    notes.push_back(std::move(ev));
                }
                ++stepAt;
            }
        }
        for (size_t n = 0; n < notes.size(); ++n) {
            const NoteEvent& ev = notes[n];
            double start = ev.step * stepSeconds;
            // Seeded by track, not by note: the same hit sounds the same each time (as a
            // drum machine's sample does), so it is rendered once however often it plays.
            uint64_t seed = SplitMix(uint64_t(d.seed) ^ (t << 20));
            // A note holds for its length and its release rings on past it; a single
            // "x" sounds the instrument's envelope as written.
            double hold =
                std::max(0.0, ev.steps * stepSeconds - std::max(double(L.envelope.attack), MIN_ATTACK) -
                                  L.envelope.decay);
            // For two steps of 0.125 s, a 0.01 s attack and a 0.1 s decay, `hold` is 0.14 s. A
            // note shorter than attack plus decay holds for 0 and still plays both in full.
            if (ev.hz.empty()) {
                LayerVoices(L, start, L.frequency.hz, L.frequencyEnd.hz,
                            ev.steps > 1 ? hold : L.envelope.hold, track.volume * ev.velocity, seed, voices);
                continue;
            }
            // The instrument's slide is kept as a ratio: one from 200 to 100 Hz makes a 440 Hz
            // note end at 220.
            double slide =
                L.frequency.hz > 0 && L.frequencyEnd.hz > 0 ? L.frequencyEnd.hz / L.frequency.hz : 0.0;
            for (size_t k = 0; k < ev.hz.size(); ++k)
                LayerVoices(L, start, ev.hz[k], slide > 0 ? ev.hz[k] * slide : 0.0, hold,
                            track.volume * ev.velocity, seed + k, voices);
        }
    }
    // Patterns repeat: render each distinct sounding once, into one scratch buffer,
    // and add it in wherever it plays.
    std::vector<double> mix(loopFrames, 0.0);
    // Start and gain are left out because they are applied while mixing, so voices differing only
    // in those share one rendering.
    auto key = [](const VoiceSpec& v) {
        return std::make_tuple(v.layer, v.frequency, v.frequencyEnd, v.hold, v.seed);
    };
    std::vector<size_t> order(voices.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Brings equal voices together, so one scratch buffer is enough. Sorting indices leaves
    // `voices` untouched.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return key(voices[x]) < key(voices[y]); });
    std::vector<double> one;
    for (size_t i = 0; i < order.size(); ++i) {
        const VoiceSpec& v = voices[order[i]];
        if (i == 0 || key(voices[order[i - 1]]) != key(v)) {
            VoiceSpec alone = v;
            alone.start = 0.0;
            alone.gain = 1.0;
            one.assign(size_t(std::ceil(VoiceLength(v) * d.sampleRate)), 0.0);
            RenderVoice(alone, d.sampleRate, one, false);
        }
        // Repeats can start past the loop's end, and rounding can land exactly on it; both wrap to
        // the start.
        size_t at = size_t(std::llround(v.start * d.sampleRate)) % loopFrames;
        // Copies in runs that stop at the loop's end, so tails carry on at its start. With a loop
        // of 100 frames, a voice of 130 starting at 90 is added in runs of 10, 100 and 20.
        for (size_t done = 0; done < one.size();) {
            const size_t run = std::min(one.size() - done, loopFrames - at);
            double* dst = mix.data() + at;
            const double* src = one.data() + done;
            for (size_t j = 0; j < run; ++j) dst[j] += src[j] * v.gain;
            done += run;
            at = (at + run) % loopFrames;
        }
    }

    if (d.echo.beats > 0 && d.echo.mix > 0) {
        // Run the echo round the loop twice and keep the second lap: its tail from the
        // end of the loop is already in the start, as it will be when the loop repeats.
        auto delay = size_t(std::llround(d.echo.beats * 60.0 / d.tempo * d.sampleRate));
        // At least 1, because the ring buffer's index is taken modulo `delay`. Half a beat at
        // tempo 120 and 44100 Hz is 11025 frames.
        delay = std::clamp<size_t>(delay, 1, loopFrames);
        std::vector<double> line(delay, 0.0), wet(loopFrames, 0.0);
        // Coefficient of a one-pole low-pass at 4000 Hz, about 0.434 at a rate of 44100.
        const double damp = 1.0 - std::exp(-TWO_PI * 4000.0 / d.sampleRate);
        double lp = 0.0;
        size_t head = 0;
        for (int lap = 0; lap < 2; ++lap) {
            for (size_t i = 0; i < loopFrames; ++i) {
                // Read before the slot is overwritten: it holds what was stored `delay` frames
                // ago. The filtered value is fed back, so successive echoes get duller as well as
                // quieter.
                double echoed = line[head];
                lp += damp * (echoed - lp);
                line[head] = mix[i] + d.echo.feedback * lp;
                head = (head + 1) % delay;
                // Kept apart from `mix` because both laps must read the same dry input.
                if (lap == 1) wet[i] = lp;
            }
        }
        for (size_t i = 0; i < loopFrames; ++i) mix[i] += d.echo.mix * wet[i];
    }
    return AudioClip(d.sampleRate, 1, Finish(mix, d.peak));
}

}  // namespace engine

void engine::FieldCodec<engine::SynthPitch>::Read(SynthPitch& v, JsonView j, LoadContext& ctx) {
    if (j.IsNumber()) {
        if (j.Number() < 0) ctx.Fail("a frequency must be 0 Hz or more");
        v.hz = j.Number();
        return;
    }
    // ParseNoteName leaves v.hz alone on failure, so a bad name falls through to the error, as
    // does any other JSON type.
    if (j.IsString() && ParseNoteName(j.String(), v.hz)) return;
    ctx.Fail("expected a frequency in Hz or a note name such as \"A4\" or \"F#3\"");
}
