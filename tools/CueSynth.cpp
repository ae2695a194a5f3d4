/*
 * Builds sounds by summing tones and noise bursts into one buffer of doubles, then turns the sum
 * into bytes. Each Add lays its sound over what is already there, so their order hardly matters
 * and levels count only relative to each other. Render works on a copy, leaving the mix open to
 * further Add calls.
 */
#include "CueSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilemoor::tools {
namespace {

// Rounds to the nearest sample, so 0.0965 s gives 772; a negative time would wrap to a huge index.
std::size_t ToSampleIndex(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kSampleRate)); }

// Rises from 0 at x = 0 to 1 at x = 1 without a corner at either end.
double RaisedCosine(double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

double EdgeGain(double t, double length, double attack, double release) {
  double gain = 1.0;
  // A zero attack or release skips its ramp, which also avoids dividing by zero.
  if (attack > 0.0) gain *= RaisedCosine(t / attack);
  if (release > 0.0) gain *= RaisedCosine((length - t) / release);
  return gain;
}

}  // namespace

Mix::Mix(std::size_t sampleCount) : samples_(sampleCount, 0.0) {}

void Mix::Add(const Tone& tone) {
  const std::size_t first = ToSampleIndex(tone.startSeconds);
  const std::size_t count = ToSampleIndex(tone.lengthSeconds);
  const double highestHz = std::max(tone.startHz, tone.endHz);
  // Equal ends give 0, a steady pitch; 660 to 1480 Hz passes about 988 Hz halfway. Both must be
  // positive.
  const double glide = std::log(tone.endHz / tone.startHz);

  for (const Partial& partial : tone.partials) {
    // Judged at the higher end of the glide, so a partial is left out whole rather than partway
    // through.
    if (partial.ratio * highestHz >= kHighestPartialHz) continue;
    double phase = 0.0;
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      const double hz = tone.startHz * std::exp(glide * t / tone.lengthSeconds);
      double gain =
          tone.level * partial.level * EdgeGain(t, tone.lengthSeconds, tone.attackSeconds, tone.releaseSeconds);
      if (tone.decaySeconds > 0.0) gain *= std::exp(-t * partial.decayScale / tone.decaySeconds);
      samples_[first + i] += gain * std::sin(phase);
      // Summing the phase step by step keeps the wave continuous while hz changes.
      phase += 2.0 * std::numbers::pi * partial.ratio * hz / kSampleRate;
      phase = std::fmod(phase, 2.0 * std::numbers::pi);
    }
  }
}

void Mix::Add(const NoiseBurst& burst) {
  const std::size_t first = ToSampleIndex(burst.startSeconds);
  const std::size_t count = ToSampleIndex(burst.lengthSeconds);
  std::uint32_t state = 0x7113u;  // a fixed seed: the cue files must come out the same every time
  double smoothed = 0.0;
  for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits map to -1 up to just under 1.
    const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    smoothed = burst.smoothing * smoothed + (1.0 - burst.smoothing) * white;
    const double t = static_cast<double>(i) / kSampleRate;
    const double gain =
        burst.level * RaisedCosine(t / 0.001) * RaisedCosine((burst.lengthSeconds - t) / (burst.lengthSeconds * 0.8));
    samples_[first + i] += gain * smoothed;
  }
}

std::vector<std::uint8_t> Mix::Render(double peak, double fadeInSeconds, double fadeOutSeconds) const {
  std::vector<double> faded = samples_;
  const std::size_t last = faded.size() - 1;
  for (std::size_t i = 0; i < faded.size(); ++i) {
    faded[i] *= RaisedCosine(static_cast<double>(i) / kSampleRate / fadeInSeconds) *
                RaisedCosine(static_cast<double>(last - i) / kSampleRate / fadeOutSeconds);
  }
  double loudest = 0.0;
  // Measured after the fades, so they cannot lower the final peak.
  for (double s : faded) loudest = std::max(loudest, std::abs(s));
  // A silent mix scales by 0, giving all 128.
  const double scale = loudest > 0.0 ? peak / loudest : 0.0;

  std::vector<std::uint8_t> bytes;
  bytes.reserve(faded.size());
  // With peak 0.8, the loudest sample lands at 230 or 26.
  for (double s : faded) bytes.push_back(static_cast<std::uint8_t>(128 + std::lround(127.0 * scale * s)));
  return bytes;
}

}  // namespace tilemoor::tools
