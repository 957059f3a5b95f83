/*
 * Turns WAV bytes and sound descriptors into 16-bit clips, and clips or incoming samples back into
 * WAV bytes. WavHeader is shared by ToWav and WavWriter, and FromWav reads both .wav resources and
 * cached renderings. RegisterAudioKinds ties the three suffixes to their loaders; the two
 * descriptor kinds go through Synthesise, which tries the cache folder before rendering. That
 * folder is one process-wide setting, so a descriptor loaded before it is set is rendered without
 * the cache. LoadAudioClip picks among the kinds for callers that have only a path, and the field
 * codec at the end builds on it.
 */
#include "engine/audio/AudioClip.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/assets/ResourceFields.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Synth.h"

namespace engine {

AudioClip::AudioClip(int sampleRate, int channels, std::vector<int16_t> samples)
    : sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {
    ORB_ASSERT(channels == 1 || channels == 2, "a clip is mono or stereo");
    ORB_ASSERT(sampleRate > 0, "a clip needs a positive sample rate");
    // Drops a trailing partial frame, so samples_ always divides evenly by the channel count: 5
    // stereo values become 5 / 2 * 2 = 4.
    samples_.resize(samples_.size() / size_t(channels) * size_t(channels));
}

int AudioClip::Peak() const {
    int peak = 0;
    // Widened to int before abs, because -32768 has no positive counterpart in 16 bits; that
    // sample gives a peak of 32768.
    for (int16_t s : samples_) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// ---- WAV ---------------------------------------------------------------------------

namespace {

// Reads four bytes as little-endian whatever the host's byte order; the caller guarantees they
// exist. The unsigned cast keeps a byte of 0x80 or more from being sign-extended into the higher
// bits. Bytes 44 AC 00 00 (hex) give 44100.
uint32_t U32(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint16_t U16(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return uint16_t(b[0] | b[1] << 8);
}
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

// Always yields 44 bytes, whatever the arguments. WavWriter depends on that: it writes a
// provisional header first and later overwrites it in place without touching the samples.
std::string WavHeader(int sampleRate, int channels, uint32_t dataBytes) {
    std::string h;
    h += "RIFF";
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 bytes of header plus
    // the data.
    Put32(h, 36 + dataBytes);
    h += "WAVEfmt ";
    Put32(h, 16);
    Put16(h, 1);  // PCM
    Put16(h, uint16_t(channels));
    Put32(h, uint32_t(sampleRate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400. The next field is the size
    // of one frame, 4 bytes for stereo.
    Put32(h, uint32_t(sampleRate * channels * 2));
    Put16(h, uint16_t(channels * 2));
    Put16(h, 16);
    h += "data";
    Put32(h, dataBytes);
    return h;
}

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

}  // namespace

// Walks the chunks in file order, skipping unknown ones, and returns at the first data chunk, so
// whatever follows it is ignored. The format chunk must come earlier because the samples cannot be
// interpreted without it.
AudioClip AudioClip::FromWav(std::string_view bytes, const std::string& where) {
    auto fail = [&](const std::string& what) -> AudioClip { throw AssetError(where + ": " + what); };
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return fail("not a WAV file (no RIFF/WAVE header)");
    int channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        std::string_view id = bytes.substr(pos, 4);
        uint32_t size = U32(bytes.data() + pos + 4);
        size_t body = pos + 8;
        // Compared with the bytes remaining rather than by adding size to body, so a huge size
        // cannot wrap. The subtraction cannot go below zero, since the loop condition guarantees
        // body <= bytes.size().
        if (size > bytes.size() - body) {
            if (id != "data")
                return fail("the '" + std::string(id) + "' chunk runs past the end of the file");
            size = uint32_t(bytes.size() - body);  // a truncated recording: keep what is there
        }
        if (id == "fmt ") {
            if (size < 16) return fail("the format chunk is too short");
            uint16_t format = U16(bytes.data() + body);
            channels = U16(bytes.data() + body + 2);
            rate = int(U32(bytes.data() + body + 4));
            bits = U16(bytes.data() + body + 14);
            // The extensible layout keeps the real format code in the first two bytes of its
            // sub-format field, at offset 24. A chunk under 40 bytes has no complete field, so its
            // code stays 0xFFFE and is refused below.
            if (format == WAVE_FORMAT_EXTENSIBLE && size >= 40) format = U16(bytes.data() + body + 24);
            if (format != WAVE_FORMAT_PCM)
                return fail("only PCM WAV files are supported (format " + std::to_string(format) + ")");
            if (bits != 16)
                return fail("only 16-bit samples are supported, this file has " + std::to_string(bits));
            if (channels != 1 && channels != 2)
                return fail("only mono or stereo is supported, this file has " + std::to_string(channels) +
                            " channels");
            // A stored rate above the int range has turned negative by now, and the first test
            // catches it.
            if (rate <= 0 || rate > 384000) return fail("bad sample rate " + std::to_string(rate));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("the data chunk comes before the format chunk");
            // Integer division ignores an odd last byte, which a truncated file can leave behind:
            // 7 bytes give 3 samples.
            std::vector<int16_t> samples(size / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = int16_t(U16(bytes.data() + body + 2 * i));
            return AudioClip(rate, channels, std::move(samples));
        }
        // Chunks are padded to an even length and the padding is not counted in size: a 5-byte
        // body at offset 20 puts the next chunk at 26.
        pos = body + size + (size & 1);
    }
    return fail(haveFormat ? "no data chunk" : "no format chunk");
}

std::string AudioClip::ToWav() const {
    std::string out = WavHeader(sampleRate_, channels_, uint32_t(samples_.size() * 2));
    out.reserve(out.size() + samples_.size() * 2);
    for (int16_t s : samples_) Put16(out, uint16_t(s));
    return out;
}

// ---- recording ---------------------------------------------------------------------

WavWriter::~WavWriter() {
    (void)Close();
}

// Finishes any recording still open on this writer, discarding that result; call Close first if
// its outcome matters. The header written here has zero data bytes and only reserves the space
// until Close knows the length.
Result<void> WavWriter::Open(const std::filesystem::path& file, int sampleRate, int channels) {
    (void)Close();
    if (Result<void> opened = file_.Open(file); !opened) return opened;
    path_ = file;
    sampleRate_ = sampleRate;
    channels_ = channels;
    written_ = 0;
    std::string header = WavHeader(sampleRate, channels, 0);
    file_.Write(header.data(), header.size());
    return Ok();
}

// count is in single values, not frames, so a stereo caller passes twice its frame count. Without
// an open file the samples are dropped silently.
void WavWriter::Append(const int16_t* samples, size_t count) {
    if (!file_.IsOpen() || count == 0) return;
    std::string bytes;
    bytes.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) Put16(bytes, uint16_t(samples[i]));
    file_.Write(bytes.data(), bytes.size());
    written_ += count;
}

void WavWriter::Append(const float* samples, size_t count) {
    std::vector<int16_t> pcm(count);
    for (size_t i = 0; i < count; ++i) {
        // Clamping comes first because the conversion to int16_t would wrap for louder input.
        // Scaling by 32767 keeps both ends symmetric: -1 becomes -32767 and 0.5 becomes 16384.
        float s = std::clamp(samples[i], -1.0f, 1.0f);
        pcm[i] = int16_t(std::lround(s * 32767.0f));
    }
    Append(pcm.data(), count);
}

// Rewinds and writes the header again with the final size, then commits the output file. If the
// header cannot be rewritten the file is abandoned instead. The destructor discards this result,
// so only an explicit call can report a failure.
Result<void> WavWriter::Close() {
    if (!file_.IsOpen()) return Ok();
    std::string header = WavHeader(sampleRate_, channels_, uint32_t(written_ * 2));
    const bool ok = std::fseek(file_.Stream(), 0, SEEK_SET) == 0 &&
                    std::fwrite(header.data(), 1, header.size(), file_.Stream()) == header.size();
    if (!ok) {
        file_.Abandon();
        return Error(ErrorKind::IoError, "cannot finish " + path_.string());
    }
    if (Result<void> committed = file_.Commit(); !committed)
        return committed.Error().Prefixed("cannot finish " + path_.string() + ": ");
    return Ok();
}

// ---- resources ---------------------------------------------------------------------

namespace {

std::filesystem::path g_cacheFolder;

// The second parameter continues an earlier hash, which lets Synthesise chain several texts into
// one key.
uint64_t Fnv1a(std::string_view bytes, uint64_t h = 0xCBF29CE484222325ull) {
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
    return h;
}

// Renders a descriptor, or reads the clip rendered from the same text by this build.
template <class Clip>
std::shared_ptr<Clip> Synthesise(Resources& r, const std::filesystem::path& f, std::string_view kind,
                                 AudioClip (*render)(JsonView, const std::string&)) {
    // Stays empty while no cache folder is set, which also skips the writing step further down.
    std::filesystem::path kept;
    if (!g_cacheFolder.empty()) {
        // Evaluated from the inside out: kind, then synthesiser build, then file text. Including
        // the kind keeps equal texts in a .sfx.json and a .music.json from sharing a rendering.
        uint64_t key = Fnv1a(r.ReadFile(f), Fnv1a(SynthBuildId(), Fnv1a(kind)));
        char name[32];
        std::snprintf(name, sizeof name, "%016llx.wav", static_cast<unsigned long long>(key));
        kept = g_cacheFolder / name;
        std::error_code ec;
        // A kept clip is read only when its size is one a clip can have: a file padded or
        // replaced by something else is rendered again and replaced.
        if (std::filesystem::is_regular_file(kept, ec) && std::filesystem::file_size(kept, ec) <= SYNTH_CACHE_MAX_BYTES &&
            !ec) {
            try {
                std::ifstream in(kept, std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                AudioClip clip = AudioClip::FromWav(bytes.str(), kept.string());
                // A cached clip without frames counts as a miss and falls through to rendering.
                if (clip.FrameCount() > 0) return std::make_shared<Clip>(std::move(clip));
            } catch (const AssetError&) {
                // A damaged file: render again below, and replace it.
            }
        }
    }
    std::shared_ptr<const void> keep;
    JsonView j = ParseJsonFile(r, f, keep);
    auto clip = std::make_shared<Clip>(render(j, r.DisplayName(f)));
    if (!kept.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(g_cacheFolder, ec);
        const std::string wav = clip->ToWav();
        struct statvfs disk {};
        // Checked before anything is written. A 1 MiB clip needs 9 MiB available, the clip plus
        // the reserve. If the query itself fails, the write is still attempted.
        if (::statvfs(g_cacheFolder.c_str(), &disk) == 0 &&
            uint64_t(disk.f_bavail) * disk.f_frsize < wav.size() + SYNTH_CACHE_RESERVE)
            return clip;  // the space is the saved game's
        std::filesystem::path part = kept;
        // The clip is written under a temporary name and renamed at the end, so a run interrupted
        // while writing leaves no partial file under the name that lookups use. The inner block
        // closes the stream before the rename.
        part += ".part";
        {
            std::ofstream out(part, std::ios::binary);
            out << wav;
            if (!out) ec = std::make_error_code(std::errc::io_error);
        }
        if (!ec) std::filesystem::rename(part, kept, ec);
        if (ec) std::filesystem::remove(part, ec);
    }
    return clip;
}

}  // namespace

void SetSynthCacheFolder(std::filesystem::path folder) {
    g_cacheFolder = std::move(folder);
}

// Removes every regular file directly in the folder, leftover .part files included, so the folder
// must hold nothing else of value. Subfolders are left alone, and a folder that cannot be opened
// yields 0.
uint64_t ClearSynthCache() {
    if (g_cacheFolder.empty()) return 0;
    uint64_t freed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(g_cacheFolder, ec)) {
        std::error_code fileError;
        if (!entry.is_regular_file(fileError)) continue;
        const uintmax_t size = entry.file_size(fileError);
        if (std::filesystem::remove(entry.path(), fileError)) freed += fileError ? 0 : size;
    }
    return freed;
}

void RegisterAudioKinds() {
    static bool done = false;
    // Later calls do nothing, so several start-up paths may call this without registering a kind
    // twice.
    if (done) return;
    done = true;
    RegisterResourceKind<AudioClip>(
        ".wav", [](Resources& r, const std::string&, const std::filesystem::path& f) {
            return std::make_shared<AudioClip>(AudioClip::FromWav(r.ReadFile(f), r.DisplayName(f)));
        });
    RegisterResourceKind<SfxClip>(".sfx.json",
                                  [](Resources& r, const std::string&, const std::filesystem::path& f) {
                                      return Synthesise<SfxClip>(r, f, "sfx", &RenderSfx);
                                  });
    RegisterResourceKind<MusicClip>(".music.json",
                                    [](Resources& r, const std::string&, const std::filesystem::path& f) {
                                        return Synthesise<MusicClip>(r, f, "music", &RenderMusic);
                                    });
}

// A descriptor wins over a recording: with both Jump.sfx.json and Jump.wav present, the .wav is
// not loaded. The result shares ownership of the derived clip through a base-class pointer and
// keeps its path.
Res<AudioClip> LoadAudioClip(Resources& resources, std::string_view path) {
    if (resources.Exists<SfxClip>(path)) {
        auto c = resources.Load<SfxClip>(path);
        return Res<AudioClip>(c.Shared(), c.Path());
    }
    if (resources.Exists<MusicClip>(path)) {
        auto c = resources.Load<MusicClip>(path);
        return Res<AudioClip>(c.Shared(), c.Path());
    }
    if (resources.Exists<AudioClip>(path)) return resources.Load<AudioClip>(path);
    std::string p(path);
    throw ResourceNotFound(
        "resource not found: no sound " + p + ".sfx.json, " + p + ".music.json or " + p + ".wav", p);
}

}  // namespace engine

void engine::FieldCodec<engine::Res<engine::AudioClip>>::Read(Res<AudioClip>& v, JsonView j,
                                                              LoadContext& ctx) {
    // An explicit null clears the field, replacing any clip it held.
    if (j.IsNull()) {
        v = Res<AudioClip>();
        return;
    }
    std::string path;
    detail::ReadResourceRef(ctx, j, path);
    if (!ctx.resources) ctx.Fail("sound references need a resource store");
    try {
        v = LoadAudioClip(*ctx.resources, path);
    } catch (const ResourceNotFound& e) {
        // Thrown again with the field's location in front, so the message tells which reference is
        // broken; the missing path is carried over unchanged.
        throw ResourceNotFound(ctx.Where() + ": " + e.what(), e.Path());
    }
}
