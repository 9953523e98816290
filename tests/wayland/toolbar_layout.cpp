// Where the toolbar and its buttons are on a screen, from the program's own layout, for
// the desktop tests that touch them: "bar X Y W H", then "NAME CX CY" (the button's
// centre) for each name asked. usage: toolbar_layout WIDTH HEIGHT [NAME...]
#include "app/Toolbar.h"

#include <QRect>
#include <QSize>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: toolbar_layout WIDTH HEIGHT [NAME...]\n");
        return 2;
    }
    const QSize screen(std::atoi(argv[1]), std::atoi(argv[2]));
    const QRect bar = Toolbar::geometryFor(Toolbar::Right, screen, false);
    std::printf("bar %d %d %d %d\n", bar.x(), bar.y(), bar.width(), bar.height());
    for (int i = 3; i < argc; ++i) {
        const QRect b = Toolbar::buttonRectFor(argv[i], Toolbar::Right, screen);
        if (b.isEmpty()) {
            std::fprintf(stderr, "toolbar_layout: no button %s\n", argv[i]);
            return 1;
        }
        std::printf("%s %d %d\n", argv[i], b.center().x(), b.center().y());
    }
    return 0;
}
