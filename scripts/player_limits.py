#!/usr/bin/env python3
"""Key-rate and reaction figures of games played within human limits.

  scripts/player_limits.py DIR SEED...

Reads DIR/seed_<n>.journal (its "key <frame> down <code> heard_until <sample>
present <sample>" lines, one per key press the player's key layer let through)
and DIR/seed_<n>.trace. Prints, over all games: the most presses in any 60
frames (one second), the mean press rate over play, the least and the median
lag of what the player had heard behind the present at each press, and, from
the trace, the delay from each new monster's first growl to the first press
of the next spin-and-shoot, for monsters that came while it was not spinning."""
import statistics
import sys

RATE = 44100
FPS = 60


def presses(journal):
    out = []
    for line in journal:
        parts = line.split()
        if len(parts) == 9 and parts[1] == "key" and parts[3] == "down":
            out.append((int(parts[2]), (int(parts[8]) - int(parts[6])) / RATE))
    return out


def most_in_a_second(frames):
    most, start = 0, 0
    for end in range(len(frames)):
        while frames[end] - frames[start] >= FPS:
            start += 1
        most = max(most, end - start + 1)
    return most


def new_monster_growls(trace):
    """Frames at which a growl starts more than a unit from every monster
    voice heard in the second before: a monster that was not there."""
    recent, out = [], []
    for line in trace:
        parts = line.split()
        if len(parts) < 7 or not parts[2].startswith("data/monster_0_") or "death" in parts[2]:
            continue
        frame, x, z = int(parts[0]), float(parts[4]), float(parts[6])
        recent = [r for r in recent if frame - r[0] <= FPS]
        if parts[1] == "play_at" and all((x - a) ** 2 + (z - b) ** 2 > 1.0 for _, a, b in recent):
            out.append(frame)
        recent.append((frame, x, z))
    return out


def sprays(journal):
    """(first press, last press) frames of each spin-and-shoot, from the lines
    that start and end one."""
    out, start, last, on = [], None, None, False
    for line in journal:
        if "growls near: spinning and shooting" in line:
            on, start = True, None
        elif "stopped shooting" in line and on:
            on = False
            if start is not None:
                out.append((start, last))
        parts = line.split()
        if len(parts) == 9 and parts[1] == "key":
            last = int(parts[2])
            if on and start is None:
                start = last
    if on and start is not None:
        out.append((start, last))
    return out


def main():
    folder, seeds = sys.argv[1], sys.argv[2:]
    most, downs, seconds, lags, reactions, games = 0, 0, 0.0, [], [], 0
    for seed in seeds:
        try:
            with open(f"{folder}/seed_{seed}.journal") as f:
                journal = f.read().splitlines()
            with open(f"{folder}/seed_{seed}.trace") as f:
                trace = f.read().splitlines()
        except OSError:
            continue
        keys = presses(journal)
        if not keys:
            continue
        games += 1
        frames = [k[0] for k in keys]
        most = max(most, most_in_a_second(frames))
        downs += len(frames)
        seconds += (frames[-1] - frames[0] + 1) / FPS
        lags += [k[1] for k in keys]
        spins = sprays(journal)
        for growl in new_monster_growls(trace):
            if any(a <= growl <= b for a, b in spins):
                continue  # already spinning
            after = [a for a, _ in spins if a >= growl]
            if after:
                reactions.append((after[0] - growl) / FPS)
    if not games:
        print("player_limits: no journal with key presses")
        return
    print(f"key presses: at most {most} in any second, {downs / seconds:.2f} a second on average ({games} games)")
    print(f"heard behind the present at each press: least {min(lags):.3f} s, median {statistics.median(lags):.3f} s")
    if reactions:
        print(f"new monster's first growl to the next spin and shoot: least {min(reactions):.2f} s, "
              f"median {statistics.median(reactions):.2f} s ({len(reactions)} monsters)")


if __name__ == "__main__":
    main()
