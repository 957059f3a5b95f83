/*
 * Turns the input of each frame into a line of JSON and reads such lines back. When recording, the
 * scene calls RunPhase once its hook is set, which copies the frame's events and has FrameLine
 * write them to the output file. When replaying, Open runs the whole file through ReadFrame and
 * rewinds, then Next sends the same lines through ReadFrame again, so both passes judge by one set
 * of rules. Bad input travels as a thrown ReplayError inside the parse and becomes a Result in
 * Open and Next. Next gives no frame until an Open has succeeded.
 */
#include "app/InputRecording.h"

#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"

namespace app {

namespace {

using engine::InputEvent;
using Kind = engine::InputEvent::Kind;

// FrameLine writes these names and ReadEvent compares against them, so changing a spelling makes
// recordings already on disk unreadable. A new kind needs a name here, its fields in FrameLine and
// a branch in ReadEvent.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::PointerDown:
            return "down";
        case Kind::PointerMove:
            return "move";
        case Kind::PointerUp:
            return "up";
        case Kind::KeyDown:
            return "key_down";
        case Kind::KeyUp:
            return "key_up";
        case Kind::Text:
            return "text";
        case Kind::PadDown:
            return "pad_down";
        case Kind::PadUp:
            return "pad_up";
        case Kind::PadAxis:
            return "pad_axis";
    }
    return "?";
}

// Shortest text that reads back as the same float.
std::string FloatText(float v) {
    char buffer[32];
    // With no precision given, to_chars picks the shortest form that round-trips, and it ignores
    // the locale, so the decimal sign is a point everywhere, as JSON demands. 32 bytes hold the
    // shortest form of any float.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    (void)ec;
    // to_chars writes no terminating zero, so the string is cut at `end`.
    return std::string(buffer, end);
}

// Outside text as an error quotes it: control characters and bytes outside printable
// ASCII are written as \xNN, so an error line never carries raw bytes to the terminal.
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xE9 is negative and would print as FFFFFFE9; as
        // unsigned it gives \xE9.
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped too, so a \x in the output can only come from an escaped byte.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// A line that cannot be read, thrown out of the parse and returned as a Malformed error
// by the reader; the message names the file and the line.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Being noreturn lets callers go on as if the condition held, and lets ReadEvent end on a call to
// it without a return value.
[[noreturn]] void Fail(const std::filesystem::path& file, size_t line, const std::string& message) {
    throw ReplayError(file.string() + ":" + std::to_string(line) + ": " + message);
}

// Reads the value as a double first, because narrowing a double beyond float's range is undefined.
// 1e39 is a fine double but exceeds the largest float (about 3.4e38), so it is refused here.
float Number(const nlohmann::json& j, const std::filesystem::path& file, size_t line, const char* what) {
    if (!j.is_number()) Fail(file, line, std::string(what) + " must be a number, not " + j.dump());
    const double value = j.get<double>();
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        Fail(file, line, std::string(what) + " is beyond the range of numbers: " + j.dump());
    return float(value);
}

// Whether a JSON integer lies in lo..hi, judged on the number as written (a value beyond
// 64 bits or 32 bits is out of range, never wrapped into it).
bool IntegerIn(const nlohmann::json& n, int64_t lo, int64_t hi) {
    // Comparing with `hi` before the cast keeps the cast from wrapping; this relies on `hi` not
    // being negative. With 0..3, 4294967297 is refused, though cut to 32 bits it would be 1. The
    // parser stores whole numbers of 0 or more as unsigned, so the next line serves the negative
    // ones, and 1.0 counts as no integer.
    if (n.is_number_unsigned()) return n.get<uint64_t>() <= uint64_t(hi) && int64_t(n.get<uint64_t>()) >= lo;
    return n.is_number_integer() && n.get<int64_t>() >= lo && n.get<int64_t>() <= hi;
}

// Reads one line into `text` without ever holding more than MAX_REPLAY_LINE_BYTES of it.
// Returns false at the end of the file; throws for a longer line.
bool ReadLine(std::istream& in, std::string& text, const std::filesystem::path& file, size_t line) {
    text.clear();
    std::streambuf& buf = *in.rdbuf();
    for (;;) {
        // Reading from the buffer directly leaves the stream's own state flags untouched, so the
        // end of the file shows only in this return value.
        const int c = buf.sbumpc();
        // A last line without a line feed still counts as a line. An empty line in the middle
        // returns true with empty text, so false means that nothing is left.
        if (c == std::char_traits<char>::eof()) return !text.empty();
        if (c == '\n') return true;
        // Tested before the byte is added: a line of exactly the limit passes if a line feed or
        // the end of the file follows.
        if (text.size() == MAX_REPLAY_LINE_BYTES)
            Fail(file, line, "the line is longer than " + std::to_string(MAX_REPLAY_LINE_BYTES) + " bytes");
        text.push_back(char(c));
    }
}

