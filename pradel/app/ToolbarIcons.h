#pragma once
// The pictures of the main toolbar's buttons (16 by 15 pixels) and the program's icon, drawn here.
#include <QIcon>

// The button picture of a toolbar command id; a null icon for an id without one.
QIcon ToolbarIcon(int id);
// The program's icon (title bars, About box).
QIcon PradelIcon();
