#pragma once
// How batchcast stops.  SIGINT, SIGTERM and SIGHUP request a stop: every
// running converter's process group gets SIGTERM at once (a second signal
// sends SIGKILL), and every step that takes time (unpacking, waiting,
// gzip) looks for the request between two pieces of its work and gives up
// by throwing Stopped, so that its temporaries and scratch directory are
// removed on the way out.  Once all is cleaned up, the program ends by the
// signal that stopped it, so that its parent sees that signal.
#include <sys/types.h>

#include <exception>

namespace radar::batch {

// Thrown by a step that gave up because a stop was requested.
class Stopped : public std::exception {
public:
    const char* what() const noexcept override { return "stopped by a signal"; }
};

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (a signal ignored at
// start-up, as under nohup, stays ignored, and the converters inherit that).
void install_stop_handlers();
bool stop_requested();
int stop_signal();  // the signal that requested the stop, or 0
// Throws Stopped when a stop has been requested.
void throw_if_stopped();
// Whether SIGHUP was ignored when the handlers were installed.
bool hangup_ignored();

// Sleeps up to `seconds`, waking early when a stop is requested.
void sleep_unless_stopped(double seconds);

// The running children (each the leader of its own process group), so that
// a stop reaches them.  register_child returns a slot for forget_child.
int register_child(pid_t pid);
void forget_child(int slot);

// When a stop was requested: ends the process by that signal with its
// default action (no handler runs any more).  Returns at once otherwise.
// Called last, once every worker is done and the output is flushed.
void end_by_stop_signal();

// A test seam: with BATCHCAST_PAUSE=POINT:FILE in the environment, the first
// time the run reaches pause_point(POINT) it creates FILE and waits there
// until a stop is requested, then goes on with its work (which must notice
// the stop by itself).  Lets a test signal the run at an exact point of its
// work instead of after a guessed time.
void pause_point(const char* point);

}  // namespace radar::batch
