// DrawDataRenderer against ImGui's own SDL_Renderer backend, on SDL's software
// renderer drawing into a plain surface (no window): random ImGui shapes must
// give the same pixels in exact mode and nearly the same with approximate
// blending, and the shortcuts must actually be taken.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/draw_data_renderer.h"

namespace {

using platform::DrawDataRenderer;

// Each comparison sends one ImGui frame down two paths, ImGui's backend and DrawDataRenderer,
// which share one renderer and one surface. Pixels repaints the same seeded background before each
// path and copies the surface out afterwards, so both start from equal pixels and the second
// cannot see what the first drew. ImGui owns the draw data and keeps it only until the next
// NewFrame, so both paths must finish before another frame begins. The renderer's counters are
// checked as well, because equal pixels alone would not show which path drew them.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class DrawDataRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = ImGui::GetCurrentContext();
        context_ = ImGui::CreateContext();
        // CreateContext does not take over when another context is already current, so the new one
        // is selected by hand.
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.Fonts->AddFontDefault();
        ImFontConfig halfPixels;  // glyphs drawn at half their texel width
        halfPixels.OversampleH = 2;
        halfPixels.OversampleV = 1;
        halfPixels.SizePixels = 16;
        io.Fonts->AddFontDefault(&halfPixels);
        // Four bytes per pixel with the top byte unused, which lets Pixels treat each pixel as one
        // Uint32.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        ASSERT_TRUE(ImGui_ImplSDLRenderer_Init(renderer_));
        ImGui_ImplSDLRenderer_NewFrame();  // makes the font texture
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                     32, 24);
        ASSERT_NE(picture_, nullptr);
        std::vector<Uint32> pixels(32 * 24);
        // The multiplier scatters the colours. Alpha is the top byte: two texels in three are
        // forced opaque, and every third keeps what the product gives. Texel 0 is fully
        // transparent, and texel 3 is 0xdaa66d13, with alpha 218. The picture therefore holds
        // opaque, clear and partly clear texels side by side.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<Uint32>(i * 2654435761u) | (i % 3 ? 0xff000000u : 0u);
        SDL_UpdateTexture(picture_, nullptr, pixels.data(), 32 * 4);
        SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_BLEND);
    }

    // GoogleTest calls this even when an ASSERT in SetUp failed, hence the null checks. The order
    // matters: textures go before the renderer that owns them, the backend shuts down while its
    // ImGui context is still current, and the surface is freed only after the renderer that draws
    // into it.
    void TearDown() override {
        if (picture_)
            SDL_DestroyTexture(picture_);
        if (renderer_)
            ImGui_ImplSDLRenderer_Shutdown();
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (surface_)
            SDL_FreeSurface(surface_);
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
    }

    // A frame of random shapes of every kind ImGui draws.
    ImDrawData* RandomFrame(std::mt19937& rng, bool antiAliased) {
        auto real = [&](float lo, float hi) {
            return std::uniform_real_distribution<float>(lo, hi)(rng);
        };
        auto whole = [&](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        // Whole, half and arbitrary positions.
        auto place = [&](float v) {
            const int kind = whole(0, 2);
            // For example 12.7 becomes 12, 12.5 or stays 12.7, and -3.2 becomes -4, -3.5 or stays
            // -3.2.
            return kind == 0 ? std::floor(v) : (kind == 1 ? std::floor(v) + 0.5f : v);
        };
        auto colour = [&] {
            // At least one colour in four is fully opaque. Alpha is never 0, because ImGui drops
            // fully transparent shapes before they reach the draw list.
            const int alpha = whole(0, 3) == 0 ? 255 : whole(1, 255);
            return IM_COL32(whole(0, 255), whole(0, 255), whole(0, 255), alpha);
        };
        ImGui::NewFrame();
        ImDrawList* dl = ImGui::GetBackgroundDrawList();
        // ImGui sets these flags anew for each frame, so switching them off here does not carry
        // over.
        if (!antiAliased)
            dl->Flags &= ~(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
        ImFont* fonts[2] = {ImGui::GetIO().Fonts->Fonts[0], ImGui::GetIO().Fonts->Fonts[1]};
        const int shapes = whole(1, 20);
        for (int s = 0; s < shapes; ++s) {
            // About one shape in six gets a new clip rectangle. The final true intersects it with
            // the current one, so nested clips can only shrink, down to nothing.
            if (whole(0, 5) == 0) {
                const ImVec2 min(real(-20, kWidth), real(-20, kHeight));
                dl->PushClipRect(min, ImVec2(min.x + real(10, 200), min.y + real(10, 150)), true);
            }
            const ImVec2 a(place(real(-30, kWidth)), place(real(-30, kHeight)));
            // The size goes through place as well, so a width below 1 can round down to 0 and give
            // an empty box.
            const ImVec2 b(a.x + place(real(0.2f, 200)), a.y + place(real(0.2f, 150)));
            switch (whole(0, 12)) {
                case 0:
                    dl->AddRectFilled(a, b, colour());
                    break;
                case 1:
                    dl->AddRectFilled(a, b, colour(), real(0.5f, 30));
                    break;
                case 2:
                    dl->AddRect(a, b, colour(), whole(0, 1) ? 0 : real(0, 20), 0, real(1, 4));
                    break;
                case 3:
                    dl->AddCircleFilled(a, real(1, 50), colour(), whole(0, 1) ? 0 : whole(3, 40));
                    break;
                case 4:
                    dl->AddTriangleFilled(a, b, ImVec2(real(0, kWidth), real(0, kHeight)),
                                          colour());
                    break;
                case 5:
                    // Size 0 means ImGui's current font size, whichever font is passed.
                    dl->AddText(fonts[whole(0, 1)], 0, a, colour(), "Ghost 0123 Wyg!");
                    break;
                case 6:
                    dl->AddImage(picture_, a, b, ImVec2(0, 0), ImVec2(1, 1), colour());
                    break;
                case 7:
                    // Drawn at the picture's own 32 by 24 size, so at whole positions one texel
                    // falls on one pixel. The case above stretches and tints it instead.
                    dl->AddImage(picture_, a, ImVec2(a.x + 32, a.y + 24));
                    break;
                case 8:
                    dl->AddLine(a, b, colour(), real(1, 5));
                    break;
                case 9:
                    // The corners are pulled 10 pixels out of line, so this textured quad is not
                    // an upright box.
                    dl->AddImageQuad(picture_, a, ImVec2(b.x, a.y + 10), b, ImVec2(a.x - 10, b.y));
                    break;
                case 10:
                    // Four separate corner colours have to be interpolated, so in general no
                    // single fill can stand in for this one.
                    dl->AddRectFilledMultiColor(a, b, colour(), colour(), colour(), colour());
                    break;
                case 11:
                    dl->AddNgonFilled(a, real(2, 60), colour(), whole(3, 12));
                    break;
                case 12:
                    dl->AddCircle(a, real(1, 50), colour(), 0, real(0.5f, 4));
                    break;
            }
            // The bottom entry is the full-screen clip that ImGui pushed for the frame, so it must
            // stay on the stack.
            if (whole(0, 5) == 0 && dl->_ClipRectStack.Size > 1)
                dl->PopClipRect();
        }
        while (dl->_ClipRectStack.Size > 1) dl->PopClipRect();
        ImGui::Render();
        return ImGui::GetDrawData();
    }

    // Draws `draw` over a background with every value in each channel.
    template <typename Draw>
    std::vector<Uint32> Pixels(int seed, Draw draw) {
        // Red runs along x, green along y and blue along the diagonal, with the seed shifting red.
        // With seed 7, the pixel at x 100, y 10 gets red 307 & 255 = 51, green 50 and blue 110.
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) +
                                                  y * surface_->pitch);
            for (int x = 0; x < kWidth; ++x)
                row[x] = static_cast<Uint32>(((x * 3 + seed) & 255) << 16 | ((y * 5) & 255) << 8 |
                                             ((x + y) & 255));
        }
        draw();
        std::vector<Uint32> out(kWidth * kHeight);
        // Rows are found through the pitch, which may be wider than 320 pixels. The mask drops the
        // unused top byte, so only visible colour is compared.
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
            for (int x = 0; x < kWidth; ++x) out[y * kWidth + x] = row[x] & 0xffffff;
        }
        return out;
    }

    // Gives the worst difference of any single channel, not a sum: 0x102030 against 0x142130 gives
    // 4, from red, although green is off by 1 too. The casts to int keep a negative difference
    // from wrapping. Both images must have the same size, as `a` alone sets the loop's length.
    static int LargestChannelDifference(const std::vector<Uint32>& a,
                                        const std::vector<Uint32>& b) {
        int largest = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(static_cast<int>((a[i] >> shift) & 255) -
                                       static_cast<int>((b[i] >> shift) & 255));
                largest = std::max(largest, d);
            }
        }
        return largest;
    }

    // The context that was current before the test, made current again once this fixture's own is
    // destroyed.
    ImGuiContext* previous_ = nullptr;
    ImGuiContext* context_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;
};

