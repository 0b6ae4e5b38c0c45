/* Resource identifiers shared by the executable's resource script and the code that loads them. */
#pragma once

/* The application's icon: the first icon group, so also the one Explorer and the taskbar show. */
#define PNJ_ICON_APPLICATION 1
