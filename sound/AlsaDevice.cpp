// ALSA's default device (declared in AlsaDevice.h), and the look into ALSA's configuration that
// tells whether that device is PulseAudio's own plugin.

#include "AlsaDevice.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "DeviceFormat.h"

namespace tilemoor {
namespace {

using std::chrono::nanoseconds;

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Whether the device defined by `pcm` is PulseAudio's plugin or lies over one (its slave,
// named or defined in place), at most `depth` plugins down.
bool GoesThroughPulseAudio(const AlsaApi& api, snd_config_t* top, snd_config_t* pcm, int depth);

bool NamedDeviceGoesThroughPulseAudio(const AlsaApi& api, snd_config_t* top, const char* name, int depth) {
  snd_config_t* definition = nullptr;
  if (api.snd_config_search_definition(top, "pcm", name, &definition) < 0) return false;
  const bool pulse = GoesThroughPulseAudio(api, top, definition, depth);
  api.snd_config_delete(definition);  // an expanded copy
  return pulse;
}

bool GoesThroughPulseAudio(const AlsaApi& api, snd_config_t* top, snd_config_t* pcm, int depth) {
  if (depth <= 0) return false;
  snd_config_t* node = nullptr;
  const char* text = nullptr;
  if (api.snd_config_search(pcm, "type", &node) == 0 && api.snd_config_get_string(node, &text) == 0 &&
      std::string_view(text) == "pulse")
    return true;
  if (api.snd_config_search(pcm, "slave.pcm", &node) != 0) return false;
  if (api.snd_config_get_type(node) == SND_CONFIG_TYPE_COMPOUND)
    return GoesThroughPulseAudio(api, top, node, depth - 1);
  return api.snd_config_get_string(node, &text) == 0 && NamedDeviceGoesThroughPulseAudio(api, top, text, depth - 1);
}

}  // namespace

bool AlsaApi::Load(std::string& whyNot) {
  static SharedLibrary library("libasound.so.2");
  const bool loaded = library.Load(whyNot) TILEMOOR_ALSA_CALLS(TILEMOOR_FIND_CALL);
  // Without a sound card ALSA writes a screenful of its own errors to stderr; we say it in one line.
  if (loaded) snd_lib_error_set_handler(&IgnoreAlsaError);
  return loaded;
}

AlsaDevice::~AlsaDevice() { api_.snd_pcm_close(pcm_); }

std::unique_ptr<AudioDevice> AlsaDevice::Open(const AlsaApi& api, std::string& whyNot) {
  snd_pcm_t* pcm = nullptr;
  int error = api.snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
  if (error == 0) {
    error = api.snd_pcm_set_params(pcm, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kCueSampleRate, 1,
                                   kBufferMicroseconds);
    if (error != 0) api.snd_pcm_close(pcm);
  }
  if (error != 0) {
    // Without a sound card the default device's file is not there: that is no device, not a file.
    whyNot = error == -ENOENT || error == -ENODEV
                 ? std::string("ALSA: no sound device")
                 : std::string("ALSA: the default device failed (") + api.snd_strerror(error) + ")";
    return nullptr;
  }
  return std::make_unique<AlsaDevice>(api, pcm);
}

bool AlsaDevice::Write(std::span<const std::uint8_t> samples) {
  while (!samples.empty()) {
    snd_pcm_sframes_t written = api_.snd_pcm_writei(pcm_, samples.data(), samples.size());
    if (written < 0) written = api_.snd_pcm_recover(pcm_, static_cast<int>(written), 1);  // after an underrun
    if (written < 0) return false;
    samples = samples.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool AlsaDevice::Flush() { return api_.snd_pcm_drop(pcm_) == 0 && api_.snd_pcm_prepare(pcm_) == 0; }

bool AlsaDevice::Push() {
  // A cue too short to reach the start threshold waits until it is started.
  if (api_.snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED) return true;
  return api_.snd_pcm_start(pcm_) == 0 && api_.snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING;
}

std::optional<nanoseconds> AlsaDevice::Unheard() const {
  switch (api_.snd_pcm_state(pcm_)) {
    case SND_PCM_STATE_RUNNING: {
      snd_pcm_sframes_t frames = 0;
      const int error = api_.snd_pcm_delay(pcm_, &frames);
      if (error == -EPIPE) return nanoseconds(0);  // ran dry just now
      if (error != 0) return std::nullopt;
      return SamplesToTime(std::max<snd_pcm_sframes_t>(frames, 0));
    }
    case SND_PCM_STATE_XRUN:  // ran dry: everything has been played
      return nanoseconds(0);
    default:  // never started (see Push), or gone
      return std::nullopt;
  }
}

std::unique_ptr<AudioDevice> AlsaBackend::Open(std::string& whyNot) {
  if (!api_.Load(whyNot)) return nullptr;
  if (afterPulseAudio_ && AlsaDefaultIsPulseAudio(api_)) {
    whyNot = "ALSA: the default device is PulseAudio's, not tried again";
    return nullptr;
  }
  return AlsaDevice::Open(api_, whyNot);
}

bool AlsaDefaultIsPulseAudio(const AlsaApi& api) {
  snd_config_t* top = nullptr;
  if (api.snd_config_update_ref(&top) < 0) return false;
  const bool pulse = NamedDeviceGoesThroughPulseAudio(api, top, "default", 8);
  api.snd_config_unref(top);
  return pulse;
}

}  // namespace tilemoor