TEST_F(DrawDataRendererTest, ExactModeDrawsTheSamePixelsAsImGuisBackend) {
    DrawDataRenderer exact(renderer_, DrawDataRenderer::Options{true, false});
    // A fixed seed repeats the same frames on every run with the same standard library. Another
    // library may turn the same numbers into other shapes, so the minimum counts below are set
    // loosely.
    std::mt19937 rng(12345);
    DrawDataRenderer::Stats taken;
    for (int frame = 0; frame < 150; ++frame) {
        // Every third frame, starting with frame 1, is drawn without anti-aliasing, which makes 50
        // of the 150.
        ImDrawData* data = RandomFrame(rng, frame % 3 != 1);
        const auto reference = Pixels(frame, [&] { ImGui_ImplSDLRenderer_RenderDrawData(data); });
        const auto ours = Pixels(frame, [&] { exact.Render(*data); });
        ASSERT_EQ(reference, ours) << "frame " << frame;
        taken.fills += exact.stats().fills;
        taken.copies += exact.stats().copies;
        taken.fans += exact.stats().fans;
        taken.blendedBoxes += exact.stats().blendedBoxes;
    }
    // The shortcuts were taken, and exact mode never blends from a texture.
    EXPECT_GT(taken.fills, 50);
    // These minimums are totals over all frames. Without them the test would also pass if every
    // shape took the slow path.
    EXPECT_GT(taken.copies, 200);
    EXPECT_GT(taken.fans, 200);
    EXPECT_EQ(taken.blendedBoxes, 0);
}