// A frame line nests three deep ({"events": [["down", x, y]]}); far deeper is damage, and
// quoting it in an error would walk it all on the stack.
constexpr int MAX_REPLAY_LINE_DEPTH = 16;
// Thrown by the callback to stop the parser at once. Turning off the parser's exceptions silences
// only its own errors, so this one still reaches ReadFrame.
struct NestedTooDeep {};
// The outermost value starts at depth 0, so a frame object is 0, its event list 1 and an event 2.
// Depths 0 to 15 pass, which allows 16 levels, and the 17th throws. Returning true keeps the
// value; false would drop it from the result.
bool NestingCheck(int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth >= MAX_REPLAY_LINE_DEPTH)
        throw NestedTooDeep{};
    return true;
}

// Matches the kind first and then demands the exact number of elements for it, so surplus values
// are errors rather than ignored. Integers are range-checked before they are converted to int or
// to an enum.
InputEvent ReadEvent(const nlohmann::json& e, int version, const std::filesystem::path& file, size_t line) {
    if (!e.is_array() || e.empty() || !e[0].is_string())
        Fail(file, line, "an event must be a list starting with its kind, not " + e.dump());
    const std::string kind = e[0].get<std::string>();
    for (Kind k : {Kind::PointerDown, Kind::PointerMove, Kind::PointerUp}) {
        if (kind != KindName(k)) continue;
        // Four elements count only from version 2 on; in a version 1 file they fall into the size
        // error below. Three elements mean pointer 0 in either version.
        const bool withPointer = version >= 2 && e.size() == 4;
        if (e.size() != 3 && !withPointer)
            Fail(file, line,
                 "a \"" + kind + "\" event takes x and y" + (version >= 2 ? " (and a pointer number)" : "") +
                     ": " + e.dump());
        if (withPointer && !IntegerIn(e[3], 0, engine::InputEvent::MAX_POINTERS - 1))
            Fail(file, line, "no pointer numbered " + e[3].dump());
        return InputEvent::Pointer(k, {Number(e[1], file, line, "x"), Number(e[2], file, line, "y")},
                                   withPointer ? e[3].get<int>() : 0);
    }
    for (Kind k : {Kind::KeyDown, Kind::KeyUp}) {
        if (kind != KindName(k)) continue;
        if (e.size() != 2 || !e[1].is_number_integer())
            Fail(file, line, "a \"" + kind + "\" event takes a key number: " + e.dump());
        // Key numbers run from 1 to Count - 1; 0 is refused.
        if (!IntegerIn(e[1], 1, int64_t(engine::Key::Count) - 1))
            Fail(file, line, "no key numbered " + e[1].dump());
        return InputEvent::KeyEvent(k, engine::Key(e[1].get<int>()));
    }
    // In a version 1 file the controller kinds skip this block and end as unknown kinds.
    if (version >= 2) {
        for (Kind k : {Kind::PadDown, Kind::PadUp}) {
            if (kind != KindName(k)) continue;
            if (e.size() != 2 || !IntegerIn(e[1], 1, int64_t(engine::PadButton::Count) - 1))
                Fail(file, line, "a \"" + kind + "\" event takes a controller button number: " + e.dump());
            return InputEvent::PadButtonEvent(k, engine::PadButton(e[1].get<int>()));
        }
        if (kind == KindName(Kind::PadAxis)) {
            if (e.size() != 3 || !IntegerIn(e[1], 0, int64_t(engine::PadAxis::Count) - 1))
                Fail(file, line, "a \"pad_axis\" event takes a stick axis number and its value: " + e.dump());
            const float v = Number(e[2], file, line, "the axis value");
            // Judged after rounding to float, so 1.0000000001 becomes 1 and passes, while 1.001 is
            // refused.
            if (v < -1.0f || v > 1.0f)
                Fail(file, line, "a stick axis value lies from -1 to 1, not " + e[2].dump());
            return InputEvent::PadAxisEvent(engine::PadAxis(e[1].get<int>()), v);
        }
    }
    if (kind == KindName(Kind::Text)) {
        if (e.size() != 2 || !e[1].is_string())
            Fail(file, line, "a \"text\" event takes a text: " + e.dump());
        return InputEvent::TextEvent(e[1].get<std::string>());
    }
    Fail(file, line, "unknown event kind \"" + kind + "\"");
}

}  // namespace

