// Reading and rewriting the frame rate an AVI states: files written by both
// of OpenCV's Motion-JPEG writers, and small hand-made headers that show each
// layout the rewrite refuses.
#include "platform/video/avi_rate.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include "support/TestSupport.h"
#include "support/VideoTestSupport.h"

using platform::AviFrameRate;
using platform::ReadAviFrameRate;
using platform::SetAviFrameRate;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Byte i is v shifted right by 8 * i and cut to its low eight bits, so the least significant byte
// comes first whatever the host's own byte order: 15 becomes 0F 00 00 00.
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// A chunk with its size; odd bodies get their pad byte.
std::string Chunk(const std::string& id, const std::string& body) {
    // The stated size counts the body alone, without the id, the size field or the pad byte. A
    // nine-byte body states 9 but takes 8 + 9 + 1 = 18 bytes, which a reader has to step over in
    // full to reach the next chunk.
    std::string chunk = id + Le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() % 2)
        chunk += '\0';
    return chunk;
}

// The four-character type is the start of the body, so the stated size includes it: an empty
// "odml" list states 4, not 0.
std::string List(const std::string& type, const std::string& body) {
    return Chunk("LIST", type + body);
}

// The frame duration is the first field and the rest is zero. `size` is the whole body and must be
// at least 4, because size - 4 is unsigned and would wrap.
std::string MainHeader(uint32_t microSecPerFrame, size_t size = 56) {
    return Chunk("avih", Le32(microSecPerFrame) + std::string(size - 4, '\0'));
}

// A stream list: strh of `type` with scale and rate, then a format chunk.
std::string Stream(const std::string& type, uint32_t scale, uint32_t rate) {
    // The scale lands at offset 20 of the body (4 + 4 + 12) and the rate at 24. The frame rate is
    // rate / scale, so scale 1 with rate 15 is 15 fps.
    const std::string strh =
        type + "MJPG" + std::string(12, '\0') + Le32(scale) + Le32(rate) + std::string(32, '\0');
    return List("strl", Chunk("strh", strh) + Chunk("strf", std::string(40, '\0')));
}

std::string Riff(const std::string& form, const std::string& body, int sizeDelta = 0) {
    // The size covers the form and the body but not the eight bytes before them.
    return "RIFF" + Le32(static_cast<uint32_t>(form.size() + body.size() + sizeDelta)) + form +
           body;
}

// "frame" has five bytes, so the file ends in a pad byte. The content need not decode, as these
// files are used only to test the header.
const std::string kFrames = List("movi", Chunk("00dc", "frame"));

// A 15 fps header with one video stream.
std::string GoodAvi(const std::string& streams = Stream("vids", 1, 15)) {
    // 66667 is 1,000,000 / 15 rounded, so both places that state the rate agree.
    return Riff("AVI ", List("hdrl", MainHeader(66667) + streams) + kFrames);
}

}  // namespace

TEST(AviRate, RewritesBothRateFieldsOfARecordingAndKeepsItsFrames) {
    const struct {
        const char* name;
        int backend;
    } writers[] = {{"OpenCV's own writer", cv::CAP_OPENCV_MJPEG}, {"FFmpeg", cv::CAP_FFMPEG}};
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string path = (dir / "r.avi").string();
        {
            // The writer lives in its own block because its destructor finishes and closes the
            // file, which has to happen before the header is read.
            cv::VideoWriter writer(path, w.backend, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 15,
                                   cv::Size(64, 48));
            ASSERT_TRUE(writer.isOpened());
            cv::Mat frame(48, 64, CV_8UC3);
            for (int i = 0; i < 12; ++i) {
                // The blue level climbs in steps of 20 to 220 and never saturates, so each frame
                // is a different picture.
                frame.setTo(cv::Scalar(i * 20, 0, 0));
                writer.write(frame);
            }
        }
        AviFrameRate before;
        std::string error;
        ASSERT_TRUE(ReadAviFrameRate(path, before, error)) << error;
        EXPECT_NEAR(before.fps(), 15, 1e-6);
        // The exact value is 66666.67, and the tolerance lets a writer round it either way.
        EXPECT_NEAR(before.microSecPerFrame, 66667, 1);
        const std::string original = ReadFile(path);

        ASSERT_TRUE(SetAviFrameRate(path, 29.5, error)) << error;
        AviFrameRate after;
        ASSERT_TRUE(ReadAviFrameRate(path, after, error)) << error;
        // A rate that is not whole is stated in thousandths: 29.5 becomes 29500 / 1000, and
        // 1,000,000 / 29.5 = 33898.3 is stored as 33898.
        EXPECT_EQ(after.rate, 29500u);
        EXPECT_EQ(after.scale, 1000u);
        EXPECT_EQ(after.microSecPerFrame, 33898u);
        // Only the twelve bytes of the three fields changed.
        const std::string patched = ReadFile(path);
        ASSERT_EQ(patched.size(), original.size());
        int changed = 0;
        // Each differing byte adds one. The count may stay below twelve, since a new value can
        // share bytes with the old one, such as zero high bytes.
        for (size_t i = 0; i < patched.size(); ++i) changed += patched[i] != original[i];
        EXPECT_LE(changed, 12);
        EXPECT_GT(changed, 0);

        // OpenCV reads the patched file as an independent check that the new rate is understood
        // and the frames can still be found.
        cv::VideoCapture clip(path);
        ASSERT_TRUE(clip.isOpened());
        EXPECT_NEAR(clip.get(cv::CAP_PROP_FPS), 29.5, 0.01);
        cv::Mat frame;
        int frames = 0;
        while (clip.read(frame)) ++frames;
        EXPECT_EQ(frames, 12);

        // A whole rate is stated as rate/1.
        ASSERT_TRUE(SetAviFrameRate(path, 30, error)) << error;
        ASSERT_TRUE(ReadAviFrameRate(path, after, error)) << error;
        // This second rewrite also has to replace the scale of 1000 left by the first; otherwise
        // 30 would be read as 0.03 fps.
        EXPECT_EQ(after.rate, 30u);
        EXPECT_EQ(after.scale, 1u);
        EXPECT_EQ(after.microSecPerFrame, 33333u);
    }
}

