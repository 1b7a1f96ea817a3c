/*
 * Defines the mpv_* functions that the players call and passes each one to a pointer found in
 * libmpv at run time. One macro list of function names yields the pointer table, the symbol names
 * to look up and the assignments that join them, so the three stay in step. A call fetches the
 * current table through shared(), which opens the library on first use unless a test's substitute
 * is set, then tests its pointer before using it. A null pointer leads to a fixed fallback result,
 * so callers need no check of their own.
 */
#include "mpv_library.h"

#include "optional_library.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <atomic>
#include <vector>

// Every libmpv function the players call.
#define SAVER_MPV_FUNCTIONS(X)                                                                                    \
  X(mpv_create)                                                                                                   \
  X(mpv_initialize)                                                                                               \
  X(mpv_terminate_destroy)                                                                                        \
  X(mpv_set_option_string)                                                                                        \
  X(mpv_set_property_string)                                                                                      \
  X(mpv_get_property)                                                                                             \
  X(mpv_command)                                                                                                  \
  X(mpv_command_ret)                                                                                              \
  X(mpv_command_async)                                                                                            \
  X(mpv_set_property_async)                                                                                       \
  X(mpv_get_property_async)                                                                                       \
  X(mpv_free_node_contents)                                                                                       \
  X(mpv_wait_event)                                                                                               \
  X(mpv_set_wakeup_callback)                                                                                      \
  X(mpv_render_context_create)                                                                                    \
  X(mpv_render_context_set_update_callback)                                                                       \
  X(mpv_render_context_update)                                                                                    \
  X(mpv_render_context_render)                                                                                    \
  X(mpv_render_context_free)

namespace sound {

// One pointer per entry of the function list, each null until the constructor fills it, which is
// what the forwarding functions test for.
struct MpvLibrary::Functions {
// The type comes from libmpv's own header, so a pointer cannot drift from the declared signature;
// the leading :: picks the global function rather than the member being declared.
#define SAVER_MPV_POINTER(name) decltype(&::name) name = nullptr;
  SAVER_MPV_FUNCTIONS(SAVER_MPV_POINTER)
#undef SAVER_MPV_POINTER
};

namespace {

// Atomic because shared() reads it on every forwarded call, whichever thread that call comes from.
std::atomic<const MpvLibrary*> substitute{nullptr};

// The names in list order, which is also the order of the addresses the constructor asks for:
// mpv_create is 0, mpv_initialize is 1 and mpv_render_context_free, the last, is 18.
const std::vector<const char*>& symbolNames() {
#define SAVER_MPV_NAME(name) #name,
  static const std::vector<const char*> names{SAVER_MPV_FUNCTIONS(SAVER_MPV_NAME)};
#undef SAVER_MPV_NAME
  return names;
}

}  // namespace

MpvLibrary::MpvLibrary(const QString& fileName)
    : library_(std::make_unique<platform::OptionalLibrary>(QStringList{fileName}, symbolNames())),
      functions_(std::make_unique<Functions>()) {
  if (library_->load()) {
    // Matches names to addresses by position alone: the assignments expand from the same list as
    // symbolNames(), so each must advance the index exactly once.
    size_t index = 0;
#define SAVER_MPV_TAKE(name) functions_->name = reinterpret_cast<decltype(functions_->name)>(library_->address(index++));
    SAVER_MPV_FUNCTIONS(SAVER_MPV_TAKE)
#undef SAVER_MPV_TAKE
  }
  // Copied on both paths, so error() can be asked whether or not the load succeeded.
  error_ = library_->error();
}

// Defined here because the header only forward-declares OptionalLibrary and Functions, and
// unique_ptr needs the complete types to delete them.
MpvLibrary::~MpvLibrary() = default;

// One pointer can stand for the whole table, since all are assigned in the same pass or none is.
bool MpvLibrary::available() const { return functions_->mpv_create != nullptr; }

const MpvLibrary& MpvLibrary::shared() {
  // Tested before the static below, so a substitute set before the first call keeps the real
  // library from being opened here.
  if (const MpvLibrary* library = substitute.load()) return *library;
  // Made once, by whichever thread asks first; never destroyed.
  static const MpvLibrary* const library = new MpvLibrary(QString::fromLatin1(kFileName));
  return *library;
}

// Takes effect at the next mpv_* call. A handle made earlier would then go to a different library,
// so switch only while no handles are alive, and keep the object valid until it is replaced.
void MpvLibrary::substituteForTesting(const MpvLibrary* library) { substitute = library; }

}  // namespace sound

namespace {

// Looked up afresh for each call and not cached, so that a substitute is noticed.
const sound::MpvLibrary::Functions& mpv() { return sound::MpvLibrary::shared().functions(); }

}  // namespace

