#pragma once
// Smooth one-dimensional gradient (Perlin) noise, the same on every platform.
namespace engine {

// A value in [0, 1] that changes smoothly with x; 0.5 at every whole x, and about one
// rise or fall per unit of x. The same x always gives the same value.
float PerlinNoise(float x);

}  // namespace engine
