#pragma once

// Creates the six windows, hidden, in their fixed order, with their global
// instances; the login window is the application's main window.
namespace Program {
void createWindows();
void destroyWindows();
int run(int argc, char **argv);
}
