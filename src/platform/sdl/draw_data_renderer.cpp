#include "platform/sdl/draw_data_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

namespace platform {

// One ImDrawCmd with what its drawing needs.
struct DrawDataRenderer::Command {
    const ImDrawVert* vertices = nullptr;  // from the command's vertex offset
    int vertexCount = 0;
    const ImDrawIdx* indices = nullptr;  // from the command's index offset
    int triangleCount = 0;
    SDL_Texture* texture = nullptr;
    bool atlas = false;  // the font atlas, whose white pixel fills
    ImVec2 whiteUv;
    int textureWidth = 0;
    int textureHeight = 0;
};

namespace {

// Boxes at least this large are blended from a colour texture when that is
// allowed; below it SDL's blended fill costs about as much as the texture's
// set-up.
constexpr int kBlendBoxMinArea = 4096;
// Colour textures kept for the boxes; the least recently used is recoloured.
constexpr std::size_t kMaxSolidTextures = 8;

SDL_Color ToSdlColor(ImU32 colour) {
    return SDL_Color{static_cast<Uint8>(colour >> IM_COL32_R_SHIFT),
                     static_cast<Uint8>(colour >> IM_COL32_G_SHIFT),
                     static_cast<Uint8>(colour >> IM_COL32_B_SHIFT),
                     static_cast<Uint8>(colour >> IM_COL32_A_SHIFT)};
}

bool SameUv(const ImVec2& a, const ImVec2& b) {
    return a.x == b.x && a.y == b.y;
}

// Rounds a texel coordinate that must be whole; false when it is not.
bool WholeTexel(float uv, int size, int& texel) {
    const float t = uv * static_cast<float>(size);
    const float rounded = std::round(t);
    if (!(std::fabs(t - rounded) <= 1e-3f && std::fabs(t) < 1e8f))
        return false;
    texel = static_cast<int>(rounded);
    return true;
}

long long FloorDiv(long long a, long long b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

long long CeilDiv(long long a, long long b) {  // b > 0
    return -FloorDiv(-a, b);
}

}  // namespace

// SDL's software renderer draws some pairs of consecutive triangles as one
// rectangle, with rectangle rounding: it looks at each triangle and the next
// one and, when their corners are those of an axis-aligned box (not only
// ImGui's layout, and not always comparing all six colours), draws the box
// instead, otherwise the first triangle alone. This says whether it may do
// so; it errs on the side of yes.
bool DrawDataRenderer::MayPairAsRect(const ImDrawVert* vertices, const ImDrawIdx* idx) {
    float left = vertices[idx[0]].pos.x;
    float right = left;
    float top = vertices[idx[0]].pos.y;
    float bottom = top;
    for (int i = 1; i < 6; ++i) {
        const ImVec2& p = vertices[idx[i]].pos;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    for (int i = 0; i < 6; ++i) {
        const ImVec2& p = vertices[idx[i]].pos;
        if ((p.x != left && p.x != right) || (p.y != top && p.y != bottom))
            return false;
    }
    return true;
}

// ImGui's rectangles: (a,b,c),(a,c,d) with a, b, c, d the top-left, top-right,
// bottom-right and bottom-left corners, all of one colour. SDL draws these as
// a rectangle (when it looks at a first), at (int)x, (int)y, (int)w, (int)h.
struct DrawDataRenderer::RectPair {
    const ImDrawVert* topLeft = nullptr;
    const ImDrawVert* topRight = nullptr;
    const ImDrawVert* bottomRight = nullptr;
    const ImDrawVert* bottomLeft = nullptr;
};

bool DrawDataRenderer::AsImGuiRect(const ImDrawVert* vertices, const ImDrawIdx* idx,
                                   RectPair& pair) {
    if (idx[3] != idx[0] || idx[4] != idx[2])
        return false;
    const ImDrawVert& a = vertices[idx[0]];
    const ImDrawVert& b = vertices[idx[1]];
    const ImDrawVert& c = vertices[idx[2]];
    const ImDrawVert& d = vertices[idx[5]];
    if (a.col != b.col || a.col != c.col || a.col != d.col)
        return false;
    if (!(a.pos.x < c.pos.x) || !(a.pos.y < c.pos.y) || b.pos.x != c.pos.x || b.pos.y != a.pos.y ||
        d.pos.x != a.pos.x || d.pos.y != c.pos.y)
        return false;
    pair = RectPair{&a, &b, &c, &d};
    return true;
}

DrawDataRenderer::DrawDataRenderer(SDL_Renderer* renderer, Options options)
    : renderer_(renderer), options_(options) {
    SDL_RendererInfo info;
    const bool software =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The shortcuts reproduce the software rasterizer; a GPU renderer gets
    // ImGui's triangles as they are.
    fastShapes_ = options_.fastShapes && software;
    blendBoxes_ = fastShapes_ && options_.approximateBlending;
    // The colour textures are blitted onto the window's surface: in its own
    // pixel layout, without an alpha channel, SDL blends them with its
    // surface-alpha blitter.
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
        const Uint32 format = SDL_GetWindowPixelFormat(window);
        if (SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_ALPHA(format) &&
            !SDL_ISPIXELFORMAT_FOURCC(format))
            solidFormat_ = format;
    }
    solidPixelFormat_ = SDL_AllocFormat(solidFormat_);
    if (!solidPixelFormat_)
        blendBoxes_ = false;
}

DrawDataRenderer::~DrawDataRenderer() {
    for (SolidTexture& solid : solids_) SDL_DestroyTexture(solid.texture);
    if (solidPixelFormat_)
        SDL_FreeFormat(solidPixelFormat_);
}

void DrawDataRenderer::Render(const ImDrawData& drawData) {
    stats_ = Stats{};
    // Clip rectangles are projected as ImGui's backend does: scaled by the
    // framebuffer scale unless SDL itself scales.
    float rsx = 1.0f;
    float rsy = 1.0f;
    SDL_RenderGetScale(renderer_, &rsx, &rsy);
    const ImVec2 scale(rsx == 1.0f ? drawData.FramebufferScale.x : 1.0f,
                       rsy == 1.0f ? drawData.FramebufferScale.y : 1.0f);
    // SDL scales the corners before it truncates them when it draws scaled.
    scaled_ = rsx != 1.0f || rsy != 1.0f;
    const int fbWidth = static_cast<int>(drawData.DisplaySize.x * scale.x);
    const int fbHeight = static_cast<int>(drawData.DisplaySize.y * scale.y);
    if (fbWidth <= 0 || fbHeight <= 0)
        return;

    const bool oldClipEnabled = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_Rect oldViewport;
    SDL_Rect oldClip;
    SDL_RenderGetViewport(renderer_, &oldViewport);
    SDL_RenderGetClipRect(renderer_, &oldClip);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);

