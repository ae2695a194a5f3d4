#pragma once

// ALSA's device behind SystemAudioBackend, declared here so that tests can hand it stand-ins for
// the library's calls. The game's other code never
// includes this: it needs no audio library header.

#include <alsa/asoundlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "AudioDevice.h"
#include "SharedLibrary.h"

namespace tilemoor {

// The calls into libasound the device makes, by the library's own names.
#define TILEMOOR_ALSA_CALLS(CALL)    \
  CALL(snd_pcm_open)                 \
  CALL(snd_pcm_set_params)           \
  CALL(snd_pcm_writei)               \
  CALL(snd_pcm_recover)              \
  CALL(snd_pcm_drop)                 \
  CALL(snd_pcm_prepare)              \
  CALL(snd_pcm_start)                \
  CALL(snd_pcm_state)                \
  CALL(snd_pcm_delay)                \
  CALL(snd_pcm_close)                \
  CALL(snd_strerror)                 \
  CALL(snd_config_update_ref)        \
  CALL(snd_config_unref)             \
  CALL(snd_config_search)            \
  CALL(snd_config_search_definition) \
  CALL(snd_config_get_type)          \
  CALL(snd_config_get_string)        \
  CALL(snd_config_delete)            \
  CALL(snd_lib_error_set_handler)

// Those calls, found in libasound when Load loads it (dlopen); tests set them to stand-ins.
struct AlsaApi {
  TILEMOOR_ALSA_CALLS(TILEMOOR_LIBRARY_CALL)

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
  bool Push() override;
  std::optional<std::chrono::nanoseconds> Unheard() const override;

 private:
  const AlsaApi& api_;
  snd_pcm_t* pcm_;
};

// Opens ALSA's default device. After PulseAudio has failed (`afterPulseAudio`), a default device
// that is PulseAudio's own plugin is not tried: it would reach the server that has just failed,
// and wait on it as long again.
class AlsaBackend : public AudioBackend {
 public:
  explicit AlsaBackend(bool afterPulseAudio) : afterPulseAudio_(afterPulseAudio) {}
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override;

 private:
  bool afterPulseAudio_;
  AlsaApi api_;  // outlives the devices, which use it
};

// Whether ALSA's default device plays through PulseAudio's own plugin - itself, or the device
// under a plugin such as "plug" - as ALSA's configuration says. Only the configuration is read:
// opening that device would connect to the PulseAudio server. False when it cannot tell.
bool AlsaDefaultIsPulseAudio(const AlsaApi& api);

}  // namespace tilemoor
