#pragma once
// Scripted runs of the live app: a list of steps (one per line) that click,
// tap, drag, type and press keys through the engine's input, wait for frames,
// take screenshots and check what the screens show. A failed expectation or a
// step that cannot be done (no widget of that name, a hidden widget clicked)
// stops the script with a message naming its line; the app then exits non-zero.
//
// Steps: wait N | wait-seconds S | click NAME | tap X Y | drag X1 Y1 X2 Y2 FRAMES |
// key back | resize W H | select NAME INDEX | set NAME VALUE | type NAME TEXT |
// screenshot PATH | expect-visible NAME | expect-hidden NAME | expect-scene NAME |
// wait-scene NAME S | expect-value NAME VALUE | wait-until S EXPECT-STEP | quit.
// wait-scene waits, frame by frame, until NAME is the active scene, and fails when S
// seconds of the engine's clock pass first (something outside the app, such as a
// second process, switches the scene). wait-until does the same for any expect- step
// ("wait-until 5 expect-visible Btn_Play"): for what real-time work (a decoder, a
// file) brings about after an unknown number of frames.
// Coordinates are window pixels from the top-left corner. Blank lines and lines
// starting with # are skipped.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/input.h"

namespace platform {

struct ScriptStep {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
};

// Parses a script; nullopt with `error` naming the line for an unknown step or
// a step with the wrong arguments.
std::optional<std::vector<ScriptStep>> ParseScript(const std::string& text, std::string& error);

class ScriptRunner {
  public:
    explicit ScriptRunner(std::vector<ScriptStep> steps);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Hooks the runner into the engine's frames, in place of any runner before it;
    // the hooks go when the runner does.
    void Attach();

    bool finished() const {
        return next_ >= steps_.size() && frameInputs_.empty() && waitFrames_ == 0 &&
               waitUntil_ < 0 && waitScene_.empty() && untilCheck_.verb.empty() && !failed_;
    }
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }

  private:
    void AfterFrame();
    // Runs one step; false when it has to wait for frames first.
    bool RunStep(const ScriptStep& step);
    void Fail(const ScriptStep& step, const std::string& message);
    // Why an expect- step does not hold now ("" when it does).
    std::string Unmet(const ScriptStep& step) const;
    void QueueTap(float x, float y);

    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    bool attached_ = false;
    int waitFrames_ = 0;
    double waitUntil_ = -1;
    std::string waitScene_;     // wait-scene: the scene waited for, until waitUntil_
    size_t waitSceneStep_ = 0;  // the wait-scene or wait-until step waiting
    ScriptStep untilCheck_;     // wait-until: the expect- step waited for, until waitUntil_
    bool failed_ = false;
    std::string failure_;
    std::deque<std::function<void(InputState&)>> frameInputs_;
};

}  // namespace platform
