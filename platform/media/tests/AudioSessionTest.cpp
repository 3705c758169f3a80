/*
 * Checks that the shared audio session takes a known category, and that a refused one leaves the
 * previous choice in place.
 */
#include "platform/media/AudioSession.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(AudioSession, KeepsTheCategorySetAndRefusesUnknownOnes)
{
    auto& session = AudioSession::sharedInstance();
    // The instance outlives the test, so it is reset before the defaults are read and again at the
    // end.
    session.reset();
    EXPECT_EQ(session.category(), kAudioSessionCategorySoloAmbient);
    EXPECT_FALSE(session.setCategory(kAudioSessionCategoryPlayback).isError());
    EXPECT_FALSE(session.setActive(true).isError());
    EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
    EXPECT_TRUE(session.isActive());
    EXPECT_TRUE(session.setCategory("AVAudioSessionCategoryLoud").isError());
    EXPECT_EQ(session.category(), kAudioSessionCategoryPlayback);
    session.reset();
}

} // namespace
} // namespace tov
