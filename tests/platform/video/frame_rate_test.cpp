/*
 * Checks which reported frame rates are passed through unchanged and which are replaced by the
 * caller's fallback.
 */
#include "platform/video/frame_rate.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(FrameRate, ReportedRatesAreBelievedFromAboveOneToAThousand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double reported, expected;
    } cases[] = {
        {30, 30},
        {29.97, 29.97},
        {1000, 1000},
        {1.5, 1.5},
        // What files without timing and mistaken time bases report.
        {0, -1},
        {1, -1},
        {-30, -1},
        {90000, -1},
        {1000.5, -1},
        {nan, -1},
        {inf, -1},
    };
    // The limits differ: 1 is refused while 1000 is accepted. A fallback of -1 cannot be mistaken
    // for an accepted rate.
    for (const Case& c : cases) {
        EXPECT_EQ(platform::BelievableFrameRate(c.reported, -1), c.expected) << c.reported;
    }
    EXPECT_EQ(platform::BelievableFrameRate(0, 25), 25) << "the caller's fallback";
}

}  // namespace
