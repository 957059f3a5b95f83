#pragma once
// The pinned worlds: each recording in tests/replays and a seeded bot run, played headless
// from a fresh data folder, end in a world whose hash is written here. A change that moves
// the physics, the bot or the order things happen in changes these hashes, and the tests
// that read this table fail at once, long before the balance bench would show it.
//
// One column per processor, where floating point and the system's Bullet give other
// numbers; the dev and release builds of one processor agree. The columns are rewritten by
// tools/pin_worlds.py (docs/architecture.md, Determinism); a commit that changes them says why.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr const char* kPinnedColumns[] = {"amd64", "arm64"};

struct PinnedWorld {
    const char* name;
    const char* replay;  // under tests/replays; nullptr: the bot plays
    uint64_t seed;       // the bot's run; a recording brings its own
    int frames;          // -1: the recording's own length
    const char* hashes[std::size(kPinnedColumns)];
};

// clang-format off
// BEGIN PINNED WORLDS (tools/pin_worlds.py rewrites the hashes between these lines)
inline constexpr PinnedWorld kPinnedWorlds[] = {
    {"held-press-through-win", "held-press-through-win.replay", 0, -1, {"41baa5dc1f623353", "41baa5dc1f623353"}},
    {"level1-finish", "level1-finish.replay", 0, -1, {"707a83c5324ff79d", "5c169d5fa4cc54a6"}},
    {"level3-enemy-loss", "level3-enemy-loss.replay", 0, -1, {"fbf75e864b5921d7", "57508aebe56c9956"}},
    {"level3-kills", "level3-kills.replay", 0, -1, {"fe37beb57e0c2614", "c68a57fdad6452c3"}},
    {"three-levels", "three-levels.replay", 0, -1, {"0ee208b95624deeb", "7800f92d35ad9e7d"}},
    {"autoplay-seed-7", nullptr, 7, 1500, {"b27a2304f420065e", "a6d39f2b2968eaf7"}},
};
// END PINNED WORLDS
// clang-format on

// The column of the processor this was built for; -1 when none is pinned.
int PinnedColumn();

// The game's arguments for `world` (headless, from a fresh `data` folder, its state
// written to `stateOut`).
std::vector<std::string> PinnedWorldArgs(const PinnedWorld& world, const std::filesystem::path& data,
                                         const std::filesystem::path& stateOut);

}  // namespace testing_support
