/*
 * Shows and hides the steering hint, with one looping animation per controller type. Init turns
 * the section on, fades in the parts that type uses and starts its endless loops, each under a
 * string id. Kill fades the parts out, then finds the same loops again by those ids, rewinds and
 * stops them, and turns the section off. The section's active flag is the shared state: it tells
 * both methods whether there is anything to do. An id changed in Init has to change in Kill's
 * switch as well.
 */
#include "game/ui/ControlsHintSection.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UiLookup.h"

namespace game {

using engine::SceneObject;
using engine::ui::Graphic;
using engine::ui::Text;
using namespace ui_lookup;

void ControlsHintSection::Init() {
    SceneObject& section = *section_;
    if (section.ActiveSelf()) return;
    section.SetActive(true);
    SceneObject& arrow = Child(section, "Arrow");
    SceneObject& finger = Child(section, "Finger");
    SceneObject& text = Child(section, "Text");
    SceneObject& area = Child(section, "Area");
    auto& tweens = ui_.Scene().Tweens();
    const float fadeIn = GUIManager::ControlSectionFadeInDuration;
    switch (controllerType_) {
        case game::ControllerType::DragSideWays:
            // Swings between the finger's present x and -85. Init does not set that x itself, so
            // the starting point relies on Kill having rewound the last run.
            tweens.LocalMoveX(finger.Node(), -85.0f, GUIManager::ControllerUiFingerSpeed)
                .SetEase(engine::Ease::InOutSine)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetId("fingerObjMove");
            tweens.NewSequence()
                .Append(engine::ui::TweenAlpha(tweens, GraphicOf(arrow), 1.0f, fadeIn))
                .Append(engine::ui::TweenAlpha(tweens, GraphicOf(finger), 1.0f, fadeIn));
            break;
        // The finger is put on (140, -90), which is also the last point of the path. The six
        // points trace a figure eight, and since start and end meet, the Restart loop has no
        // visible jump.
        case game::ControllerType::DragFourWays: {
            engine::SceneNode& node = finger.Node();
            const float z = node.LocalPosition().z;
            node.SetLocalPosition(engine::Vec3(140.0f, -90.0f, z));
            node.SetLocalScale(engine::Vec3(1.25f));
            const engine::Vec3 path[] = {{-10, 5, z}, {-50, -40, z}, {-10, -90, z},
                                         {140, 5, z}, {185, -40, z}, {140, -90, z}};
            tweens.LocalPath(node, path, 2.0f, {engine::PathType::CatmullRom, 10})
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Restart)
                .SetId("DragFourWaysAnimSeq");
            engine::ui::TweenAlpha(tweens, GraphicOf(finger), 1.0f, fadeIn);
            engine::ui::TweenAlpha(tweens, GraphicOf(Child(section, "Infinity")), 1.0f, fadeIn);
            break;
        }
        case game::ControllerType::TapToStart:
            break;
        case game::ControllerType::HoldToPlay: {
            Text& title = ComponentOf<Text>(text, "text");
            title.SetText(GUIManager::ControllerUiTitle);
            engine::SceneNode& node = finger.Node();
            engine::Vec3 p = node.LocalPosition();
            node.SetLocalPosition(engine::Vec3(35.0f, p.y, p.z));
            node.SetLocalScale(engine::Vec3(1.25f));
            const auto sine = engine::Ease::InOutSine;
            Graphic& areaPicture = GraphicOf(area);
            // One round lasts 3.125 s. After a 0.5 s rest the finger presses down until 1.0 while
            // the area grows and brightens until 2.0; at 2.375 the finger lifts and the area
            // fades, ending at 2.375 + 0.75. The finger ends unrotated at scale 1.25, the scale
            // set above, ready for the restart.
            fingerSeq_ =
                tweens.NewSequence()
                    .Insert(0.5f, tweens.LocalMoveY(node, -60.0f, 0.5f).SetEase(sine))
                    .Insert(0.5f, tweens.LocalRotate(node, engine::Vec3(-30, 0, 10), 0.5f).SetEase(sine))
                    .Insert(0.5f, tweens.Scale(node, 1.15f, 0.5f).SetEase(sine))
                    .Insert(0.5f, tweens.Scale(area.Node(), 1.0f, 1.5f).SetEase(sine))
                    .Insert(0.5f, engine::ui::TweenAlpha(tweens, areaPicture, 0.75f, 1.5f).SetEase(sine))
                    .Insert(2.375f, tweens.LocalRotate(node, engine::Vec3(0.0f), 0.5f).SetEase(sine))
                    .Insert(2.375f, engine::ui::TweenAlpha(tweens, areaPicture, 0.0f, 0.75f).SetEase(sine))
                    .Insert(2.375f, tweens.Scale(area.Node(), 1.25f, 0.75f).SetEase(sine))
                    .Insert(2.375f, tweens.LocalMoveY(node, -40.0f, 0.5f).SetEase(sine))
                    .Insert(2.375f, tweens.Scale(node, 1.25f, 0.5f).SetEase(sine))
                    .SetLoops(-1, engine::LoopType::Restart)
                    .SetId("HoldToPlayAnimSeq");
            engine::Ref<Text> titleRef(title);
            // The title's loops start only when its fade-in is done, because both drive the same
            // alpha: first up to 1, then back and forth between 1 and 0.5. The callback holds a
            // reference and checks it, as the text may be gone by then.
            engine::ui::TweenAlpha(tweens, title, 1.0f, fadeIn).OnComplete([this, titleRef] {
                if (!titleRef) return;
                auto& t = ui_.Scene().Tweens();
                engine::ui::TweenAlpha(t, *titleRef, 0.5f, 0.5f)
                    .SetEase(engine::Ease::InOutSine)
                    .SetLoops(-1, engine::LoopType::Yoyo)
                    .SetId("TextAnimFade");
                t.Scale(titleRef->Node(), 0.9f, 0.5f)
                    .SetEase(engine::Ease::InOutSine)
                    .SetLoops(-1, engine::LoopType::Yoyo)
                    .SetId("TextAnimScale");
            });
            engine::ui::TweenAlpha(tweens, GraphicOf(finger), 1.0f, fadeIn);
            break;
        }
        default:
            OutOfRange("ControllerType", int(controllerType_));
    }
}

