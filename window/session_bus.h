#pragma once

namespace window {

// The toolkit reaches accessibility and the desktop's settings through the session's
// message bus. Where the session has one (its address set, or the user bus socket in
// XDG_RUNTIME_DIR) the game uses it; where it has none, the bus library would launch a
// bus of its own through dbus-launch, write its address under ~/.dbus and leave it running,
// so the game is given an address that connects nowhere. Must run before the
// application object exists.
void keepToTheSessionBus();

} // namespace window
