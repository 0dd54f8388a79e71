#pragma once
// A test scene with both message box variants: on start the immediate-mode
// box asks for a new name (the browser's rename question); once it is
// answered, the retained-panel box asks the delete question as a warning.
// The answers are written to the texts "TXT_Reply" (immediate-mode box:
// "<status>:<input text>") and "TXT_Reply2" (retained box: "<status>").
// It is a test fixture, not a screen of the app.
namespace platform {
class Engine;
}

namespace demo {

// Registers the scene "MsgBoxDemo".
void RegisterMsgBoxScene(platform::Engine& engine);

}  // namespace demo
