// Writes the game's five sound cues into a folder (normally resources/sounds):
//
//   tilemoor_make_cues <folder>
//
// The output depends on nothing but this code, so running it again gives the same bytes; the
// written files are committed and built into the game from there.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "CueSynth.h"
#include "WaveImageWriter.h"

namespace tilemoor::tools {
namespace {

// Note frequencies (equal temperament, A4 = 440 Hz).
constexpr double kC5 = 523.251;
constexpr double kE5 = 659.255;
constexpr double kG5 = 783.991;
constexpr double kC6 = 1046.502;
constexpr double kE6 = 1318.510;
constexpr double kG6 = 1567.982;
constexpr double kB6 = 1975.533;

// A clear, bell-like voice: upper partials ring briefly over a longer fundamental.
std::vector<Partial> BellPartials() { return {{1.0, 1.0, 1.0}, {2.0, 0.35, 2.5}, {3.0, 0.12, 4.0}}; }

// A round, soft voice for the goodbye.
std::vector<Partial> SoftPartials() { return {{1.0, 1.0, 1.0}, {2.0, 0.18, 2.0}}; }

// A tone's fields are packed a few to a line, which reads as a score; clang-format 14 would
// give each field a line of its own.
// clang-format off
// The opening jingle: a quick rising C major arpeggio, then the chord rings out (1.33 s).
std::vector<std::uint8_t> OpeningJingle() {
  constexpr std::size_t kSamples = 10634;
  Mix mix(kSamples);
  const double arpeggio[] = {kC5, kE5, kG5, kC6};
  for (int i = 0; i < 4; ++i) {
    mix.Add(Tone{.startSeconds = 0.005 + 0.105 * i, .lengthSeconds = 0.30, .startHz = arpeggio[i],
                 .endHz = arpeggio[i], .level = 0.8, .attackSeconds = 0.004, .decaySeconds = 0.12,
                 .releaseSeconds = 0.06, .partials = BellPartials()});
  }
  const double chord[] = {kC6, kE6, kG6, kG5};
  const double chordLevel[] = {0.7, 0.55, 0.45, 0.4};
  for (int i = 0; i < 4; ++i) {
    mix.Add(Tone{.startSeconds = 0.44 + 0.012 * i, .lengthSeconds = 0.88, .startHz = chord[i],
                 .endHz = chord[i], .level = chordLevel[i], .attackSeconds = 0.005, .decaySeconds = 0.35,
                 .releaseSeconds = 0.30, .partials = BellPartials()});
  }
  return mix.Render(0.80, 0.003, 0.050);
}

// The "Start" blip: a short rise of a bit more than an octave (69 ms).
std::vector<std::uint8_t> RisingBlip() {
  constexpr std::size_t kSamples = 554;
  Mix mix(kSamples);
  mix.Add(Tone{.startSeconds = 0.0, .lengthSeconds = 0.069, .startHz = 660.0, .endHz = 1480.0,
               .level = 1.0, .attackSeconds = 0.005, .decaySeconds = 0.0, .releaseSeconds = 0.020,
               .partials = {{1.0, 1.0, 1.0}, {2.0, 0.25, 1.0}}});
  return mix.Render(0.60, 0.002, 0.010);
}

// The slide: a soft, low wooden tap with a hint of knock at its front (96.5 ms).
std::vector<std::uint8_t> SoftTap() {
  constexpr std::size_t kSamples = 772;
  Mix mix(kSamples);
  mix.Add(Tone{.startSeconds = 0.0, .lengthSeconds = 0.0965, .startHz = 330.0, .endHz = 250.0,
               .level = 1.0, .attackSeconds = 0.002, .decaySeconds = 0.022, .releaseSeconds = 0.030,
               .partials = {{1.0, 1.0, 1.0}, {2.76, 0.35, 3.0}, {5.40, 0.12, 5.0}}});
  mix.Add(NoiseBurst{.startSeconds = 0.0, .lengthSeconds = 0.006, .level = 0.25, .smoothing = 0.7});
  return mix.Render(0.45, 0.002, 0.015);
}

// The finish: a bright two-note chime struck together (61 ms).
std::vector<std::uint8_t> BrightChime() {
  constexpr std::size_t kSamples = 491;
  Mix mix(kSamples);
  mix.Add(Tone{.startSeconds = 0.0, .lengthSeconds = 0.061375, .startHz = kE6, .endHz = kE6,
               .level = 1.0, .attackSeconds = 0.002, .decaySeconds = 0.045, .releaseSeconds = 0.020,
               .partials = {{1.0, 1.0, 1.0}, {2.0, 0.3, 2.0}}});
  mix.Add(Tone{.startSeconds = 0.0, .lengthSeconds = 0.061375, .startHz = kB6, .endHz = kB6,
               .level = 0.6, .attackSeconds = 0.002, .decaySeconds = 0.035, .releaseSeconds = 0.020});
  return mix.Render(0.70, 0.002, 0.008);
}

// "End": a falling goodbye, G5 settling down to C5 (209 ms).
std::vector<std::uint8_t> FallingGoodbye() {
  constexpr std::size_t kSamples = 1672;
  Mix mix(kSamples);
  mix.Add(Tone{.startSeconds = 0.0, .lengthSeconds = 0.105, .startHz = kG5, .endHz = kG5 * 0.985,
               .level = 0.9, .attackSeconds = 0.005, .decaySeconds = 0.12, .releaseSeconds = 0.025,
               .partials = SoftPartials()});
  mix.Add(Tone{.startSeconds = 0.085, .lengthSeconds = 0.124, .startHz = kC5, .endHz = kC5 * 0.96,
               .level = 1.0, .attackSeconds = 0.008, .decaySeconds = 0.16, .releaseSeconds = 0.060,
               .partials = SoftPartials()});
  return mix.Render(0.70, 0.003, 0.020);
}
// clang-format on

struct CueFile {
  std::string name;
  WaveLayout layout;
};

std::vector<CueFile> AllCues() {
  return {
      {"BLACKWAVE", {SoftTap(), true, {}}},
      {"M2WAVE", {RisingBlip(), false, {DisplayText("T")}}},
      {"M0WAVE", {FallingGoodbye(), true, {}}},
      {"WHITEWAVE", {BrightChime(), true, {}}},
      {"WINWAVE",
       {OpeningJingle(),
        false,
        {InfoList({{"INAM", "Tilemoor"}, {"ICMT", "Opening jingle, 1.33 s"}, {"ISFT", "Tilemoor cue generator"}}),
         DisplayText("T")}}},
  };
}

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace
}  // namespace tilemoor::tools

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <output folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (const auto& cue : tilemoor::tools::AllCues()) {
    const auto image = tilemoor::tools::WriteWaveImage(cue.layout);
    const auto path = folder / (cue.name + ".wav");
    if (!tilemoor::tools::WriteFile(path, image)) {
      std::cerr << "cannot write " << path << "\n";
      return 1;
    }
    std::cout << path.string() << ": " << image.size() << " bytes\n";
  }
  return 0;
}
