#!/usr/bin/env python3
"""Key-rate and reaction figures of games played within human limits.

  scripts/player_limits.py DIR SEED...

Reads DIR/seed_<n>.journal (its "key <frame> down <code> heard_until <sample>
present <sample>" lines, one per key press the player's key layer let through)
and DIR/seed_<n>.trace. Prints, over all games: the most presses in any 60
frames (one second), the mean press rate over play, the least and the median
lag of what the player had heard behind the present at each press, and, from
the trace, the delay from each new monster's first growl to the first shot
after it when the player was not already shooting."""
import statistics
import sys

RATE = 44100
FPS = 60


def presses(journal):
    out = []
    for line in journal:
        parts = line.split()
        if len(parts) == 8 and parts[1] == "key" and parts[3] == "down":
            out.append((int(parts[2]), (int(parts[7]) - int(parts[5])) / RATE))
    return out


def most_in_a_second(frames):
    most, start = 0, 0
    for end in range(len(frames)):
        while frames[end] - frames[start] >= FPS:
            start += 1
        most = max(most, end - start + 1)
    return most


def new_monster_growls(trace):
    """Frames at which a monster at a place not heard before starts to growl."""
    seen, out = [], []
    for line in trace:
        parts = line.split()
        if len(parts) < 7 or parts[1] != "play_at" or not parts[2].startswith("data/monster_0_") or "death" in parts[2]:
            continue
        x, z = float(parts[4]), float(parts[6])
        if all((x - a) ** 2 + (z - b) ** 2 > 1.0 for a, b in seen):
            out.append(int(parts[0]))
        seen.append((x, z))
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
        shots = [int(l.split()[0]) for l in trace if " play data/shot_" in l]
        for growl in new_monster_growls(trace):
            if any(growl - FPS <= s < growl for s in shots):
                continue  # already shooting
            after = [s for s in shots if s >= growl]
            if after:
                reactions.append((after[0] - growl) / FPS)
    if not games:
        print("player_limits: no journal with key presses")
        return
    print(f"key presses: at most {most} in any second, {downs / seconds:.2f} a second on average ({games} games)")
    print(f"heard behind the present at each press: least {min(lags):.3f} s, median {statistics.median(lags):.3f} s")
    if reactions:
        print(f"new monster's first growl to the first shot after it: least {min(reactions):.2f} s, "
              f"median {statistics.median(reactions):.2f} s ({len(reactions)} monsters)")


if __name__ == "__main__":
    main()
