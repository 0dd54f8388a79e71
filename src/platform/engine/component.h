#pragma once
// A Component is one piece of behaviour living in a scene: the engine calls
// its lifecycle steps in a fixed order. Awake when the scene is built, then
// OnEnable; Start before its first Update; Update every frame; OnGUI in the
// immediate-mode pass of every frame; OnDisable and OnDestroy when the scene
// is left. Focus and pause changes of the window reach every live component.
namespace platform {

class Scene;

class Component {
  public:
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // A disabled component gets no Update and no OnGUI; switching calls OnEnable/OnDisable.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);

    Scene* scene() const { return scene_; }

  private:
    friend class Scene;
    Scene* scene_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
};

}  // namespace platform
