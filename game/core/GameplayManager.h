#pragma once
// Owns one level's play: builds the level's world and the player's character, moves the
// game through its states (main menu, playing, won, lost) and tears the level down when
// the end-level screen is left.
//
// Everything made for a level lives under `world`, so destroying `world` clears the
// level. `world` and `player` exist exactly between SetupGame and EndSession.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/ResourceFields.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/core/EnemySO.h"
#include "game/core/GameSettings.h"
#include "game/core/GameState.h"
#include "game/core/Player.h"
#include "game/enemies/PlayView.h"

namespace game {

class Enemy;

class GameplayManager final : public engine::Component {
public:
    // The settings record, assigned in the scene.
    engine::Res<game::GameSettings> GameSettings;
    // Effect templates by key.
    std::map<std::string, engine::Res<engine::Template>> vfxs;
    // Flag pictures for name labels.
    std::vector<engine::Res<engine::ui::Sprite>> flagIcons;
    // Object templates by key, filled once at creation (LoadResources).
    std::map<std::string, engine::Res<engine::Template>> prefabs;
    // The template under `key`. A key that is missing throws std::out_of_range saying which
    // and why: the template that failed to load at creation, or a key never loaded.
    const engine::Template& Prefab(const std::string& key) const;
    // Why play cannot start (a template it needs did not load, or the first level could
    // not be built), in words for the player; empty while the game can play.
    const std::string& StartError() const { return startError_; }
    // Per-enemy-type settings by the type's name ("DefaultEnemy", ...).
    std::map<std::string, engine::Res<EnemySO>> enemySettings;
    // The vibration switch: from GameSettings at creation, then the menu's switch.
    bool isHapticsEnabled = false;
    // Confetti in front of the view, played on a win; assigned in the scene.
    engine::Ref<engine::ParticleSystem> winCameraConfettiVfx;
    GameState gameState = GameState::MainMenu;
    // The root of the current level's objects; none between levels.
    engine::Ref<engine::SceneObject> world;
    // The template the last level was built from, kept until the next level is built (a
    // level played again reuses it).
    engine::Res<engine::Template> worldTemplate;
    // The current character; none between levels.
    PlayerSlot player;
    // Coins gathered in the current level.
    int32_t collectedCoins = 0;
    // The living enemies of the current level, in spawn order.
    std::vector<engine::Ref<Enemy>> enemies;
    // A hint text of the interface, assigned in the scene.
    engine::Ref<engine::ui::Text> useAbilityWarning;

    // ---- a fair start ----------------------------------------------------------------
    // No enemy leaps at the character in the first START_GRACE seconds of a level's play.
    static constexpr float START_GRACE = 3.0f;
    // Game time the current level has been in play (InGame); 0 when it is built.
    float playSeconds = 0.0f;
    // The attack token: the one enemy between the start of its jump attack and its landing
    // (or its catch, death or reset); none when no enemy is leaping. The others wait.
    engine::Ref<Enemy> attackToken;
    // The play camera's regular framing, taken from the "Default" camera when the first
    // level is built (before any cast can widen it).
    PlayFraming playFraming;
    // Whether `enemy` may begin a leap now: the level past its start grace, the enemy's
    // middle inside the play view around the character, and the token free (or its own).
    bool MayBeginLeap(const Enemy& enemy) const;
    // Whether `point` is on screen in the regular play framing around the character.
    bool InPlayView(engine::Vec3 point) const;
    void TakeAttackToken(Enemy& enemy);
    // Frees the token if `enemy` holds it.
    void ReleaseAttackToken(const Enemy& enemy);
    // The fight as the cameras frame it: the character's sphere while it exists (none
    // before a cast and once its burst is over), with `burst` set once it has burst;
    // an enemy's body node, and whether it is down for good.
    const engine::SceneObject* PlayerSphere(bool& burst) const;
    static const engine::SceneNode& BodyOf(const Enemy& enemy);
    static bool IsDead(const Enemy& enemy);
    // The level's play clock.
    void Update() override;

    // Registers in RootManager, takes the vibration switch from the settings and loads the templates
    // and settings (a missing one throws the not-found error there).
    void Awake() override;
    // Waits one frame (every manager has run its own first-frame step by then) and
    // builds the saved level.
    void Start() override;

