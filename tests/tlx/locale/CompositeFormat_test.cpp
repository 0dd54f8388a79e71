/*
 * Checks composite formatting against two tables of pattern, arguments and expected text. A valid
 * pattern has its numbered items filled in, with width and number format applied; one that cannot
 * be filled comes back unchanged and logs one warning. Both tables share one case type, and each
 * row is a single call of Format.
 */
#include "tlx/locale/CompositeFormat.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

using tlx::Format;

namespace {

struct FormatCase {
    const char* pattern;
    tlx::FormatArgs args;
    const char* expected;
};

}  // namespace

TEST(CompositeFormat, FillsTheFormatsTheAppUses) {
    // Ties round away from zero: 3.25 gives 3.3 and -2.25 gives -2.3. A negative value that rounds
    // to zero loses its sign, so -0.04 gives 0.0.
    const FormatCase cases[] = {
        {"File:'{0}'", {"a.png"}, "File:'a.png'"},
        {"{0}{1}{0}", {"x", 7}, "x7x"},
        {"Duration: {1:F1} sec, Frames: {0}", {42, 3.25}, "Duration: 3.3 sec, Frames: 42"},
        {"{0:F1}", {2.0f}, "2.0"},
        {"{0:F3}", {1.0f}, "1.000"},
        {"{0:F1}", {-0.04}, "0.0"},
        {"{0:F1}", {-2.25}, "-2.3"},
        {"{0:F2}", {9.999}, "10.00"},
        {"{0:F1}", {0.05f}, "0.1"},
        {"{0:F3}", {1e20}, "100000000000000000000.000"},
        {"{0:F0}", {7}, "7"},
        {"Umbrascan_{0:D4}_{1:D2}_{2:D2}", {2026, 3, 5}, "Umbrascan_2026_03_05"},
        {"{0:D4}", {12345}, "12345"},
        {"{0:D3}", {-7}, "-007"},
        {"{0}", {29.97f}, "29.97"},
        {"{0}", {15.0f}, "15"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}x{1}", {640, 480}, "640x480"},
        {"{0}", {true}, "True"},
        {"[{0,4}] [{0,-4}]", {7}, "[   7] [7   ]"},
        {"{{0}} is {0}", {"zero"}, "{0} is zero"},
        {"no arguments", {}, "no arguments"},
        {"{0}", {std::string("with {braces}")}, "with {braces}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(CompositeFormat, ABadPatternComesBackAsItStandsWithOneWarning) {
    const FormatCase cases[] = {
        {"{1}", {"only one"}, "{1}"}, {"{0", {"x"}, "{0"},         {"a } b", {"x"}, "a } b"},
        {"{x}", {"x"}, "{x}"},        {"{0:D2}", {1.5}, "{0:D2}"}, {"{0:F1}", {"text"}, "{0:F1}"},
        {"{0:Q}", {1}, "{0:Q}"},      {"{-1}", {1}, "{-1}"},       {"{}", {1}, "{}"},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so the count covers this call alone.
        testing_support::LogCapture log;
        EXPECT_EQ(Format(c.pattern, c.args), c.expected) << c.pattern;
        EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1) << c.pattern;
    }
}
