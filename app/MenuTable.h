// The command menu as data: every item in display order with its caption, nesting,
// icon (list and index), shortcut label and click handler or the tool it chooses.
#pragma once

#include <QString>
#include <cstddef>

class TForm1;

enum MenuFlag : unsigned {
    MenuCheckable = 1,     // shows a check mark
    MenuPenWidth = 2,      // one of the exclusive pen widths
    MenuOwnsCheck = 4,     // the handler toggles the check mark itself
    MenuKeepsRollCall = 8, // a roll call under way goes on (choosing it again is ignored)
    MenuChecked = 16,      // checked at start
    MenuDisplaySize = 32,  // one of the exclusive display sizes
};

struct MenuEntry {
    const char *name;     // component name, also the action's object name
    const char *caption;  // "-" for a separator
    int depth;            // 0 top level, 1 inside the submenu opened by the last depth-0 item,
                          // 2 inside the one opened by the last depth-1 item
    int imageList;        // 2 or 4, 5 for the commands the program adds; 0 for no icon
    int imageIndex;       // -1 for no icon
    const char *shortcut; // "" for none; more keys after "; " act too, the first is shown
    void (TForm1::*handler)(); // null for no action, or for a row that chooses a tool
    unsigned flags = 0;        // MenuFlag bits
    // A row without a handler that chooses this tool code (0: none), as TForm1::chooseTool
    // does: a new tool needs a row here and no handler of its own.
    int tool = 0;
};

extern const MenuEntry kMenuTable[];
extern const std::size_t kMenuTableSize;

// The caption in the session's language (the table holds it in Chinese, marked for
// translation); "-" for a separator.
QString menuCaption(const MenuEntry &entry);
