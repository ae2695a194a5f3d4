#pragma once

// ALSA's device behind SystemAudioBackend, declared apart from AudioDevices.cpp (which defines
// it) so that tests can hand it stand-ins for the library's calls. The game's other code never
// includes this: it needs no audio library header.

#include <alsa/asoundlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "AudioDevices.h"

namespace tilemoor {

// The calls into libasound, found in it when it is loaded (dlopen) by Load.
struct AlsaApi {
  decltype(&snd_pcm_open) open = nullptr;
  decltype(&snd_pcm_set_params) setParams = nullptr;
  decltype(&snd_pcm_writei) writei = nullptr;
  decltype(&snd_pcm_recover) recover = nullptr;
  decltype(&snd_pcm_drop) drop = nullptr;
  decltype(&snd_pcm_prepare) prepare = nullptr;
  decltype(&snd_pcm_start) start = nullptr;
  decltype(&snd_pcm_state) state = nullptr;
  decltype(&snd_pcm_delay) delay = nullptr;
  decltype(&snd_pcm_close) close = nullptr;
  decltype(&snd_strerror) strerror = nullptr;
  decltype(&snd_config_update_ref) configUpdateRef = nullptr;
  decltype(&snd_config_unref) configUnref = nullptr;
  decltype(&snd_config_search) configSearch = nullptr;
  decltype(&snd_config_search_definition) configSearchDefinition = nullptr;
  decltype(&snd_config_get_type) configGetType = nullptr;
  decltype(&snd_config_get_string) configGetString = nullptr;
  decltype(&snd_config_delete) configDelete = nullptr;

  // Loads libasound once per run and finds the calls; false (and `whyNot`) when it cannot.
  bool Load(std::string& whyNot);
};

// ALSA's default device, playing the cues as they are (8000 Hz, unsigned 8-bit, mono).
class AlsaDevice : public AudioDevice {
 public:
  AlsaDevice(const AlsaApi& api, snd_pcm_t* pcm) : api_(api), pcm_(pcm) {}
  ~AlsaDevice() override;
  AlsaDevice(const AlsaDevice&) = delete;
  AlsaDevice& operator=(const AlsaDevice&) = delete;

  static std::unique_ptr<AudioDevice> Open(const AlsaApi& api, std::string& whyNot);

  bool Write(std::span<const std::uint8_t> samples) override;
  bool Flush() override;
  // A device that will not start playing what it holds is as good as lost: its cue would never
  // be heard.
  std::optional<std::chrono::nanoseconds> Pending() override;

 private:
  const AlsaApi& api_;
  snd_pcm_t* pcm_;
};

// Whether ALSA's default device plays through PulseAudio's own plugin - itself, or the device
// under a plugin such as "plug" - as ALSA's configuration says. Only the configuration is read:
// opening that device would connect to the PulseAudio server. False when it cannot tell.
bool AlsaDefaultIsPulseAudio(const AlsaApi& api);

}  // namespace tilemoor
