// The "controls-demo" scene: the controls page alone on a paper background, with the
// flip-the-canvas row waiting for its new key, for looking at the page without walking
// to the settings screen. Builds on the controls page only; no world, no server.
#pragma once

namespace game {

inline constexpr const char* CONTROLS_DEMO_SCENE = "controls-demo";

// Registers the scene's builder with the SceneManager (idempotent).
void RegisterControlsDemoScene();

}  // namespace game