// The players' calls, forwarded to the library opened at run time.
extern "C" {

mpv_handle* mpv_create(void) {
  const auto f = mpv().mpv_create;
  return f != nullptr ? f() : nullptr;
}

int mpv_initialize(mpv_handle* ctx) {
  const auto f = mpv().mpv_initialize;
  // MPV_ERROR_GENERIC is negative, so callers that test for a result below 0 take their usual
  // failure path.
  return f != nullptr ? f(ctx) : MPV_ERROR_GENERIC;
}

void mpv_terminate_destroy(mpv_handle* ctx) {
  if (const auto f = mpv().mpv_terminate_destroy) f(ctx);
}

int mpv_set_option_string(mpv_handle* ctx, const char* name, const char* data) {
  const auto f = mpv().mpv_set_option_string;
  return f != nullptr ? f(ctx, name, data) : MPV_ERROR_GENERIC;
}

int mpv_set_property_string(mpv_handle* ctx, const char* name, const char* data) {
  const auto f = mpv().mpv_set_property_string;
  return f != nullptr ? f(ctx, name, data) : MPV_ERROR_GENERIC;
}

int mpv_get_property(mpv_handle* ctx, const char* name, mpv_format format, void* data) {
  const auto f = mpv().mpv_get_property;
  return f != nullptr ? f(ctx, name, format, data) : MPV_ERROR_GENERIC;
}

int mpv_command(mpv_handle* ctx, const char** args) {
  const auto f = mpv().mpv_command;
  return f != nullptr ? f(ctx, args) : MPV_ERROR_GENERIC;
}

int mpv_command_ret(mpv_handle* ctx, const char** args, mpv_node* result) {
  const auto f = mpv().mpv_command_ret;
  // The fallback leaves `result` unwritten; callers must check the return value before reading or
  // freeing the node.
  return f != nullptr ? f(ctx, args, result) : MPV_ERROR_GENERIC;
}

// The asynchronous calls queue their work on libmpv's own thread and return
// at once; the reply comes as an event.
int mpv_command_async(mpv_handle* ctx, uint64_t reply_userdata, const char** args) {
  const auto f = mpv().mpv_command_async;
  // On the fallback no reply event will follow; MpvPlayer::load() sees the negative value and
  // returns before it notes a pending request.
  return f != nullptr ? f(ctx, reply_userdata, args) : MPV_ERROR_GENERIC;
}

int mpv_set_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name, mpv_format format,
                           void* data) {
  const auto f = mpv().mpv_set_property_async;
  return f != nullptr ? f(ctx, reply_userdata, name, format, data) : MPV_ERROR_GENERIC;
}

int mpv_get_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name, mpv_format format) {
  const auto f = mpv().mpv_get_property_async;
  return f != nullptr ? f(ctx, reply_userdata, name, format) : MPV_ERROR_GENERIC;
}

void mpv_free_node_contents(mpv_node* node) {
  if (const auto f = mpv().mpv_free_node_contents) f(node);
}

// Without the library this returns at once, whatever the timeout.
mpv_event* mpv_wait_event(mpv_handle* ctx, double timeout) {
  if (const auto f = mpv().mpv_wait_event) return f(ctx, timeout);
  // Callers read events until this one; they never write to it.
  static mpv_event none{};
  // Zero-initialised, its event_id is MPV_EVENT_NONE, which ends loops such as
  // MpvPlayer::drainEvents().
  return &none;
}

void mpv_set_wakeup_callback(mpv_handle* ctx, void (*cb)(void* d), void* d) {
  if (const auto f = mpv().mpv_set_wakeup_callback) f(ctx, cb, d);
}

int mpv_render_context_create(mpv_render_context** res, mpv_handle* handle, mpv_render_param* params) {
  if (const auto f = mpv().mpv_render_context_create) return f(res, handle, params);
  // Clears the caller's pointer so that a failed creation does not leave it holding an
  // indeterminate value.
  if (res != nullptr) *res = nullptr;
  return MPV_ERROR_GENERIC;
}

void mpv_render_context_set_update_callback(mpv_render_context* ctx, mpv_render_update_fn callback,
                                            void* callback_ctx) {
  if (const auto f = mpv().mpv_render_context_set_update_callback) f(ctx, callback, callback_ctx);
}

uint64_t mpv_render_context_update(mpv_render_context* ctx) {
  const auto f = mpv().mpv_render_context_update;
  // 0 has no update flags set, so the caller is told there is no new frame to draw.
  return f != nullptr ? f(ctx) : 0;
}

int mpv_render_context_render(mpv_render_context* ctx, mpv_render_param* params) {
  const auto f = mpv().mpv_render_context_render;
  return f != nullptr ? f(ctx, params) : MPV_ERROR_GENERIC;
}

void mpv_render_context_free(mpv_render_context* ctx) {
  if (const auto f = mpv().mpv_render_context_free) f(ctx);
}

}  // extern "C"
