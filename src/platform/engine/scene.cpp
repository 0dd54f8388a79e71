/*
 * Owns a screen's components, canvases, quads and frame jobs, and drives the components through
 * their lifecycle. StartScene wakes and enables them, UpdateComponents calls Start once before a
 * component's first Update, RunJobs steps the jobs, and DestroyScene takes everything down once.
 * The running_ flag decides whether SetEnabled and Adopt call back at once or leave that to
 * StartScene.
 */
#include "platform/engine/scene.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/services/log.h"
#include "platform/ui/widget.h"

namespace platform {

// Setting the value it already has does nothing, so OnEnable and OnDisable run only on a real
// change. Outside a running scene only the flag is stored.
void Component::SetEnabled(bool value) {
    if (enabled_ == value)
        return;
    enabled_ = value;
    if (scene_ && scene_->running_) {
        if (value) {
            OnEnable();
        } else {
            OnDisable();
        }
    }
}

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    DestroyScene();
}

void Scene::Adopt(std::unique_ptr<Component> component) {
    component->scene_ = this;
    // Taken before the move empties the pointer. It stays good if Awake adds components and the
    // vector reallocates, since the component itself does not move.
    Component& added = *component;
    components_.push_back(std::move(component));
    if (running_) {
        added.Awake();
        if (added.enabled())
            added.OnEnable();
    }
}

ui::Canvas& Scene::AddCanvas(const std::string& name) {
    canvases_.push_back(std::make_unique<ui::Canvas>(name));
    return *canvases_.back();
}

ui::Widget* Scene::FindWidget(const std::string& name) const {
    for (bool shown : {true, false}) {
        for (const auto& canvas : canvases_) {
            if (canvas->active() != shown)
                continue;
            if (ui::Widget* found = canvas->Find(name))
                return found;
        }
    }
    return nullptr;
}

Quad& Scene::AddQuad(const std::string& name) {
    quads_.push_back(std::make_unique<Quad>());
    quads_.back()->name = name;
    return *quads_.back();
}

Quad* Scene::FindQuad(const std::string& name) {
    for (auto& quad : quads_) {
        if (quad->name == name)
            return quad.get();
    }
    return nullptr;
}

void Scene::StartScene() {
    if (running_)
        return;
    running_ = true;
    // Awake for all first, so every component exists before any OnEnable.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->Awake();
    for (size_t i = 0; i < components_.size(); ++i) {
        if (components_[i]->enabled())
            components_[i]->OnEnable();
    }
}

void Scene::UpdateComponents() {
    // Index loops: a component may add others while it runs.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.enabled())
            continue;
        if (!c.started_) {
            // Set before the call, so a Start that throws is not run again.
            c.started_ = true;
            c.Start();
        }
        // Asked again because Start may have disabled the component.
        if (c.enabled())
            c.Update();
    }
}

void Scene::StartJob(std::unique_ptr<FrameJob> job) {
    if (job && !destroyed_)
        jobs_.push_back(std::move(job));
}

void Scene::RunJobs() {
    // Jobs started during this pass wait for the next one.
    const size_t count = jobs_.size();
    for (size_t i = 0; i < count; ++i) {
        bool more = false;
        // A job that throws leaves `more` false, so it is logged and dropped like one that ended,
        // and the other jobs still get their step.
        try {
            more = jobs_[i]->Step();
        } catch (const std::exception& e) {
            LogError(std::string("a frame job of scene \"") + name_ + "\" failed: " + e.what());
        }
        // Emptied, not erased, so the indexes hold during the pass: when job 0 of 3 ends, job 1 is
        // still at index 1.
        if (!more)
            jobs_[i].reset();
    }
    std::erase(jobs_, nullptr);
}

void Scene::GuiComponents() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.enabled() && c.started_)
            c.OnGUI();
    }
}

void Scene::NotifyFocus(bool hasFocus) {
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnApplicationFocus(hasFocus);
}

void Scene::NotifyPause(bool paused) {
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnApplicationPause(paused);
}

void Scene::DestroyScene() {
    if (destroyed_)
        return;
    // Set first, so a callback below that calls DestroyScene returns at once and one that calls
    // StartJob has its job discarded.
    destroyed_ = true;
    // Jobs go first: they may point into the components.
    jobs_.clear();
    // Every OnDisable comes before the first OnDestroy, and nothing is freed until both loops end,
    // so callbacks can still reach other components and the canvases. A scene that never started
    // gets neither call.
    if (running_) {
        for (auto& c : components_) {
            if (c->enabled())
                c->OnDisable();
        }
        for (auto& c : components_) c->OnDestroy();
    }
    running_ = false;
    components_.clear();
    canvases_.clear();
    quads_.clear();
}

}  // namespace platform
