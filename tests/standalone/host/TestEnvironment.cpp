// The holder opens the machine's default audio devices when it is built. These tests drive a
// fake device of their own instead, so they point JACK clients at a server that does not exist
// (a JACK server started for other tests would otherwise be opened and closed by every holder).
#include <cstdlib>

namespace
{
const bool jackServerHidden = [] { return setenv("JACK_DEFAULT_SERVER", "sorvane-host-tests-no-server", 1) == 0; }();
}
