/*
 * Checks as a table that each end reason from libmpv gives the right PlayResult and that the
 * result has the right name; 12345 is no reason libmpv defines and stands for unknown values,
 * which count as failed.
 */
#include "play_result.h"

#include <gtest/gtest.h>
#include <mpv/client.h>

using sound::PlayResult;

TEST(PlayResult, MapsEveryEndReasonOfLibmpv)
{
    const struct {
        int reason;
        PlayResult expected;
        const char *name;
    } cases[] = {
        {MPV_END_FILE_REASON_EOF, PlayResult::Successful, "successful"},
        {MPV_END_FILE_REASON_STOP, PlayResult::Aborted, "aborted"},
        {MPV_END_FILE_REASON_QUIT, PlayResult::Aborted, "aborted"},
        {MPV_END_FILE_REASON_ERROR, PlayResult::Failed, "failed"},
        {MPV_END_FILE_REASON_REDIRECT, PlayResult::Superseded, "superseded"},
        {12345, PlayResult::Failed, "failed"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sound::playResultFromMpvEndReason(c.reason), c.expected) << c.reason;
        EXPECT_STREQ(sound::playResultName(sound::playResultFromMpvEndReason(c.reason)), c.name);
    }
}