// Triangle pairs that SDL draws as boxes, with a box's rounding, inside a fan
// and in the thick line of a thin outline, at positions where box and
// triangle rounding differ.
TEST_F(DrawDataRendererTest, PairsSdlDrawsAsBoxesKeepTheirRounding) {
    DrawDataRenderer exact(renderer_, DrawDataRenderer::Options{true, false});
    for (int aa = 0; aa < 2; ++aa) {
        // With both anti-aliasing settings this makes six rounds. EXPECT is used below so that one
        // mismatch does not hide the others.
        for (float shift : {0.0f, 0.3f, 0.7f}) {
            ImGui::NewFrame();
            ImDrawList* dl = ImGui::GetBackgroundDrawList();
            if (!aa)
                dl->Flags &= ~(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines);
            // A convex polygon whose second and third fan triangles make a box
            // (without anti-aliasing, which moves the corners).
            const ImVec2 polygon[5] = {{20.1f + shift, 20.2f},
                                       {40.0f + shift, 12.5f},
                                       {60.3f + shift, 20.2f},
                                       {60.3f + shift, 60.6f},
                                       {20.1f + shift, 60.6f}};
            // The fan starts at the first corner and gives the triangles 0-1-2, 0-2-3 and 0-3-4.
            // The last two share the edge 0-3 and together fill the box from 20.1 to 60.3 across
            // and 20.2 to 60.6 down; the first is the peak above it.
            dl->AddConvexPolyFilled(polygon, 5, IM_COL32(200, 120, 40, 180));
            // The outline is only 1 pixel wide and as thick as that or thicker, so its left and
            // right sides run into each other.
            dl->AddRect(ImVec2(100.0f, 30.3904f + shift), ImVec2(101.0f, 190.8904f + shift),
                        IM_COL32(255, 255, 255, 200), 0, 0, 1.0f + shift);
            dl->AddLine(ImVec2(120.0f + shift, 20.5f), ImVec2(120.0f + shift, 200.25f),
                        IM_COL32(90, 200, 255, 255), 2.0f + shift);
            dl->AddRectFilled(ImVec2(150.2f, 40.7f + shift), ImVec2(220.9f, 90.1f),
                              IM_COL32(40, 220, 90, 140), 6.0f);
            ImGui::Render();
            ImDrawData* data = ImGui::GetDrawData();
            const auto reference = Pixels(7, [&] { ImGui_ImplSDLRenderer_RenderDrawData(data); });
            const auto ours = Pixels(7, [&] { exact.Render(*data); });
            EXPECT_EQ(reference, ours) << "anti-aliased " << aa << ", shift " << shift;
            EXPECT_GT(exact.stats().fans, 0);
        }
    }
}

