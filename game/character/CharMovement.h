#pragma once
// The movement every character carries, the player's and each enemy's. The side view
// keeps characters on the world X axis: a steering command becomes the body's X
// velocity, the character turns to face right (+90 degrees about the vertical axis)
// or left (-90), jumps reach a given height, contacts with "Platform" objects tell
// whether it stands on one, and its health bar is kept above its head. Nobody can stand
// on another character's head: one that comes to rest there slides off, and the one
// under it is pushed the other way. A character
// that falls below Y -5 during play is out: the player loses the level.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class CharAnimator;
class HPBarController;

class CharMovement final : public engine::Component {
public:
    // Units per second: the run speed the character starts with.
    float defaultMoveSpeed = 3.5f;
    // Target facing about the vertical axis, degrees: +90 or -90 once steered.
    float rotation = 90.0f;
    float moveSpeed = 0.0f;
    // The velocity last written to the body by this component.
    engine::Vec3 velocity{0.0f};
    engine::Ref<engine::Rigidbody> rigidBody;
    engine::Ref<CharAnimator> animator;
    // Set by an enemy's landing hit for a second; the character hangs still meanwhile.
    bool justGotDamage = false;
    bool isPlayer = false;
    // The character's health bar (set when the bar is made).
    engine::Ref<HPBarController> charHp;
    // The character's name label, a child of its object (set when the label is made),
    // and the label's height there as the template has it.
    engine::Ref<engine::SceneNode> nameLabel;
    float nameLabelRestY = 0.0f;
    // World units the bar and the name label are raised by to clear other characters'
    // labels (LabelSpacing sets it).
    float labelLift = 0.0f;
    // World units along X the bar and the name label are moved by to stay whole on
    // screen beside an edge (LabelSpacing sets it).
    float labelShift = 0.0f;
    void SetNameLabel(engine::SceneNode& label);
    // True while touching a collider whose object is tagged "Platform".
    bool isOnPlatform = false;
    // True from a jump until 0.25 s later.
    bool justJumped = false;

    // Finds the body and the animator on the same object.
    void Awake() override;
    // Takes the default speed, shows the menu idle pose and faces right.
    void Start() override;
    // Keeps the health bar (and the name label) above the character, raised by
    // labelLift, in every game state, and checks the fall.
    void Update() override;

    // Runs (isMoving) toward the sign of xAxis — 0 counts as left, the magnitude plays
    // no part — or stands; turns smoothly toward the run direction and asks for the
    // run or idle animation while standing on a platform and not just after a jump.
    // Standing on another character's head, it slides off it instead of standing: away
    // from the head's centre, or the way it faces when right on top.
    // While justGotDamage the character stops in all three axes.
    void MoveTowards(bool isMoving, float xAxis);
    // Faces `pos` along X at once.
    void LookTowards(engine::Vec3 pos);
    // Applies `rotation` at once, upright.
    void UpdateRotation();
    // Adds the launch speed that reaches `jumpHeight` above the launch point to the
    // stored vertical velocity and writes it to the body.
    void Jump(float jumpHeight);
    void SetDefaultMoveSpeed(float speed);

    // Forgets the walls and heads of the last physics step; this step's contacts report them again.
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionStay(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;

    static void Reflect(engine::Fields<CharMovement>& f) {
        f.Add("defaultMoveSpeed", &CharMovement::defaultMoveSpeed)
            .Add("rotation", &CharMovement::rotation)
            .Add("isPlayer", &CharMovement::isPlayer);
    }

private:
    // The level's flow, as this component sees it.
    static bool LevelInPlay();
    // Remembers a static wall touching the character's side (+1 right, -1 left).
    void NoteWalls(const engine::Collision& c);
    // A static wall against the character's side in the last physics step: +1 on its
    // right, -1 on its left, 0 none. Steering into it moves nothing, so the character
    // does not press against it: pressing would let the wall's friction hold it in the
    // air instead of letting it slide down.
    int wallSide_ = 0;
    // Remembers another character's body under this one (+1: slide off to the right,
    // -1: to the left), and pushes that body the other way.
    void NoteHeads(const engine::Collision& c);
    // The side to slide off the nearest head touched in the last physics step, 0 none,
    // and how far that head's centre is along X.
    int headSide_ = 0;
    float headDistance_ = 0.0f;
    void FellOut();
};

}  // namespace game
