/*
 * Runs a level from loading to clean-up. Awake loads the shared templates, and a routine begun in
 * Start calls SetupGame, which builds the world, then the player and what hangs on it, then binds
 * the cameras. During play, gameState decides which calls take effect: StartGame needs MainMenu,
 * Win and Lose need InGame, and EndSession returns to MainMenu. Level objects are created under
 * the world object, so removing it takes them along. The rest serves the enemies: spawning, the
 * token that lets one leap at a time, and the texts over their heads.
 */
#include "game/core/GameplayManager.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Scene.h"
#include "engine/input/Haptics.h"
#include "engine/input/Screen.h"
#include "engine/render/WorldText.h"
#include "engine/tween/TweenManager.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharCaster.h"
#include "game/character/CharEquipment.h"
#include "game/character/CharInteractor.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/character/NameController.h"
#include "game/character/ProgressController.h"
#include "game/core/AnimationManager.h"
#include "game/core/Cameras.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"
#include "game/core/Screens.h"
#include "game/core/Sounds.h"
#include "game/enemies/Enemy.h"

namespace game {

void GameplayManager::Awake() {
    // Registered first, so the manager can be found even when the settings check or the loading
    // below throws.
    RootManager::gameplayManager = this;
    if (!GameSettings) throw std::invalid_argument("GameplayManager: the scene assigns no GameSettings");
    isHapticsEnabled = GameSettings->UsingHaptic;
    LoadResources();
}

// Loads templates for the features switched on, then those every level needs. The first failure
// ends the whole loading, so later keys stay absent; Prefab uses the recorded failure to explain
// that.
void GameplayManager::LoadResources() {
    const game::GameSettings& s = *GameSettings;
    if (s.UsingRadialProgress) LoadPrefab("RadialProgress", "Mats-Shader/RadialProgress/RadialProgress");
    if (s.UsingPlayerNames || s.UsingEnemyNames) {
        LoadPrefab("NameController", "Prefabs/Player/PlayerAssets/NameController");
        flagIcons = ResourceLoader::LoadFlagIcons();
    }
    if (s.UsingEnemies) {
        LoadPrefab("Enemy", "Prefabs/Enemy/Enemy");
        // These keys must match the EnemyType names, because SpawnEnemy looks the settings up by
        // EnumName.
        for (const char* type : {"DefaultEnemy", "FasterEnemy", "GiantEnemy"})
            enemySettings[type] =
                ResourceLoader::LoadEnemySetting(std::string("Prefabs/Enemy/EnemyAssets/Settings/") + type);
    }
    LoadPrefab("DamageZone", "Prefabs/Entities/DamageZone");
    LoadPrefab("MagicExplo", "vfx/MagicExplo");
    LoadPrefab("GroundHitEffect", "vfx/GroundHitEffect");
    LoadPrefab("KnockOutBurst", "vfx/KnockOutBurst");
    LoadPrefab("HpBar", "Mats-Shader/NewHpBar/HealthBar");
    LoadPrefab("FloatingText", "Prefabs/UtilPrefabs/FloatingText");
    LoadPrefab("KirbyAttack", "Prefabs/Player/KirbyAttack");
    LoadPrefab("Player", "Prefabs/Player/Player");
    LoadPrefab("fPrefab", "Prefabs/Player/PlayerAssets/fPrefab");
}

void GameplayManager::LoadPrefab(const std::string& key, const std::string& path) {
    try {
        prefabs[key] = ResourceLoader::LoadPrefab(path);
    } catch (...) {
        // The failure is noted before it is passed on: Prefab quotes the key and path in its
        // errors, and startError_ keeps the sentence that names the file.
        failedPrefab_ = {key, path};
        startError_ = "Can't start: the game file \"" + path + "\" is damaged";
        throw;
    }
}

// Looks a template up and, when it is absent, tells three cases apart: this key failed, loading
// stopped earlier at another key, or the key was never among those loaded. If "Enemy" failed,
// asking for "Player" gives the second message.
const engine::Template& GameplayManager::Prefab(const std::string& key) const {
    if (auto it = prefabs.find(key); it != prefabs.end() && it->second) return *it->second;
    const auto& [failedKey, failedPath] = failedPrefab_;
    if (failedKey == key)
        throw std::out_of_range("the template '" + key + "' (\"" + failedPath +
                                "\") did not load: see the error above");
    if (!failedKey.empty())
        throw std::out_of_range("the template '" + key +
                                "' was not loaded: loading stopped at the template '" + failedKey + "' (\"" +
                                failedPath + "\"), see the error above");
    throw std::out_of_range("the template '" + key + "' is not among the gameplay manager's templates");
}

void GameplayManager::Start() {
    StartRoutine(BuildFirstLevel());
}

engine::Routine GameplayManager::BuildFirstLevel() {
    co_await engine::NextFrame{};
    try {
        SetupGame(levelManager()->prefabLevel());
    } catch (...) {
        // A message that LoadPrefab already set names the damaged file, so the general one only
        // fills an empty place.
        if (startError_.empty()) startError_ = "Can't start: a game file is damaged";
        throw;
    }
}

std::string GameplayManager::LevelPath(int levelPrefabNumber) {
    return "Prefabs/Levels/Level" + std::to_string(levelPrefabNumber);
}

// The order matters: the player is created under the world, the name label and progress ring are
// created under the player, and the cameras need the player's transform. The play time and attack
// token start afresh for each level.
void GameplayManager::SetupGame(int repeatingLevelPrefabNumber) {
    if (Screens* ui = RootManager::screens.Get()) ui->ResetPointerArrows();
    CreateWorld(repeatingLevelPrefabNumber);
    CreatePlayer();
    HandlePlayerNames();
    HandleRadialProgress();
    Cameras& views = *cameras();
    if (!framingTaken_) {
        // The regular play framing, before anything could have widened it.
        if (const engine::VirtualCamera* play = views.PlayCamera()) {
            playFraming = {play->followOffset, play->screenPosition, play->fieldOfView};
            framingTaken_ = true;
        }
    }
    playSeconds = 0.0f;
    attackToken.Reset();
    views.BindAllCameras(player->transform, CameraState::Default);
}

void GameplayManager::Update() {
    // Time in menus, dialogs and end stages does not count, so the grace period in MayBeginLeap
    // measures real play only.
    if (gameState == GameState::InGame) playSeconds += Time().deltaTime;
}

bool GameplayManager::InPlayView(engine::Vec3 point) const {
    if (!player || !player->transform) return false;
    const engine::Screen& screen = Scene().Service<engine::Screen>();
    // A screen without height would divide by zero, so the portrait shape 9:16 stands in; a 1080
    // by 1920 screen gives the same 0.5625.
    const float aspect = screen.Height() > 0 ? float(screen.Width()) / float(screen.Height()) : 9.0f / 16.0f;
    return game::InPlayView(playFraming, player->transform->Position(), aspect, point);
}

// Answers whether an enemy may start a leap without reserving anything; TakeAttackToken does that.
// The play must have passed its grace period, no other enemy may be in the middle of a leap, and
// the enemy's middle must be visible in the regular play framing.
bool GameplayManager::MayBeginLeap(const Enemy& enemy) const {
    if (playSeconds < START_GRACE) return false;
    const Enemy* holder = attackToken.Get();
    // A holder blocks others only while its state is JumpAttack, so a token that was never given
    // back cannot stop the attacks for good.
    if (holder && holder != &enemy && holder->state == EnemyState::JumpAttack) return false;
    const engine::SceneNode* middle = enemy.centerPosition ? enemy.centerPosition.Get() : &enemy.Node();
    return InPlayView(middle->Position());
}

void GameplayManager::TakeAttackToken(Enemy& enemy) {
    // Replaces any earlier holder without a check, so the question to MayBeginLeap belongs before
    // it.
    attackToken = &enemy;
}

void GameplayManager::ReleaseAttackToken(const Enemy& enemy) {
    // Only the present holder can clear the token; a late release by an earlier holder must not
    // take it from the enemy that has it now.
    if (attackToken.Get() == &enemy) attackToken.Reset();
}

// Adds the saved level and its template path to a not-found error. The exception type and its path
// are kept, so handlers for ResourceNotFound still work; other errors pass through unchanged.
engine::Res<engine::Template> GameplayManager::LoadLevelTemplate(int levelPrefabNumber, int32_t savedLevel) {
    const std::string path = LevelPath(levelPrefabNumber);
    try {
        return ResourceLoader::LoadPrefab(path);
    } catch (const engine::ResourceNotFound& e) {
        // The level that was asked for and the template it maps to, before the fixed text.
        throw engine::ResourceNotFound(
            "saved level " + std::to_string(savedLevel) + " builds the level template \"" + path + "\": " + e.what(),
            e.Path());
    }
}

void GameplayManager::CreateWorld(int levelPrefabNumber) {
    // Loaded into a local first: if this throws, worldTemplate keeps its old value. The new
    // template is then held by the member before unused resources are released.
    engine::Res<engine::Template> tpl = LoadLevelTemplate(levelPrefabNumber, levelManager()->currentLevel());
    worldTemplate = tpl;
    world = &Scene().Instantiate(*worldTemplate, engine::Vec3(0.0f), engine::QuatIdentity());
    // The last level's objects went in the frame its result came; what only they used
    // is held by the store alone now.
    ResourceLoader::Store().ReleaseUnused();
}

// Creates the player under the world and collects its components from the whole object tree. The
// record is stored in player before the health bar and the interface are set up with it.
void GameplayManager::CreatePlayer() {
    const engine::Template& tpl = Prefab("Player");
    engine::SceneObject& o =
        Scene().Instantiate(tpl, GameSettings->playerSpawnPoint, engine::QuatIdentity(), &*world);
    Player p;
    p.gameObject = &o;
    p.transform = &o.Node();
    p.rigidBody = o.GetComponentInChildren<engine::Rigidbody>();
    p.movement = o.GetComponentInChildren<CharMovement>();
    p.animator = o.GetComponentInChildren<CharAnimator>();
    p.interactor = o.GetComponentInChildren<CharInteractor>();
    p.equipment = o.GetComponentInChildren<CharEquipment>();
    Player& made = player.Set(std::move(p));
    AddHpBar(250, engine::Color(0.0f, 1.0f, 0.0f, 1.0f), *made.movement, 2.35f);
    Scene().Tweens().Rotate(o.Node(), engine::Vec3(0.0f, 150.0f, 0.0f), 0.2f);
    screens()->SetPlayer(made.transform);
}

void GameplayManager::AddHpBar(int maxHp, engine::Color barColor, CharMovement& movement, float offsetY) {
    engine::SceneObject& bar = Scene().Instantiate(Prefab("HpBar"), &movement.Object());
    auto* controller = bar.GetComponent<HPBarController>();
    if (!controller) throw engine::MissingReference("the health bar template has no HPBarController");
    movement.charHp = &controller->SetUpHpBar(maxHp, barColor, offsetY);
    // The bar moves from the body to the world, so it no longer inherits the body's turns and
    // scale but still goes away with the level. This is why callers pass a height offset already
    // fitted to the character's size.
    bar.Node().SetParent(&world->Node(), true);
}

void GameplayManager::HandlePlayerNames() {
    if (!GameSettings->UsingPlayerNames) return;
    engine::SceneObject& label = Scene().Instantiate(Prefab("NameController"), &*player->gameObject);
    // A label without a NameController is tolerated: the world text is then not set, but the
    // interface still receives the saved name.
    player->name = label.GetComponent<NameController>();
    if (player->movement) player->movement->SetNameLabel(label.Node());
    // The name field reports only changes, so it would name just the first character of
    // a run: every new label takes the saved name itself.
    const std::string saved = PlayerPreferences::Instance().GetPlayerName();
    if (player->name) player->name->SetName(saved, true);
    screens()->SetPlayerName(saved);
}

void GameplayManager::HandleRadialProgress() {
    // With the feature off, its template was not loaded either, so this return must come before
    // the Prefab call.
    if (!GameSettings->UsingRadialProgress) return;
    engine::SceneObject& ring = Scene().Instantiate(Prefab("RadialProgress"), &*player->gameObject);
    player->interactor->progressCircle = ring.GetComponent<ProgressController>();
}

// Needs both the manager and the interface to be on the main menu with no transition running. The
// state changes before the interface is called, so a second tap finds InGame and returns.
void GameplayManager::StartGame() {
    if (gameState != GameState::MainMenu) return;
    Screens& ui = *screens();
    if (ui.ActiveUIState() != UIState::MainMenu || ui.InTransition()) return;
    gameState = GameState::InGame;
    sounds()->OnLevelStart();
    ui.SetUIState(UIState::InGame, false, 1, 1.0f, "SKIP LEVEL?", "RETRY", true, true, 0.0f, 0.2f,
                  std::nullopt);
}

// The state check lets only the first result of a level count: a win after a loss, or a second
// win, does nothing. The result is recorded before any effect plays, so it does not depend on the
// success screen that follows two seconds later.
void GameplayManager::Win() {
    if (gameState != GameState::InGame) return;
    gameState = GameState::WinStage;
    levelManager()->RecordWin();
    if (winCameraConfettiVfx) winCameraConfettiVfx->Play();
    if (player) {
        if (auto* caster = player->gameObject->GetComponent<CharCaster>()) caster->EndCasting();
        if (player->rigidBody) {
            // Both velocities are cleared so the body does not drift or spin during the dance;
            // unlike in Lose, its constraints stay as they are.
            player->rigidBody->SetVelocity(engine::Vec3(0.0f));
            player->rigidBody->SetAngularVelocity(engine::Vec3(0.0f));
        }
        // Face the camera, upright: only the turn about the vertical axis is kept.
        if (engine::SceneObject* view = Scene().FindWithTag("MainCamera")) {
            engine::SceneNode& node = *player->transform;
            node.LookAt(view->Node().Position());
            engine::Vec3 e = node.LocalEulerAngles();
            node.SetLocalEulerAngles(engine::Vec3(0.0f, e.y, 0.0f));
        }
        if (player->animator) player->animator->SetAnimation(AnimationType::Dance, -1, true, false, false);
    }
    cameras()->SwitchCameraTo(CameraState::Win);
    sounds()->OnLevelEnd();
    sounds()->PlaySfx("LevelSuccess", 1.0f, false, 0.5f);
    // The call has no tag, so StopCall cannot cancel it. It captures nothing and looks the screens
    // up when it runs.
    animManager()->CallAfter([] { screens()->HandleWinInterface(); }, 2.0f);
}

// Finds the sphere the player's caster still refers to, or null without a player, caster or
// sphere. The flag burst becomes true when the sphere still exists although casting has ended, and
// is false in every other case, including each null result.
const engine::SceneObject* GameplayManager::PlayerSphere(bool& burst) const {
    burst = false;
    if (!player || !player->gameObject) return nullptr;
    const CharCaster* caster = player->gameObject->GetComponent<CharCaster>();
    const engine::SceneObject* sphere = caster ? caster->activeKirbyAttack.Get() : nullptr;
    if (sphere) burst = !caster->isCasting;
    return sphere;
}

const engine::SceneNode& GameplayManager::BodyOf(const Enemy& enemy) {
    return enemy.Node();
}

bool GameplayManager::IsDead(const Enemy& enemy) {
    return enemy.isDead;
}

void GameplayManager::HapticPulse(float strength, float seconds) {
    if (isHapticsEnabled) Scene().Service<engine::Haptics>().Pulse(strength, seconds);
}

// Mirrors Win for a loss and shares its guard, so whichever result comes first closes the level.
// Here the body is also frozen and every living enemy is put in its Win state.
void GameplayManager::Lose() {
    if (gameState != GameState::InGame) return;
    gameState = GameState::DeadStage;
    levelManager()->RecordLoss();
    if (player) {
        if (auto* caster = player->gameObject->GetComponent<CharCaster>()) caster->EndCasting();
        if (player->rigidBody) {
            player->rigidBody->SetVelocity(engine::Vec3(0.0f));
            player->rigidBody->SetAngularVelocity(engine::Vec3(0.0f));
            player->rigidBody->SetConstraints(engine::Freeze::All);
        }
        if (player->animator) player->animator->SetAnimation(AnimationType::Death, -1, true, false, false);
    }
    for (const engine::Ref<Enemy>& enemy : enemies)
        if (enemy) enemy->state = EnemyState::Win;
    sounds()->OnLevelEnd();
    sounds()->PlaySfx("Death", 1.0f, false, 0.5f);
    // The play camera lets go of the character before the view changes; BindAllCameras gives it a
    // target again at the next level setup.
    cameras()->Camera(CameraState::Default).follow.Reset();
    cameras()->SwitchCameraTo(CameraState::Lose);
    animManager()->CallAfter([] { screens()->HandleLoseInterface(); }, 2.0f);
}

// Works out only the coins added on top of those collected: 10 at a multiplier of 1.5 give 5, and
// 7 at 1.25 give 1.75, cut to 1. A multiplier of 1 or less gives none.
int32_t GameplayManager::BonusCoins(int32_t collected, float winBonusCoinMultiplier) {
    const float bonus = float(collected) * std::max(0.0f, winBonusCoinMultiplier - 1.0f);
    // Truncation toward zero; a bonus beyond the 32-bit range stops at its end.
    if (!(bonus < 2147483648.0f)) return bonus > 0 ? std::numeric_limits<int32_t>::max() : 0;
    if (bonus <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(bonus);
}

// Clears the level away and returns to the menu state. The enemy list is emptied directly, not
// through HandleEnemyDeath, so no coins are paid and no win is set off.
void GameplayManager::EndSession() {
    gameState = GameState::MainMenu;
    // The level's bonus coins were saved with its result (LevelManager::RecordWin/RecordLoss).
    collectedCoins = 0;
    if (world) Scene().Destroy(*world);
    world.Reset();
    enemies.clear();
    attackToken.Reset();
    playSeconds = 0.0f;
    if (player) {
        if (player->gameObject) Scene().Destroy(*player->gameObject);
        player.Reset();
    }
    if (winCameraConfettiVfx) winCameraConfettiVfx->Stop();
}

namespace {
constexpr float DAMAGE_TEXT_HEIGHT = 3.0f;  // above an enemy's feet, at its scale
constexpr float KO_TEXT_HEIGHT = 4.5f;
const engine::Color DAMAGE_COLOR{1.0f, 0.9f, 0.25f, 1.0f};
const engine::Color KO_COLOR{1.0f, 0.45f, 0.2f, 1.0f};

// A still point under `world` for a text that should stay where something happened.
engine::SceneNode& Anchor(engine::Scene& scene, engine::SceneObject& world, engine::Vec3 at, float life) {
    engine::SceneObject& anchor = scene.CreateObject("TextAnchor", &world);
    anchor.Node().SetPosition(at);
    // The text hangs under this anchor, so the anchor's life must outlast the text's fades and
    // rise.
    scene.Destroy(anchor, life);
    return anchor.Node();
}
}  // namespace

// Moves a text up until it overlaps none of those shown, comparing only x and y. With spots at
// heights 3.9 and 3, in that order, a text at 3 passes the first, rises to 3.9 over the second,
// and in the next round rises to 4.8. Without further rounds it would stay on top of the first.
engine::Vec3 GameplayManager::StackTextSpot(engine::Vec3 at, std::span<const engine::Vec3> shown) {
    // Each move is upwards past one of them, so this ends within that many rounds.
    for (size_t round = 0; round <= shown.size(); ++round) {
        bool moved = false;
        for (const engine::Vec3& spot : shown)
            if (std::abs(spot.x - at.x) < 1.6f && std::abs(spot.y - at.y) < 0.89f && spot.y + 0.9f > at.y) {
                // The step of 0.9 is slightly more than the 0.89 tested for, so two neighbours in
                // a stack do not count as overlapping through rounding.
                at.y = spot.y + 0.9f;
                moved = true;
            }
        if (!moved) break;
    }
    return at;
}

engine::Vec3 GameplayManager::ClearTextSpot(engine::Vec3 at) {
    // Texts of the last moment close by: this one goes above them instead of over them.
    const double now = Scene().Time().time;
    std::erase_if(recentTexts_, [now](const auto& t) { return now - t.second > 0.6; });
    // The list is a member because clearing a vector keeps its memory, which spares an allocation
    // for each text.
    recentSpots_.clear();
    for (const auto& [spot, when] : recentTexts_) recentSpots_.push_back(spot);
    at = StackTextSpot(at, recentSpots_);
    // The raised position is remembered, not the one asked for, so the next text stacks above this
    // one.
    recentTexts_.emplace_back(at, now);
    return at;
}

// Shows the damage on a still anchor, so the number does not travel with the enemy.
void GameplayManager::ShowDamage(const Enemy& enemy, int damage) {
    if (!world) return;
    const float scale = enemy.Node().LossyScale().y;
    const engine::Vec3 spot = ClearTextSpot(enemy.Node().Position() + engine::Vec3(0.0f, DAMAGE_TEXT_HEIGHT * scale, 0.0f));
    // FloatingText adds the height again, so it is taken off here. At scale 2 the text belongs 6
    // above the feet; if stacking lifts it to 6.9, the anchor stands 0.9 above them.
    engine::SceneNode& at = Anchor(Scene(), *world, spot - engine::Vec3(0.0f, DAMAGE_TEXT_HEIGHT * scale, 0.0f), 2.5f);
    FloatingText(std::to_string(damage), DAMAGE_COLOR, 1, 0.4f, 0.0f, DAMAGE_TEXT_HEIGHT * scale, &at);
}

// Takes the enemy off the list, shows the knock-out at the place where it stood and pays one coin.
// The effects are parented to the world, so they do not depend on the enemy's body. A null enemy,
// or a level already gone, skips the effects but not the coin.
void GameplayManager::HandleEnemyDeath(Enemy* enemy) {
    std::erase_if(enemies, [enemy](const engine::Ref<Enemy>& e) { return e.Raw() == enemy; });
    if (enemy && world) {
        const float scale = enemy->Node().LossyScale().y;
        const engine::Vec3 feet = enemy->Node().Position();
        engine::SceneObject& burst =
            Scene().Instantiate(Prefab("KnockOutBurst"), feet + engine::Vec3(0.0f, scale, 0.0f),
                                engine::QuatIdentity(), world.Get());
        burst.Node().SetLocalScale(engine::Vec3(scale));
        Scene().Destroy(burst, 1.5f);
        const engine::Vec3 spot = ClearTextSpot(feet + engine::Vec3(0.0f, KO_TEXT_HEIGHT * scale, 0.0f));
        engine::SceneNode& at = Anchor(Scene(), *world, spot - engine::Vec3(0.0f, KO_TEXT_HEIGHT * scale, 0.0f), 2.5f);
        FloatingText("KO!", KO_COLOR, 1, 0.5f, 0.0f, KO_TEXT_HEIGHT * scale, &at);
        sounds()->PlaySfx("KnockOut", 1.0f, false, 0.5f);
    }
    GainCoin(1);
    // Tested after the removal and the coin: the last enemy must be off the list, and its coin
    // must be in collectedCoins when Win records the result.
    if (enemies.empty()) Win();
}

// Creates an enemy with its settings, screen arrow and health bar, and returns null when enemies
// are switched off. A template lacking its Enemy or CharMovement component throws.
Enemy* GameplayManager::SpawnEnemy(EnemyType desiredType, engine::Vec3 targetPosition) {
    if (!GameSettings->UsingEnemies) return nullptr;
    const engine::Template& tpl = *prefabs.at("Enemy");
    // The template's own root rotation is passed on, so an enemy starts out turned as it was
    // designed.
    engine::SceneObject& o = Scene().Instantiate(tpl, targetPosition, tpl.Root().Node().LocalRotation(), &*world);
    Enemy* enemy = o.GetComponentInChildren<Enemy>();
    if (!enemy) throw engine::MissingReference("the enemy template has no Enemy");
    // Assigned before the health bar is made, which reads its maximum and height from these
    // settings.
    enemy->enemySettings = enemySettings.at(std::string(engine::EnumName(desiredType)));
    if (Screens* ui = RootManager::screens.Get())
        ui->RegisterArrowFor(enemy->centerPosition.Get(), engine::Color(1.0f, 0.5f, 0.5f, 1.0f));
    auto* movement = enemy->Object().GetComponent<CharMovement>();
    if (!movement) throw engine::MissingReference("the enemy template's body has no CharMovement");
    // 2.25 above an enemy of the usual height, in step with its size (its name label,
    // a child of the body, grows and shrinks with it).
    const float barOffset = 2.25f * enemy->enemySettings->scale.y;
    AddHpBar(enemy->enemySettings->maxHp, engine::Color(1.0f, 0.0f, 0.0f, 1.0f), *movement, barOffset);
    // Listed only once everything above has succeeded, so a half-built enemy cannot keep the list
    // from becoming empty and block the win.
    enemies.emplace_back(enemy);
    return enemy;
}

void GameplayManager::GainCoin(int count) {
    // This count belongs to the level and is reset by EndSession, while AddCoin below updates the
    // saved total.
    collectedCoins += count;
    if (player && player->interactor && player->interactor->coinVfx) player->interactor->coinVfx->Play();
    // Saved before the counter animates, so nothing the interface does can cost the coin.
    PlayerPreferences::Instance().AddCoin(count);
    screens()->AddCollectibleToUI(count, 0.0f, 1.0f, false, true, engine::Vec3(0.0f), 1, true);
}

engine::SceneObject& GameplayManager::SpawnVfx(const std::string& vfxKey, engine::Vec3 pos, float duration,
                                               engine::SceneNode* parent) {
    // An unknown key throws std::out_of_range before anything is created.
    const engine::Template& tpl = *vfxs.at(vfxKey);
    engine::SceneObject& effect =
        parent ? Scene().Instantiate(tpl, &parent->Object()) : Scene().Instantiate(tpl);
    // Set after creation, so pos is a place in the world whether or not the effect has a parent.
    effect.Node().SetPosition(pos);
    Scene().Destroy(effect, duration);
    return effect;
}

// Shows a text that fades in for 0.5 s, rises slowly for duration, then rises and fades out for
// 0.5 s and removes itself. With a delay of 0 and a duration of 0.4 it lasts 1.4 s. An offset of 3
// lifts it by 0.5 in the slow part and to 1 in all by the end. Without a target it hangs on the
// player.
engine::SceneObject& GameplayManager::FloatingText(const std::string& text,
                                                   std::optional<engine::Color> color, int fontsize,
                                                   float duration, float delay, float positionOffset,
                                                   engine::SceneNode* target) {
    const engine::Template& tpl = Prefab("FloatingText");
    engine::SceneNode& anchor = target ? *target : *player->transform;
    // The heights are worked out once from this position; the later steps do not read the anchor
    // again.
    const engine::Vec3 targetPos = anchor.Position() + engine::Vec3(0.0f, positionOffset, 0.0f);
    engine::SceneObject& o = Scene().Instantiate(tpl, targetPos, engine::QuatIdentity(), &anchor.Object());
    auto* ft = o.GetComponent<engine::WorldText>();
    if (!ft) throw engine::MissingReference("the FloatingText template has no WorldText");
    ft->fontSize = float(fontsize);
    ft->SetText(text);

    engine::TweenManager& tweens = Scene().Tweens();
    const engine::Color shown = color.value_or(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    engine::Ref<engine::WorldText> label(ft);
    // The tween callbacks can outlive the text, for example when its anchor or the level is
    // destroyed, so they hold checked references instead of the bare object.
    engine::Ref<engine::SceneObject> self(o);
    auto alpha = [label] { return label ? label->color.a : 0.0f; };
    auto setAlpha = [label](float a) {
        if (label) label->color.a = a;
    };
    // The colour lands after the delay, keeping the alpha the fade-in is driving.
    tweens
        .To([label] { return label ? label->color : engine::Color(0.0f, 0.0f, 0.0f, 0.0f); },
            [label](engine::Color c) {
                if (label) label->color = engine::Color(c.r, c.g, c.b, label->color.a);
            },
            shown, 0.0f)
        .SetDelay(delay)
        .SetTarget(o);
    // Made invisible at once, because the fade-in starts only after the delay and the text would
    // otherwise show until then.
    ft->color.a = 0.0f;
    tweens.To(alpha, setAlpha, 1.0f, 0.5f).SetDelay(delay).SetTarget(o);
    engine::SceneNode& node = o.Node();
    // The text already stands at this height, so this step mainly holds it in place during the
    // fade-in and then starts the rise.
    tweens.MoveY(node, targetPos.y, 0.5f)
        .SetDelay(delay)
        .SetTarget(o)
        .OnComplete([this, self, targetPos, positionOffset, duration, alpha, setAlpha] {
            if (!self) return;
            Scene()
                .Tweens()
                .MoveY(self->Node(), targetPos.y + positionOffset / 6.0f, duration)
                .SetEase(engine::Ease::Linear)
                .SetTarget(*self)
                .OnComplete([this, self, targetPos, positionOffset, alpha, setAlpha] {
                    if (!self) return;
                    Scene()
                        .Tweens()
                        .MoveY(self->Node(), targetPos.y + positionOffset / 3.0f, 0.5f)
                        .SetTarget(*self);
                    Scene()
                        .Tweens()
                        .To(alpha, setAlpha, 0.0f, 0.5f)
                        .SetTarget(*self)
                        .OnComplete([this, self] {
                            // The fade-out runs as long as the last rise, so the object goes only
                            // when nothing of it is visible.
                            if (self) Scene().Destroy(*self);
                        });
                });
        });
    return o;
}

}  // namespace game