// Writes only what ReadFrame accepts as keys, and leaves out "events" when there are none, which
// reads back as an empty list. The JSON is put together by hand so that floats go through
// FloatText and keep their exact value in few characters.
std::string FrameLine(const RecordedFrame& frame) {
    std::string line = "{\"dt\": " + FloatText(frame.seconds);
    if (!frame.events.empty()) {
        line += ", \"events\": [";
        for (size_t i = 0; i < frame.events.size(); ++i) {
            const InputEvent& e = frame.events[i];
            if (i) line += ", ";
            line += "[\"";
            line += KindName(e.kind);
            line += "\"";
            switch (e.kind) {
                case Kind::PointerDown:
                case Kind::PointerMove:
                case Kind::PointerUp:
                    line += ", " + FloatText(e.position.x) + ", " + FloatText(e.position.y);
                    // The primary pointer's number is left out, as ReadEvent takes a missing one
                    // to be 0: a touch at 360, 640 gives ["down", 360, 640], and the same by
                    // pointer 1 gives ["down", 360, 640, 1].
                    if (e.pointer != 0) line += ", " + std::to_string(e.pointer);
                    break;
                case Kind::KeyDown:
                case Kind::KeyUp:
                    line += ", " + std::to_string(int(e.key));
                    break;
                case Kind::Text:
                    // dump adds the quotes and escapes line feeds in the typed text, which would
                    // otherwise split the frame over two lines.
                    line += ", " + nlohmann::json(e.text).dump();
                    break;
                case Kind::PadDown:
                case Kind::PadUp:
                    line += ", " + std::to_string(e.pad);
                    break;
                case Kind::PadAxis:
                    line += ", " + std::to_string(e.pad) + ", " + FloatText(e.value);
                    break;
            }
            line += "]";
        }
        line += "]";
    }
    line += "}";
    return line;
}

engine::Result<void> ReplayReader::Open(const std::filesystem::path& file) {
    using engine::Error;
    using engine::ErrorKind;
    // Cleared before anything can fail, so after a failed Open, Next reports that no frame is left
    // instead of reading on in an earlier file.
    frameCount_ = 0;
    std::error_code ec;
    // On Linux a folder can be opened for reading and fails only at the first read, so it is told
    // apart beforehand.
    if (std::filesystem::is_directory(file, ec))
        return Error(ErrorKind::IoError, file.string() + ": is a folder, not a replay file");
    file_ = file;
    in_ = std::ifstream(file, std::ios::binary);
    if (!in_)
        return Error(std::filesystem::exists(file, ec) ? ErrorKind::IoError : ErrorKind::NotFound,
                     file.string() + ": cannot open the replay file");
    // If the size cannot be found out, `ec` is set and the check is skipped; the limits on line
    // length, depth and events still hold.
    if (const uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > MAX_REPLAY_BYTES)
        return Error(ErrorKind::Malformed, file.string() + ": the replay file is " + std::to_string(size) +
                                               " bytes, more than the limit of " +
                                               std::to_string(MAX_REPLAY_BYTES) + " bytes (64 MiB)");
    // The checking pass: every line read and judged, one at a time, none kept.
    Rewind();
    RecordedFrame frame;
    int64_t frames = 0;
    try {
        while (ReadFrame(frame)) ++frames;
    } catch (const ReplayError& e) {
        return Error(ErrorKind::Malformed, e.what());
    }
    // ReadFrame throws if the first line with content is no header, so a missing header here means
    // that the file had no such line at all. A header without frames is accepted and gives a count
    // of 0.
    if (!header_) return Error(ErrorKind::Malformed, file.string() + ": empty, not an orbcast replay");
    frameCount_ = frames;
    // The playing pass starts again from the top.
    Rewind();
    return engine::Ok();
}

// Puts back all that ReadFrame carries from line to line, so that a pass meets the header again.
// The seed and the screen size stay, so they can be asked for after Open, before Next has read the
// header a second time.
void ReplayReader::Rewind() {
    // seekg does nothing on a stream marked as failed, so the flags go first.
    in_.clear();
    in_.seekg(0);
    line_ = 0;
    header_ = false;
    given_ = 0;
    version_ = REPLAY_VERSION;
}

