/*
 * Keeps the current and the previous frame's input in one static record and answers queries from
 * the pair: held reads the current frame, down and up compare the two. BeginFrame is the only
 * place that changes the record, so answers stay the same throughout a frame. It also adds up how
 * long each key has been held, from which GetKeyRepeat derives its repeats.
 */
#include "platform/engine/input.h"

#include <utility>

namespace platform {
namespace {

struct Frames {
    InputState current;
    InputState previous;
    // How long each key has been held, at the current and the previous frame.
    float heldFor[static_cast<int>(Key::Count)] = {};
    float heldBefore[static_cast<int>(Key::Count)] = {};
};

// The number of repeats a key held for `t` seconds has made.
int Repeats(float t) {
    // The first repeat falls at the delay itself, then one more per interval: 0.52 s gives 1 +
    // int(0.12 / 0.05) = 3.
    return t < kKeyRepeatDelay ? 0 : 1 + static_cast<int>((t - kKeyRepeatDelay) / kKeyRepeatRate);
}

Frames& State() {
    static Frames frames;
    return frames;
}

int ButtonIndex(const std::string& name) {
    if (name == "Fire1")
        return 0;
    if (name == "Fire2")
        return 1;
    if (name == "Fire3")
        return 2;
    // Held takes a negative index as not held, so an unknown button name is never down.
    return -1;
}

bool Held(const InputState& s, const std::string& name) {
    if (name == "Cancel")
        return s.keys[static_cast<int>(Key::Escape)];
    if (name == "Submit")
        return s.keys[static_cast<int>(Key::Enter)];
    int b = ButtonIndex(name);
    return b >= 0 && s.mouseButtons[b];
}

}  // namespace

bool KeyFromName(const std::string& name, Key& key) {
    // Several names may share a key, as "back" and "escape" do. An unmatched name leaves `key`
    // untouched.
    static const std::pair<const char*, Key> kNames[] = {
        {"back", Key::Escape},
        {"escape", Key::Escape},
        {"enter", Key::Enter},
        {"backspace", Key::Backspace},
        {"delete", Key::Delete},
        {"tab", Key::Tab},
        {"left", Key::Left},
        {"right", Key::Right},
        {"up", Key::Up},
        {"down", Key::Down},
        {"home", Key::Home},
        {"end", Key::End},
        {"space", Key::Space},
        {"p", Key::P},
        {"r", Key::R},
        {"s", Key::S},
        {"plus", Key::Plus},
        {"minus", Key::Minus},
        {"zero", Key::Zero},
        {"leftbracket", Key::LeftBracket},
        {"rightbracket", Key::RightBracket},
        {"comma", Key::Comma},
        {"period", Key::Period},
        {"shift", Key::Shift},
        {"ctrl", Key::Ctrl},
        {"a", Key::A},
    };
    for (const auto& [keyName, value] : kNames) {
        if (name == keyName) {
            key = value;
            return true;
        }
    }
    return false;
}

bool Input::GetButton(const std::string& name) {
    return Held(State().current, name);
}
bool Input::GetButtonDown(const std::string& name) {
    return Held(State().current, name) && !Held(State().previous, name);
}
bool Input::GetButtonUp(const std::string& name) {
    return !Held(State().current, name) && Held(State().previous, name);
}

float Input::GetAxis(const std::string& name) {
    const InputState& now = State().current;
    const InputState& before = State().previous;
    if (name == "Mouse X") {
        // The pointer must be inside in both frames, or coming back at another edge would read as
        // one big jump. Moving from x 250 to 270 gives 2.
        return now.mouseInside && before.mouseInside
                   ? (now.mousePosition.x - before.mousePosition.x) * 0.1f
                   : 0.0f;
    }
    if (name == "Mouse Y") {
        return now.mouseInside && before.mouseInside
                   ? (now.mousePosition.y - before.mousePosition.y) * 0.1f
                   : 0.0f;
    }
    if (name == "Mouse ScrollWheel")
        return now.wheel * 0.1f;
    return 0.0f;
}

bool Input::GetMouseButton(int button) {
    return button >= 0 && button < 3 && State().current.mouseButtons[button];
}
bool Input::GetMouseButtonDown(int button) {
    // GetMouseButton checks the range first, which keeps a bad index away from the previous
    // frame's array.
    return GetMouseButton(button) && !State().previous.mouseButtons[button];
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < 3 && !State().current.mouseButtons[button] &&
           State().previous.mouseButtons[button];
}
bool Input::GetKey(Key key) {
    return State().current.keys[static_cast<int>(key)];
}
bool Input::GetKeyDown(Key key) {
    return State().current.keys[static_cast<int>(key)] &&
           !State().previous.keys[static_cast<int>(key)];
}
bool Input::GetKeyRepeat(Key key) {
    if (GetKeyDown(key))
        return true;
    const Frames& f = State();
    const int k = static_cast<int>(key);
    // Compares the repeat counts of the two frames: going from 0.44 s to 0.46 s raises the count
    // from 1 to 2 and fires. A long frame that passes several repeats still reports one.
    return f.current.keys[k] && f.previous.keys[k] &&
           Repeats(f.heldFor[k]) > Repeats(f.heldBefore[k]);
}
Vec2 Input::mousePosition() {
    return State().current.mousePosition;
}
const std::string& Input::inputString() {
    return State().current.text;
}

int Input::touchCount() {
    return static_cast<int>(State().current.touches.size());
}
const Touch& Input::GetTouch(int index) {
    // An index outside the list throws std::out_of_range; a negative one turns into a huge size_t
    // and throws as well.
    return State().current.touches.at(static_cast<size_t>(index));
}
bool Input::mousePresent() {
    return State().current.mousePresent;
}
bool Input::touchSupported() {
    return State().current.touchSupported;
}

void Input::BeginFrame(const InputState& next, float deltaTime) {
    Frames& f = State();
    // Must run before the frames move on, since it needs the old current keys. A key counts as
    // held only if down in both frames, so its time is 0 on the frame it goes down and starts
    // afresh after a release.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const bool held = f.current.keys[k] && next.keys[k];
        f.heldBefore[k] = held ? f.heldFor[k] : 0;
        f.heldFor[k] = held ? f.heldFor[k] + deltaTime : 0;
    }
    // `next` must not be the reference that current() returns, because its text and touches are
    // moved out here before the copy below.
    f.previous = std::move(f.current);
    f.current = next;
}
const InputState& Input::current() {
    return State().current;
}
const InputState& Input::previous() {
    return State().previous;
}

}  // namespace platform
