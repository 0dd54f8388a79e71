// Jobs that a scene resumes once per frame after the components' Update.
#include "platform/engine/frame_job.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/headless/headless_backend.h"

using namespace platform;

namespace {

class Counter : public FrameJob {
  public:
    Counter(int steps, std::vector<std::string>& journal) : left_(steps), journal_(journal) {}
    bool Step() override {
        journal_.push_back("job");
        return --left_ > 0;
    }

  private:
    int left_;
    std::vector<std::string>& journal_;
};

class Updater : public Component {
  public:
    explicit Updater(std::vector<std::string>& journal) : journal_(journal) {}
    void Update() override { journal_.push_back("update"); }

  private:
    std::vector<std::string>& journal_;
};

class Thrower : public FrameJob {
  public:
    bool Step() override { throw std::runtime_error("broken job"); }
};

}  // namespace

TEST(FrameJobs, RunAfterUpdateOncePerFrameUntilOverAndEndWithTheScene) {
    std::vector<std::string> journal;
    WindowConfig config;
    std::string error;
    ASSERT_TRUE(Engine::Create(std::make_unique<HeadlessBackend>(), config, error)) << error;
    Engine& engine = Engine::Get();
    engine.RegisterScene("A", [&](Scene& s) { s.AddComponent<Updater>(journal); });
    engine.RegisterScene("B", [](Scene&) {});
    engine.LoadScene("A");
    engine.ActiveScene()->StartJob(std::make_unique<Counter>(2, journal));
    engine.ActiveScene()->StartJob(std::make_unique<Thrower>());
    engine.RunFrame();
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"update", "job", "update", "job", "update"}));
    EXPECT_EQ(engine.ActiveScene()->jobCount(), 0u) << "a failing job is dropped, not repeated";

    engine.ActiveScene()->StartJob(std::make_unique<Counter>(100, journal));
    engine.LoadScene("B");
    const size_t before = journal.size();
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(journal.size(), before) << "the old scene's job ended with it";
    Engine::Destroy();
}