engine::Result<void> ReplayReader::Next(RecordedFrame& frame) {
    using engine::Error;
    using engine::ErrorKind;
    // The count from Open is the bound, so lines appended to the file afterwards are not played.
    if (given_ >= frameCount_)
        return Error(ErrorKind::NotFound, file_.string() + ": no frame is left after its " +
                                              std::to_string(frameCount_) + " frames");
    // For a file that ends early but cleanly: if 100 frames were checked and 40 are left, the 41st
    // call says it ends after 40 of its 100 frames.
    const auto changed = [&] {
        return Error(ErrorKind::Malformed,
                     file_.string() + ": the file changed while it was replayed (it ends after " +
                         std::to_string(given_) + " of its " + std::to_string(frameCount_) + " frames)");
    };
    try {
        if (!ReadFrame(frame)) return changed();
    } catch (const ReplayError& e) {
        return Error(ErrorKind::Malformed, e.what());
    }
    ++given_;
    return engine::Ok();
}

// Gives the next frame, or false at the end of the file, and throws ReplayError for a bad line.
// The header is read on the way to the first frame, so a file holding just a header sets the seed
// and returns false.
bool ReplayReader::ReadFrame(RecordedFrame& frame) {
    const std::filesystem::path& file = file_;
    std::string& text = text_;
    size_t& lineNumber = line_;
    frame.seconds = 1.0f / 60.0f;
    frame.events.clear();
    // The line is counted only once it has been read, hence the + 1 for an error about its length.
    while (ReadLine(in_, text, file, lineNumber + 1)) {
        ++lineNumber;
        // Accepts files whose lines end in CR LF. Blank lines are skipped below but already
        // counted, so error messages match the line numbers of an editor.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        nlohmann::json j;
        try {
            // The last argument makes a syntax error yield a discarded value instead of an
            // exception.
            j = nlohmann::json::parse(text, NestingCheck, false);
        } catch (const NestedTooDeep&) {
            Fail(file, lineNumber,
                 "arrays and objects nest more than " + std::to_string(MAX_REPLAY_LINE_DEPTH) + " deep");
        }
        if (j.is_discarded()) {
            // A number too big for a double, such as 1e400, also ends as a discarded value though
            // its syntax is right, so it gets a message of its own.
            if (const engine::JsonFailure at = engine::LocateJsonFailure(text, false);
                !at.overflowingNumber.empty())
                Fail(file, lineNumber,
                     (at.path.empty() ? std::string("the line") : at.path) + ": the number " +
                         Escaped(at.overflowingNumber) + " is beyond the range of numbers");
            // A line may be up to 1 MiB long, so only its first 80 bytes are quoted.
            Fail(file, lineNumber, "not a line of JSON: " + Escaped(text.substr(0, 80)));
        }
        if (!j.is_object()) Fail(file, lineNumber, "each line must be a JSON object");
        if (!header_) {
            // contains comes first because [] on a missing key would insert a null. A format that
            // is not a string simply compares unequal.
            if (!j.contains("format") || j["format"] != REPLAY_FORMAT)
                Fail(file, lineNumber,
                     std::string("not an orbcast replay (the first line must name the format \"") +
                         REPLAY_FORMAT + "\")");
            if (!j.contains("version") || !j["version"].is_number_integer())
                Fail(file, lineNumber, "the header gives no format version");
            // Judged as written: a number beyond 32 bits never wraps onto a version read.
            if (!IntegerIn(j["version"], OLDEST_REPLAY_VERSION, REPLAY_VERSION))
                Fail(file, lineNumber,
                     "recorded with replay format version " + j["version"].dump() +
                         "; this orbcast reads versions " + std::to_string(OLDEST_REPLAY_VERSION) + " to " +
                         std::to_string(REPLAY_VERSION));
            version_ = j["version"].get<int>();
            // Covers the full unsigned 64-bit range that the recorder writes; -1 and 1.5 are
            // refused.
            if (!j.contains("seed") || !j["seed"].is_number_unsigned())
                Fail(file, lineNumber, "the header gives no seed (a whole number of 0 or more)");
            seed_ = j["seed"].get<uint64_t>();
            if (j.contains("screen")) {
                const auto& s = j["screen"];
                if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer())
                    Fail(file, lineNumber, "\"screen\" must be [width, height]");
                for (const auto& side : s)
                    if (!IntegerIn(side, 1, MAX_REPLAY_SCREEN_SIDE))
                        Fail(file, lineNumber,
                             "\"screen\" sides must be from 1 to " + std::to_string(MAX_REPLAY_SCREEN_SIDE) +
                                 " pixels, not " + s.dump());
                screenWidth_ = s[0].get<int>();
                screenHeight_ = s[1].get<int>();
            }
            header_ = true;
            continue;
        }
        if (!j.contains("dt")) Fail(file, lineNumber, "a frame needs its duration \"dt\"");
        frame.seconds = Number(j["dt"], file, lineNumber, "\"dt\"");
        if (!(frame.seconds >= 0.0f) || frame.seconds > 10.0f)
            Fail(file, lineNumber, "\"dt\" must be from 0 to 10 seconds, not " + j["dt"].dump());
        // An unknown key is an error so that a misspelt "event" does not play as a frame without
        // input. The header is looser: its extra keys are ignored.
        for (const auto& [key, value] : j.items())
            if (key != "dt" && key != "events")
                Fail(file, lineNumber, "unknown key \"" + Escaped(key) + "\" of a frame");
        if (j.contains("events")) {
            if (!j["events"].is_array()) Fail(file, lineNumber, "\"events\" must be a list");
            if (j["events"].size() > MAX_REPLAY_EVENTS_PER_FRAME)
                Fail(file, lineNumber,
                     "a frame holds at most " + std::to_string(MAX_REPLAY_EVENTS_PER_FRAME) +
                         " events, not " + std::to_string(j["events"].size()));
            for (const auto& e : j["events"])
                frame.events.push_back(ReadEvent(e, version_, file, lineNumber));
        }
        return true;
    }
    return false;
}

