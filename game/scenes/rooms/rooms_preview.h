// Scenes to walk the museum's rooms on their own: "RoomsPreview" (the entrance hall and
// the east wing with a room of each corridor beyond its first; "EastWingPreview",
// "MyPaintingsPreview", "LikedPreview" and "GotwPreview" start elsewhere in them) and
// "TopRatedRoomsPreview"
// (the top-rated hall and its first segments). Blank canvases hang on the canvas mounts
// and plain stand-ins mark the portal, easel and kiosk places, so spacing and facing can
// be judged by eye (e.g. with --scene and --screenshot). Nothing of the gallery feeds.
#pragma once

namespace game {

void RegisterRoomsPreviewScenes();

}  // namespace game
