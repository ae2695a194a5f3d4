#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tilemoor::tools {

// The cues play at 8000 samples per second; nothing above this stays clear of the fold-over at 4 kHz.
inline constexpr double kSampleRate = 8000.0;
inline constexpr double kHighestPartialHz = 3800.0;

// One partial of a tone: its frequency as a multiple of the fundamental, its level, and how many
// times faster than the fundamental it dies away.
struct Partial {
  double ratio = 1.0;
  double level = 1.0;
  double decayScale = 1.0;
};

// A pitched sound with smooth edges. The pitch glides exponentially from startHz to endHz over the
// tone's length; the level rises over attackSeconds, dies away with the time constant decaySeconds
// (0: no die-away) and fades to nothing over the last releaseSeconds.
struct Tone {
  double startSeconds = 0.0;
  double lengthSeconds = 0.0;
  double startHz = 440.0;
  double endHz = 440.0;
  double level = 1.0;
  double attackSeconds = 0.004;
  double decaySeconds = 0.0;
  double releaseSeconds = 0.010;
  std::vector<Partial> partials{Partial{}};
};

// A short burst of softened noise, for the knock at the start of a tap. Always the same noise.
struct NoiseBurst {
  double startSeconds = 0.0;
  double lengthSeconds = 0.005;
  double level = 0.1;
  double smoothing = 0.5;  // 0 = raw noise, towards 1 = darker
};

// A fixed number of samples that tones are added into, rendered as 8-bit unsigned PCM.
class Mix {
 public:
  explicit Mix(std::size_t sampleCount);

  void Add(const Tone& tone);
  void Add(const NoiseBurst& burst);

  // Fades the whole mix in and out (raised cosine, so the first and the last sample are silence),
  // scales it so that its loudest sample reaches `peak` (0 < peak < 1, so nothing clips) and turns
  // it into unsigned bytes around 0x80.
  std::vector<std::uint8_t> Render(double peak, double fadeInSeconds, double fadeOutSeconds) const;

 private:
  std::vector<double> samples_;
};

}  // namespace tilemoor::tools
