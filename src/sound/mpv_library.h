#pragma once

#include <QString>

#include <memory>

namespace platform {
class OptionalLibrary;
}

namespace sound {

// libmpv, opened when a player first needs it rather than linked into the
// runtime: loading it maps its whole chain of decoders and outputs, which a
// show without sound or video never uses. The mpv_* functions the players
// call are defined beside this class and forward to the library's own; while
// the library cannot be had, mpv_create() and mpv_render_context_create()
// fail (null handle, MPV_ERROR_GENERIC) and every other call does nothing or
// returns MPV_ERROR_GENERIC, so the players behave as if a file failed.
class MpvLibrary {
 public:
#ifdef _WIN32
  static constexpr char kFileName[] = "libmpv-2.dll";
#else
  static constexpr char kFileName[] = "libmpv.so.2";
#endif

  // Opens `fileName` and resolves every function the players use; when the
  // file or any function is missing, none is available and error() says why.
  explicit MpvLibrary(const QString& fileName);
  ~MpvLibrary();
  MpvLibrary(const MpvLibrary&) = delete;
  MpvLibrary& operator=(const MpvLibrary&) = delete;

  bool available() const;
  const QString& error() const { return error_; }

  // The library behind the mpv_* calls: kFileName, opened once on the first
  // call from whichever thread makes it. A failure is traced once. Never
  // closed: libmpv's threads may run until the process ends.
  static const MpvLibrary& shared();

  // Tests: the mpv_* calls go to `library` (not owned) instead of the shared
  // one, until this is called again with null.
  static void substituteForTesting(const MpvLibrary* library);

  struct Functions;  // the resolved functions; all null when not available
  const Functions& functions() const { return *functions_; }

 private:
  std::unique_ptr<platform::OptionalLibrary> library_;
  std::unique_ptr<Functions> functions_;
  QString error_;
};

}  // namespace sound