void ControlsHintSection::Kill() {
    SceneObject& section = *section_;
    if (!section.ActiveSelf()) return;
    auto& tweens = ui_.Scene().Tweens();
    const float fade = 0.25f;
    for (const char* name : {"Infinity", "Text", "Area", "Arrow"})
        engine::ui::TweenAlpha(tweens, GraphicOf(Child(section, name)), 0.0f, fade);
    engine::Ref<SceneObject> sectionRef(section);
    // The finger is faded apart from the other parts because its completion carries the cleanup.
    // The loops keep running during the 0.25 s fade, and the section stays active until the end,
    // so an Init in that time returns at once.
    engine::ui::TweenAlpha(tweens, GraphicOf(Child(section, "Finger")), 0.0f, fade)
        .OnComplete([this, sectionRef] {
            switch (controllerType_) {
                case game::ControllerType::DragSideWays:
                    KillObjAnimLoop("fingerObjMove");
                    break;
                case game::ControllerType::DragFourWays:
                    KillObjAnimLoop("DragFourWaysAnimSeq");
                    break;
                case game::ControllerType::HoldToPlay:
                    KillObjAnimLoop("HoldToPlayAnimSeq");
                    KillObjAnimLoop("TextAnimScale");
                    KillObjAnimLoop("TextAnimFade");
                    break;
                case game::ControllerType::TapToStart:
                    break;
                default:
                    OutOfRange("ControllerType", int(controllerType_));
            }
            // Comes after the loops are stopped; from here on Init can show the hint again.
            if (sectionRef) sectionRef->SetActive(false);
        });
}

void ControlsHintSection::KillObjAnimLoop(const std::string& animName) {
    auto& tweens = ui_.Scene().Tweens();
    // Rewind has to come before Kill, since a killed animation can no longer be put back to its
    // start.
    tweens.Rewind(animName);
    tweens.Kill(animName);
}

}  // namespace game
