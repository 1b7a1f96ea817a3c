/*
 * Lets callers of FluidSynth's C interface run without linking to the library, by defining those
 * functions here and forwarding each through a table of pointers filled at run time. One macro
 * list produces both the table's fields and the names to look up, so the two cannot drift apart.
 * Each forwarded call gets its table through shared(), which prefers a substitute and otherwise
 * opens the real library on first use.
 */
#include "fluidsynth_library.h"

#include "optional_library.h"

#include <fluidsynth.h>

#include <atomic>
#include <vector>

// Every FluidSynth function MidiRenderer calls.
#define SAVER_FLUID_FUNCTIONS(X)       \
  X(fluid_set_log_function)            \
  X(new_fluid_settings)                \
  X(delete_fluid_settings)             \
  X(fluid_settings_setstr)             \
  X(fluid_settings_setint)             \
  X(fluid_settings_setnum)             \
  X(new_fluid_synth)                   \
  X(delete_fluid_synth)                \
  X(fluid_synth_sfload)                \
  X(new_fluid_player)                  \
  X(delete_fluid_player)               \
  X(fluid_player_add_mem)              \
  X(fluid_player_play)                 \
  X(fluid_player_stop)                 \
  X(fluid_player_get_status)           \
  X(fluid_synth_write_s16)

namespace sound {

// Each listed name becomes a pointer of the exact type fluidsynth.h declares. Null is the state
// the forwarding functions test for.
struct FluidSynthLibrary::Functions {
#define SAVER_FLUID_POINTER(name) decltype(&::name) name = nullptr;
  SAVER_FLUID_FUNCTIONS(SAVER_FLUID_POINTER)
#undef SAVER_FLUID_POINTER
};

namespace {

// Atomic because shared() may read it on a worker thread while another thread sets it.
std::atomic<const FluidSynthLibrary*> substitute{nullptr};

const std::vector<const char*>& symbolNames() {
#define SAVER_FLUID_NAME(name) #name,
  static const std::vector<const char*> names{SAVER_FLUID_FUNCTIONS(SAVER_FLUID_NAME)};
#undef SAVER_FLUID_NAME
  return names;
}

}  // namespace

FluidSynthLibrary::FluidSynthLibrary(const QString& fileName)
    : library_(std::make_unique<platform::OptionalLibrary>(QStringList{fileName}, symbolNames())),
      functions_(std::make_unique<Functions>()) {
  if (library_->load()) {
    // The index walks the macro list in the order symbolNames() gave it: 0 is
    // fluid_set_log_function, 3 is fluid_settings_setstr. When load() fails, the pointers all stay
    // null.
    size_t index = 0;
#define SAVER_FLUID_TAKE(name) functions_->name = reinterpret_cast<decltype(functions_->name)>(library_->address(index++));
    SAVER_FLUID_FUNCTIONS(SAVER_FLUID_TAKE)
#undef SAVER_FLUID_TAKE
  }
  error_ = library_->error();
}

// Defined here because both owned types are only declared in the header.
FluidSynthLibrary::~FluidSynthLibrary() = default;

// One pointer stands for the whole table, since all are taken together after a successful load.
bool FluidSynthLibrary::available() const { return functions_->new_fluid_settings != nullptr; }

const FluidSynthLibrary& FluidSynthLibrary::shared() {
  // Tested on every call, so while a substitute is set this does not open the real library.
  if (const FluidSynthLibrary* library = substitute.load()) return *library;
  // Made once, by whichever thread asks first; never destroyed.
  static const FluidSynthLibrary* const library = new FluidSynthLibrary(QString::fromLatin1(kFileName));
  return *library;
}

// The caller keeps ownership, so the substitute must outlive its use here.
void FluidSynthLibrary::substituteForTesting(const FluidSynthLibrary* library) { substitute = library; }

}  // namespace sound

namespace {

// Looked up anew for each call. Swap substitutes only between renders, or an object made by one
// library would be handed to another.
const sound::FluidSynthLibrary::Functions& fluid() { return sound::FluidSynthLibrary::shared().functions(); }

}  // namespace

// The renderer's calls, forwarded to the library opened at run time.
extern "C" {

// These definitions take the names, signatures and C linkage of fluidsynth.h, so the renderer's
// ordinary calls bind to them. A function added to the macro list needs its forwarder here too.
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data) {
  const auto f = fluid().fluid_set_log_function;
  return f != nullptr ? f(level, fun, data) : nullptr;
}

fluid_settings_t* new_fluid_settings(void) {
  const auto f = fluid().new_fluid_settings;
  return f != nullptr ? f() : nullptr;
}

void delete_fluid_settings(fluid_settings_t* settings) {
  if (const auto f = fluid().delete_fluid_settings) f(settings);
}

int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* str) {
  const auto f = fluid().fluid_settings_setstr;
  return f != nullptr ? f(settings, name, str) : FLUID_FAILED;
}

int fluid_settings_setint(fluid_settings_t* settings, const char* name, int val) {
  const auto f = fluid().fluid_settings_setint;
  return f != nullptr ? f(settings, name, val) : FLUID_FAILED;
}

int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val) {
  const auto f = fluid().fluid_settings_setnum;
  return f != nullptr ? f(settings, name, val) : FLUID_FAILED;
}

fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) {
  const auto f = fluid().new_fluid_synth;
  return f != nullptr ? f(settings) : nullptr;
}

void delete_fluid_synth(fluid_synth_t* synth) {
  if (const auto f = fluid().delete_fluid_synth) f(synth);
}

// Success returns the sound font's id, not FLUID_OK, so callers compare with FLUID_FAILED.
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets) {
  const auto f = fluid().fluid_synth_sfload;
  return f != nullptr ? f(synth, filename, reset_presets) : FLUID_FAILED;
}

fluid_player_t* new_fluid_player(fluid_synth_t* synth) {
  const auto f = fluid().new_fluid_player;
  return f != nullptr ? f(synth) : nullptr;
}

void delete_fluid_player(fluid_player_t* player) {
  if (const auto f = fluid().delete_fluid_player) f(player);
}

int fluid_player_add_mem(fluid_player_t* player, const void* buffer, size_t len) {
  const auto f = fluid().fluid_player_add_mem;
  return f != nullptr ? f(player, buffer, len) : FLUID_FAILED;
}

int fluid_player_play(fluid_player_t* player) {
  const auto f = fluid().fluid_player_play;
  return f != nullptr ? f(player) : FLUID_FAILED;
}

int fluid_player_stop(fluid_player_t* player) {
  const auto f = fluid().fluid_player_stop;
  return f != nullptr ? f(player) : FLUID_FAILED;
}

// FLUID_FAILED differs from FLUID_PLAYER_PLAYING, so the renderer's loop would end at once.
int fluid_player_get_status(fluid_player_t* player) {
  const auto f = fluid().fluid_player_get_status;
  return f != nullptr ? f(player) : FLUID_FAILED;
}

// The length counts frames, not samples. The renderer passes one buffer for both sides with
// offsets 0 and 1 and steps of 2, so frame 5 lands in samples 10 and 11, and 1024 frames fill 2048
// samples.
int fluid_synth_write_s16(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout, int roff,
                          int rincr) {
  const auto f = fluid().fluid_synth_write_s16;
  return f != nullptr ? f(synth, len, lout, loff, lincr, rout, roff, rincr) : FLUID_FAILED;
}

}  // extern "C"
