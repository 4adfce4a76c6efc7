#ifndef VOSKAR_LOOP_H
#define VOSKAR_LOOP_H

#include <allegro.h>

#include "timer_flags.h"

// One pass of the fixed-rate loop that drives every screen: every owed tick is worked off, one
// frame is drawn, then the thread sleeps a millisecond at a time until a tick is owed again.
// The sleep is a parameter so that tests can stand in for the timer.
template <class Update, class Draw, class Sleep>
void run_pass(Update update, Draw draw, Sleep sleep)
{
    while (logic.load() > 0) {
        update();
        logic.fetch_sub(1);
    }
    draw();
    while (logic.load() == 0) sleep();
}

template <class Update, class Draw>
void run_pass(Update update, Draw draw)
{
    run_pass(update, draw, [] { rest(1); });
}

#endif
