// Where the tree's resources and the screen catalogue live for tests. Kept out of compile flags so
// that only one object holds the checkout's absolute paths and the others cache across checkouts.
#pragma once

namespace test {

const char* resourcesDir();  // the tree's resources/
const char* screensDir();    // the build's screens/
const char* scenariosDir();  // the simulator's scenario files (tools/operator-sim/scenarios)

}  // namespace test
