#pragma once

class NvComponent;

// The one place that knows whether something of the project may go: a
// device is in use while a remote request's exchange talks to it on a thread
// of its own, or while the user replaces its connection (NvDevice::Use).
// Every act that removes or replaces a device, a node above it, its
// connection or the project asks here at the moment it acts, after its
// menus and questions: a greyed command is only a hint. GUI thread only.

// Whether a device in the subtree is in use: the device itself, a node and
// all below it, the master and with it the project.
bool DeviceInUse(NvComponent& subtree);

// For an act of the user's: true after a box that says a device exchange runs.
bool RefusedWhileInUse(NvComponent& subtree);
