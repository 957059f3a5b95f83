#pragma once
// The few things characters ask of the level's flow: whether the level is being
// played, its win and loss, coins gained, and the player's movement. The gameplay
// manager answers them once it runs the level; until something sets an answer, the
// level counts as not in play and the calls do nothing. Main thread only.
#include <functional>

namespace game {

class CharMovement;

struct GameFlow {
    GameFlow() = delete;

    static inline std::function<bool()> inGame;
    static inline std::function<void()> win;
    static inline std::function<void()> lose;
    static inline std::function<void(int)> gainCoin;
    static inline std::function<CharMovement*()> playerMovement;

    static bool InGame() { return inGame && inGame(); }
    static void Win() {
        if (win) win();
    }
    static void Lose() {
        if (lose) lose();
    }
    static void GainCoin(int count) {
        if (gainCoin) gainCoin(count);
    }
    static CharMovement* PlayerMovement() { return playerMovement ? playerMovement() : nullptr; }
    static void Clear() {
        inGame = nullptr;
        win = nullptr;
        lose = nullptr;
        gainCoin = nullptr;
        playerMovement = nullptr;
    }
};

}  // namespace game
