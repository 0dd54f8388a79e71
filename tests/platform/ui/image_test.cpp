// The image widget.
#include "platform/ui/UiFixture.h"

namespace {

// The fixture's namespace brings the widgets' and the input's names along.
using namespace ui_testing;

TEST_F(UiTest, ImageCornersFollowAspectAndRotation) {
    auto texture = std::make_shared<platform::Texture2D>(200, 100);
    Image& image = Place(canvas.Add<Image>("Preview"), {0, 0}, {0, 0}, {100, 100}, {300, 300});
    image.SetTexture(texture);
    Frame({});
    ExpectRect(image.screenRect(), 100, 300, 200, 200);
    struct Case {
        bool preserveAspect;
        float degrees;
        Vec2 topLeft, topRight;
    };
    const std::vector<Case> cases = {
        {false, 0, {100, 300}, {300, 300}},
        {true, 0, {100, 350}, {300, 350}},   // the 2:1 picture letterboxed
        {true, 90, {150, 500}, {150, 300}},  // counter-clockwise: the top edge turns to the left
        {false, 180, {300, 500}, {100, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        image.preserveAspect = c.preserveAspect;
        image.rotationDegrees = c.degrees;
        Vec2 corners[4];
        image.Corners(corners);
        EXPECT_NEAR(corners[0].x, c.topLeft.x, 1e-3);
        EXPECT_NEAR(corners[0].y, c.topLeft.y, 1e-3);
        EXPECT_NEAR(corners[1].x, c.topRight.x, 1e-3);
        EXPECT_NEAR(corners[1].y, c.topRight.y, 1e-3);
    }
    // A part is measured up from the texture's bottom; on the GPU v = 0 is the top row.
    struct UvCase {
        Sprite sprite;
        float u0, v0, u1, v1;
    };
    const std::vector<UvCase> uvCases = {
        {Sprite::Whole(texture), 0, 0, 1, 1},
        {Sprite{texture, 50, 25, 100, 50}, 0.25f, 0.25f, 0.75f, 0.75f},
        {Sprite{texture, 0, 0, 100, 20}, 0, 0.8f, 0.5f, 1},  // the bottom-left corner
    };
    for (const UvCase& c : uvCases) {
        float u0, v0, u1, v1;
        c.sprite.ScreenUVs(u0, v0, u1, v1);
        EXPECT_FLOAT_EQ(u0, c.u0);
        EXPECT_FLOAT_EQ(v0, c.v0);
        EXPECT_FLOAT_EQ(u1, c.u1);
        EXPECT_FLOAT_EQ(v1, c.v1);
    }
}

}  // namespace
