#pragma once

#include <QString>

namespace sound {

// How a track or a video ended, as the show's end-of-playback handlers see it.
enum class PlayResult {
    Successful,  // played to its end
    Superseded,  // another file was loaded over it
    Aborted,     // stopped on request
    Failed,      // could not be opened or decoded
};

// The word used in trace lines: "successful", "superseded", "aborted", "failed".
const char *playResultName(PlayResult result);

// Maps libmpv's end-of-file reason (MPV_END_FILE_REASON_*) to a result. A
// "redirect" (a playlist file opening its entries) counts as superseded.
PlayResult playResultFromMpvEndReason(int mpvReason);

// The libmpv audio output every player of the runtime uses: the value of
// SAVER_AUDIO_OUTPUT when set (tests use "null"), otherwise empty for libmpv's default.
QString audioOutputFromEnvironment();

}  // namespace sound
