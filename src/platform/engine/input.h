#pragma once
// The engine's input, under the names the screens use: the buttons "Cancel"
// (Escape, the phone's back key) and "Fire2" (the secondary mouse button), the
// axes "Mouse X", "Mouse Y" (mouse movement this frame, a tenth of a pixel per
// unit) and "Mouse ScrollWheel" (wheel steps this frame, a tenth per notch),
// the touches, and whether a mouse and touch are there.
//
// Input positions are screen pixels with the origin at the lower-left corner
// and y growing upwards, as on the phone; the GUI passes use top-left origin
// rectangles and convert.
#include <string>
#include <vector>

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Vec2 {
    float x = 0;
    float y = 0;
};

struct Touch {
    long fingerId = 0;
    Vec2 position;        // screen pixels, y up
    Vec2 deltaPosition;   // movement since the last frame
    float deltaTime = 0;  // seconds since this touch last changed
    TouchPhase phase = TouchPhase::Began;
};

// Plus is the key of "=" and "+" (and the keypad's plus), Zero the digit 0
// of either row; the brackets are "[" and "]", Comma and Period "," and
// ".". Shift and Ctrl are either of the two keys; A is the letter key (for
// Ctrl+A).
// Letters are the keys that type them on a Latin layout, and the same
// physical keys on any other layout (the shortcuts stay where they are).
enum class Key {
    Escape,
    Enter,
    Backspace,
    Delete,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Space,
    Plus,
    Minus,
    Zero,
    LeftBracket,
    RightBracket,
    Comma,
    Period,
    Shift,
    Ctrl,
    A,
    P,
    R,
    S,
    F11,
    Count
};

// A held key repeats (in text fields) after this delay, then at this rate,
// in engine time.
constexpr float kKeyRepeatDelay = 0.4f;
constexpr float kKeyRepeatRate = 0.05f;

// The key a script names ("back" or "escape", "enter", "space", "left", "r",
// "plus", "leftbracket", "comma" ...: the lower-case name of each key); false for any other name.
bool KeyFromName(const std::string& name, Key& key);

// The raw state of one frame, filled by the backend (or by a test or script).
struct InputState {
    Vec2 mousePosition;  // y up
    bool mouseInside = false;
    bool mouseButtons[3] = {false, false, false};  // primary, secondary, middle: held now
    float wheel = 0;  // notches this frame, positive away from the user
    bool keys[static_cast<int>(Key::Count)] = {};  // held now
    std::string text;                              // text typed this frame (UTF-8)
    std::vector<Touch> touches;                    // touches on the screen this frame
    bool mousePresent = true;
    bool touchSupported = false;
    bool focused = true;  // the window has the keyboard focus
};

class Input {
  public:
    // Buttons by name: "Cancel", "Fire1" (primary mouse button), "Fire2".
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    // Axes by name: "Mouse X", "Mouse Y", "Mouse ScrollWheel"; 0 for other names.
    static float GetAxis(const std::string& name);

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    // True on the frame the key went down and, while it stays held, each
    // time it repeats (kKeyRepeatDelay, then every kKeyRepeatRate).
    static bool GetKeyRepeat(Key key);
    static Vec2 mousePosition();
    static const std::string& inputString();

    static int touchCount();
    static const Touch& GetTouch(int index);
    static bool mousePresent();
    static bool touchSupported();

    // The engine moves the frame on: `next` becomes current, the old current
    // previous; `deltaTime` is the engine time since the last frame, which
    // held keys count towards their repeats.
    static void BeginFrame(const InputState& next, float deltaTime = 0);
    static const InputState& current();
    static const InputState& previous();
};

}  // namespace platform
