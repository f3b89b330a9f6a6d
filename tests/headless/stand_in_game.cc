// A game for the headless host's own tests: it sleeps the virtual clock by a
// set time per frame, sets the listener (a line in the sound trace) and
// presents frames until the host ends the run.
#include "stand_in_game.h"

#include "engine/core/engine.h"
#include "engine/host.h"
#include "engine/sound/sound.h"

namespace velkor::test {

double g_stand_in_frame_seconds = 1.0 / 60.0;

}  // namespace velkor::test

void GameMain() {
  for (;;) {
    velkor::HostSleep(velkor::test::g_stand_in_frame_seconds);
    velkor::Sound::SetListener(velkor::Transform{});
    velkor::HostSwapBuffers();
  }
}