    const ImFontAtlas* fonts = ImGui::GetIO().Fonts;
    const ImVec2 clipOffset = drawData.DisplayPos;
    SDL_Texture* sizedTexture = nullptr;
    int sizedWidth = 0;
    int sizedHeight = 0;
    for (int n = 0; n < drawData.CmdListsCount; ++n) {
        const ImDrawList* list = drawData.CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                    SDL_RenderSetViewport(renderer_, nullptr);
                    SDL_RenderSetClipRect(renderer_, nullptr);
                } else {
                    cmd.UserCallback(list, &cmd);
                }
                continue;
            }
            ImVec2 clipMin((cmd.ClipRect.x - clipOffset.x) * scale.x,
                           (cmd.ClipRect.y - clipOffset.y) * scale.y);
            ImVec2 clipMax((cmd.ClipRect.z - clipOffset.x) * scale.x,
                           (cmd.ClipRect.w - clipOffset.y) * scale.y);
            clipMin.x = std::max(clipMin.x, 0.0f);
            clipMin.y = std::max(clipMin.y, 0.0f);
            clipMax.x = std::min(clipMax.x, static_cast<float>(fbWidth));
            clipMax.y = std::min(clipMax.y, static_cast<float>(fbHeight));
            if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y)
                continue;
            clip_ = SDL_Rect{static_cast<int>(clipMin.x), static_cast<int>(clipMin.y),
                             static_cast<int>(clipMax.x - clipMin.x),
                             static_cast<int>(clipMax.y - clipMin.y)};
            SDL_RenderSetClipRect(renderer_, &clip_);

            Command command;
            command.vertices = list->VtxBuffer.Data + cmd.VtxOffset;
            command.vertexCount = list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset);
            command.indices = list->IdxBuffer.Data + cmd.IdxOffset;
            command.triangleCount = static_cast<int>(cmd.ElemCount / 3);
            command.texture = static_cast<SDL_Texture*>(cmd.GetTexID());
            command.atlas = command.texture && cmd.GetTexID() == fonts->TexID;
            command.whiteUv = fonts->TexUvWhitePixel;
            if (command.texture) {
                if (command.texture != sizedTexture) {
                    sizedTexture = command.texture;
                    if (SDL_QueryTexture(sizedTexture, nullptr, nullptr, &sizedWidth,
                                         &sizedHeight) != 0)
                        sizedWidth = sizedHeight = 0;
                }
                command.textureWidth = sizedWidth;
                command.textureHeight = sizedHeight;
            }
            DrawCommand(command);
        }
    }

    ResetTextureMod();
    SDL_RenderSetViewport(renderer_, &oldViewport);
    SDL_RenderSetClipRect(renderer_, oldClipEnabled ? &oldClip : nullptr);
}

