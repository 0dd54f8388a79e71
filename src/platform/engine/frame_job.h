#pragma once
// A FrameJob is work spread over frames: the engine resumes it once per
// frame, after every component's Update, until it says it is over. It is
// not a thread; everything it touches stays on the main thread. A job
// started in a scene ends with that scene.
namespace platform {

class FrameJob {
  public:
    virtual ~FrameJob() = default;
    // Runs the job up to its next wait for a frame. Returns false once the
    // job is over (it is then dropped and never stepped again).
    virtual bool Step() = 0;
};

}  // namespace platform
