#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Data that reads row by row as stripes: tables of names and numbers from programs' data.

// Short names of functions as a program's table of symbols keeps them, each in a slot of `slot`
// bytes padded with zeros.
inline std::vector<uint8_t> PaddedNames(size_t count, size_t slot, uint32_t seed)
{
    static const std::vector<std::string> PREFIXES = {"get", "set", "end", "init", "free", "find", "_mesa_"};
    static const std::vector<std::string> WORDS = {"host", "alias", "net", "proto", "serv", "group", "name",
                                                   "ent", "by", "addr", "spent", "ether", "window", "vertex"};
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        std::string name = PREFIXES[generator() % PREFIXES.size()];
        name += WORDS[generator() % WORDS.size()];
        if (generator() % 2)
            name += "_r";
        name.resize(std::min(name.size(), slot - 1));
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.resize(bytes.size() + slot - name.size());
    }
    return bytes;
}

// 16-bit little-endian words that hold one value but for a few nearby ones, one in `changeEvery`,
// as in a table of settings or a sampled level that barely moves.
inline std::vector<uint8_t> NearlyConstantWords(size_t count, uint16_t value, uint32_t changeEvery, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t word = generator() % changeEvery ? value : static_cast<uint16_t>(value + 1 + generator() % 3);
        bytes.insert(bytes.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
    }
    return bytes;
}
