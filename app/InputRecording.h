#pragma once
// Recorded input: the pointer and key events of every frame, the frame's duration and
// the seed of the run, so that feeding them back frame by frame (--replay) plays the
// same run again. A recording is a text file of JSON lines:
//
//   {"format": "orbcast-replay", "version": 2, "seed": 1, "screen": [720, 1280]}
//   {"dt": 0.0166666675}
//   {"dt": 0.0166666675, "events": [["down", 360, 640], ["down", 600, 200, 1], ["key_down", 71]]}
//
// one line per frame after the header. Events: ["down"|"move"|"up", x, y] for the
// primary pointer (render pixels, origin bottom-left) and ["down"|"move"|"up", x, y, n]
// for pointer n (1 to 3: further fingers held beside it), ["key_down"|"key_up", key]
// with the engine's stable key numbers, ["text", "typed"], and a game controller's
// ["pad_down"|"pad_up", button] and ["pad_axis", axis, value] (engine::PadButton and
// engine::PadAxis numbers, values -1 to 1). Version 1 files (the primary pointer, keys
// and text only) still play.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/OutputFile.h"
#include "engine/core/Result.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace app {

inline constexpr const char* REPLAY_FORMAT = "orbcast-replay";
inline constexpr int REPLAY_VERSION = 2;
inline constexpr int OLDEST_REPLAY_VERSION = 1;
// Generous bounds on what a replay may hold, so a damaged or hostile file is an error
// instead of gigabytes of memory.
inline constexpr size_t MAX_REPLAY_LINE_BYTES = size_t(1) << 20;
// A replay file larger than this is refused before it is read (64 MiB: hours of play).
inline constexpr uint64_t MAX_REPLAY_BYTES = uint64_t(64) << 20;
inline constexpr size_t MAX_REPLAY_EVENTS_PER_FRAME = 4096;
inline constexpr int64_t MAX_REPLAY_SCREEN_SIDE = 16384;

struct RecordedFrame {
    float seconds = 1.0f / 60.0f;
    std::vector<engine::InputEvent> events;
};

struct Recording {
    uint64_t seed = 1;
    int screenWidth = 0, screenHeight = 0;  // render space when recorded (0: unknown)
    std::vector<RecordedFrame> frames;
};

// Reads a recording frame by frame, holding one line at a time: Open checks the whole
// file in one streaming pass (an error for a missing file (NotFound), a line that does not
// parse, another format or version (Malformed), each naming the file and the line), so a
// replay never starts to play a file that fails later; Next then reads the frames again,
// in order, as they are asked for.
class ReplayReader {
public:
    engine::Result<void> Open(const std::filesystem::path& file);
    uint64_t Seed() const { return seed_; }
    int ScreenWidth() const { return screenWidth_; }  // render space when recorded (0: unknown)
    int ScreenHeight() const { return screenHeight_; }
    int64_t FrameCount() const { return frameCount_; }
    // The next of the FrameCount() frames into `frame`. An error when the file no longer
    // holds what Open checked (Malformed), or after the last frame (NotFound).
    engine::Result<void> Next(RecordedFrame& frame);

private:
    void Rewind();
    bool ReadFrame(RecordedFrame& frame);
    std::filesystem::path file_;
    std::ifstream in_;
    std::string text_;
    size_t line_ = 0;
    bool header_ = false;
    int version_ = 0;
    uint64_t seed_ = 1;
    int screenWidth_ = 0, screenHeight_ = 0;
    int64_t frameCount_ = 0, given_ = 0;
};

// Reads a whole recording (through ReplayReader; for tests and tools).
engine::Result<Recording> LoadRecording(const std::filesystem::path& file);
// One frame as a line of the file (no line feed).
std::string FrameLine(const RecordedFrame& frame);

// Writes every frame of the scene it belongs to: the events the frame saw and its
// duration. Lines are written as frames end; Close (or the end of the scene) flushes.
class InputRecorder final : public engine::SceneService {
public:
    explicit InputRecorder(engine::Scene& scene);
    ~InputRecorder() override;

    // Starts the file with its header; the error names the file.
    engine::Result<void> Open(const std::filesystem::path& file, uint64_t seed, int screenWidth,
                              int screenHeight);
    // Flushes and closes (nothing to do when no file is open).
    engine::Result<void> Close();
    // A recording stops (with a warning; the run goes on) before it would grow past this
    // many bytes, so that it stays a replay the game can read. MAX_REPLAY_BYTES unless set.
    void SetLimit(uint64_t bytes) { limit_ = bytes; }
    int64_t FramesWritten() const { return frames_; }

    void RunPhase(engine::FramePhase phase, float dt) override;

private:
    engine::Scene& scene_;
    std::filesystem::path path_;
    engine::OutputFile out_;  // moved over the target when the recording closes
    int64_t frames_ = 0;
    uint64_t limit_ = MAX_REPLAY_BYTES;
    bool full_ = false;  // the limit was reached: no more frames are written
    RecordedFrame scratch_;
};

}  // namespace app
