#pragma once
// The floating helper: the draggable edge button that opens the user centre, and the owner of the
// online-time heartbeat. Main thread.

class DWOHelperBtn {
public:
    // Un-hide / hide the shared button, making it first when needed.
    static void show();
    static void hide();
    // Whether the shared button is hidden (true before it is first shown).
    static bool isHidden();
};
