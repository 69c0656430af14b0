// The game's shaders, added to the engine's by name before any material asks for them:
//   "Custom/SimpleOutline"  _Color faces with _Outline_Color edges _Outline_Width world units
//                           wide; _WorldScale is the object's scale (blocks share one cube mesh)
//   "Custom/ReportDissolve" _MainTex dissolving by noise into _UnderTex as _DissolveAmount
//                           runs from -1 (all _MainTex) to 1 (all _UnderTex); _NoiseScale and
//                           _EdgeColor shape the dissolving edge
//   "Custom/ShapeFillMask"  _Color where the alpha of _MainTex is not 0 (swapped by _Invert = 1);
//                           everywhere when no _MainTex is set
// Depends on the engine's shader registry only.
#pragma once

namespace game {

// Registers every game shader; calling it again changes nothing.
void RegisterGameShaders();

}  // namespace game
