#pragma once

#include <QString>

#include <memory>

namespace platform {
class OptionalLibrary;
}

namespace sound {

// FluidSynth, opened when the first MIDI file is rendered rather than linked
// into the runtime. The fluid_* functions MidiRenderer calls are defined
// beside this class and forward to the library's own; while the library
// cannot be had, the creating functions (new_fluid_settings, new_fluid_synth,
// ...) return null, the deleting ones do nothing and the others return
// FLUID_FAILED, so a MIDI file ends as failed.
class FluidSynthLibrary {
 public:
#ifdef _WIN32
  static constexpr char kFileName[] = "libfluidsynth-3.dll";
#else
  static constexpr char kFileName[] = "libfluidsynth.so.3";
#endif

  // Opens `fileName` and resolves every function the renderer uses; when the
  // file or any function is missing, none is available and error() says why.
  explicit FluidSynthLibrary(const QString& fileName);
  ~FluidSynthLibrary();
  FluidSynthLibrary(const FluidSynthLibrary&) = delete;
  FluidSynthLibrary& operator=(const FluidSynthLibrary&) = delete;

  bool available() const;
  const QString& error() const { return error_; }

  // The library behind the fluid_* calls: kFileName, opened once on the
  // first call from whichever thread makes it (the renderer runs on a worker).
  // A failure is traced once. Never closed.
  static const FluidSynthLibrary& shared();

  // Tests: the fluid_* calls go to `library` (not owned) instead of the
  // shared one, until this is called again with null.
  static void substituteForTesting(const FluidSynthLibrary* library);

  struct Functions;  // the resolved functions; all null when not available
  const Functions& functions() const { return *functions_; }

 private:
  std::unique_ptr<platform::OptionalLibrary> library_;
  std::unique_ptr<Functions> functions_;
  QString error_;
};

}  // namespace sound
