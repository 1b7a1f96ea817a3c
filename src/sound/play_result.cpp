/*
 * Turns libmpv's end reasons into the results that decide whether the music moves on.
 */
#include "play_result.h"

#include <mpv/client.h>

namespace sound {

const char *playResultName(PlayResult result)
{
    switch (result) {
    case PlayResult::Successful: return "successful";
    case PlayResult::Superseded: return "superseded";
    case PlayResult::Aborted: return "aborted";
    case PlayResult::Failed: return "failed";
    }
    // Reached only by a value outside the enum.
    return "failed";
}

PlayResult playResultFromMpvEndReason(int mpvReason)
{
    switch (mpvReason) {
    case MPV_END_FILE_REASON_EOF: return PlayResult::Successful;
    // Stop and quit both count as aborted, so SndPlayNotify starts no further track.
    case MPV_END_FILE_REASON_STOP: return PlayResult::Aborted;
    case MPV_END_FILE_REASON_QUIT: return PlayResult::Aborted;
    case MPV_END_FILE_REASON_REDIRECT: return PlayResult::Superseded;
    case MPV_END_FILE_REASON_ERROR:
    // A reason without its own case counts as a failure.
    default: return PlayResult::Failed;
    }
}

QString audioOutputFromEnvironment()
{
    return qEnvironmentVariable("SAVER_AUDIO_OUTPUT");
}

}  // namespace sound
