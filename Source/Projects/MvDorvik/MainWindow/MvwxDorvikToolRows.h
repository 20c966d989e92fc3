#pragma once

// The tool dialogs the main window's launcher opens: one registry row per dialog, with
// its menu command, tool-panel button and title key.
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRegistry.h"

// The rows of the tool dialogs that are built; each dialog family adds its own here.
const MvwxDorvikToolRow* MvwxDorvikToolRows(int* count);
// Registers every row (the program does so at start-up).
void MvwxRegisterDorvikTools();
