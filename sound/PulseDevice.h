#pragma once

// The PulseAudio device behind SystemAudioBackend (PipeWire's PulseAudio service too), over
// libpulse's asynchronous API, loaded at run time. The game's other code never includes this: it
// needs no audio library header.

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <chrono>
#include <memory>
#include <string>

#include "AudioDevice.h"
#include "SharedLibrary.h"

namespace tilemoor {

// The calls into libpulse the device makes, by the library's own names.
#define TILEMOOR_PULSE_CALLS(CALL)    \
  CALL(pa_threaded_mainloop_new)      \
  CALL(pa_threaded_mainloop_free)     \
  CALL(pa_threaded_mainloop_start)    \
  CALL(pa_threaded_mainloop_stop)     \
  CALL(pa_threaded_mainloop_lock)     \
  CALL(pa_threaded_mainloop_unlock)   \
  CALL(pa_threaded_mainloop_wait)     \
  CALL(pa_threaded_mainloop_signal)   \
  CALL(pa_threaded_mainloop_get_api)  \
  CALL(pa_context_new)                \
  CALL(pa_context_unref)              \
  CALL(pa_context_connect)            \
  CALL(pa_context_disconnect)         \
  CALL(pa_context_get_state)          \
  CALL(pa_context_set_state_callback) \
  CALL(pa_context_errno)              \
  CALL(pa_context_get_server_info)    \
  CALL(pa_context_rttime_new)         \
  CALL(pa_stream_new)                 \
  CALL(pa_stream_unref)               \
  CALL(pa_stream_connect_playback)    \
  CALL(pa_stream_get_state)           \
  CALL(pa_stream_set_state_callback)  \
  CALL(pa_stream_set_write_callback)  \
  CALL(pa_stream_writable_size)       \
  CALL(pa_stream_write)               \
  CALL(pa_stream_flush)               \
  CALL(pa_stream_drain)               \
  CALL(pa_stream_cork)                \
  CALL(pa_stream_update_timing_info)  \
  CALL(pa_stream_get_timing_info)     \
  CALL(pa_timeval_age)                \
  CALL(pa_operation_get_state)        \
  CALL(pa_operation_unref)            \
  CALL(pa_strerror)                   \
  CALL(pa_rtclock_now)

// Those calls, found in libpulse when Load loads it (dlopen).
struct PulseApi {
  TILEMOOR_PULSE_CALLS(TILEMOOR_LIBRARY_CALL)

  // Loads libpulse once per run and finds the calls; false (and `whyNot`) when it cannot.
  bool Load(std::string& whyNot);
};

class PulseStream;

// Opens devices on the PulseAudio server, each lent one playback stream. A closed device gives
// its stream back to rest here, connected, and the next device takes it up again, since on some
// servers a new stream's first samples wait long (HACKING.md, "What the sound servers do"). A
// stream whose server stopped answering is never given back: the next device connects afresh.
class PulseBackend : public AudioBackend {
 public:
  PulseBackend();
  ~PulseBackend() override;
  PulseBackend(const PulseBackend&) = delete;
  PulseBackend& operator=(const PulseBackend&) = delete;

  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override;
  // Takes back a closed device's stream, to rest if it is still good.
  void TakeBack(std::unique_ptr<PulseStream> stream);

 private:
  PulseApi api_;
  std::unique_ptr<PulseStream> resting_;     // declared after api_, which they use
  std::unique_ptr<PulseStream> connecting_;  // a connection that did not finish in time, going on
};

// What the server has still to play by one of its accounts of the stream (16-bit mono at the
// cues' rate), taken `age` after the account was made: when the account was made, the server had
// read up to read_index (past the end of what was written, once it has played all of it), and
// what it had read was to be heard over sink_usec. Garbage in the account is bounded: the result
// lies between nothing and a minute.
std::chrono::nanoseconds UnheardByAccount(const pa_timing_info& timing, pa_usec_t age);

}  // namespace tilemoor
