/*
 * Packs what a frame would show into one byte string, next_, and compares it with last_, the
 * string of the frame drawn last. ShouldDraw is the entry; the helpers above it only append raw
 * bytes. The two strings trade places only when a draw is reported, so a skipped frame leaves the
 * reference and both flags as they were.
 */
#include "platform/engine/redraw_gate.h"

#include <imgui.h>

#include <cstring>

namespace platform {
namespace {

void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
    // An empty ImGui buffer can have a null Data pointer, which memcpy must not be given even for
    // zero bytes.
    if (size == 0)
        return;
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}

template <typename T>
void AppendValue(std::vector<uint8_t>& out, const T& value) {
    Append(out, &value, sizeof value);
}

// Everything of ImGui's output that decides the pixels, in one byte string.
void AppendDrawData(std::vector<uint8_t>& out, const ImDrawData& drawData) {
    AppendValue(out, drawData.DisplayPos);
    AppendValue(out, drawData.DisplaySize);
    AppendValue(out, drawData.FramebufferScale);
    AppendValue(out, drawData.CmdListsCount);
    for (int n = 0; n < drawData.CmdListsCount; ++n) {
        const ImDrawList& list = *drawData.CmdLists[n];
        // Each count precedes its data, so bytes cannot move from one buffer to the next and still
        // compare equal.
        AppendValue(out, list.VtxBuffer.Size);
        Append(out, list.VtxBuffer.Data, sizeof(ImDrawVert) * list.VtxBuffer.Size);
        AppendValue(out, list.IdxBuffer.Size);
        Append(out, list.IdxBuffer.Data, sizeof(ImDrawIdx) * list.IdxBuffer.Size);
        AppendValue(out, list.CmdBuffer.Size);
        // Field by field, because a copy of the whole struct could bring in padding bytes with
        // arbitrary values and make equal frames differ.
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            AppendValue(out, cmd.ClipRect);
            // Only the handle goes in; new pixels under the same handle need NoteTextureChange.
            AppendValue(out, cmd.TextureId);
            AppendValue(out, cmd.VtxOffset);
            AppendValue(out, cmd.IdxOffset);
            AppendValue(out, cmd.ElemCount);
            AppendValue(out, cmd.UserCallback);
            AppendValue(out, cmd.UserCallbackData);
        }
    }
}

}  // namespace

bool RedrawGate::ShouldDraw(int width, int height, const std::vector<BackgroundImage>& images,
                            const ImDrawData* drawData) {
    next_.clear();
    AppendValue(next_, width);
    AppendValue(next_, height);
    AppendValue(next_, images.size());
    for (const BackgroundImage& image : images) {
        AppendValue(next_, image.texture);
        AppendValue(next_, image.x0);
        AppendValue(next_, image.y0);
        AppendValue(next_, image.x1);
        AppendValue(next_, image.y1);
        AppendValue(next_, image.opaque);
    }
    AppendValue(next_, drawData != nullptr);
    if (drawData)
        AppendDrawData(next_, *drawData);
    const bool same = valid_ && !textureChanged_ && next_ == last_;
    if (same)
        return false;
    // Swapping keeps both allocations for reuse by later frames.
    last_.swap(next_);
    valid_ = true;
    textureChanged_ = false;
    return true;
}

}  // namespace platform
