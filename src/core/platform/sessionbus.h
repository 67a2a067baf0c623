#pragma once

// Linux and the other systems with D-Bus. Qt's accessibility asks the session bus for the
// accessibility bus as the tool starts. Where no session bus runs, libdbus would start one
// (dbus-launch), a daemon that outlives the tool. Called before the application object is
// made: where the environment names no bus and none listens at $XDG_RUNTIME_DIR/bus, the tool
// goes without one, and without accessibility, which its debug output says
// (QT_LOGGING_RULES="veltrane.sessionbus.debug=true").
void avoidStartingSessionBus();
