/*
 * Turns script text into checked steps and plays them against the running engine. ParseScript
 * rejects bad lines up front, so the runner can index arguments without testing their count. Once
 * attached, ScriptRunner works from two engine callbacks: the input hook plays queued mouse and
 * key changes, and AfterFrame, when no input or wait is pending, runs further steps until one
 * needs a frame to pass. Waits are kept as member state and tested again after each frame, so
 * nothing here blocks. The first failure is recorded, logged and ends the run.
 */
#include "platform/engine/automation.h"

#include <cmath>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/gui/imgui_pass.h"
#include "platform/services/log.h"
#include "platform/ui/widget.h"

namespace platform {
namespace {

struct StepShape {
    const char* verb;
    int minArgs;
    int maxArgs;  // -1: the rest of the line is one argument after minArgs - 1 words
};

// With -1 the last argument may contain spaces: "set" takes one word and then the rest of the
// line, "screenshot" takes the whole rest as its path.
const StepShape kShapes[] = {
    {"wait", 1, 1},          {"wait-seconds", 1, 1}, {"click", 1, 1},
    {"tap", 2, 2},           {"drag", 5, 5},         {"key", 1, 1},
    {"resize", 2, 2},        {"select", 2, 2},       {"set", 2, -1},
    {"type", 2, -1},         {"screenshot", 1, -1},  {"expect-visible", 1, 1},
    {"expect-hidden", 1, 1}, {"expect-scene", 1, 1}, {"expect-value", 2, -1},
    {"wait-scene", 2, 2},    {"wait-until", 2, -1},  {"quit", 0, 0},
};

bool IsExpectation(const std::string& verb) {
    return verb == "expect-visible" || verb == "expect-hidden" || verb == "expect-value" ||
           verb == "expect-scene";
}

// The whole text has to be a number: "12px" stops after 2 of 4 characters and is refused. stod
// also accepts "inf" and "nan", which the finite check turns away, and its exceptions for no
// number or an out-of-range one become false.
bool ParseNumber(const std::string& text, double& value) {
    try {
        size_t used = 0;
        value = std::stod(text, &used);
        return used == text.size() && std::isfinite(value);
    } catch (const std::exception&) {
        return false;
    }
}

// Where a named control is on screen: a retained widget, or an immediate-mode
// control drawn in the last frame.
struct FoundControl {
    bool found = false;
    bool visible = false;
    float x = 0, y = 0;  // centre, top-left origin
    ui::Widget* widget = nullptr;
    bool guiTextField = false;  // an immediate-mode text field
    std::string value;
};

// A widget of the active scene wins over an immediate-mode control of the same name. For the
// latter `widget` stays null, which RunStep uses to tell the two apart.
FoundControl FindControl(const std::string& name) {
    FoundControl result;
    Scene* scene = Engine::Get().ActiveScene();
    if (scene) {
        if (ui::Widget* w = scene->FindWidget(name)) {
            result.found = true;
            result.widget = w;
            result.visible = w->activeInHierarchy();
            result.x = w->screenRect().centerX();
            result.y = w->screenRect().centerY();
            result.value = w->valueText();
            return result;
        }
    }
    if (const GUIControlRecord* control = GUI::FindControl(name)) {
        result.found = true;
        result.visible = control->visible;
        result.x = control->rect.x + control->rect.width * 0.5f;
        result.y = control->rect.y + control->rect.height * 0.5f;
        result.value = control->value;
        result.guiTextField = control->kind == GUIControlKind::TextField;
    }
    return result;
}

// Texts that differ may still match as numbers, so "1.0" equals "1". The tolerance grows with the
// expected value: for 100 it is 0.000001 + 0.0001 = 0.000101.
bool ValuesMatch(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return true;
    double a = 0, e = 0;
    if (ParseNumber(actual, a) && ParseNumber(expected, e)) {
        return std::abs(a - e) <= 1e-6 + 1e-6 * std::abs(e);
    }
    return false;
}

}  // namespace

std::optional<std::vector<ScriptStep>> ParseScript(const std::string& text, std::string& error) {
    std::vector<ScriptStep> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // With Windows line ends the \r would otherwise stay at the end of a rest-of-line
        // argument.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        ScriptStep step;
        step.line = number;
        words >> step.verb;
        const StepShape* shape = nullptr;
        for (const auto& s : kShapes) {
            if (step.verb == s.verb)
                shape = &s;
        }
        if (!shape) {
            error = "line " + std::to_string(number) + ": unknown step \"" + step.verb + "\"";
            return std::nullopt;
        }
        if (shape->maxArgs >= 0) {
            std::string word;
            while (words >> word) step.args.push_back(word);
        } else {
            // Fixed words first, then the rest of the line as one argument (texts with spaces).
            std::string word;
            // For "set Name two words" the loop reads one word, "Name", and the remainder becomes
            // "two words". Blanks before it are cut, blanks after it are kept. If nothing remains
            // no argument is added, so the count check below refuses the line.
            for (int i = 0; i < shape->minArgs - 1 && words >> word; ++i) step.args.push_back(word);
            std::string rest;
            std::getline(words, rest);
            size_t first = rest.find_first_not_of(" \t");
            if (first != std::string::npos)
                step.args.push_back(rest.substr(first));
        }
        int count = static_cast<int>(step.args.size());
        if (count < shape->minArgs || (shape->maxArgs >= 0 && count > shape->maxArgs)) {
            error = "line " + std::to_string(number) + ": \"" + step.verb + "\" takes " +
                    std::to_string(shape->minArgs) + " argument" + (shape->minArgs == 1 ? "" : "s");
            return std::nullopt;
        }
        // The expectation is parsed as a script of its own, which must give exactly one step; a
        // comment there would give none. RunStep parses the same text again and relies on this
        // check when it takes the first step and converts the seconds.
        if (step.verb == "wait-until") {
            double seconds = 0;
            std::string inner;
            std::optional<std::vector<ScriptStep>> check = ParseScript(step.args[1], inner);
            if (!ParseNumber(step.args[0], seconds) || !check || check->size() != 1 ||
                !IsExpectation(check->front().verb)) {
                error = "line " + std::to_string(number) +
                        ": \"wait-until\" takes seconds and an expect- step";
                return std::nullopt;
            }
        }
        if (Key key; step.verb == "key" && !KeyFromName(step.args[0], key)) {
            error = "line " + std::to_string(number) + ": unknown key \"" + step.args[0] + "\"";
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

// Both callbacks hold `this`, so they must be gone before the runner is. The engine is only
// touched if it still has a backend.
ScriptRunner::~ScriptRunner() {
    if (attached_ && Engine::HasBackend()) {
        Engine::Get().ClearInputHooks();
        Engine::Get().SetAfterFrame(nullptr);
    }
}

void ScriptRunner::Attach() {
    Engine& engine = Engine::Get();
    engine.ClearInputHooks();
    attached_ = true;
    // Each call plays one queued entry, so a press and its release reach the engine in separate
    // calls and are not merged into one state.
    engine.AddInputHook([this](InputState& state) {
        if (frameInputs_.empty())
            return;
        frameInputs_.front()(state);
        frameInputs_.pop_front();
    });
    engine.SetAfterFrame([this] { AfterFrame(); });
}

// Setting failed_ also makes AfterFrame return at once from then on and keeps finished() false, so
// a failed run never counts as a finished one.
void ScriptRunner::Fail(const ScriptStep& step, const std::string& message) {
    failed_ = true;
    failure_ = "script line " + std::to_string(step.line) + " (" + step.verb + "): " + message;
    LogError(failure_);
    Engine::Get().Quit();
}

// Script coordinates count down from the top, the input's mouse position up from the bottom: with
// a height of 960, y = 100 becomes 860.
void ScriptRunner::QueueTap(float x, float y) {
    const float h = static_cast<float>(Screen::height());
    frameInputs_.push_back([x, y, h](InputState& s) {
        s.mouseInside = true;
        s.mousePosition = {x, h - y};
        s.mouseButtons[0] = true;
    });
    frameInputs_.push_back([x, y, h](InputState& s) {
        s.mousePosition = {x, h - y};
        s.mouseButtons[0] = false;
    });
}

// Pending work is settled in a fixed order before the next step runs: queued input, counted
// frames, a waited-for expectation, a waited-for scene, then a plain time wait.
void ScriptRunner::AfterFrame() {
    if (failed_)
        return;
    if (!frameInputs_.empty())
        return;  // injected input still to be played
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (!untilCheck_.verb.empty()) {
        // The condition is tested before the deadline, so one that comes true on the very frame
        // the time runs out still passes.
        const std::string unmet = Unmet(untilCheck_);
        if (!unmet.empty()) {
            if (Time::time() >= waitUntil_)
                Fail(steps_[waitSceneStep_], unmet);
            return;
        }
        untilCheck_ = ScriptStep{};
        // The deadline is shared by the three timed waits. Left set, it would make the plain time
        // wait below sit out the remaining seconds.
        waitUntil_ = -1;
    }
    if (!waitScene_.empty()) {
        if (SceneManager::ActiveSceneName() != waitScene_) {
            if (Time::time() >= waitUntil_)
                Fail(steps_[waitSceneStep_], "the scene is still \"" +
                                                 SceneManager::ActiveSceneName() + "\", not \"" +
                                                 waitScene_ + "\"");
            return;
        }
        waitScene_.clear();
        waitUntil_ = -1;
    }
    if (waitUntil_ >= 0) {
        if (Time::time() < waitUntil_)
            return;
        waitUntil_ = -1;
    }
    // next_ moves on before the step runs, so a step that returns false is not repeated; false
    // only ends this frame's turn. Steps that return true, such as a met expectation, follow each
    // other within one frame.
    while (next_ < steps_.size() && !failed_) {
        const ScriptStep& step = steps_[next_++];
        if (!RunStep(step))
            return;
    }
}

// Used both for immediate checks and for wait-until's repeated ones, so it reports without failing
// the script. A missing control counts as unmet even for expect-hidden: the control must exist and
// be hidden.
std::string ScriptRunner::Unmet(const ScriptStep& step) const {
    const auto& a = step.args;
    if (step.verb == "expect-scene") {
        if (SceneManager::ActiveSceneName() == a[0])
            return "";
        return "the scene is \"" + SceneManager::ActiveSceneName() + "\", not \"" + a[0] + "\"";
    }
    FoundControl control = FindControl(a[0]);
    if (!control.found)
        return "no widget named \"" + a[0] + "\" on scene \"" + SceneManager::ActiveSceneName() +
               "\"";
    if (step.verb == "expect-value") {
        if (ValuesMatch(control.value, a[1]))
            return "";
        return a[0] + " holds \"" + control.value + "\", not \"" + a[1] + "\"";
    }
    const bool wantVisible = step.verb == "expect-visible";
    if (control.visible == wantVisible)
        return "";
    return a[0] + (wantVisible ? " is hidden" : " is visible");
}

bool ScriptRunner::RunStep(const ScriptStep& step) {
    const auto& a = step.args;
    if (IsExpectation(step.verb)) {
        const std::string unmet = Unmet(step);
        if (!unmet.empty())
            Fail(step, unmet);
        return !failed_;
    }
    if (step.verb == "wait-until") {
        std::string error;
        ScriptStep check = ParseScript(a[1], error)->front();
        if (Unmet(check).empty())
            return true;
        untilCheck_ = std::move(check);
        waitUntil_ = Time::time() + std::stod(a[0]);
        // `step` refers to an element of steps_, so the pointer difference is its index. It is
        // kept because next_ has already moved on, and the inner check's own line number is always
        // 1; a timeout has to name the script's line.
        waitSceneStep_ = static_cast<size_t>(&step - steps_.data());
        return false;
    }
    // Verbs without numeric arguments leave these at zero. For wait-scene only the second argument
    // is a number, the first being the scene's name.
    double n[5] = {};
    for (size_t i = 0; i < a.size() && i < 5; ++i) {
        const bool numbers = step.verb == "wait" || step.verb == "wait-seconds" ||
                             step.verb == "tap" || step.verb == "drag" || step.verb == "resize" ||
                             (step.verb == "wait-scene" && i == 1);
        if (numbers && !ParseNumber(a[i], n[i])) {
            Fail(step, "\"" + a[i] + "\" is not a number");
            return false;
        }
    }
    if (step.verb == "wait") {
        // Returning false already costs one frame, hence the minus one: "wait 3" stores 2, two
        // calls of AfterFrame count it down and the third runs the next step. "wait 0" acts like
        // "wait 1".
        waitFrames_ = std::max(0, static_cast<int>(n[0]) - 1);
        return false;
    }
    if (step.verb == "wait-seconds") {
        waitUntil_ = Time::time() + n[0];
        return false;
    }
    if (step.verb == "wait-scene") {
        if (SceneManager::ActiveSceneName() == a[0])
            return true;
        waitScene_ = a[0];
        waitUntil_ = Time::time() + n[1];
        waitSceneStep_ = static_cast<size_t>(&step - steps_.data());
        return false;
    }
    if (step.verb == "tap") {
        QueueTap(static_cast<float>(n[0]), static_cast<float>(n[1]));
        return false;
    }
    if (step.verb == "drag") {
        const float h = static_cast<float>(Screen::height());
        const int frames = std::max(1, static_cast<int>(n[4]));
        const float x1 = static_cast<float>(n[0]), y1 = static_cast<float>(n[1]);
        const float x2 = static_cast<float>(n[2]), y2 = static_cast<float>(n[3]);
        // FRAMES = 4 queues six entries: the button is down at 0, 1/4, 1/2, 3/4 and the full
        // distance, then released at the end point, where t is capped at 1.
        for (int f = 0; f <= frames + 1; ++f) {
            float t = std::min(1.0f, static_cast<float>(f) / frames);
            bool down = f <= frames;
            frameInputs_.push_back([=](InputState& s) {
                s.mouseInside = true;
                s.mousePosition = {x1 + (x2 - x1) * t, h - (y1 + (y2 - y1) * t)};
                s.mouseButtons[0] = down;
            });
        }
        return false;
    }
    if (step.verb == "key") {
        Key key = Key::Escape;
        KeyFromName(step.args[0], key);  // checked when parsed
        const int k = static_cast<int>(key);
        frameInputs_.push_back([k](InputState& s) { s.keys[k] = true; });
        frameInputs_.push_back([k](InputState& s) { s.keys[k] = false; });
        return false;
    }
    if (step.verb == "resize") {
        Engine::Get().backend().Resize(static_cast<int>(n[0]), static_cast<int>(n[1]));
        return false;  // let one frame lay the screens out again
    }
    if (step.verb == "quit") {
        Engine::Get().Quit();
        // Drops the remaining steps, so that finished() can become true.
        next_ = steps_.size();
        return false;
    }
    if (step.verb == "screenshot") {
        std::string error;
        if (!Engine::Get().backend().Screenshot(a[0], error))
            Fail(step, error);
        return !failed_;
    }

    // Only click, select, set and type get this far. They need a control that exists and is
    // visible, so a script cannot work something hidden from the user.
    FoundControl control = FindControl(a[0]);
    if (!control.found) {
        Fail(step, "no widget named \"" + a[0] + "\" on scene \"" +
                       SceneManager::ActiveSceneName() + "\"");
        return false;
    }
    if (!control.visible) {
        Fail(step, a[0] + " is hidden");
        return false;
    }
    if (step.verb == "click") {
        QueueTap(control.x, control.y);
        return false;
    }
    // An immediate-mode text field has no widget to set, so its text goes through GUI by name.
    // Other immediate-mode controls can be clicked, but setting a value on them fails below.
    if (step.verb == "type" && !control.widget && control.guiTextField) {
        GUI::SetTextFieldText(a[0], a[1]);
        return false;
    }
    // select, set, type: set the widget's value the way its own control would.
    if (!control.widget || !control.widget->SetValueFromText(a[1])) {
        Fail(step, a[0] + " does not take the value \"" + a[1] + "\"");
        return false;
    }
    return false;  // one frame for the screen to react
}

}  // namespace platform
