// The choice of backend by TILEMOOR_AUDIO, and the system's sound: PulseAudio (PulseDevice.cpp),
// else ALSA (AlsaDevice.cpp). Both libraries are loaded with dlopen when the first device opens -
// on the sound output's thread, never on the way to the window - and stay loaded; only their
// headers are used at build time.

#include "AudioDevices.h"

#include <cstdlib>
#include <string_view>

#if TILEMOOR_WITH_ALSA
#include "AlsaDevice.h"
#endif
#include "ClockedDevice.h"
#include "PulseDevice.h"

namespace tilemoor {
namespace {

class SystemBackend : public AudioBackend {
 public:
  SystemBackend(bool pulse, bool alsa) : tryPulse_(pulse), tryAlsa_(alsa) {}
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override {
    std::string pulseWhyNot;
    if (tryPulse_) {
      if (auto device = pulse_.Open(pulseWhyNot)) return device;
    }
    std::string alsaWhyNot;
#if TILEMOOR_WITH_ALSA
    if (tryAlsa_ && alsa_.Load(alsaWhyNot)) {
      // Through PulseAudio's own plugin ALSA would reach the server that has just failed, and
      // wait on it as long again.
      if (tryPulse_ && AlsaDefaultIsPulseAudio(alsa_)) {
        alsaWhyNot = "ALSA: the default device is PulseAudio's, not tried again";
      } else if (auto device = AlsaDevice::Open(alsa_, alsaWhyNot)) {
        return device;
      }
    }
#else
    if (tryAlsa_) alsaWhyNot = "ALSA: not on this system";
#endif
    whyNot = pulseWhyNot.empty() ? alsaWhyNot : alsaWhyNot.empty() ? pulseWhyNot : pulseWhyNot + "; " + alsaWhyNot;
    whyNot += !tryAlsa_   ? "; start PulseAudio or PipeWire, or unset TILEMOOR_AUDIO to try ALSA too"
              : !tryPulse_ ? "; unset TILEMOOR_AUDIO to try PulseAudio first"
                           : "; start PulseAudio or PipeWire, or set TILEMOOR_AUDIO=none to play silently";
    return nullptr;
  }

 private:
  bool tryPulse_;
  bool tryAlsa_;
  PulseBackend pulse_;
#if TILEMOOR_WITH_ALSA
  AlsaApi alsa_;
#endif
};

class NoBackend : public AudioBackend {
 public:
  explicit NoBackend(std::string whyNot) : whyNot_(std::move(whyNot)) {}
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override {
    whyNot = whyNot_;
    return nullptr;
  }

 private:
  std::string whyNot_;
};

}  // namespace

std::unique_ptr<AudioBackend> SystemAudioBackend() {
  const char* value = std::getenv("TILEMOOR_AUDIO");
  const std::string_view choice = value != nullptr ? value : "";
  if (choice.empty()) return std::make_unique<SystemBackend>(true, true);
  if (choice == "pulse") return std::make_unique<SystemBackend>(true, false);
  if (choice == "alsa") return std::make_unique<SystemBackend>(false, true);
  if (choice == "none") return ClockedAudioBackend("");
  if (choice.starts_with("file:")) return ClockedAudioBackend(std::string(choice.substr(5)));
  return std::make_unique<NoBackend>("TILEMOOR_AUDIO=" + std::string(choice) +
                                     " names no audio output; set it to pulse, alsa, none or file:PATH, or unset it");
}

}  // namespace tilemoor