TEST_F(DrawDataRendererTest, ApproximateBlendingIsAtMostFourLevelsOff) {
    DrawDataRenderer fast(renderer_, DrawDataRenderer::Options{true, true});
    std::mt19937 rng(6789);
    int blended = 0;
    for (int frame = 0; frame < 150; ++frame) {
        ImDrawData* data = RandomFrame(rng, true);
        const auto reference = Pixels(frame, [&] { ImGui_ImplSDLRenderer_RenderDrawData(data); });
        const auto ours = Pixels(frame, [&] { fast.Render(*data); });
        // Four levels out of 255, for the worst channel of the worst pixel in the frame.
        ASSERT_LE(LargestChannelDifference(reference, ours), 4) << "frame " << frame;
        blended += fast.stats().blendedBoxes;
    }
    // Shows that blended boxes did occur; otherwise the bound above would say nothing about them.
    EXPECT_GT(blended, 5);
}

TEST_F(DrawDataRendererTest, PlainModeSendsEveryTriangleToSdl) {
    DrawDataRenderer plain(renderer_, DrawDataRenderer::Options{false, false});
    std::mt19937 rng(42);
    ImDrawData* data = RandomFrame(rng, true);
    // ImGui stores three indices per triangle, so a plain filled rectangle with 6 indices counts
    // as 2. The total covers every command of every list and is the upper limit for what the
    // renderer may report.
    int triangles = 0;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        for (const ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer)
            triangles += static_cast<int>(cmd.ElemCount / 3);
    }
    const auto reference = Pixels(0, [&] { ImGui_ImplSDLRenderer_RenderDrawData(data); });
    const auto ours = Pixels(0, [&] { plain.Render(*data); });
    EXPECT_EQ(reference, ours);
    // With both options off no shortcut may be counted, and the pixels must still match ImGui's
    // backend.
    EXPECT_EQ(plain.stats().fills + plain.stats().copies + plain.stats().fans, 0);
    EXPECT_GT(triangles, 0);
    EXPECT_LE(plain.stats().triangles, triangles);  // commands clipped away are skipped
}

}  // namespace
