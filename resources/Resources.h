#pragma once

// Registers the pictures and pages kept in the resource files. Call once
// before any window or tree helper is made.
void initResources();