// Walks the command's triangles in order, drawing a shape itself only where
// SDL would certainly have drawn those triangles on their own: not paired
// with a triangle outside the shape (see MayPairAsRect), so that what is left
// to SDL pairs up there exactly as it would have.
void DrawDataRenderer::DrawCommand(const Command& command) {
    pending_ = 0;
    if (!fastShapes_ || scaled_) {
        FlushGeometry(command, command.triangleCount);
        return;
    }
    const int n = command.triangleCount;
    bool fresh = true;  // SDL would look at triangle t first, not as the second of a pair
    int noFanBefore = 0;
    int t = 0;
    while (t < n) {
        const bool mayPair = t + 1 < n && MayPairAsRect(command.vertices, command.indices + 3 * t);
        if (fresh && mayPair && DrawRect(command, t)) {
            t += 2;
            continue;
        }
        if (fresh && !mayPair && t >= noFanBefore) {
            const int fan = FanLength(command, t);
            if (fan > 0 && DrawFan(command, t, fan)) {
                t += fan;
                continue;
            }
            noFanBefore = t + std::max(fan, 1);
        }
        fresh = !mayPair;
        ++t;
    }
    FlushGeometry(command, n);
}

// Sends the triangles from the first one not drawn yet up to `endTriangle`.
void DrawDataRenderer::FlushGeometry(const Command& command, int endTriangle) {
    const int first = pending_;
    pending_ = std::max(pending_, endTriangle);
    if (endTriangle <= first)
        return;
    if (command.texture && command.texture == moddedTexture_)
        ResetTextureMod();
    const auto* base = reinterpret_cast<const char*>(command.vertices);
    constexpr int kStride = static_cast<int>(sizeof(ImDrawVert));
    SDL_RenderGeometryRaw(renderer_, command.texture,
                          reinterpret_cast<const float*>(base + offsetof(ImDrawVert, pos)), kStride,
                          reinterpret_cast<const SDL_Color*>(base + offsetof(ImDrawVert, col)),
                          kStride, reinterpret_cast<const float*>(base + offsetof(ImDrawVert, uv)),
                          kStride, command.vertexCount, command.indices + 3 * first,
                          3 * (endTriangle - first), static_cast<int>(sizeof(ImDrawIdx)));
    ++stats_.geometryCalls;
    stats_.triangles += endTriangle - first;
}

