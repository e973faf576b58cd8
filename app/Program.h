#pragma once

class FolderLock;

// Creates the six windows, hidden, in their fixed order, with their global
// instances; the login window is the application's main window.
namespace Program {
void createWindows();
void destroyWindows();
// One running program per database: takes 'lock' on the current folder
// (and on the folder of the database a link there points to). When another
// running program holds it, tells the user and gives false.
bool claimFolder(FolderLock &lock);
int run(int argc, char **argv);
}
