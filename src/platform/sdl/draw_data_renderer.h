#pragma once
// Draws Dear ImGui's output with SDL_Renderer, command by command and in
// ImGui's order, like ImGui's own SDL_Renderer backend, but with the shapes
// that SDL's software renderer rasterizes slowly handed to cheaper calls:
//
// - rectangles (two triangles (a,b,c),(a,c,d) over an axis-aligned box, one
//   colour): the atlas's white pixel becomes SDL_RenderFillRectF, a textured
//   one SDL_RenderCopyF with the colour as the texture's colour and alpha mod;
// - convex fans of one colour (the insides of rounded boxes, circles and
//   triangles) become the horizontal runs of pixels SDL's rasterizer would
//   cover, merged into rectangles and filled;
// - everything else (anti-aliased fringes, lines, rotated pictures) goes to
//   SDL_RenderGeometryRaw in runs, as ImGui's backend sends it.
//
// The shortcuts are taken on SDL's software renderer only (without
// SDL_RenderSetScale); other renderers get every triangle as ImGui's backend
// sends them.
//
// The pixels are those of SDL's own triangle drawing: SDL 2.26's software
// renderer already draws such a rectangle pair as a rectangle (its position
// and size truncated), and its triangles cover the pixel centres of the
// triangle with truncated corners, top and left edges included. With
// approximate blending on, large translucent boxes are blended from a texture
// of their colour through SDL's surface-alpha blitter, three times faster than
// its blended fill; a channel comes out at most 2 of 255 off per box.
#include <cstdint>
#include <vector>

#include <SDL.h>
#include <imgui.h>

namespace platform {

class DrawDataRenderer {
  public:
    struct Options {
        bool fastShapes = true;           // rectangles and fans as above
        bool approximateBlending = true;  // boxes from colour textures (software only)
    };

    // What the last Render did, for tests and measurements.
    struct Stats {
        int fills = 0;          // white-pixel rectangles filled
        int copies = 0;         // textured rectangles copied
        int fans = 0;           // convex fans filled as runs
        int blendedBoxes = 0;   // boxes blended from a colour texture
        int geometryCalls = 0;  // SDL_RenderGeometryRaw calls
        int triangles = 0;      // triangles sent to SDL_RenderGeometryRaw
    };

    DrawDataRenderer(SDL_Renderer* renderer, Options options);
    ~DrawDataRenderer();
    DrawDataRenderer(const DrawDataRenderer&) = delete;
    DrawDataRenderer& operator=(const DrawDataRenderer&) = delete;

    // Draws `drawData`; the atlas's texture and white pixel are read from the
    // current ImGui context.
    void Render(const ImDrawData& drawData);
    const Stats& stats() const { return stats_; }

  private:
    struct Command;
    struct RectPair;
    struct SolidTexture {
        SDL_Texture* texture = nullptr;
        Uint32 pixel = 0;
        int width = 0;
        int height = 0;
        std::uint64_t lastUse = 0;
    };

    static bool MayPairAsRect(const ImDrawVert* vertices, const ImDrawIdx* idx);
    static bool AsImGuiRect(const ImDrawVert* vertices, const ImDrawIdx* idx, RectPair& pair);
    void DrawCommand(const Command& command);
    void FlushGeometry(const Command& command, int endTriangle);
    bool DrawRect(const Command& command, int triangle);
    int FanLength(const Command& command, int triangle) const;
    bool DrawFan(const Command& command, int triangle, int count);
    void FillBoxes(const std::vector<SDL_Rect>& boxes, SDL_Color colour);
    bool BlendBox(const SDL_Rect& box, SDL_Color colour);
    SDL_Texture* SolidTextureFor(SDL_Color colour, int width, int height);
    void SetTextureMod(SDL_Texture* texture, SDL_Color colour);
    void ResetTextureMod();

    SDL_Renderer* renderer_;
    Options options_;
    bool fastShapes_ = false;  // the shortcuts, on a software renderer
    bool blendBoxes_ = false;  // approximate blending too
    bool scaled_ = false;      // SDL_RenderSetScale in force: no shortcuts
    Uint32 solidFormat_ = SDL_PIXELFORMAT_RGB888;
    SDL_PixelFormat* solidPixelFormat_ = nullptr;
    std::vector<SolidTexture> solids_;
    std::uint64_t useCounter_ = 0;
    SDL_Rect clip_{};
    int pending_ = 0;  // the command's first triangle not drawn yet
    SDL_Texture* moddedTexture_ = nullptr;
    SDL_Color mod_{255, 255, 255, 255};
    Stats stats_;
    // Scratch for the fan runs, kept to save allocations.
    std::vector<long long> fanX_, fanY_;
    std::vector<SDL_Rect> boxes_;
    std::vector<SDL_Rect> smallBoxes_;
};

}  // namespace platform
