// The "render-demo" scene: a small corner of the museum that shows what the renderer
// draws: outlined blocks, framed paintings as sprites, paint splats in sorting order, a
// painted line and the sky. Built with engine types only.
#pragma once

namespace game {

inline constexpr const char* RENDER_DEMO_SCENE = "render-demo";

// Registers the scene's builder with the SceneManager (idempotent).
void RegisterRenderDemoScene();

}  // namespace game
