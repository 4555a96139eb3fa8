// SPDX-License-Identifier: MIT
#pragma once

// The scene the stamp benchmarks draw on, and where they stamp.

#include "engine/Sprites.h"
#include "engine/Surface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

namespace tamberlow {

constexpr int SceneWidth = 480;
constexpr int SceneHeight = 360;

// Places as the animation picks them, drawn before timing so that no benchmark
// times a random generator.
struct Place {
    int x = 0;
    int y = 0;
};
constexpr std::size_t PlaceCount = 4096;

inline const std::array<Place, PlaceCount>& StampPlaces()
{
    static const std::array<Place, PlaceCount> places = [] {
        std::array<Place, PlaceCount> table;
        std::mt19937 generator(20240601);
        std::uniform_int_distribution<int> column(0, SceneWidth - SpriteSize - 1);
        std::uniform_int_distribution<int> row(0, SceneHeight - SpriteSize - 1);
        for (Place& place : table)
            place = { column(generator), row(generator) };
        return table;
    }();
    return places;
}

inline Surface NoisyScene(int width, int height)
{
    Surface scene = Surface::Create(width, height);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        Pixel* row = scene.scanline(y);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | state >> 8;
        }
    }
    return scene;
}

} // namespace tamberlow
