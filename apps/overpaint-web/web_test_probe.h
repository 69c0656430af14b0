// The page's window onto the running game for the browser tests: read-only state as JSON
// (window.overpaintProbe()) and two small commands, standing the player somewhere and
// switching pen pressure (web_test_probe.cpp has the details). Web build only; depends
// on nothing here, its source on the game and the engine.
#pragma once

namespace overpaint_web {

// Defines the page's functions; call once the game is installed.
void InstallTestProbe();

}  // namespace overpaint_web
