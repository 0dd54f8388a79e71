/*
 * Copies the video packets of several files into one container and gives them new, evenly spaced
 * timestamps. The first part serves as the model for the output stream; then each part is opened,
 * drained and closed in turn, and the trailer completes the file. Owning pointers release the
 * FFmpeg contexts on every early return. The check for the finished file counts its packets again
 * and compares.
 */
#include "platform/video/video_concat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <memory>

#include "platform/video/video_keyframes.h"

namespace platform {
namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// The I/O handle is closed first, as avformat_free_context does not do it. After a successful join
// it is already null and is skipped.
struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// `input` takes the context as soon as it is open, so the later failure returns leave it to be
// closed by its owner. When opening itself fails, FFmpeg has freed the context.
// av_find_best_stream returns either a stream index or a negative error, hence the shared `code`.
bool OpenPart(const std::filesystem::path& part, Input& input, int& stream, std::string& error) {
    AVFormatContext* context = nullptr;
    int code = avformat_open_input(&context, part.c_str(), nullptr, nullptr);
    if (code < 0) {
        error = part.string() + ": " + AvError(code);
        return false;
    }
    input.reset(context);
    code = avformat_find_stream_info(context, nullptr);
    if (code >= 0)
        code = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (code < 0) {
        error = part.string() + ": no video stream (" + AvError(code) + ")";
        return false;
    }
    stream = code;
    return true;
}

}  // namespace

bool ConcatenateVideos(const std::vector<std::filesystem::path>& parts,
                       const std::filesystem::path& output, long& frames, std::string& error) {
    frames = 0;
    if (parts.empty()) {
        error = "no parts to join";
        return false;
    }
    Input first;
    int firstStream = 0;
    if (!OpenPart(parts[0], first, firstStream, error))
        return false;
    // Points into the first part's context, which closes at the end of the loop's first pass.
    // Whatever is needed from it must be copied before then.
    const AVStream* model = first->streams[firstStream];

    AVFormatContext* outContext = nullptr;
    int code = avformat_alloc_output_context2(&outContext, nullptr, nullptr, output.c_str());
    if (code < 0 || !outContext) {
        error = output.string() + ": " + AvError(code);
        return false;
    }
    Output out(outContext);
    AVStream* stream = avformat_new_stream(outContext, nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, model->codecpar) < 0) {
        error = output.string() + ": the video stream cannot be made";
        return false;
    }
    stream->codecpar->codec_tag = 0;  // the output container picks its own tag
    // A wish only: avformat_write_header may choose another time base, so `step` is worked out
    // after that call.
    stream->time_base = model->time_base;
    stream->avg_frame_rate = model->avg_frame_rate;
    stream->r_frame_rate = model->r_frame_rate;
    code = avio_open(&outContext->pb, output.c_str(), AVIO_FLAG_WRITE);
    if (code >= 0)
        code = avformat_write_header(outContext, nullptr);
    if (code < 0) {
        error = output.string() + ": " + AvError(code);
        return false;
    }

    // One frame's time in the output's time base (1 when the rate is unknown).
    const AVRational rate =
        model->avg_frame_rate.num > 0 ? model->avg_frame_rate : model->r_frame_rate;
    // At 30 frames per second, a time base of 1/15360 gives 512 and one of 1/30 gives 1. The lower
    // bound of 1 keeps timestamps rising when the time base is coarser than a frame.
    int64_t step = 1;
    if (rate.num > 0 && rate.den > 0)
        step = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), stream->time_base));
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    for (size_t i = 0; i < parts.size(); ++i) {
        Input input;
        int inStream = 0;
        if (i == 0) {
            // The first part is already open and still unread, so it is taken over instead of
            // being opened again.
            input = std::move(first);
            inStream = firstStream;
        } else if (!OpenPart(parts[i], input, inStream, error)) {
            return false;
        }
        while ((code = av_read_frame(input.get(), packet.get())) >= 0) {
            if (packet->stream_index != inStream) {
                // Packets of other streams, such as sound, are dropped; their data must be
                // released before the packet is reused.
                av_packet_unref(packet.get());
                continue;
            }
            // Every packet is a whole frame: the output's clock counts them.
            packet->pts = packet->dts = frames * step;
            // With a step of 512, frame 100 stands at 51200. The count runs on across parts, so
            // each one starts right where the last ended.
            packet->duration = step;
            packet->stream_index = stream->index;
            packet->pos = -1;
            // Takes over the packet's data and leaves it blank, which is why no unref follows.
            code = av_interleaved_write_frame(outContext, packet.get());
            if (code < 0) {
                error = output.string() + ": " + AvError(code);
                return false;
            }
            ++frames;
        }
        // The loop ends on any negative code, and just the end of the file is a success; a read
        // error must not pass for a shorter part.
        if (code != AVERROR_EOF) {
            error = parts[i].string() + ": " + AvError(code);
            return false;
        }
    }
    code = av_write_trailer(outContext);
    // Closed here rather than by OutputCloser, so that an error in writing out the last buffered
    // bytes is reported.
    if (code >= 0)
        code = avio_closep(&outContext->pb);
    if (code < 0) {
        error = output.string() + ": " + AvError(code);
        return false;
    }
    return true;
}

// The count is captured by value, so the check can run after this call's arguments are gone. With
// 199 of 200 packets found it returns a message; a file that does not start with a keyframe is
// refused too.
WholeFile::Check JoinedVideoCheck(long frames) {
    return [frames](const std::filesystem::path& temporary) -> std::string {
        VideoKeyframes list;
        std::string error;
        if (!ListVideoKeyframes(temporary.string(), list, error))
            return error;
        if (list.frames != frames)
            return "the written video holds " + std::to_string(list.frames) + " of " +
                   std::to_string(frames) + " frames";
        return "";
    };
}

}  // namespace platform
