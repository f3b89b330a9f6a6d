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
// also inside libX11 or the C library's allocator on the Unix side; the Unix
// exit that follows then waits for a display lock the stopped engine thread
// held (wine's server kills the process a second later: exit code 137) or
// trips over a half-done allocation (a crash). So before it ends the process,
// any thread but the engine thread asks the engine thread to rest at its next
// buffer swap, outside every GL and X call, and waits for that (at most the
// given time). No-op on the engine thread itself, and before it has a context.
void RestEngineThreadBeforeExit(DWORD milliseconds);
// Engine thread, at the start of each swap: rests for good once asked.
void RestHereIfAskedBeforeExit();
// Engine thread: rests for good now (the window is gone), and says so to a
// RestEngineThreadBeforeExit that may wait for it.
[[noreturn]] void RestForGood();

// Wine's own audio threads (winmm's, winepulse's timer) live while a waveOut
// device is open, and one stopped by the process's end inside its system call
// can crash it. So under wine the main thread, having asked the mixer to
// stop, waits (at most the given time) until the mixer thread has closed its
// device: the mixer calls WaveOutClosed after waveOutClose.
void WaveOutClosed();
void WaitForWaveOutClosed(DWORD milliseconds);

// Under wine a thread that is still ending (in the C library's clean-up of
// its thread) when the process ends can be caught there by the process's end
// and crash it (exit code 139; a core dump showed __libc_thread_freeres).
// So under wine the mixer thread, once its device is closed, rests for good
// instead of ending, and the process's end stops it in a plain wait; and
// before the process ends, the main thread gives a thread that has just ended
// (the logger's, joined a moment before) a short while to leave.
[[noreturn]] void RestThisThreadForGood();
void LetJustEndedThreadsLeave();

}  // namespace velkor