// Draws the triangle pair at `triangle` when it is one of ImGui's rectangles
// of the atlas's white pixel or of a picture whose texels line up with it;
// false leaves it pending for SDL_RenderGeometryRaw.
bool DrawDataRenderer::DrawRect(const Command& command, int triangle) {
    RectPair pair;
    if (!AsImGuiRect(command.vertices, command.indices + 3 * triangle, pair))
        return false;
    const ImDrawVert& topLeft = *pair.topLeft;
    const ImDrawVert& topRight = *pair.topRight;
    const ImDrawVert& bottomRight = *pair.bottomRight;
    const ImDrawVert& bottomLeft = *pair.bottomLeft;
    // SDL draws the box with its position and size truncated; boxes thinner
    // than a pixel it draws differently.
    const SDL_FRect box{topLeft.pos.x, topLeft.pos.y, bottomRight.pos.x - topLeft.pos.x,
                        bottomRight.pos.y - topLeft.pos.y};
    constexpr float kFar = 1e6f;
    if (!(box.w >= 1 && box.h >= 1 && std::fabs(box.x) < kFar && std::fabs(box.y) < kFar &&
          box.w < kFar && box.h < kFar))
        return false;
    const SDL_Color colour = ToSdlColor(topLeft.col);

    const bool white = command.atlas && SameUv(topLeft.uv, command.whiteUv) &&
                       SameUv(topRight.uv, command.whiteUv) &&
                       SameUv(bottomRight.uv, command.whiteUv) &&
                       SameUv(bottomLeft.uv, command.whiteUv);
    if (white) {
        FlushGeometry(command, triangle);
        pending_ = triangle + 2;
        ++stats_.fills;
        if (colour.a != 255 && box.x >= 0 && box.y >= 0) {
            const SDL_Rect pixels{static_cast<int>(box.x), static_cast<int>(box.y),
                                  static_cast<int>(box.w), static_cast<int>(box.h)};
            if (BlendBox(pixels, colour))
                return true;
        }
        SDL_SetRenderDrawBlendMode(renderer_,
                                   colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
        SDL_RenderFillRectF(renderer_, &box);
        return true;
    }

    if (!command.texture || command.textureWidth <= 0 || command.textureHeight <= 0)
        return false;
    const bool aligned = topRight.uv.x == bottomRight.uv.x && topRight.uv.y == topLeft.uv.y &&
                         bottomLeft.uv.x == topLeft.uv.x && bottomLeft.uv.y == bottomRight.uv.y;
    int u0 = 0;
    int v0 = 0;
    int u1 = 0;
    int v1 = 0;
    if (!aligned || !WholeTexel(topLeft.uv.x, command.textureWidth, u0) ||
        !WholeTexel(topLeft.uv.y, command.textureHeight, v0) ||
        !WholeTexel(bottomRight.uv.x, command.textureWidth, u1) ||
        !WholeTexel(bottomRight.uv.y, command.textureHeight, v1) || u1 <= u0 || v1 <= v0)
        return false;
    FlushGeometry(command, triangle);
    pending_ = triangle + 2;
    ++stats_.copies;
    const SDL_Rect source{u0, v0, u1 - u0, v1 - v0};
    SetTextureMod(command.texture, colour);
    SDL_RenderCopyF(renderer_, command.texture, &source, &box);
    return true;
}

// The number of triangles from `triangle` on that make one fan of the
// atlas's white pixel in one colour: (a,b,c),(a,c,d),(a,d,e)... It stops
// before a triangle SDL may pair with the next one, so that SDL would have
// drawn each of them alone, and the last not paired with the one after.
int DrawDataRenderer::FanLength(const Command& command, int triangle) const {
    if (!command.atlas)
        return 0;
    const ImDrawIdx* idx = command.indices;
    const ImDrawVert* v = command.vertices;
    const ImDrawVert& hub = v[idx[3 * triangle]];
    auto fits = [&](const ImDrawVert& vertex) {
        return vertex.col == hub.col && SameUv(vertex.uv, command.whiteUv);
    };
    if (!fits(hub))
        return 0;
    int end = triangle;
    while (end < command.triangleCount) {
        const ImDrawIdx* t = idx + 3 * end;
        if (t[0] != idx[3 * triangle] || (end > triangle && t[1] != t[-1]))
            break;
        if ((end == triangle && !fits(v[t[1]])) || !fits(v[t[2]]))
            break;
        ++end;
    }
    for (int k = triangle; k < end; ++k) {
        if (k + 1 < command.triangleCount && MayPairAsRect(v, idx + 3 * k))
            return k - triangle;
    }
    return end - triangle;
}

// Fills the convex polygon that the fan of `count` triangles from `triangle`
// covers: SDL's rasterizer truncates the corners to whole pixels and covers
// a pixel when its centre is inside, or on a top or left edge, of one of the
// triangles; for a convex fan that is the polygon under the same rule. False
// (nothing drawn) when the polygon is not convex once truncated, or has
// corners left of or above the window, where truncation is not flooring.
bool DrawDataRenderer::DrawFan(const Command& command, int triangle, int count) {
    const ImDrawIdx* idx = command.indices + 3 * triangle;
    const ImDrawVert* v = command.vertices;
    fanX_.clear();
    fanY_.clear();
    auto add = [&](const ImDrawVert& vertex) {
        if (!(vertex.pos.x >= 0 && vertex.pos.y >= 0 && vertex.pos.x < 1e6f && vertex.pos.y < 1e6f))
            return false;
        const long long x = static_cast<long long>(vertex.pos.x);
        const long long y = static_cast<long long>(vertex.pos.y);
        if (!fanX_.empty() && fanX_.back() == x && fanY_.back() == y)
            return true;
        fanX_.push_back(x);
        fanY_.push_back(y);
        return true;
    };
    if (!add(v[idx[0]]) || !add(v[idx[1]]))
        return false;
    for (int k = 0; k < count; ++k) {
        if (!add(v[idx[3 * k + 2]]))
            return false;
    }
    while (fanX_.size() > 1 && fanX_.back() == fanX_.front() && fanY_.back() == fanY_.front()) {
        fanX_.pop_back();
        fanY_.pop_back();
    }
    const std::size_t n = fanX_.size();
    const SDL_Color colour = ToSdlColor(v[idx[0]].col);
    auto done = [&] {
        FlushGeometry(command, triangle);
        pending_ = triangle + count;
        ++stats_.fans;
        return true;
    };
    if (n < 3)
        return done();  // no area: SDL draws nothing either

    long long area2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        area2 += fanX_[i] * fanY_[j] - fanX_[j] * fanY_[i];
    }
    if (area2 == 0)
        return done();
    if (area2 < 0) {
        std::reverse(fanX_.begin(), fanX_.end());
        std::reverse(fanY_.begin(), fanY_.end());
    }
    // Convex: every turn the same way (straight on allowed, turning back not),
    // and once round only: the horizontal direction changes sign twice.
    int signChanges = 0;
    int firstSign = 0;
    int lastSign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const std::size_t k = (i + 2) % n;
        const long long ex = fanX_[j] - fanX_[i];
        const long long ey = fanY_[j] - fanY_[i];
        const long long fx = fanX_[k] - fanX_[j];
        const long long fy = fanY_[k] - fanY_[j];
        const long long cross = ex * fy - ey * fx;
        if (cross < 0 || (cross == 0 && ex * fx + ey * fy < 0))
            return false;
        const int sign = ex > 0 ? 1 : (ex < 0 ? -1 : 0);
        if (sign == 0)
            continue;
        if (lastSign != 0 && sign != lastSign)
            ++signChanges;
        if (firstSign == 0)
            firstSign = sign;
        lastSign = sign;
    }
    if (lastSign != firstSign)
        ++signChanges;
    if (signChanges > 2)
        return false;

    long long top = fanY_[0];
    long long bottom = fanY_[0];
    for (long long y : fanY_) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Rows whose centre y + 1/2 lies in the polygon. In doubled coordinates the
    // centres are odd and the corners even, so every test is exact. For edge
    // (x0,y0)->(x1,y1) a centre is inside when
    //   e = dx * (2y + 1 - 2 y0) - dy * (2x + 1 - 2 x0) > 0,
    // or e == 0 on an edge going up (a left edge); a flat edge never passes
    // through a centre.
    boxes_.clear();
    const long long clipTop = clip_.y;
    const long long clipBottom = static_cast<long long>(clip_.y) + clip_.h;
    for (long long y = std::max(top, clipTop); y < std::min(bottom, clipBottom); ++y) {
        long long left = LLONG_MIN;
        long long right = LLONG_MAX;
        for (std::size_t i = 0; i < n && left < right; ++i) {
            const std::size_t j = (i + 1) % n;
            const long long dx = fanX_[j] - fanX_[i];
            const long long dy = fanY_[j] - fanY_[i];
            const long long rowTerm = dx * (2 * y + 1 - 2 * fanY_[i]);
            if (dy == 0) {
                if (rowTerm <= 0)
                    right = left;
                continue;
            }
            const long long c = rowTerm - dy * (1 - 2 * fanX_[i]);  // e = c - 2 dy x
            if (dy > 0) {
                right = std::min(right, CeilDiv(c, 2 * dy));
            } else {
                left = std::max(left, CeilDiv(-c, -2 * dy));
            }
        }
        if (left >= right)
            continue;
        const int x = static_cast<int>(left);
        const int w = static_cast<int>(right - left);
        const int row = static_cast<int>(y);
        if (!boxes_.empty()) {
            SDL_Rect& last = boxes_.back();
            if (last.x == x && last.w == w && last.y + last.h == row) {
                ++last.h;
                continue;
            }
        }
        boxes_.push_back(SDL_Rect{x, row, w, 1});
    }
    done();
    FillBoxes(boxes_, colour);
    return true;
}