// Goes through the file twice, once in Open and once here, and keeps all frames in memory. A
// failure in either pass returns the error and no partial recording.
engine::Result<Recording> LoadRecording(const std::filesystem::path& file) {
    ReplayReader reader;
    if (engine::Result<void> opened = reader.Open(file); !opened) return opened.Error();
    Recording rec;
    rec.seed = reader.Seed();
    rec.screenWidth = reader.ScreenWidth();
    rec.screenHeight = reader.ScreenHeight();
    rec.frames.resize(size_t(reader.FrameCount()));
    for (RecordedFrame& frame : rec.frames)
        if (engine::Result<void> read = reader.Next(frame); !read) return read.Error();
    return rec;
}

InputRecorder::InputRecorder(engine::Scene& scene) : scene_(scene) {}

// A destructor cannot report a failed commit, so whoever needs to know calls Close first.
InputRecorder::~InputRecorder() {
    (void)Close();
}

engine::Result<void> InputRecorder::Open(const std::filesystem::path& file, uint64_t seed, int screenWidth,
                                         int screenHeight) {
    std::error_code ec;
    // A bare file name has no folder to create. The outcome in `ec` is not looked at, as opening
    // the file comes next and reports its own error.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (engine::Result<void> opened = out_.Open(file); !opened) return opened;
    path_ = file;
    // The library makes an object of a list of name and value pairs, while the two plain numbers
    // of "screen" become an array.
    nlohmann::json header = {{"format", REPLAY_FORMAT},
                             {"version", REPLAY_VERSION},
                             {"seed", seed},
                             {"screen", {screenWidth, screenHeight}}};
    // The temporary string lives until the end of the whole statement, so its pointer holds during
    // Write; the + 1 is the line feed.
    out_.Write(header.dump().append("\n").data(), header.dump().size() + 1);
    // Hooked last, so no frame is recorded for a file that failed to open or ahead of the header.
    scene_.AddPhaseHook(engine::FramePhase::Tweens, this);
    return engine::Ok();
}

engine::Result<void> InputRecorder::Close() {
    if (!out_.IsOpen()) return engine::Ok();
    scene_.RemovePhaseHook(this);
    return out_.Commit();
}

void InputRecorder::RunPhase(engine::FramePhase phase, float) {
    if (phase != engine::FramePhase::Tweens || !out_.IsOpen()) return;
    // Read in the frame, before its end clears what the input saw.
    scratch_.seconds = scene_.Time().unscaledDeltaTime;
    const auto& events = scene_.Service<engine::Input>().FrameEvents();
    // assign reuses the memory of earlier frames.
    scratch_.events.assign(events.begin(), events.end());
    std::string line = FrameLine(scratch_);
    line += '\n';
    if (full_) return;
    // A line goes in whole or not at all: with a limit of 100 and 90 bytes written, a line of 10
    // fits and one of 11 stops the recording. Reaching the limit exactly is fine, as the reader
    // refuses only files larger than it.
    if (out_.Size() + line.size() > limit_) {
        // Stays set, so a shorter later frame cannot slip in behind a gap, and the warning appears
        // once.
        full_ = true;
        engine::Log::Warning("--record: {} has reached the limit of {} bytes after {} frames; the recording stops there "
                             "and the run goes on",
                             path_.string(), limit_, frames_);
        return;
    }
    out_.Write(line.data(), line.size());
    ++frames_;
}

}  // namespace app
