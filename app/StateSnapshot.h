#pragma once
// The game's state as one JSON object, for outside checks of a run (--state-out):
//   gameState, guiActiveState    state names ("MainMenu", ...)
//   currentLevel, prefabLevel    the saved level worked with and its level template
//   collectedCoins               coins gathered in the current level
//   livingEnemies                enemies of the current level still alive
//   playerPosition               [x, y, z] of the character, or null between levels
//   playerHealth                 the character's hit points (250 at the start), or null between levels
//   sphere                       null while the player has no sphere, else {"position": [x, y, z],
//                                "screen": [x, y] (render pixels, origin bottom-left),
//                                "onScreen": true/false, "scale": s}
//   equipped                     {"hat": uid, "skin": uid} the character wears, or null between levels
//   shopOpen                     whether the shop screen is open
//   endLevelScreen               null while no end-level screen is open, else an object:
//                                screen ("Success" / "Fail"), zone (the slider zone under
//                                the arrow: "Red", "Yellow", "Green", or null without the
//                                slider), coinsShown (the amount on the success screen's
//                                rewarded button, null on failure and while dimming) and
//                                buttons (the button variants shown: "winRewarded",
//                                "loseRewarded", "fillRewarded", "fillInterstitial", ...)
//   popUp                        null, or the open dialog: {"title": ..., "buttons": [...]}
//                                (the buttons' captions in order, positive first)
//   transitionCard               null, or the card on screen: {"island": ...} (the island
//                                it takes the player to, or null)
//   saved                        every saved key with its value (a number or a text)
// A manager that is not in the scene gives null for its fields.
#include <nlohmann/json.hpp>

namespace engine {
class PrefsStore;
}

namespace app {

nlohmann::json StateSnapshot(const engine::PrefsStore& prefs);

}  // namespace app