// Fills boxes of one colour, blended as SDL blends the atlas's white pixel.
void DrawDataRenderer::FillBoxes(const std::vector<SDL_Rect>& boxes, SDL_Color colour) {
    smallBoxes_.clear();
    for (const SDL_Rect& box : boxes) {
        if (colour.a == 255 || !BlendBox(box, colour))
            smallBoxes_.push_back(box);
    }
    if (smallBoxes_.empty())
        return;
    SDL_SetRenderDrawBlendMode(renderer_,
                               colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRects(renderer_, smallBoxes_.data(), static_cast<int>(smallBoxes_.size()));
}

// Blends a large translucent box (whole pixels) from a texture of its colour;
// false when that is off or not worth it, and nothing was drawn.
bool DrawDataRenderer::BlendBox(const SDL_Rect& box, SDL_Color colour) {
    if (!blendBoxes_ || colour.a == 255)
        return false;
    SDL_Rect visible;
    if (!SDL_IntersectRect(&box, &clip_, &visible))
        return true;  // all clipped away
    if (visible.w * visible.h < kBlendBoxMinArea)
        return false;
    SDL_Texture* texture = SolidTextureFor(colour, visible.w, visible.h);
    if (!texture)
        return false;
    if (SDL_SetTextureAlphaMod(texture, colour.a) != 0)
        return false;
    const SDL_Rect source{0, 0, visible.w, visible.h};
    SDL_RenderCopy(renderer_, texture, &source, &visible);
    ++stats_.blendedBoxes;
    return true;
}

// A texture at least `width` x `height` all of `colour` (its alpha aside).
SDL_Texture* DrawDataRenderer::SolidTextureFor(SDL_Color colour, int width, int height) {
    const Uint32 pixel = SDL_MapRGB(solidPixelFormat_, colour.r, colour.g, colour.b);
    ++useCounter_;
    SolidTexture* slot = nullptr;
    for (SolidTexture& solid : solids_) {
        if (solid.pixel == pixel && solid.width >= width && solid.height >= height) {
            solid.lastUse = useCounter_;
            return solid.texture;
        }
    }
    // A texture of that colour that is too small, a free place, or the least
    // recently used texture.
    for (SolidTexture& solid : solids_) {
        if (solid.pixel == pixel)
            slot = &solid;
    }
    if (!slot && solids_.size() < kMaxSolidTextures)
        slot = &solids_.emplace_back();
    if (!slot) {
        slot = &*std::min_element(
            solids_.begin(), solids_.end(),
            [](const SolidTexture& a, const SolidTexture& b) { return a.lastUse < b.lastUse; });
    }
    if (!slot->texture || slot->width < width || slot->height < height) {
        // Grown in steps so that a box growing a little does not make a new one.
        const int w = std::max(slot->width, (width + 63) / 64 * 64);
        const int h = std::max(slot->height, (height + 63) / 64 * 64);
        if (slot->texture)
            SDL_DestroyTexture(slot->texture);
        *slot = SolidTexture{};
        slot->texture =
            SDL_CreateTexture(renderer_, solidFormat_, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!slot->texture)
            return nullptr;
        SDL_SetTextureBlendMode(slot->texture, SDL_BLENDMODE_BLEND);
        slot->width = w;
        slot->height = h;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(slot->texture, nullptr, &pixels, &pitch) != 0)
        return nullptr;
    for (int y = 0; y < slot->height; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) +
                                                static_cast<std::ptrdiff_t>(pitch) * y);
        std::fill(row, row + slot->width, pixel);
    }
    SDL_UnlockTexture(slot->texture);
    slot->pixel = pixel;
    slot->lastUse = useCounter_;
    return slot->texture;
}

void DrawDataRenderer::SetTextureMod(SDL_Texture* texture, SDL_Color colour) {
    if (texture != moddedTexture_)
        ResetTextureMod();
    if (texture == moddedTexture_ && colour.r == mod_.r && colour.g == mod_.g &&
        colour.b == mod_.b && colour.a == mod_.a)
        return;
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    moddedTexture_ = texture;
    mod_ = colour;
}

// Textures are left as they were found: white and opaque modulation.
void DrawDataRenderer::ResetTextureMod() {
    if (!moddedTexture_)
        return;
    SDL_SetTextureColorMod(moddedTexture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(moddedTexture_, 255);
    moddedTexture_ = nullptr;
    mod_ = SDL_Color{255, 255, 255, 255};
}

}  // namespace platform