TEST(AviRate, FindsTheVideoStreamPastOtherChunksAndStreams) {
    // Each file as it is made with a main header of `micro` and a video rate of `rate`/1.
    const struct {
        const char* name;
        // Called twice for each case: once for the input, and once with the new values to build
        // the file the rewrite should produce.
        std::function<std::string(uint32_t micro, uint32_t rate)> make;
    } cases[] = {
        {"junk before the header list",
         [](uint32_t micro, uint32_t rate) {
             // The odd length matters: a walk that forgets the pad byte would look for the header
             // list one byte too early.
             return Riff("AVI ", Chunk("JUNK", std::string(9, 'j')) +
                                     List("hdrl", MainHeader(micro) + Stream("vids", 1, rate)) +
                                     kFrames);
         }},
        {"a sound stream first",
         [](uint32_t micro, uint32_t rate) {
             // The sound stream has a rate field in the same place, and its 8000 must be neither
             // reported nor overwritten.
             return Riff("AVI ", List("hdrl", MainHeader(micro) + Stream("auds", 1, 8000) +
                                                  Stream("vids", 1, rate)) +
                                     kFrames);
         }},
        {"other chunks between the streams",
         [](uint32_t micro, uint32_t rate) {
             return Riff("AVI ", List("hdrl", MainHeader(micro) + Chunk("JUNK", "x") +
                                                  Stream("vids", 1, rate) + List("odml", "")) +
                                     kFrames);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = (dir / "a.avi").string();
        WriteFile(path, c.make(66667, 15));
        std::string error;
        AviFrameRate rate;
        ASSERT_TRUE(ReadAviFrameRate(path, rate, error)) << error;
        EXPECT_EQ(rate.rate, 15u);
        // 25 fps gives 1,000,000 / 25 = 40000 microseconds, the value passed for the expected file
        // below.
        ASSERT_TRUE(SetAviFrameRate(path, 25, error)) << error;
        // Byte for byte the file made with the new rate: nothing else moved.
        EXPECT_EQ(ReadFile(path), c.make(40000, 25));
    }
}

TEST(AviRate, RefusesOtherLayoutsAndBadRatesAndLeavesTheFileAsItWas) {
    const std::string good = GoodAvi();
    // The RIFF size still describes the full file, so the last four bytes are promised but absent.
    std::string truncated = good.substr(0, good.size() - 4);
    const struct {
        const char* name;
        std::string file;
        double fps;
        // A part of the expected message, so that a case cannot pass by being refused for another
        // cause. The rate cases use the good file, which leaves the rate as the only thing to
        // refuse.
        const char* reason;
    } cases[] = {
        {"empty", "", 25, "not an AVI file"},
        {"a WAVE file", Riff("WAVE", List("hdrl", MainHeader(1))), 25, "not an AVI file"},
        {"big-endian RIFX", "RIFX" + good.substr(4), 25, "not an AVI file"},
        {"cut short", truncated, 25, "shorter than its header"},
        {"frames before the header", Riff("AVI ", kFrames + List("hdrl", MainHeader(1))), 25,
         "no header list"},
        {"no header list", Riff("AVI ", Chunk("JUNK", "abcd")), 25, "no header list"},
        {"short main header",
         Riff("AVI ", List("hdrl", MainHeader(66667, 40) + Stream("vids", 1, 15))), 25,
         "main header"},
        {"stream list before the main header",
         Riff("AVI ", List("hdrl", Stream("vids", 1, 15) + MainHeader(66667))), 25, "main header"},
        {"sound only", GoodAvi(Stream("auds", 1, 8000)), 25, "no video stream"},
        {"two video streams", GoodAvi(Stream("vids", 1, 15) + Stream("vids", 1, 15)), 25,
         "more than one video stream"},
        {"a chunk past its list",
         Riff("AVI ", List("hdrl", MainHeader(66667) + "LIST" + Le32(4000) + "strl")), 25,
         "past its list"},
        {"zero rate", good, 0, "out of range"},
        {"negative rate", good, -30, "out of range"},
        {"rate above 1000", good, 1000.5, "out of range"},
        {"not a number", good, std::numeric_limits<double>::quiet_NaN(), "out of range"},
        {"infinite", good, std::numeric_limits<double>::infinity(), "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = (dir / "a.avi").string();
        WriteFile(path, c.file);
        std::string error;
        EXPECT_FALSE(SetAviFrameRate(path, c.fps, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The whole file is compared, so a refusal that comes after a partial write would fail
        // here.
        EXPECT_EQ(ReadFile(path), c.file);
    }
}

TEST(AviRate, AFileThatCannotBeOpenedIsReportedWithTheReason) {
    TempDir dir;
    const std::string path = (dir / "missing.avi").string();
    std::string error;
    AviFrameRate rate;
    EXPECT_FALSE(ReadAviFrameRate(path, rate, error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    // Cleared so that the text from the failed read cannot satisfy the check on the rewrite.
    error.clear();
    EXPECT_FALSE(SetAviFrameRate(path, 25, error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}
