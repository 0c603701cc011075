// The run driver: one backup run from start-up to exit.
#include <allegro.h>

#include "run/exit.h"
#include "run/startup.h"

int main(int argc, char** argv)
{
    start_up(argc, argv);
    exit_normally();
}
END_OF_MAIN()
