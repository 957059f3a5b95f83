#pragma once
// Measuring what the loopback device played: levels and pitches of stretches of
// rendered samples, and plain test clips to play.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

namespace testing_support {

// A sine clip; frequencies that are multiples of 60 Hz keep the same phase at every
// frame boundary (a 1/60 s frame is 735 samples at 44.1 kHz), so sounds started in
// different frames add up exactly.
engine::Res<engine::AudioClip> SineClip(double hz, double seconds, double amplitude = 0.5, int rate = 44100);

// The samples [from, to) of `samples`, clamped to its size.
std::span<const float> Window(const std::vector<float>& samples, size_t from, size_t to);
// Samples of the 1/60 s frames [firstFrame, lastFrame) at 44.1 kHz mono.
std::span<const float> Frames(const std::vector<float>& samples, int firstFrame, int lastFrame);

float Peak(std::span<const float> s);
float Rms(std::span<const float> s);
// The amplitude of the sine at `hz` in `s` (Goertzel), for a tone that fills the window.
float ToneAmplitude(std::span<const float> s, double hz, int rate = 44100);
// The frequency from upward zero crossings (pure tones).
double ZeroCrossingHz(std::span<const float> s, int rate = 44100);

}  // namespace testing_support
