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
// Keeps the memory the program has touched instead of handing the top of
// the heap back after every free: the print's PDF writer takes and frees a
// compressor on every page, which otherwise the system faults in anew each
// time. Called first thing, before any allocation of note.
void keepHeap();
int run(int argc, char **argv);
}