    // Builds the world of level resource `repeatingLevelPrefabNumber` and the player.
    // A missing level resource throws the not-found error before anything is built.
    // Once it is built, the resource store lets go of what no longer serves (the last
    // level's template, the materials and pictures only another island used).
    void SetupGame(int repeatingLevelPrefabNumber);
    // The start tap: MainMenu -> InGame, only while the interface shows the main menu
    // and runs no transition.
    void StartGame();
    // InGame -> WinStage: freezes the character, dances, switches to the win view; the
    // success screen opens two seconds later.
    void Win();
    // InGame -> DeadStage: freezes the character, plays its death, switches to the lose
    // view; the failure screen opens two seconds later.
    void Lose();
    // A short vibration pulse (a hit on the character, a burst), when the vibration
    // switch is on: the controller's rumble or the phone's vibrator plays it.
    void HapticPulse(float strength, float seconds);
    static constexpr float HIT_PULSE_STRENGTH = 0.8f, HIT_PULSE_SECONDS = 0.15f;
    static constexpr float BURST_PULSE_STRENGTH = 0.5f, BURST_PULSE_SECONDS = 0.08f;
    // Pays the level's bonus coins, destroys the world and the character, back to MainMenu.
    void EndSession();
    // An enemy died: it leaves `enemies`, pays a coin, and the last one wins the level.
    // The knock-out reads: "vfx/KnockOutBurst" at its middle, "KO!" over it and the
    // "KnockOut" sound.
    void HandleEnemyDeath(Enemy* enemy);
    // A throw's damage shown over the enemy it hit: a yellow number that rises and fades
    // where the hit was (it does not fly off with the body).
    void ShowDamage(const Enemy& enemy, int damage);
    // One enemy of `desiredType` at `targetPosition` under `world`, with its settings, a
    // light-red off-screen arrow, a red health bar 2.25 above it and its place in
    // `enemies`. Nothing while enemies are switched off. Returns the enemy, or nullptr.
    Enemy* SpawnEnemy(EnemyType desiredType, engine::Vec3 targetPosition);
    // Coins gained during the level: counted for the level, shown by the character's
    // coin sparkle and saved at once.
    void GainCoin(int count);
    // An instance of the effect template `vfxs[vfxKey]` at `pos` with the template's own
    // rotation (under `parent` when one is given), destroyed `duration` seconds later.
    // An unknown key throws std::out_of_range.
    engine::SceneObject& SpawnVfx(const std::string& vfxKey, engine::Vec3 pos, float duration,
                                  engine::SceneNode* parent = nullptr);
    // A text that fades in `positionOffset` above `target` (the character when none),
    // holds half a second, rises positionOffset/6 over `duration`, then rises as much
    // again while it fades out over half a second and is gone. White when no colour is
    // given. Without the "FloatingText" template it throws std::out_of_range.
    engine::SceneObject& FloatingText(const std::string& text, std::optional<engine::Color> color,
                                      int fontsize, float duration, float delay, float positionOffset,
                                      engine::SceneNode* target = nullptr);
    // Gives a character a health bar of `maxHp` in `barColor`, `offsetY` above it; the bar
    // is an object of the level's world of its own, which the character's movement keeps
    // above it.
    void AddHpBar(int maxHp, engine::Color barColor, CharMovement& movement, float offsetY);

    // Where a feedback text wanted at `at` goes so as not to cover those `shown` just
    // before: above any within 1.6 sideways and 0.9 up or down, 0.9 over the highest it
    // meets.
    static engine::Vec3 StackTextSpot(engine::Vec3 at, std::span<const engine::Vec3> shown);

    // The level's bonus: collected × max(0, multiplier − 1) in single precision,
    // truncated toward zero (and kept inside the 32-bit range).
    static int32_t BonusCoins(int32_t collected, float winBonusCoinMultiplier);
    // "Prefabs/Levels/Level{n}".
    static std::string LevelPath(int levelPrefabNumber);
    // The level template for saved level `savedLevel`; a missing one fails with the
    // not-found error, its message led by the saved level and the path.
    static engine::Res<engine::Template> LoadLevelTemplate(int levelPrefabNumber, int32_t savedLevel);

    static void Reflect(engine::Fields<GameplayManager>& f) {
        f.Add("GameSettings", &GameplayManager::GameSettings)
            .Add("winCameraConfettiVfx", &GameplayManager::winCameraConfettiVfx)
            .Add("useAbilityWarning", &GameplayManager::useAbilityWarning)
            .Method("StartGame", &GameplayManager::StartGame);
    }

private:
    void LoadResources();
    // Loads one template into `prefabs`; a failure is remembered for Prefab's message.
    void LoadPrefab(const std::string& key, const std::string& path);
    std::pair<std::string, std::string> failedPrefab_;  // key and path of the template whose load failed
    std::string startError_;
    // Where a feedback text wanted at `at` goes: above any shown close by just before.
    engine::Vec3 ClearTextSpot(engine::Vec3 at);
    std::vector<std::pair<engine::Vec3, double>> recentTexts_;
    std::vector<engine::Vec3> recentSpots_;
    void CreateWorld(int levelPrefabNumber);
    void CreatePlayer();
    void HandlePlayerNames();
    void HandleRadialProgress();
    engine::Routine BuildFirstLevel();
    bool framingTaken_ = false;
};

}  // namespace game
