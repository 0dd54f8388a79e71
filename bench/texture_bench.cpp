// Showing one 1280 x 720 frame: the copy into the texture and the upload,
// through a backend that copies the received rows as a window backend copies
// them into its locked texture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/engine/engine.h"
#include "platform/gui/texture.h"
#include "platform/headless/headless_backend.h"

namespace {

const cv::Size kSize(1280, 720);

class CopyingBackend : public platform::HeadlessBackend {
  public:
    void UpdateTexture(void*, const uint8_t* pixels, int pitch) override {
        locked_.resize(static_cast<size_t>(pitch) * kSize.height);
        for (int y = 0; y < kSize.height; ++y) {
            std::memcpy(locked_.data() + static_cast<size_t>(pitch) * y,
                        pixels + static_cast<size_t>(pitch) * y, static_cast<size_t>(pitch));
        }
        benchmark::DoNotOptimize(locked_.data());
    }

  private:
    std::vector<uint8_t> locked_;
};

void BM_MatToTexture(benchmark::State& state) {
    platform::WindowConfig config;
    std::string error;
    if (!platform::Engine::Create(std::make_unique<CopyingBackend>(), config, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        platform::Texture2D texture(kSize.width, kSize.height);
        cv::Mat frame(kSize, CV_8UC4);
        cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(255));
        for (auto _ : state) platform::MatToTexture(frame, texture);
    }
    platform::Engine::Destroy();
}
BENCHMARK(BM_MatToTexture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
