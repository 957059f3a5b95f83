#pragma once
// Random names for enemies, from the text resource "Util/EnemyNames": one name per
// line feed, in resource order. Empty pieces count as names (a text ending with a line
// feed yields an empty last name) and a carriage return before a line feed stays part
// of its name. Randomness comes from the caller's generator (the scene's), so a run is
// reproducible from its seed.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"

namespace game {

class NameGenerator {
public:
    static constexpr const char* NAMES_PATH = "Util/EnemyNames";

    // The single instance, loading the names from the game's resource store on first use.
    static NameGenerator& Instance();
    // A generator over the names in `text` (split as described above).
    explicit NameGenerator(std::string_view text);

    const std::vector<std::string>& Names() const { return names_; }

    // One name, drawn uniformly (repeats possible).
    std::string GetRandomEnemyName(engine::RandomGenerator& random) const;
    // One name none of `taken` holds: drawn as above, and when the draw is taken, the
    // next free one in list order (wrapping). With every name taken, the plain draw.
    // Draws the same random number as the plain draw, so only a clash changes a run.
    std::string GetRandomEnemyName(engine::RandomGenerator& random, const std::vector<std::string>& taken) const;
    // `count` different names in drawing order, each reformatted and then stripped of
    // its spaces. Throws std::invalid_argument when the list holds fewer than `count`
    // different names (or count is negative).
    std::vector<std::string> GetRandomEnemyNames(int count, engine::RandomGenerator& random) const;

    // The reformatting by k, 0 to 9: 0 alternates upper case (even positions) and lower
    // case (odd positions, counted in characters); 1 is all upper case; 2 to 5 leave
    // the name; 6 to 9 are all lower case. Only ASCII letters change case.
    static std::string Reformat(std::string_view name, int k);
    // Draws k uniformly from 0 to 9 and reformats.
    static std::string Reformat(std::string_view name, engine::RandomGenerator& random);

private:
    std::vector<std::string> names_;
};

}  // namespace game
