#pragma once

// Makes the window's controls read right by screen readers: the main window as a window, the
// tool bar as a named tool bar, its separators as separators, and its buttons as buttons
// whose press action runs their command; a drop-down button also offers to show its menu,
// which is its child while open, with entries whose press action runs their command. Every
// action runs once the call has returned. Only the focused widget reports the focus. The
// editing area's text carries "invalid:spelling" on the words underlined as misspelt.
void InstallAccessibility();
