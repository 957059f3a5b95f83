#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/arena/HexagonController.h"
#include "game/character/CharCaster.h"
#include "game/character/CharInteractor.h"
#include "game/character/HPBarController.h"
#include "game/character/CharMovement.h"
#include "game/core/GameplayManager.h"
#include "game/core/LevelManager.h"
#include "game/core/LevelRules.h"
#include "game/core/RootManager.h"
#include "game/enemies/DamageZoneController.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/PlayView.h"
#include "game/ui/EndLevelUIController.h"
#include "game/ui/GUIManager.h"

namespace app {

namespace {
using engine::Vec2;
using engine::Vec3;
using Event = engine::InputEvent;

// Farther than an enemy's leap reach (5) from every enemy, with a margin.
constexpr float SAFE_DISTANCE = 5.7f;
// A damage zone this close (along X) is about to be hit: move off it.
constexpr float ZONE_ESCAPE = 2.0f;
// Traps this close ahead are not walked into, nor stood beside.
constexpr float TRAP_MARGIN = 1.6f;
// A level taking longer than this is finished at its finish line.
constexpr double GIVE_UP_SECONDS = 75.0;
// No enemy within a cast's reach for this long: the finish line.
constexpr double OUT_OF_REACH_SECONDS = 20.0;
// A run that has not moved the character for this long presses again.
constexpr double STILL_SECONDS = 1.5;
// A cast goes on over a damage zone this long after the zone appeared (its enemy lands
// about two seconds after), then the sphere bursts and the character moves off.
constexpr double ZONE_CAST_SECONDS = 1.25;
// Unsafe ground (within some enemy's reach) for this long: cast there anyway.
constexpr double CROWDED_SECONDS = 3.0;
// A run held against something it cannot pass casts from where it stands for this long.
constexpr double BLOCKED_CAST_SECONDS = 3.0;
// A finish line on a ledge above is climbed to by a pad once this close along X.
constexpr float FINISH_PAD_REACH = 10.0f;
// Where a run onto the pad up to a raised finish starts, beyond the pad.
constexpr float PAD_RUN_UP = 1.2f;
// How long a way chosen to reach a casting spot is kept.
constexpr double KEEP_WAY_SECONDS = 0.8;
// Enemies farther than this from the character are walked towards, not cast at.
constexpr float CAST_RANGE = 9.0f;
// A casting spot keeps this far (along X) from a hexagon floor's tiles.
constexpr float TILE_MARGIN = 0.8f;
// A casting spot keeps this far (along X) from a jump pad.
constexpr float PAD_MARGIN = 1.3f;
// A way back towards an enemy behind is only taken with no trap this close that way.
constexpr float BACK_TRAP_MARGIN = 4.0f;
// The start grace is taken as over this much before it ends.
constexpr float GRACE_MARGIN = 0.5f;
// A hexagon floor this far ahead (along X) is looked at for touched tiles before it is
// stepped onto.
constexpr float BROKEN_TILE_REACH = 3.0f;
// The longest hold of one cast.
constexpr double MAX_CAST_SECONDS = 7.0;
// Where the running finger goes down, clear of the joystick and the top bar.
constexpr Vec2 STEER_AT{260.0f, 760.0f};

Vec3 Middle(const game::Enemy& e) {
    return e.Node().Position() + Vec3(0.0f, 0.9f * e.Node().LocalScale().y, 0.0f);
}

std::string LossCause(const game::GameplayManager& gm) {
    if (!gm.player) return "fall";
    const game::CharMovement* movement = gm.player->movement.Get();
    if (movement && movement->charHp && movement->charHp->currentHp <= 0) return "leap";
    const game::CharInteractor* touch = gm.player->interactor.Get();
    if (touch && touch->activeCollisionObject && touch->activeCollisionObject->CompareTag("Trap")) return "trap";
    return "fall";
}

bool Tapped(const engine::ui::Button* b) {
    return b && b->Object().ActiveInHierarchy() && b->Interactable();
}
}  // namespace

Autoplay::Autoplay(uint64_t seed, Style style) : style_(style), random_(seed ^ 0x9E3779B97F4A7C15ull) {
    releaseScale_ = random_.Range(4.5f, 4.95f);
}

void Autoplay::Down(Vec2 at) {
    at_ = at;
    input_->Feed(Event::Pointer(Event::Kind::PointerDown, at));
}
void Autoplay::Move(Vec2 to) {
    at_ = to;
    input_->Feed(Event::Pointer(Event::Kind::PointerMove, to));
}
void Autoplay::Up() {
    if (hold_ == Hold::None && !tapDown_) return;
    input_->Feed(Event::Pointer(Event::Kind::PointerUp, at_));
    hold_ = Hold::None;
    tapDown_ = false;
    runDirection_ = 0;
}

void Autoplay::Run(int direction) {
    if (hold_ == Hold::Steer && runDirection_ == direction) return;
    if (hold_ != Hold::None) {
        Up();  // the finger lifts and comes down again on the next frame
        return;
    }
    // Down now, the slide (a full stick width) in the next frame, as a finger does: the
    // stick takes its anchor where the press lands, and the slide picks the way.
    Down(STEER_AT);
    hold_ = Hold::Steer;
    runDirection_ = direction;
    slidePending_ = true;
}

void Autoplay::Stop() {
    if (hold_ == Hold::Steer) Up();
}

void Autoplay::TrackLevel(engine::Scene& scene, game::GameplayManager& gm) {
    const double now = scene.Time().time;
    if (gm.gameState == game::GameState::InGame && !inPlay_) {
        inPlay_ = true;
        levelStart_ = now;
        GatherLayout(scene);
        safeSince_ = now;
        lastEngaged_ = now;
        zones_.clear();
        const game::LevelManager* levels = game::RootManager::levelManager.Get();
        level_ = levels ? levels->currentLevel() : 0;
    } else if (inPlay_ && gm.gameState != game::GameState::InGame) {
        inPlay_ = false;
        LevelResult r;
        r.level = level_;
        r.won = gm.gameState == game::GameState::WinStage;
        r.seconds = float(now - levelStart_);
        r.coins = gm.collectedCoins;
        if (!r.won) r.cause = LossCause(gm);
        results_.push_back(r);
        std::string result = "won";
        if (!r.won && gm.player && gm.player->transform) {
            const Vec3 at = gm.player->transform->Position();
            result = "lost (" + r.cause + " at x " + std::to_string(int(std::lround(at.x))) + ")";
        } else if (!r.won) {
            result = "lost (" + r.cause + ")";
        }
        engine::Log::Info("autoplay: level {} {} in {} s, {} coins", r.level, result,
                          std::round(r.seconds * 10.0f) / 10.0f, r.coins);
    }
}

// What the bot looks at in every frame of a level, found once when the level begins:
// the scene's lookups by tag or component walk every object.
void Autoplay::GatherLayout(engine::Scene& scene) {
    layout_ = Layout{};
    for (const auto& o : scene.Objects()) {
        if (!o || o->Destroyed() || !o->ActiveInHierarchy()) continue;
        if (o->CompareTag("Trap")) layout_.traps.emplace_back(*o);
        if (o->CompareTag("Jumper")) layout_.pads.emplace_back(*o);
    }
    for (const game::HexagonController* tile : scene.FindComponents<game::HexagonController>())
    {
        layout_.tiles.push_back(tile->Node().Position());
        layout_.tileParts.emplace_back(const_cast<game::HexagonController*>(tile));
    }
    if (engine::SceneObject* finish = scene.FindWithTag("FinishLine")) layout_.finish = *finish;
    if (engine::SceneObject* stick = scene.FindWithTag("Joystick")) layout_.joystick = *stick;
}

void Autoplay::AfterFrame(engine::Application& application) {
    engine::Scene& scene = application.GetScene();
    input_ = &scene.Service<engine::Input>();
    game::GameplayManager* gm = game::RootManager::gameplayManager.Get();
    game::GUIManager* ui = game::RootManager::uiManager.Get();
    if (!gm || !ui) return;
    TrackLevel(scene, *gm);
    if (tapDown_) {
        Up();
        return;
    }
    if (tapCooldown_ > 0) --tapCooldown_;
    switch (gm->gameState) {
        case game::GameState::InGame:
            Play(scene, *gm);
            return;
        case game::GameState::MainMenu:
            Up();
            if (ui->ActiveUIState() == game::UIState::MainMenu && !ui->InTransition() &&
                !ui->TransitionCardUp() && gm->player && tapCooldown_ == 0) {
                const float x = 360.0f + random_.Range(-20.0f, 20.0f);  // drawn in this order
                const float y = 600.0f + random_.Range(-20.0f, 20.0f);
                Down(Vec2(x, y));
                tapDown_ = true;
                tapCooldown_ = 30;
            }
            return;
        default: {
            Up();
            game::EndLevelUIController* screen = ui->EndLevelScreen();
            if (!screen || tapCooldown_ > 0) return;
            // After a win the rewarded button; after a loss "RETRY", once it has scaled in.
            const bool lost = screen->Screen() == game::EndScreen::Fail;
            engine::ui::Button* button = lost ? screen->InterstitialButton() : screen->RewardedButton();
            if (!Tapped(button)) return;
            using Panel = game::EndLevelUIController::Panel;
            if (const engine::SceneObject* footer = screen->PanelOf(Panel::Footer);
                footer && scene.Tweens().IsTweening(footer->Node()))
                return;
            if (lost && scene.Tweens().IsTweening(button->Object().Node())) return;
            if (button->Object().Node().LocalScale().x < 0.9f) return;
            auto* rect = button->GetComponent<engine::ui::RectTransform>();
            if (!rect) return;
            Down(rect->ScreenRect().Center());
            tapDown_ = true;
            tapCooldown_ = 60;
            return;
        }
    }
}

// The finish line: straight at it on its own level or from afar; when it stands above
// and near, by the jump pad nearest to it, steering at the finish once launched.
void Autoplay::RunToFinish(engine::Scene& scene, Vec3 me, double now) {
    const engine::SceneObject* finish = layout_.finish.Get();
    if (!finish) {
        Run(1);
        return;
    }
    const Vec3 goal = finish->Node().Position();
    const int toGoal = goal.x >= me.x ? 1 : -1;
    // Touching a wall in mid-air counts as standing for the movement: standing is ground
    // right under the feet.
    bool standing = false;
    for (const engine::RaycastHit& hit :
         scene.Physics().RaycastAll(me + Vec3(0.0f, 0.3f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 0.45f, false))
        standing |= hit.collider->Object().CompareTag("Platform");
    const bool airborne = !standing;
    if (airborne) {
        padRunUp_ = false;
        // In the air the run goes on as it was (a launch towards the finish carries onto
        // its ledge; one the other way ends by the wall, for the run back).
        if (hold_ != Hold::Steer) Run(toGoal);
        return;
    }
    if (goal.y < me.y + 1.0f || std::abs(goal.x - me.x) > FINISH_PAD_REACH) {
        Run(toGoal);  // on its level, or far off: the way leads on towards it
        return;
    }
    const engine::SceneObject* pad = nullptr;
    for (const engine::Ref<engine::SceneObject>& ref : layout_.pads) {
        const engine::SceneObject* o = ref.Get();
        if (!o) continue;
        const Vec3 p = o->Node().Position();
        if (std::abs(p.y - me.y) > 0.6f) continue;
        if (!pad || std::abs(p.x - goal.x) < std::abs(pad->Node().Position().x - goal.x)) pad = o;
    }
    if (!pad) {
        Run(toGoal);
        return;
    }
    // Onto the pad from its far side, heading for the finish: the launch carries on that
    // way, up onto the ledge.
    const float padX = pad->Node().Position().x;
    const float farSide = padX - float(toGoal) * PAD_RUN_UP;
    // Past the far side the run towards the finish is taken and kept until the launch.
    if ((me.x - farSide) * float(toGoal) <= 0.0f) padRunUp_ = true;
    if ((me.x - padX) * float(toGoal) > 1.0f) padRunUp_ = false;  // went by the pad on foot
    int way = padRunUp_ ? toGoal : -toGoal;
    if (now < blockedUntil_ && way == blockedWay_) way = -way;  // held still that way
    Run(way);
}

void Autoplay::Play(engine::Scene& scene, game::GameplayManager& gm) {
    if (!gm.player || !gm.player->gameObject) return;
    engine::SceneObject& character = *gm.player->gameObject;
    const game::CharCaster* caster = character.GetComponent<game::CharCaster>();
    const game::CharMovement* movement = character.GetComponent<game::CharMovement>();
    if (!caster || !movement) return;
    const Vec3 me = character.Node().Position();
    const double now = scene.Time().time;

    std::vector<const game::Enemy*> living;
    for (const engine::Ref<game::Enemy>& e : gm.enemies)
        if (e && !e->isDead && e->movement) living.push_back(e.Get());
    auto distanceTo = [&me](const game::Enemy* e) { return glm::distance(me, e->Node().Position()); };
    // The enemies a sphere cast from here can be steered onto in good time.
    std::vector<const game::Enemy*> inReach;
    for (const game::Enemy* e : living)
        if (distanceTo(e) < CAST_RANGE) inReach.push_back(e);
    // An enemy can leap at the character standing at `p` only past the level's start
    // grace, from inside the play view around `p`, and while no other enemy holds the
    // attack token (it leaps no sooner than that one lands).
    const engine::Screen& screen = scene.Service<engine::Screen>();
    const float aspect = screen.Height() > 0 ? float(screen.Width()) / float(screen.Height()) : 9.0f / 16.0f;
    const bool graceOver = gm.playSeconds > game::GameplayManager::START_GRACE - GRACE_MARGIN;
    const game::Enemy* holder = gm.attackToken.Get();
    auto mayLeapAt = [&](const game::Enemy* e, Vec3 p) {
        if (!graceOver) return false;
        if (holder && holder != e && holder->state == game::EnemyState::JumpAttack) return false;
        return game::InPlayView(gm.playFraming, p, aspect, Middle(*e));
    };
    auto safeAt = [&living, &mayLeapAt](Vec3 p) {
        for (const game::Enemy* e : living)
            if (glm::distance(p, e->Node().Position()) < SAFE_DISTANCE && mayLeapAt(e, p)) return false;
        return true;
    };
    // A trap within `reach` that way on the character's level (or anywhere below it, when
    // `below`: a walk off a ledge falls onto those).
    auto trapWithin = [this, &me](int direction, float reach, bool below = false) {
        for (const engine::Ref<engine::SceneObject>& trap : layout_.traps) {
            if (!trap || trap->Destroyed() || !trap->ActiveInHierarchy()) continue;
            const Vec3 t = trap->Node().Position();
            if (t.y - me.y > 1.5f || (!below && me.y - t.y > 1.5f)) continue;
            const float ahead = (t.x - me.x) * float(direction);
            if (ahead > -0.3f && ahead < reach) return true;
        }
        return false;
    };

    auto brokenTilesAhead = [this, &me](int direction) {
        for (size_t i = 0; i < layout_.tileParts.size() && i < layout_.tiles.size(); ++i) {
            const game::HexagonController* tile = layout_.tileParts[i].Get();
            const Vec3 rest = layout_.tiles[i];  // where it rests
            const float ahead = (rest.x - me.x) * float(direction);
            if (ahead < 0.6f || ahead > BROKEN_TILE_REACH || std::abs(rest.y - me.y) > 1.5f) continue;
            if (!tile || tile->Object().Destroyed() || tile->isTouched) return true;
        }
        return false;
    };
    if (style_ == Style::Runner && !slidePending_) {
        Run(1);
        return;
    }
    if (slidePending_) {
        slidePending_ = false;
        if (hold_ == Hold::Steer) {
            Move(STEER_AT + Vec2(40.0f * float(runDirection_), 0.0f));
            return;
        }
    }
    // A finger steering a character that does not move (held against a wall, or a press
    // the stick no longer reads as a slide) lifts; the next run presses afresh.
    if (hold_ != Hold::Steer || std::abs(me.x - stillX_) > 0.05f) {
        stillX_ = me.x;
        stillSince_ = now;
    } else if (now - stillSince_ > STILL_SECONDS) {
        stillSince_ = now;
        blockedUntil_ = now + BLOCKED_CAST_SECONDS;  // cast from here rather than push on
        blockedWay_ = runDirection_;
        Up();
        return;
    }

    // With none left, after too long a level, or when no enemy has been within a cast's
    // reach for a while (the rest stand where the run does not lead), the finish line.
    if (!inReach.empty() || hold_ == Hold::Stick) lastEngaged_ = now;
    // A finish line that stays shut while enemies live (a level teaching the fight) is
    // opened by the kill: the bot fights there however long it takes.
    const engine::SceneObject* finishLine = layout_.finish.Get();
    const game::LevelRules* rules = finishLine ? finishLine->GetComponentInParent<game::LevelRules>() : nullptr;
    const bool finishShut = rules && !rules->FinishOpen();
    const bool finishing = living.empty() || (!finishShut && (now - levelStart_ > GIVE_UP_SECONDS ||
                                                               now - lastEngaged_ > OUT_OF_REACH_SECONDS));
    // In the air the run goes on as it was: a finger lifted over a launch drops the
    // character where it is, often onto what the pad carries it over.
    if (!movement->isOnPlatform && hold_ == Hold::Steer && !finishing) return;

    // A damage zone under the character: off it in time. A cast goes on while the leap
    // is young, steered at the enemy that makes it (a burst that catches it ends the
    // leap), and bursts when the zone is old enough that the landing is near.
    const game::Enemy* attacker = nullptr;
    double zoneAge = 0.0;
    std::erase_if(zones_, [](const SeenZone& z) { return !z.zone || z.zone->Object().Destroyed(); });
    for (const game::Enemy* leaper : living) {
        game::DamageZoneController* zone = leaper->activeDamageZone.Get();
        if (!zone || zone->Object().Destroyed()) continue;
        auto seen = std::find_if(zones_.begin(), zones_.end(), [&](const SeenZone& z) { return z.zone.Get() == zone; });
        if (seen == zones_.end()) seen = zones_.insert(zones_.end(), SeenZone{engine::Ref(zone), now});
        const Vec3 z = zone->Node().Position();
        if (std::abs(z.x - me.x) > ZONE_ESCAPE || std::abs(z.y - me.y) > 2.5f) continue;
        const double age = now - seen->firstSeen;
        if (hold_ == Hold::Stick && age < ZONE_CAST_SECONDS) {
            if (age >= zoneAge) {
                attacker = leaper;
                zoneAge = age;
            }
            continue;
        }
        int away = me.x >= z.x ? 1 : -1;
        if (trapWithin(away, TRAP_MARGIN + 1.0f)) away = -away;
        if (hold_ == Hold::Stick) {
            Up();
            return;
        }
        Run(away);
        return;
    }

    // Casting: steer the sphere onto the nearest enemy, let go when it is big and close.
    if (hold_ == Hold::Stick) {
        const engine::SceneObject* sphere = caster->activeKirbyAttack.Get();
        engine::SceneObject* stickObject = layout_.joystick.Get();
        const auto* stick = stickObject ? stickObject->GetComponent<engine::ui::Joystick>() : nullptr;
        if (!stick || (inReach.empty() && !attacker) || (!sphere && now - castStart_ > 0.5)) {
            Up();
            return;
        }
        const auto* rect = stick->GetComponent<engine::ui::RectTransform>();
        const auto* handle = stick->handle.Get();
        const float travel =
            rect->ScreenRect().Width() * 0.5f - (handle ? handle->ScreenRect().Width() * 0.5f : 0.0f);
        if (!sphere) {
            // The press is in; the first push starts the cast towards the enemies.
            const game::Enemy* first = attacker ? attacker : inReach.front();
            const float side = first->Node().Position().x >= me.x ? 1.0f : -1.0f;
            Move(rect->ScreenRect().Center() + Vec2(side, 0.6f) * (0.6f * travel));
            return;
        }
        const game::Enemy* target =
            attacker ? attacker : *std::min_element(inReach.begin(), inReach.end(), [&sphere](auto* a, auto* b) {
                return glm::distance(sphere->Node().Position(), Middle(*a)) <
                       glm::distance(sphere->Node().Position(), Middle(*b));
            });
        const Vec3 centre = sphere->Node().Position();
        const float scale = sphere->Node().LocalScale().x;
        const Vec3 to = Middle(*target) - centre;
        const float gap = glm::length(Vec2(to));
        // Big enough to finish the target (a burst's damage grows with the sphere's scale),
        // or as big as this cast was to grow.
        float needed = releaseScale_;
        if (const game::HPBarController* hp = target->movement->charHp.Get())
            needed = std::min(needed, float(hp->currentHp) / float(game::CharCaster::SphereDamage(1.0f)) + 0.3f);
        const bool big = scale >= std::max(needed, 1.0f);
        const bool landingNear = attacker && zoneAge > ZONE_CAST_SECONDS - 0.25 && gap < scale;
        if ((big && gap < scale - 1.2f) || landingNear || now - castStart_ > MAX_CAST_SECONDS) {
            Up();
            return;
        }
        // Full speed while far, a gentle push (still past the dead zone) when there.
        const Vec2 dir = gap > 1e-4f ? Vec2(to.x, to.y) / gap : Vec2(1.0f, 0.0f);
        const float amount = gap > 1.0f ? 1.0f : 0.3f;
        Move(rect->ScreenRect().Center() + dir * (amount * travel * 0.95f));
        return;
    }

    const bool grounded = movement->isOnPlatform && !movement->justJumped;
    if (finishing) {
        RunToFinish(scene, me, now);
        return;
    }
    // Not while the last sphere collapses, not in mid-air, not beside a trap.
    // Out of every enemy's reach if it can be; else anywhere off the traps once the way on
    // has been tried for a while: a crowd is met with the sphere, not run through.
    const bool crowded = now - safeSince_ > CROWDED_SECONDS;
    if (safeAt(me)) safeSince_ = now;
    const bool blocked = now < blockedUntil_;
    // Not on a hexagon floor: its tiles give way under a character that stands there.
    bool onTiles = false;
    for (const Vec3& t : layout_.tiles)
        onTiles |= std::abs(t.x - me.x) < TILE_MARGIN && std::abs(t.y - me.y) < 1.0f;
    // Not on a jump pad: one stood on does not launch the run that starts from it.
    bool onPad = false;
    for (const engine::Ref<engine::SceneObject>& pad : layout_.pads) {
        if (!pad) continue;
        const Vec3 p = pad->Node().Position();
        onPad |= std::abs(p.x - me.x) < PAD_MARGIN && std::abs(p.y - me.y) < 1.0f;
    }
    const bool spot = grounded && !inReach.empty() && !onPad && !onTiles &&
                      (blocked || ((safeAt(me) || crowded) && !trapWithin(1, TRAP_MARGIN) &&
                                               !trapWithin(-1, TRAP_MARGIN)));
    if (!spot) {
        // Forward; backward only away from an enemy ahead that is too close.
        const game::Enemy* nearest = *std::min_element(
            living.begin(), living.end(), [&](auto* a, auto* b) { return distanceTo(a) < distanceTo(b); });
        // Forward, or towards the nearest enemy when none is within a cast's reach.
        int direction =
            inReach.empty() && nearest->Node().Position().x < me.x && !trapWithin(-1, BACK_TRAP_MARGIN, true) ? -1 : 1;
        if (grounded && nearest->Node().Position().x > me.x && distanceTo(nearest) < SAFE_DISTANCE &&
            std::abs(nearest->Node().Position().y - me.y) < 1.5f && !trapWithin(-1, TRAP_MARGIN + 1.0f))
            direction = -1;
        // On a hexagon floor the way goes on across: turning there waits for it to fall.
        if (onTiles && hold_ == Hold::Steer && runDirection_ != 0) direction = runDirection_;
        // Held still that way with nothing to cast at: the other way.
        if (blocked && blockedWay_ != 0) direction = -blockedWay_;
        // A hexagon floor ahead with a tile already touched (falling, fallen or not yet
        // back) is not stepped onto: the character waits where it is (a regenerating
        // floor comes back), and casts from there when an enemy comes in reach.
        if (!onTiles && brokenTilesAhead(direction)) {
            Stop();
            return;
        }
        // A way once taken is kept for a moment: at a ledge's edge the two choices can
        // swap every frame, and the character would stand there for ever.
        if (hold_ == Hold::Steer && direction != runDirection_ && now < keepWayUntil_) direction = runDirection_;
        if (direction != runDirection_ || hold_ != Hold::Steer) keepWayUntil_ = now + KEEP_WAY_SECONDS;
        Run(direction);
        return;
    }
    if (hold_ == Hold::Steer) {
        Stop();  // the finger lifts; it comes down on the stick next frame
        return;
    }
    if (hold_ != Hold::None || !caster->canCast || caster->activeKirbyAttack) return;
    engine::SceneObject* stickObject = layout_.joystick.Get();
    if (!stickObject || !stickObject->ActiveInHierarchy()) return;
    const auto* rect = stickObject->GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    Down(rect->ScreenRect().Center());
    hold_ = Hold::Stick;
    castStart_ = now;
    releaseScale_ = random_.Range(4.5f, 4.95f);
}

}  // namespace app
