// umbrascan-icons: draws the app's icons and writes them as PNG files.
//
//   umbrascan-icons OUT_DIR [SIZE]
//   umbrascan-icons --app-icon HICOLOR_DIR
//
// Every icon is built from the same few strokes (see icon_canvas.h), so the
// set stays consistent; SIZE defaults to 128 pixels square. --app-icon writes
// the app's own icon, the camera-and-face picture on a coloured tile, into an
// icon theme's folders: N x N/apps/ID.png for each desktop size and
// scalable/apps/ID.svg.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "icon_canvas.h"

namespace {

using icons::IconCanvas;
using P = cv::Point2f;

constexpr float kPi = 3.14159265358979f;

// Turns an angle into a point on a circle. Since y grows downward, a rising angle runs clockwise:
// 0 is right, 90 is down and -90 is up, the same convention as IconCanvas::Arc, so points from
// here line up with arcs drawn at the same degrees. Polar({64, 68}, 48, -90) gives (64, 20),
// straight above the centre.
P Polar(P centre, float radius, float degrees) {
    const float a = degrees * kPi / 180.0f;
    return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

// ---- Shared parts ---------------------------------------------------------

// An open eye, for keeping watch.
void Eye(IconCanvas& c) {
    // The outline is one closed loop of half sine waves: the upper lid runs left to right, then
    // the lower lid runs back. At k = 12 the lids reach (64, 36) and (64, 92).
    std::vector<P> outline;
    for (int k = 0; k <= 24; ++k)
        outline.push_back({16 + 4.0f * k, 64 - 28 * std::sin(kPi * k / 24)});
    // Starts at 23 and stops at 1 because the corners (16, 64) and (112, 64) are already in the
    // list from the first loop. Closing the polyline joins the last point to the left corner.
    for (int k = 23; k > 0; --k)
        outline.push_back({16 + 4.0f * k, 64 + 28 * std::sin(kPi * k / 24)});
    c.Polyline(outline, true);
    c.Disc({64, 64}, 13);
}

// The body's middle is (64, 72), which is where callers centre a lens or a face. The hump on top
// is left open because its two ends lie on the body's upper edge, y = 42.
void CameraBody(IconCanvas& c) {
    c.Rect({18, 42}, {110, 102}, 10);
    c.Polyline({{44, 42}, {51, 28}, {77, 28}, {84, 42}});
}

// Eyes and mouth are placed as fractions of the radius, so the face keeps its proportions at any
// size, but the stroke width does not shrink with it. With radius 23 the eyes sit about 8.7 units
// to either side of the centre and are about 3.9 in radius.
void Face(IconCanvas& c, P centre, float radius) {
    c.Circle(centre, radius);
    c.Disc({centre.x - radius * 0.38f, centre.y - radius * 0.2f}, radius * 0.17f);
    c.Disc({centre.x + radius * 0.38f, centre.y - radius * 0.2f}, radius * 0.17f);
    // From 25 to 155 degrees the arc passes through 90, which is down on this grid, so it curves
    // as a smile.
    c.Arc({centre.x, centre.y + radius * 0.05f}, radius * 0.5f, 25, 155);
}

// The body's middle is (48, 66), where video_face centres its face. The lens part starts and ends
// on the body's right edge, x = 86.
void VideoBody(IconCanvas& c) {
    c.Rect({10, 34}, {86, 98}, 10);
    c.Polyline({{86, 58}, {116, 40}, {116, 92}, {86, 74}}, true);
}

void Page(IconCanvas& c) {
    c.Polyline({{30, 16}, {76, 16}, {98, 38}, {98, 112}, {30, 112}}, true);
    // The fold joins both ends of the cut corner, (76, 16) and (98, 38), so these points must move
    // together with the page outline above.
    c.Polyline({{76, 16}, {76, 38}, {98, 38}});
}

// The line at y = 54 leaves a clear front panel down to y = 102. Its middle is y = 78, and
// folder_up and create_folder centre their signs on that height.
void Folder(IconCanvas& c) {
    c.Polyline({{14, 30}, {48, 30}, {58, 42}, {114, 42}, {114, 102}, {14, 102}}, true);
    c.Line({14, 54}, {114, 54});
}

// `left` is the left foot of the range, not its top corner, so heights are subtracted to go up.
// The line stays open along the bottom. For {24, 96}, 64, 30 the peaks are at (43.2, 66) and
// (68.8, 75), with the dip between them at (59.2, 82.5), and the right foot is at (88, 96).
void Mountains(IconCanvas& c, P left, float width, float height) {
    const float x = left.x;
    const float y = left.y;
    c.Polyline({{x, y},
                {x + width * 0.3f, y - height},
                {x + width * 0.55f, y - height * 0.45f},
                {x + width * 0.7f, y - height * 0.7f},
                {x + width, y}});
}

// Four corner pieces with arms 26 long, on a square from 18 to 110. The arms end at 44 and 84, so
// the middle stays free for the scan icons' circle of radius 20, which spans exactly 44 to 84.
void Brackets(IconCanvas& c) {
    const float a = 18, b = 110, l = 26;
    c.Polyline({{a, a + l}, {a, a}, {a + l, a}});
    c.Polyline({{b - l, a}, {b, a}, {b, a + l}});
    c.Polyline({{b, b - l}, {b, b}, {b - l, b}});
    c.Polyline({{a + l, b}, {a, b}, {a, b - l}});
}

// Two arcs chasing each other round a circle: play again from the start.
void LoopArrows(IconCanvas& c) {
    const P centre{64, 64};
    const float radius = 38;
    // The two arcs run over the top and under the bottom, leaving 40 degrees open at the right and
    // at the left for the arrowheads.
    c.Arc(centre, radius, 200, 340);
    c.Arc(centre, radius, 20, 160);
    for (float end : {340.0f, 160.0f}) {
        // The head's tip lies 14 degrees past the arc's end and its base 4 degrees before it, so
        // the head covers the end of the line. For the arc ending at 340 the tip is at 354 degrees
        // and the base at 336, reaching from radius 25 to 51.
        const P tip = Polar(centre, radius, end + 14);
        const P back = Polar(centre, radius - 13, end - 4);
        const P out = Polar(centre, radius + 13, end - 4);
        c.FillPolygon({tip, back, out});
    }
}

// The points are joined in the order given, with `b` as the corner of the tick.
void Check(IconCanvas& c, P a, P b, P d) {
    c.Polyline({a, b, d});
}

// ---- The icons ------------------------------------------------------------

struct Icon {
    // Becomes the file name, with ".png" added by main, so it has to be unique and valid in a
    // path. The pointer is not owned; the names in this program are string literals, which live as
    // long as it runs.
    const char* name;
    // Adds its shapes to the canvas it is given and does not clear it first, so it needs a fresh
    // canvas.
    std::function<void(IconCanvas&)> draw;
};

// Builds the whole list anew on every call. Names here are also looked up by SameAs, so renaming
// an icon means changing its entry there too. Within a drawing the order of calls matters wherever
// something is erased: a shape drawn before the erasure is cut by it, one drawn after is not.
std::vector<Icon> AllIcons() {
    return {
        {"play",
         [](IconCanvas& c) {
             // The corners' average is (62, 64), so the triangle's weight sits close to the grid's
             // centre even though its box, 42 to 102, is centred further right.
             c.FillPolygon({{42, 26}, {102, 64}, {42, 102}});
         }},
        {"pause",
         [](IconCanvas& c) {
             c.FillRect({34, 28}, {56, 100}, 4);
             c.FillRect({72, 28}, {94, 100}, 4);
         }},
        {"stop",
         [](IconCanvas& c) {
             c.FillRect({32, 32}, {96, 96}, 8);
         }},
        {"photo",
         [](IconCanvas& c) {
             CameraBody(c);
             c.Circle({64, 72}, 17);
             c.Disc({96, 56}, 4.5f);
         }},
        {"photo_face",
         [](IconCanvas& c) {
             CameraBody(c);
             Face(c, {64, 72}, 23);
         }},
        {"video",
         [](IconCanvas& c) {
             VideoBody(c);
             c.Disc({28, 52}, 5);
         }},
        {"video_face",
         [](IconCanvas& c) {
             VideoBody(c);
             Face(c, {48, 66}, 22);
         }},
        {"gallery",
         [](IconCanvas& c) {
             // The rear picture is drawn as the part that shows past the front one, ending on the
             // front frame's top edge at (32, 36) and right edge at (98, 86). That way nothing has
             // to be erased.
             c.Polyline({{32, 36}, {32, 20}, {112, 20}, {112, 86}, {98, 86}});
             c.Rect({14, 36}, {98, 106}, 6);
             Mountains(c, {24, 96}, 64, 30);
             c.Disc({78, 54}, 6);
         }},
        {"back",
         [](IconCanvas& c) {
             c.Line({104, 64}, {28, 64});
             c.Polyline({{58, 32}, {26, 64}, {58, 96}});
         }},
        {"scan_on",
         [](IconCanvas& c) {
             Brackets(c);
             c.Disc({64, 64}, 20);
         }},
        {"scan_off",
         [](IconCanvas& c) {
             Brackets(c);
             c.Circle({64, 64}, 20);
             // Clears a band 7 * 2.2 = 15.4 units wide before the 7-unit slash is drawn along its
             // middle, which leaves about 4.2 units free on either side. Without the gap the slash
             // would merge with the white shapes it crosses. The band must come first, or it would
             // remove the slash. watch_off and loop_off do the same.
             c.EraseLine({30, 98}, {98, 30}, IconCanvas::kStroke * 2.2f);
             c.Line({34, 94}, {94, 34});
         }},
        {"camera_switch",
         [](IconCanvas& c) {
             CameraBody(c);
             // Two opposite arrows: front to back.
             c.Line({40, 58}, {76, 58});
             // The shaft ends at x = 76, just short of the head's base at 78; the stroked edges of
             // both close the gap.
             c.FillPolygon({{90, 58}, {78, 50}, {78, 66}});
             c.Line({52, 82}, {88, 82});
             c.FillPolygon({{38, 82}, {50, 74}, {50, 90}});
         }},
        {"folder", [](IconCanvas& c) { Folder(c); }},
        {"folder_up",
         [](IconCanvas& c) {
             Folder(c);
             c.Line({64, 92}, {64, 66});
             c.Polyline({{52, 76}, {64, 64}, {76, 76}});
         }},
        {"file", [](IconCanvas& c) { Page(c); }},
        {"file_image",
         [](IconCanvas& c) {
             Page(c);
             Mountains(c, {42, 98}, 44, 26);
             c.Disc({52, 56}, 6);
         }},
        {"file_video",
         [](IconCanvas& c) {
             Page(c);
             c.FillPolygon({{54, 58}, {80, 76}, {54, 94}});
         }},
        {"ok",
         [](IconCanvas& c) {
             Check(c, {24, 66}, {52, 94}, {106, 36});
         }},
        {"cancel",
         [](IconCanvas& c) {
             c.Line({32, 32}, {96, 96});
             c.Line({96, 32}, {32, 96});
         }},
        // The message boxes' answer buttons.
        {"ButtonMsg_Ok",
         [](IconCanvas& c) {
             // The points are the same as those of "ok" but are kept apart from them, so changing
             // one tick leaves the other as it is.
             Check(c, {24, 66}, {52, 94}, {106, 36});
         }},
        {"ButtonMsg_Cancel",
         [](IconCanvas& c) {
             c.Line({32, 32}, {96, 96});
             c.Line({96, 32}, {32, 96});
         }},
        {"menu",
         [](IconCanvas& c) {
             for (float y : {36.0f, 64.0f, 92.0f}) c.Line({24, y}, {104, y});
         }},
        {"home",
         [](IconCanvas& c) {
             c.Polyline({{14, 62}, {64, 20}, {114, 62}});
             // The walls start at y = 50 because the roof passes x = 30 and x = 98 at about y =
             // 48.6, so they meet its line without poking through.
             c.Polyline({{30, 50}, {30, 108}, {98, 108}, {98, 50}});
             c.Polyline({{54, 108}, {54, 80}, {74, 80}, {74, 108}});
         }},
        {"options",
         [](IconCanvas& c) {
             const P centre{64, 64};
             std::vector<P> gear;
             // Each tooth adds four points in rising angle, root, tip, tip, root, so the outline
             // goes once round without crossing itself. A tooth covers 17 degrees either side of
             // its middle at the root; the next begins at 45 - 17 = 28, leaving a valley of 11
             // degrees.
             for (int tooth = 0; tooth < 8; ++tooth) {
                 const float a = tooth * 45.0f;
                 gear.push_back(Polar(centre, 36, a - 17));
                 gear.push_back(Polar(centre, 47, a - 9));
                 gear.push_back(Polar(centre, 47, a + 9));
                 gear.push_back(Polar(centre, 36, a + 17));
             }
             c.FillPolygon(gear);
             // The hub hole has to be cut after the gear is filled, or the fill would cover it.
             c.EraseDisc(centre, 14);
         }},
        {"share",
         [](IconCanvas& c) {
             c.Line({38, 64}, {90, 32});
             c.Line({38, 64}, {90, 96});
             c.Disc({90, 32}, 13);
             c.Disc({38, 64}, 13);
             c.Disc({90, 96}, 13);
         }},
        {"copy",
         [](IconCanvas& c) {
             c.Rect({42, 16}, {106, 88}, 6);
             // Clears the front sheet's place, 4 units larger on every side, so the rear sheet's
             // lines do not show through it. The front sheet lies wholly inside this area and must
             // be drawn afterwards.
             c.EraseRect({20, 36}, {90, 114});
             c.Rect({24, 40}, {86, 110}, 6);
         }},
        {"move",
         [](IconCanvas& c) {
             c.Polyline({{14, 22}, {44, 22}, {58, 36}, {58, 106}, {14, 106}}, true);
             c.Line({70, 64}, {110, 64});
             c.Polyline({{94, 46}, {112, 64}, {94, 82}});
         }},
        {"delete",
         [](IconCanvas& c) {
             c.Line({20, 32}, {108, 32});
             c.Polyline({{50, 32}, {50, 18}, {78, 18}, {78, 32}});
             c.Polyline({{32, 32}, {38, 110}, {90, 110}, {96, 32}});
             c.Line({54, 50}, {54, 92});
             c.Line({74, 50}, {74, 92});
         }},
        {"rename",
         [](IconCanvas& c) {
             // A pencil over a line of writing.
             const P tip{22, 94};
             // `d` points up and to the right along the pencil and `n` across it. Both have length
             // 1, so the factors below are plain grid units: the body starts 22 from the tip, at
             // about (37.6, 78.4), ends at 90, about (85.6, 30.4), and is 2 * 11 = 22 wide.
             const P d{0.7071f, -0.7071f};
             const P n{0.7071f, 0.7071f};
             const float w = 11;
             const P start = tip + d * 22;
             const P end = tip + d * 90;
             c.Polyline({tip, start + n * w, end + n * w, end - n * w, start - n * w}, true);
             // Marks off the rubber with a line across the pencil, 16 units before its blunt end.
             c.Line(end - d * 16 + n * w, end - d * 16 - n * w);
             c.Line({60, 110}, {110, 110});
         }},
        {"create_folder",
         [](IconCanvas& c) {
             Folder(c);
             c.Line({64, 64}, {64, 92});
             c.Line({50, 78}, {78, 78});
         }},
        {"properties",
         [](IconCanvas& c) {
             c.Circle({64, 64}, 46);
             c.Disc({64, 40}, 6.5f);
             c.Line({64, 58}, {64, 94});
         }},
        {"select",
         [](IconCanvas& c) {
             c.Rect({20, 20}, {108, 108}, 12);
             Check(c, {40, 66}, {58, 84}, {90, 46});
         }},
        {"select_all",
         [](IconCanvas& c) {
             c.Polyline({{36, 34}, {36, 14}, {114, 14}, {114, 92}, {94, 92}});
             c.Rect({14, 36}, {92, 114}, 10);
             Check(c, {30, 76}, {47, 93}, {77, 60});
         }},
        {"next",
         [](IconCanvas& c) {
             c.FillPolygon({{26, 28}, {82, 64}, {26, 100}});
             c.FillRect({92, 28}, {104, 100}, 3);
         }},
        {"prev",
         [](IconCanvas& c) {
             c.FillPolygon({{102, 28}, {46, 64}, {102, 100}});
             c.FillRect({24, 28}, {36, 100}, 3);
         }},
        {"face_prev",
         [](IconCanvas& c) {
             c.FillPolygon({{50, 36}, {14, 64}, {50, 92}});
             Face(c, {86, 64}, 26);
         }},
        {"face_next",
         [](IconCanvas& c) {
             c.FillPolygon({{78, 36}, {114, 64}, {78, 92}});
             Face(c, {42, 64}, 26);
         }},
        {"slower",
         [](IconCanvas& c) {
             c.FillPolygon({{62, 30}, {16, 64}, {62, 98}});
             c.FillPolygon({{110, 30}, {64, 64}, {110, 98}});
         }},
        {"faster",
         [](IconCanvas& c) {
             c.FillPolygon({{18, 30}, {64, 64}, {18, 98}});
             c.FillPolygon({{66, 30}, {112, 64}, {66, 98}});
         }},
        {"rate",
         [](IconCanvas& c) {
             std::vector<P> star;
             // Ten points, 36 degrees apart, alternate between radius 48 and 20. Starting at -90
             // puts a long point at the top, (64, 20). The two lower points reach about y = 106.8,
             // so a centre at y = 68 rather than 64 makes the star look centred.
             for (int k = 0; k < 10; ++k)
                 star.push_back(Polar({64, 68}, k % 2 ? 20 : 48, -90 + 36.0f * k));
             c.FillPolygon(star);
         }},
        {"quit",
         [](IconCanvas& c) {
             // The arc covers 290 degrees, clockwise through right, bottom and left. The 70
             // degrees left open are centred on the top, where the upright line passes through.
             c.Arc({64, 68}, 38, -55, 235);
             c.Line({64, 16}, {64, 64});
         }},
        {"watch", [](IconCanvas& c) { Eye(c); }},
        {"watch_off",
         [](IconCanvas& c) {
             Eye(c);
             c.EraseLine({30, 98}, {98, 30}, IconCanvas::kStroke * 2.2f);
             c.Line({34, 94}, {94, 34});
         }},
        {"loop", [](IconCanvas& c) { LoopArrows(c); }},
        {"loop_off",
         [](IconCanvas& c) {
             LoopArrows(c);
             c.EraseLine({30, 98}, {98, 30}, IconCanvas::kStroke * 2.2f);
             c.Line({34, 94}, {94, 34});
         }},
        {"hide_menu",
         [](IconCanvas& c) {
             c.Polyline({{28, 38}, {64, 72}, {100, 38}});
             c.Line({24, 100}, {104, 100});
         }},

        // Folder categories of the file browser.
        {"Icon_Categor_Save",
         [](IconCanvas& c) {
             c.Polyline({{20, 18}, {92, 18}, {110, 36}, {110, 110}, {20, 110}}, true);
             c.Rect({40, 18}, {84, 46});
             c.Rect({36, 70}, {92, 110});
         }},
        {"Icon_Categor_Camera",
         [](IconCanvas& c) {
             // A lens aperture: six blades around a hexagonal opening.
             const P centre{64, 64};
             const float outer = 46;
             c.Circle(centre, outer);
             for (int k = 0; k < 6; ++k) {
                 // `v` and `prev` are neighbouring corners of the hexagon. The line carries on the
                 // side from `prev` to `v` beyond `v`, so the six lines turn the same way round
                 // the opening.
                 const P v = Polar(centre, 17, 60.0f * k);
                 const P prev = Polar(centre, 17, 60.0f * (k - 1));
                 P d = v - prev;
                 // Scales `d` to length 1, which makes t a distance in grid units and lets the
                 // quadratic below drop its leading factor. The corners are 17 units apart, so
                 // this never divides by zero.
                 d *= 1.0f / std::sqrt(d.dot(d));
                 // Along the blade's edge until the rim: |v - centre + t d| = outer.
                 const P rel = v - centre;
                 const float b = rel.dot(d);
                 // The larger root is the crossing ahead of `v`; the other lies behind it. `v` is
                 // inside the rim, so the value under the root stays positive. For k = 0, b = 8.5
                 // and t = -8.5 + sqrt(72.25 - 289 + 2116), about 35.1, which ends the line near
                 // (98.5, 94.4).
                 const float t = -b + std::sqrt(b * b - rel.dot(rel) + outer * outer);
                 c.Line(v, v + d * t);
             }
         }},
        {"Icon_Categor_Documents",
         [](IconCanvas& c) {
             Page(c);
             c.Line({44, 58}, {84, 58});
             c.Line({44, 76}, {84, 76});
             c.Line({44, 94}, {70, 94});
         }},
        {"Icon_Categor_Downloads",
         [](IconCanvas& c) {
             c.Line({64, 16}, {64, 76});
             c.Polyline({{40, 54}, {64, 78}, {88, 54}});
             c.Polyline({{18, 80}, {18, 106}, {110, 106}, {110, 80}});
         }},
        {"Icon_Categor_Pictures",
         [](IconCanvas& c) {
             c.Rect({14, 24}, {114, 104}, 8);
             Mountains(c, {26, 94}, 76, 36);
             c.Disc({88, 46}, 8);
         }},
        {"Icon_Categor_Movies",
         [](IconCanvas& c) {
             // A clapperboard: the board and its hinged stick.
             c.Rect({18, 56}, {110, 108}, 6);
             const P p0{18, 50};
             // `d` runs along the stick, rising to the right by about 16 degrees, and `n` points
             // up across it. Both have length 1 and are at right angles, so the stick is 92 long,
             // as wide as the board, and 16 thick.
             const P d{0.9613f, -0.2756f};
             const P n{-0.2756f, -0.9613f};
             c.Polyline({p0, p0 + d * 92, p0 + d * 92 + n * 16, p0 + n * 16}, true);
             // The stripes lean 12 units along the stick from its lower edge to its upper one.
             // They span 28 to 40 and 56 to 68, well inside its length of 92.
             for (float along : {28.0f, 56.0f})
                 c.Line(p0 + d * along, p0 + d * (along + 12) + n * 16);
         }},
        {"Icon_Categor_Music",
         [](IconCanvas& c) {
             c.Ellipse({38, 94}, {14, 10}, -20);
             c.Ellipse({90, 82}, {14, 10}, -20);
             // Both stems start 12 to the right of and 2 above their note head's centre and are 60
             // long. The beam's slope follows from the heads: the right one is 12 higher, and so
             // are the beam's corners there.
             c.Line({50, 92}, {50, 32});
             c.Line({102, 80}, {102, 20});
             c.FillPolygon({{50, 30}, {102, 18}, {102, 32}, {50, 44}});
         }},
        // The file browser's own pictures that are not the same as one above.
        {"Button_ShowCategore",
         [](IconCanvas& c) {
             // The category list: four tiles.
             c.Rect({18, 18}, {58, 58}, 8);
             c.Rect({70, 18}, {110, 58}, 8);
             c.Rect({18, 70}, {58, 110}, 8);
             c.Rect({70, 70}, {110, 110}, 8);
         }},
        {"Icon_Select",
         [](IconCanvas& c) {
             // A check badge in the upper right corner, drawn over a row's icon.
             c.Disc({94, 34}, 28);
             // The tick is cut out of the disc, since a white line on a white disc would not show.
             // The two cuts meet at (90, 44), and the disc has to be drawn before them.
             c.EraseLine({80, 34}, {90, 44}, IconCanvas::kStroke);
             c.EraseLine({90, 44}, {108, 24}, IconCanvas::kStroke);
         }},
        {"Icon_Categor_Root",
         [](IconCanvas& c) {
             // A storage drive.
             c.Rect({14, 38}, {114, 94}, 10);
             c.Line({30, 66}, {62, 66});
             c.Disc({94, 66}, 7);
         }},
    };
}

// Pictures the screens know under a name of their own that look the same as
// one of the icons above: {name, drawn as}.
const std::vector<std::pair<const char*, const char*>>& SameAs() {
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid. The second name of a pair must be one that AllIcons draws, not another name
    // from this list, because WithSameAs does not search the entries it adds.
    static const std::vector<std::pair<const char*, const char*>> names = {
        {"Icon_FilePhoto", "file_image"},
        {"Icon_FileVideo", "file_video"},
        {"Icon_Folder", "folder"},
        {"Button_BackDir", "folder_up"},
        {"Button_BackSceen", "back"},
        {"Button_Ations", "menu"},
        {"Button_AddFolder", "create_folder"},
        {"ButtonFB_Cancel", "cancel"},
        {"ButtonStdAction_Share", "share"},
        {"ButtonStdAction_Copy", "copy"},
        {"ButtonStdAction_Move", "move"},
        {"ButtonStdAction_Propertis", "properties"},
        {"ButtonStdAction_Rename", "rename"},
        {"ButtonStdAction_Delete", "delete"},
        {"Icon_Categor_MyPhoto", "Icon_Categor_Camera"},
        {"Icon_Categor_MyVideo", "Icon_Categor_Movies"},
        {"Icon_Categor_MyDocuments", "Icon_Categor_Documents"},
    };
    return names;
}

// Takes the list by value and appends one entry for each pair whose drawing it finds, so the
// caller gets drawn icons first and their namesakes after them. A pair whose second name matches
// nothing adds no entry and gives no message.
std::vector<Icon> WithSameAs(std::vector<Icon> icons) {
    // Taken before anything is added, which keeps the search to the drawn icons while the vector
    // grows.
    const size_t drawn = icons.size();
    for (const auto& [name, original] : SameAs()) {
        for (size_t i = 0; i < drawn; ++i) {
            // The names are C strings, so one side is made a std::string to compare the text
            // rather than the addresses.
            if (std::string(icons[i].name) == original) {
                // The new entry holds its own copy of the drawing function, made before the vector
                // may move its elements. Leaving the loop at once means the first match is the one
                // used.
                icons.push_back({name, icons[i].draw});
                break;
            }
        }
    }
    return icons;
}

// ---- The app's icon ------------------------------------------------------

constexpr const char* kAppId = "io.github.umbrascan.Umbrascan";
// Every size here gets a folder and a PNG. 16 and 24 fall under the limit for the plain lens in
// AppIcon; the others show the face.
constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// Deep violet at the top left to teal at the bottom right: light enough for
// the dark outline to show, dark enough for the white shapes.
const icons::Tile kAppTile{4, 22, {0.33f, 0.16f, 0.62f}, {0.05f, 0.55f, 0.56f}};

// The camera-and-face picture, shrunk to sit inside the tile. Small sizes
// get a larger picture, so its strokes stay more than a pixel wide, and a
// plain lens: a face's eyes and smile would blur into a blot there.
IconCanvas AppIcon(int size) {
    const bool small = size <= 24;
    // The zoom works about (64, 64), so at 0.76 the camera body shrinks from 18 to 110 across to
    // about 29 to 99, inside the tile's 4 to 124. At 0.86 it spans about 24 to 104.
    IconCanvas canvas(size, small ? 0.86f : 0.76f);
    CameraBody(canvas);
    if (small) {
        canvas.Circle({64, 72}, 17);
    } else {
        Face(canvas, {64, 72}, 23);
    }
    return canvas;
}

// Creates the folder and any missing parents. A folder that already exists counts as success,
// which is why the error code is tested and not the call's return value. On failure it prints the
// reason and leaves it to the caller to stop.
bool MakeFolder(const std::filesystem::path& dir, const char* self) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", self, dir.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// Returns the program's exit status: 0 when all files are written, 1 at the first failure. Files
// written before a failure stay in place.
int WriteAppIcon(const std::filesystem::path& theme, const char* self) {
    for (int size : kAppIconSizes) {
        const std::string edge = std::to_string(size);
        const std::filesystem::path dir = theme / (edge + "x" + edge) / "apps";
        if (!MakeFolder(dir, self))
            return 1;
        // The extension is appended as text because the id contains dots itself:
        // path::replace_extension would take ".Umbrascan" for an extension and drop it. imwrite
        // picks the format from this ending.
        const std::filesystem::path file = dir / (std::string(kAppId) + ".png");
        if (!cv::imwrite(file.string(), AppIcon(size).Render(&kAppTile),
                         {cv::IMWRITE_PNG_COMPRESSION, 9})) {
            std::fprintf(stderr, "%s: cannot write %s\n", self, file.c_str());
            return 1;
        }
    }
    const std::filesystem::path dir = theme / "scalable" / "apps";
    if (!MakeFolder(dir, self))
        return 1;
    const std::filesystem::path file = dir / (std::string(kAppId) + ".svg");
    // Binary mode keeps line ends as they are on every platform, and an older file is replaced.
    std::ofstream svg(file, std::ios::binary | std::ios::trunc);
    // The size passed must be above 24 to get the picture with the face. It also sets the
    // document's default size, while the shapes themselves scale freely.
    svg << AppIcon(128).Svg(&kAppTile);
    // Closing flushes what is still buffered, so a full disk may show up only here. The stream
    // keeps its failed state, so the single test after it covers opening, writing and closing.
    svg.close();
    if (!svg) {
        std::fprintf(stderr, "%s: cannot write %s\n", self, file.c_str());
        return 1;
    }
    std::printf("the app icon written to %s\n", theme.c_str());
    return 0;
}

}  // namespace

// Exit status 0 means everything was written, 1 that a folder or file could not be, and 2 that the
// arguments were wrong.
int main(int argc, char** argv) {
    // Has to come before the ordinary form, which also allows three arguments and would take
    // "--app-icon" as the output folder and the folder as SIZE.
    if (argc == 3 && std::string(argv[1]) == "--app-icon")
        return WriteAppIcon(argv[2], argv[0]);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR [SIZE]\n       %s --app-icon HICOLOR_DIR\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // atoi gives 0 for text that does not start with a number, and the range check below then
    // refuses it. Anything after the digits is ignored, so "64px" counts as 64.
    const int size = argc == 3 ? std::atoi(argv[2]) : 128;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "%s: SIZE must be 16 to 1024 pixels\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", argv[0], out.c_str(),
                     ec.message().c_str());
        return 1;
    }
    int written = 0;
    // WithSameAs returns by value, so the loop keeps the list alive until it ends.
    for (const auto& icon : WithSameAs(AllIcons())) {
        // A new canvas for each icon, because shapes pile up on a canvas and the previous picture
        // would show through. Namesakes are drawn again in full and become separate files.
        IconCanvas canvas(size);
        icon.draw(canvas);
        const std::filesystem::path file = out / (std::string(icon.name) + ".png");
        // Rendered without a tile, so the background stays transparent; PNG keeps that fourth
        // channel. The first file that fails ends the run, and those already written remain.
        if (!cv::imwrite(file.string(), canvas.Render(), {cv::IMWRITE_PNG_COMPRESSION, 9})) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d icons written to %s\n", written, out.c_str());
    return 0;
}
