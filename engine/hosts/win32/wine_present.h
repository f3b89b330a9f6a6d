// What the Win32 host does differently when the process runs under wine:
// where the engine thread presents its frames, and the start-up order of the
// GL set-up and the window messages.
#pragma once

#include <windows.h>

namespace velkor {

// True when ntdll is wine's (it exports wine_get_version).
bool RunningUnderWine();

// Under wine a GL picture drawn on a child window is kept in an off-screen X
// window and never reaches the screen (see docs/packaging.md), so the
// context is made current on the outer window as well, with the inner
// window's pixel format, and every frame goes to the outer window, which the
// inner one covers exactly. Returns that window's device context, or null
// (and logs why) when the outer window cannot take the context: the frames
// then stay on the inner window.
// Engine thread, once, after the context is current on the inner window.
HDC PresentOnOuterWindowUnderWine(HWND outer_window, HDC inner_dc, HGLRC context);

// Under wine the GL set-up and the main thread's first window messages share
// one X connection, and libX11 1.8 can deadlock there: a thread that waits
// for a reply under wine's XLockDisplay (around a request that may fail)
// while another thread, reading the replies, takes that request's error and
// waits for the same lock before handing it on (see docs/packaging.md). So
// the main thread lets the engine thread make its context current before it
// pumps any message: the engine thread calls GlSetUpDone once it has, the main
// thread waits in WaitForGlSetUp (at most the given time, then it goes on).
void GlSetUpDone();
void WaitForGlSetUp(DWORD milliseconds);

// Under wine, ending the process stops every other thread wherever it is,
// and three kinds of thread must not be caught that way:
// - The engine thread inside libX11 or the C library's allocator on the Unix
//   side: the Unix exit that follows then waits for a display lock it held
//   (wine's server kills the process a second later: exit code 137) or trips
//   over a half-done allocation (a crash). So the engine thread is asked to
//   rest at its next buffer swap, outside every GL and X call, and waited for
//   (at most 1 s). Not when the engine thread itself ends the process, nor
//   before it has a context.
// - Wine's own audio threads (winmm's, winepulse's timer), which live while a
//   waveOut device is open: one stopped inside its system call can crash the
//   process. So the mixer is asked to stop and waited for (at most 500 ms)
//   until it has closed its device.
// - A thread still ending, in the C library's clean-up of its thread (exit
//   code 139; a core dump showed __libc_thread_freeres). So the mixer thread
//   rests for good once its device is closed instead of ending, and the
//   logger's thread, joined by StopLogger, gets 50 ms to leave.
// BeforeProcessEndsUnderWine takes these steps in that order, stopping the
// mixer and the logger between them, on the thread that is about to end the
// process; with the logger stopped already, the mixer's closing line is not
// written. Stopping either again afterwards does nothing. Call it only under
// wine.
void BeforeProcessEndsUnderWine();
// Mixer thread, once its waveOut device is closed (only ever for the
// process's end): says so to BeforeProcessEndsUnderWine and, under wine,
// rests for good.
void AfterWaveOutClosed();

// Engine thread, at the start of each swap: rests for good once asked.
void RestHereIfAskedBeforeExit();
// Engine thread: rests for good now (the window is gone), and says so to a
// BeforeProcessEndsUnderWine that may wait for it.
[[noreturn]] void RestForGood();

}  // namespace velkor
