/*
 * Splits a text into a list of names once and then draws from it, with the caller's generator as
 * the one source of chance. The single-name draws return names as listed, while
 * GetRandomEnemyNames gathers distinct ones first and only then changes their case and removes
 * spaces. The list is not altered after construction.
 */
#include "game/character/NameGenerator.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "engine/assets/Resources.h"
#include "game/core/ResourceLoader.h"

namespace game {

namespace {
// Plain range tests leave every byte of a multi-byte UTF-8 character as it is, whatever the
// locale.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
bool ContinuationByte(char c) {
    // UTF-8 bytes after a character's first have the top bits 10: 0xA9 masked with 0xC0 gives
    // 0x80, while the lead byte 0xC3 gives 0xC0.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

NameGenerator& NameGenerator::Instance() {
    static NameGenerator instance(ResourceLoader::Load<engine::TextAsset>(NAMES_PATH)->text);
    return instance;
}

NameGenerator::NameGenerator(std::string_view text) {
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        // At least one piece is always added, even for an empty text, so the draws below have a
        // valid range from 0 to size - 1.
        names_.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::string NameGenerator::GetRandomEnemyName(engine::RandomGenerator& random) const {
    return names_[size_t(random.Range(0, int(names_.size()) - 1))];
}

std::string NameGenerator::GetRandomEnemyName(engine::RandomGenerator& random,
                                              const std::vector<std::string>& taken) const {
    const size_t drawn = size_t(random.Range(0, int(names_.size()) - 1));
    const auto free = [&taken](const std::string& name) {
        return std::find(taken.begin(), taken.end(), name) == taken.end();
    };
    for (size_t i = 0; i < names_.size(); ++i) {
        // With five names and a draw of 3, the order tried is 3, 4, 0, 1, 2.
        const std::string& name = names_[(drawn + i) % names_.size()];
        if (free(name)) return name;
    }
    return names_[drawn];
}

std::vector<std::string> NameGenerator::GetRandomEnemyNames(int count,
                                                            engine::RandomGenerator& random) const {
    // The list may repeat a name, so distinct entries are counted; asking for more than that would
    // keep the loop below from ever ending.
    const size_t different = std::unordered_set<std::string>(names_.begin(), names_.end()).size();
    if (count < 0 || size_t(count) > different) {
        throw std::invalid_argument("GetRandomEnemyNames: " + std::to_string(count) +
                                    " different names asked for, but the name list holds " +
                                    std::to_string(different));
    }
    std::vector<std::string> drawn;
    std::unordered_set<std::string> seen;
    while (drawn.size() < size_t(count)) {
        std::string name = GetRandomEnemyName(random);
        // A repeat is dropped and drawn again, using up another random number. The set takes a
        // copy, so the name can still be moved out afterwards.
        if (seen.insert(name).second) drawn.push_back(std::move(name));
    }
    for (std::string& name : drawn) {
        // Case is changed before the spaces go, so a space still takes a position: "al bo" with k
        // = 0 becomes "Al bO", then "AlbO".
        name = Reformat(name, random);
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    }
    return drawn;
}

std::string NameGenerator::Reformat(std::string_view name, int k) {
    std::string out(name);
    if (k == 0) {
        size_t position = 0;
        for (char& c : out) {
            if (ContinuationByte(c)) continue;
            c = position % 2 == 0 ? Upper(c) : Lower(c);
            ++position;
        }
    } else if (k == 1) {
        for (char& c : out) c = Upper(c);
    } else if (k >= 6) {
        for (char& c : out) c = Lower(c);
    }
    return out;
}

std::string NameGenerator::Reformat(std::string_view name, engine::RandomGenerator& random) {
    return Reformat(name, random.Range(0, 9));
}

}  // namespace game
