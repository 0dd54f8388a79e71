#pragma once
// A Scene is one screen of the app while it lives: its components, its
// retained-UI canvases, its 2-D camera and quads. A scene is built by its
// factory when loaded and destroyed, with everything in it, when another
// scene is loaded.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/frame_job.h"
#include "platform/gui/view2d.h"

namespace platform {

namespace ui {
class Canvas;
class Widget;
}  // namespace ui

class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    // Adds a component; its Awake and OnEnable run when the scene starts
    // (or at once when it is already running).
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Adopt(std::move(component));
        return ref;
    }
    template <typename T>
    T* FindComponent() const {
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get()))
                return typed;
        }
        return nullptr;
    }

    // Canvases are drawn in the order added, later ones on top.
    ui::Canvas& AddCanvas(const std::string& name);
    const std::vector<std::unique_ptr<ui::Canvas>>& canvases() const { return canvases_; }
    // The first widget of that name, looking in the shown canvases before the
    // hidden ones (a screen with a portrait and a landscape layout names the
    // same controls in both; canvases count as widgets).
    ui::Widget* FindWidget(const std::string& name) const;

    // Starts a job that runs once per frame after the components' Update
    // (its first step in the next job pass) until it ends or the scene is left.
    void StartJob(std::unique_ptr<FrameJob> job);
    size_t jobCount() const { return jobs_.size(); }

    OrthoCamera2D& camera() { return camera_; }
    Quad& AddQuad(const std::string& name);
    Quad* FindQuad(const std::string& name);
    const std::vector<std::unique_ptr<Quad>>& quads() const { return quads_; }

    // Lifecycle, driven by the engine.
    void StartScene();
    void UpdateComponents();
    // Steps every live job once, in the order started; ended jobs are dropped.
    void RunJobs();
    void GuiComponents();
    void NotifyFocus(bool hasFocus);
    void NotifyPause(bool paused);
    void DestroyScene();

  private:
    friend class Component;
    void Adopt(std::unique_ptr<Component> component);

    std::string name_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<ui::Canvas>> canvases_;
    std::vector<std::unique_ptr<Quad>> quads_;
    std::vector<std::unique_ptr<FrameJob>> jobs_;
    OrthoCamera2D camera_;
    bool running_ = false;
    bool destroyed_ = false;
};

}  // namespace platform
