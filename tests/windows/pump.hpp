#pragma once
// Runs the thread's message loop, as the shell's does, until `done` or a generous bound of rounds.
#include <windows.h>

template <class Predicate>
bool pump_messages_until(Predicate done, int rounds = 200) {
    for (int round = 0; round < rounds && !done(); ++round) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 25, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return done();
}
