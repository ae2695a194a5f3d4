// The choice of backend by TILEMOOR_AUDIO, and the system's sound: PulseAudio (PulseDevice.cpp),
// else ALSA (AlsaDevice.cpp). Both libraries are loaded with dlopen when the first device opens -
// on the sound output's thread, never on the way to the window - and stay loaded; only their
// headers are used at build time.

#include "SystemAudio.h"

#include <cstdlib>
#include <string_view>

#if TILEMOOR_WITH_ALSA
#include "AlsaDevice.h"
#endif
#include "ClockedDevice.h"
#include "PulseDevice.h"

namespace tilemoor {
namespace {

// The first device its backends open, tried in order; else the reasons of each and the next
// step, in one line.
class FirstThatOpens : public AudioBackend {
 public:
  FirstThatOpens(std::vector<std::unique_ptr<AudioBackend>> backends, std::string nextStep)
      : backends_(std::move(backends)), nextStep_(std::move(nextStep)) {}
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override {
    std::string reasons;
    for (const std::unique_ptr<AudioBackend>& backend : backends_) {
      std::string reason;
      if (auto device = backend->Open(reason)) return device;
      Append(reasons, reason);
    }
    Append(reasons, nextStep_);
    whyNot = reasons;
    return nullptr;
  }

 private:
  static void Append(std::string& line, const std::string& part) {
    if (!line.empty() && !part.empty()) line += "; ";
    line += part;
  }
  std::vector<std::unique_ptr<AudioBackend>> backends_;
  std::string nextStep_;
};

#if !TILEMOOR_WITH_ALSA
class NoAlsa : public AudioBackend {
 public:
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override {
    whyNot = "ALSA: not on this system";
    return nullptr;
  }
};
#endif

}  // namespace

AudioChoice ParseAudioChoice(const char* value) {
  using enum AudioChoice::Output;
  const std::string_view choice = value != nullptr ? value : "";
  if (choice.empty())
    return {{Pulse, Alsa}, "", "start PulseAudio or PipeWire, or set TILEMOOR_AUDIO=none to play silently"};
  if (choice == "pulse") return {{Pulse}, "", "start PulseAudio or PipeWire, or unset TILEMOOR_AUDIO to try ALSA too"};
  if (choice == "alsa") return {{Alsa}, "", "unset TILEMOOR_AUDIO to try PulseAudio first"};
  if (choice == "none") return {{Clocked}, "", ""};
  if (choice.starts_with("file:")) return {{Clocked}, std::string(choice.substr(5)), ""};
  return {{},
          "",
          "TILEMOOR_AUDIO=" + std::string(choice) +
              " names no audio output; set it to pulse, alsa, none or file:PATH, or unset it"};
}

std::unique_ptr<AudioBackend> SystemAudioBackend() {
  AudioChoice choice = ParseAudioChoice(std::getenv("TILEMOOR_AUDIO"));
  std::vector<std::unique_ptr<AudioBackend>> backends;
  [[maybe_unused]] bool afterPulseAudio = false;  // unread in a build without ALSA
  for (const AudioChoice::Output output : choice.outputs) {
    switch (output) {
      case AudioChoice::Output::Pulse:
        backends.push_back(std::make_unique<PulseBackend>());
        afterPulseAudio = true;
        break;
      case AudioChoice::Output::Alsa:
#if TILEMOOR_WITH_ALSA
        backends.push_back(std::make_unique<AlsaBackend>(afterPulseAudio));
#else
        backends.push_back(std::make_unique<NoAlsa>());
#endif
        break;
      case AudioChoice::Output::Clocked: backends.push_back(ClockedAudioBackend(choice.clockedPath)); break;
    }
  }
  return std::make_unique<FirstThatOpens>(std::move(backends), std::move(choice.nextStep));
}

}  // namespace tilemoor
