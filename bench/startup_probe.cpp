// The game's side of the start-up benchmark: the program's four windows created as at
// start-up, the main window shown. Prints "painted" at its first paint.
#include "first_paint.h"
#include "main_u.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    CreateForms();
    return runProbe(fmMain, argc, argv);
}
