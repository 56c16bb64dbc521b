#pragma once

// Names the program to the desktop by its menu entry's id, so that desktops match its windows
// to the entry, and gives every window the entry's icon. Call once the application exists.
void SetDesktopIdentity();
