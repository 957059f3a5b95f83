#pragma once
// A player bot (--autoplay). It plays through the player's own input: after every
// frame it reads the game's state and feeds the pointer events a person would make
// for the next one (the same events a recording holds), never calling the game:
//   - main menu: taps the start control;
//   - play: runs right (over the jump pads) to the first spot that stands at a safe
//     distance from every living enemy and off the traps, holds the on-screen joystick
//     there to grow the sphere, steers it onto the nearest enemy and lets go once it is
//     big enough to finish it (or as big as it grows) and close enough; backs off from a
//     damage zone under it; never lifts the finger in the air; with no enemy left (or
//     after too long a level, or long with none in reach) it makes for the finish line, by the jump pad nearest to
//     it when it stands on a ledge above;
//   - end-level screen: after a win taps the rewarded button the screen shows, after a
//     loss "RETRY" (it never skips a level).
// The runner style (--autoplay-runner) plays the menus the same way but in play only
// holds right: the measure of a level that a player who ignores its enemies wins.
// Its few choices draw from a generator seeded with the run's seed, so a seed plays
// the same game. One info line a level: its number, result (and what lost it), seconds
// and coins.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"

namespace engine {
class SceneObject;
}

namespace game {
class CharMovement;
class DamageZoneController;
class GameplayManager;
class HexagonController;
}

namespace app {

class Autoplay {
public:
    // A caster fights as above; a runner (--autoplay-runner) only holds right in play,
    // as a player who ignores the enemies would.
    enum class Style { Caster, Runner };
    explicit Autoplay(uint64_t seed, Style style = Style::Caster);
    // Reads the state after a frame and feeds the next frame's input.
    void AfterFrame(engine::Application& application);

    struct LevelResult {
        int level = 0;
        bool won = false;
        float seconds = 0.0f;
        int coins = 0;
        // Of a loss: "leap" (a landing took the last hit point), "trap" or "fall".
        std::string cause;
    };
    const std::vector<LevelResult>& Results() const { return results_; }

private:
    enum class Hold { None, Steer, Stick };
    void Play(engine::Scene& scene, game::GameplayManager& gm);
    void Down(engine::Vec2 at);
    void Move(engine::Vec2 to);
    void Up();
    void Run(int direction);
    void Stop();
    void RunToFinish(engine::Scene& scene, engine::Vec3 me, double now);
    void GatherLayout(engine::Scene& scene);
    void TrackLevel(engine::Scene& scene, game::GameplayManager& gm);

    Style style_;
    std::mt19937_64 random_;
    engine::Input* input_ = nullptr;
    Hold hold_ = Hold::None;
    engine::Vec2 at_{0.0f};
    int runDirection_ = 0;
    bool slidePending_ = false;  // the press of a run is down; its slide comes next frame
    // Where the character was when it last moved while the finger steered, and when: a
    // run that has not moved for a while lifts the finger and presses again.
    float stillX_ = 0.0f;
    double stillSince_ = 0.0;
    int tapCooldown_ = 0;   // frames until the next tap may start
    bool tapDown_ = false;  // a tap's press was fed; its release comes next
    // The level in play: its number, game time at its start, the stage it is in.
    int level_ = 0;
    double levelStart_ = 0.0;
    bool inPlay_ = false;
    double castStart_ = 0.0;
    float releaseScale_ = 4.8f;
    double safeSince_ = 0.0;     // when the character last stood out of every enemy's reach
    double keepWayUntil_ = 0.0;  // the way to a casting spot stays chosen until then
    double blockedUntil_ = 0.0;  // a run that was held still casts where it stands until then
    int blockedWay_ = 0;         // the way the run was held still
    double lastEngaged_ = 0.0;   // when an enemy was last within a cast's reach
    bool padRunUp_ = false;      // running from beyond the pad onto it, towards a raised finish
    // The damage zones seen, and when each first was.
    struct SeenZone {
        engine::Ref<game::DamageZoneController> zone;
        double firstSeen = 0.0;
    };
    std::vector<SeenZone> zones_;
    // The level's traps, jump pads, hexagon tiles (where they rest), finish line and the
    // joystick, found when the level begins.
    struct Layout {
        std::vector<engine::Ref<engine::SceneObject>> traps, pads;
        std::vector<engine::Vec3> tiles;
        std::vector<engine::Ref<game::HexagonController>> tileParts;  // the same tiles, as they are now
        engine::Ref<engine::SceneObject> finish, joystick;
    };
    Layout layout_;
    std::vector<LevelResult> results_;
};

}  // namespace app
