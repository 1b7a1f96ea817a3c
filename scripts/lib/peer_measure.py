#!/usr/bin/env python3
"""The measuring side of scripts/peer_compare.sh.

  peer_measure.py sample --pid P --server X --seconds N [--trace FILE]
      Samples one running program (and its children) and its X server for
      N seconds; prints "key value" lines: CPU overall and during
      transitions (shares of one core), peak memory (KiB).
  peer_measure.py trace FILE
      Reads the runtime's trace after its show: frames per second during
      transitions, the crossfades' durations, slide change latency, the
      longest user-interface stall; prints "key value" lines.
  peer_measure.py swaps FILE
      Frames per second from the swap counter's file.
  peer_measure.py report RESULTS SIZES
      The comparison: a table per screen size (medians over the runs) and
      every goal as a ratio, median and spread (min-max) over the runs.

RESULTS holds one "run<TAB>size<TAB>program<TAB>key<TAB>value" line per
figure. Only the standard library is used.
"""

import os
import re
import statistics
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")
INTERVAL = 0.05
# A peer without a trace is taken to be in a transition (a fade or a picture
# change) while it and its X server use this share of a core, averaged over
# five samples (a quarter of a second): between pictures they idle.
BUSY_SHARE = 0.15
FRAME_MS = 1000.0 / 60


def stat_fields(pid):
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    # The command name may hold spaces and brackets: fields start after the last ')'.
    return text[text.rindex(")") + 2:].split()


def cpu_ticks(pid, with_reaped=False):
    """utime + stime of every thread; with the reaped children's too."""
    try:
        fields = stat_fields(pid)
    except (OSError, ValueError):
        return None
    ticks = int(fields[11]) + int(fields[12])
    if with_reaped:
        ticks += int(fields[13]) + int(fields[14])
    return ticks


def descendants(root):
    parents = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                parents[int(name)] = int(stat_fields(name)[1])
            except (OSError, ValueError, IndexError):
                pass
    tree, grown = {root}, True
    while grown:
        grown = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grown = True
    return tree


def peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class TraceState:
    """Whether the runtime's transition runs, from its trace as it grows: a
    slide change starts one, "Transition presented" ends it."""

    def __init__(self, path):
        self.path, self.offset, self.running, self.started = path, 0, False, False
        self.ended = 0  # transitions that ended

    def poll(self):
        self.started = False
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                chunk = f.read()
        except OSError:
            return
        end = chunk.rfind(b"\n") + 1
        self.offset += end
        for line in chunk[:end].decode("utf-8", "replace").splitlines():
            if line.startswith("Slide timer fired at"):
                self.running = self.started = True
            elif line.startswith("Transition presented"):
                self.running = False
                self.ended += 1


def sample(pid, server, seconds, trace_path):
    trace = TraceState(trace_path) if trace_path else None
    tree, peaks = {pid}, {}
    samples = []  # (seconds, program ticks, server ticks, in transition)

    def program_ticks():
        total = 0
        for member in list(tree):
            ticks = cpu_ticks(member, with_reaped=member == pid)
            if ticks is not None:
                total += ticks
        return total

    def note_peaks():
        for member in tree:
            kib = peak_kib(member)
            if kib is not None:
                peaks[member] = max(peaks.get(member, 0), kib)

    start = time.monotonic()
    last_prog, last_server, last_time = program_ticks(), cpu_ticks(server) or 0, start
    was_running = False
    count = 0
    while time.monotonic() - start < seconds:
        time.sleep(INTERVAL)
        count += 1
        if count % 20 == 0:
            tree = descendants(pid)
        note_peaks()
        now = time.monotonic()
        prog, serv = program_ticks(), cpu_ticks(server) or last_server
        in_transition = None
        if trace:
            trace.poll()
            in_transition = was_running or trace.running or trace.started
            was_running = trace.running
        samples.append((now - last_time, prog - last_prog, serv - last_server, in_transition))
        last_prog, last_server, last_time = prog, serv, now
    note_peaks()

    if trace and not trace.ended:
        # A show of hard cuts: its slide changes start no transition.
        samples = [(s[0], s[1], s[2], False) for s in samples]
    if not trace:
        # The busy samples of a peer, smoothed over five.
        flags = []
        for i in range(len(samples)):
            window = samples[max(0, i - 2):i + 3]
            span = sum(s[0] for s in window)
            busy = sum(s[1] + s[2] for s in window) / TICKS
            flags.append(span > 0 and busy / span >= BUSY_SHARE)
        samples = [(s[0], s[1], s[2], f) for s, f in zip(samples, flags)]

    def shares(chosen):
        span = sum(s[0] for s in chosen)
        if span <= 0:
            return None, None, 0.0
        return (sum(s[1] for s in chosen) / TICKS / span, sum(s[2] for s in chosen) / TICKS / span, span)

    prog_all, server_all, span_all = shares(samples)
    prog_tr, server_tr, span_tr = shares([s for s in samples if s[3]])
    out = {"cpu": prog_all, "xcpu": server_all, "cpu_trans": prog_tr, "xcpu_trans": server_tr,
           "trans_seconds": span_tr, "seconds": span_all, "peak_kib": sum(peaks.values()) or None,
           "trans_source": "trace" if trace else "busy"}
    for key, value in out.items():
        print(key, "-" if value is None else (f"{value:.4f}" if isinstance(value, float) else value))


def read_trace(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        lines = []
    frames = ms = 0
    durations, latencies, stall = [], [], None
    due = None
    for line in lines:
        m = re.match(r"Transition presented (\d+) frames in (\d+) ms", line)
        if m:
            frames += int(m.group(1))
            ms += int(m.group(2))
            durations.append(int(m.group(2)))
            continue
        m = re.match(r"Slide timer set to (\d+) ms at (-?\d+) ms", line)
        if m:
            due = int(m.group(1)) + int(m.group(2))
            continue
        m = re.match(r"Slide timer fired at (-?\d+) ms", line)
        if m and due is not None:
            latencies.append(int(m.group(1)) - due)
            due = None
            continue
        m = re.match(r"Longest user-interface stall: (\d+) ms$", line)
        if m:
            stall = int(m.group(1))
    out = {"fps_trans": frames * 1000.0 / ms if ms else None,
           "fade_ms": statistics.median(durations) if durations else None,
           "fade_ms_max": max(durations) if durations else None,
           "latency_ms": max(latencies) if latencies else None,
           "stall_ms": stall, "transitions": len(durations)}
    for key, value in out.items():
        print(key, "-" if value is None else value)


def read_swaps(path):
    try:
        frames, first, last = (int(x) for x in open(path).read().split()[:3])
        print("fps_trans", f"{(frames - 1) * 1000.0 / (last - first):.1f}" if last > first else "-")
    except (OSError, ValueError):
        print("fps_trans -")


# --- the report ---------------------------------------------------------------

SHM, QT, CUTS, PQIV, FEH = "crossfade shm", "crossfade qt", "hard cuts", "pqiv --fade", "feh -D 3"
PROGRAMS = [SHM, QT, CUTS, "glslideshow", FEH, PQIV, "mpv"]
RUNTIME = [SHM, QT, CUTS]


def label(size):
    return {"1920x1080": "1080p", "3840x2160": "4K"}.get(size, size)


def both(cpu, xcpu):
    return None if cpu is None or xcpu is None else cpu + xcpu


def report(results_path, sizes):
    data = {}  # (run, size, program) -> {key: value}
    with open(results_path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 5:
                continue
            run, size, program, key, value = parts
            try:
                number = float(value)
            except ValueError:
                number = None
            data.setdefault((run, size, program), {})[key] = number
    runs = sorted({k[0] for k in data}, key=int)

    def value(run, size, program, key):
        figures = data.get((run, size, program), {})
        if key == "both":
            return both(figures.get("cpu"), figures.get("xcpu"))
        if key == "both_trans":
            return both(figures.get("cpu_trans"), figures.get("xcpu_trans"))
        return figures.get(key)

    def med(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else None

    def fmt(v, pattern="{:.1f}"):
        return "-" if v is None else pattern.format(v)

    for size in sizes:
        print(f"\n{label(size)} ({size}), medians over {len(runs)} run(s); CPU as % of one core")
        header = ("program", "CPU trans", "CPU all", "X trans", "X all", "prog+X trans", "prog+X all",
                  "peak MiB", "frames/s", "fade ms", "latency ms", "UI stall ms")
        print("| " + " | ".join(f"{h:<13}" if i == 0 else f"{h:>12}" for i, h in enumerate(header)) + " |")
        print("|" + "|".join("-" * (15 if i == 0 else 14) for i in range(len(header))) + "|")
        for program in PROGRAMS:
            if not any((r, size, program) in data for r in runs):
                continue
            m = {key: med(value(r, size, program, key) for r in runs)
                 for key in ("cpu_trans", "cpu", "xcpu_trans", "xcpu", "both_trans", "both", "peak_kib",
                             "fps_trans", "fade_ms", "latency_ms", "stall_ms")}
            pct = lambda v: fmt(None if v is None else 100 * v)
            cells = [pct(m["cpu_trans"]), pct(m["cpu"]), pct(m["xcpu_trans"]), pct(m["xcpu"]),
                     pct(m["both_trans"]), pct(m["both"]), fmt(None if m["peak_kib"] is None else m["peak_kib"] / 1024, "{:.0f}"),
                     fmt(m["fps_trans"]), fmt(m["fade_ms"], "{:.0f}"), fmt(m["latency_ms"], "{:.0f}"),
                     fmt(m["stall_ms"], "{:.0f}")]
            print(f"| {program:<13} | " + " | ".join(f"{c:>12}" for c in cells) + " |")
    print("\nCPU trans: the runtime's transitions from its trace; a peer's while it and its X server use 15 % of a core or more.")
    print("Latency: the slide timer's worst lateness in the run. Frames/s: the runtime's trace, glslideshow's swaps.")

    # Each goal: (name, its figure in one run, limit, at most?, the other
    # reading of the same comparison or None: over the whole show for a goal
    # during transitions, during transitions for a goal over the show). The
    # comparisons with pqiv are over the whole show: pqiv has no trace, and
    # with 2 s fades every 3 s it fades most of the time, so its "during
    # transitions" is most of its show while the runtime's is only its fades.
    goals = []

    def ratio(run, size, a, b, key):
        x, y = value(run, size, a, key), value(run, size, b, key)
        return None if x is None or y is None or y <= 0 else x / y

    def compare(name, size, a, b, key, limit, whole=None):
        goals.append((name, lambda r: ratio(r, size, a, b, key), limit, True,
                      (lambda r: ratio(r, size, a, b, whole)) if whole else None))

    def figure(name, size, program, key, limit, at_most):
        goals.append((name, lambda r: value(r, size, program, key), limit, at_most, None))

    for size in sizes:
        L = label(size)
        if size == "3840x2160":
            compare(f"{L} crossfade: program CPU during transitions, shm / qt", size, SHM, QT, "cpu_trans", 0.6, "cpu")
            compare(f"{L} crossfade show: program + X server, shm / pqiv", size, SHM, PQIV,
                    "both", 0.25, "both_trans")
        memory = {"3840x2160": 1.0, "1920x1080": 0.6}.get(size)
        if memory is not None:
            compare(f"{L} peak memory: hard cuts / feh", size, CUTS, FEH, "peak_kib", memory)
            compare(f"{L} peak memory: crossfade shm / feh", size, SHM, FEH, "peak_kib", memory)
        if size == "1920x1080":
            compare(f"{L} hard cuts: program CPU / feh's", size, CUTS, FEH, "cpu", 0.6)
            compare(f"{L} crossfade show: program + X server, shm / pqiv", size, SHM, PQIV,
                    "both", 0.15, "both_trans")
        for program in (SHM, QT):
            figure(f"{L} {program}: frames per second during transitions", size, program, "fps_trans", 55, False)
            figure(f"{L} {program}: longest crossfade (ms, 2000 asked)", size, program, "fade_ms_max", 2100, True)
        for program in RUNTIME:
            figure(f"{L} {program}: slide change latency (ms, one frame {FRAME_MS:.1f})", size, program,
                   "latency_ms", FRAME_MS, True)
            figure(f"{L} {program}: longest user-interface stall (ms)", size, program, "stall_ms", 20, True)

    def spread(fn, digits):
        figures = [v for v in (fn(r) for r in runs) if v is not None]
        if not figures:
            return None, ""
        middle = statistics.median(figures)
        return middle, f"{digits.format(middle)} ({digits.format(min(figures))}–{digits.format(max(figures))})"

    print(f"\nGoals (median, min–max over {len(runs)} run(s)):")
    verdicts = []
    for name, fn, limit, at_most, whole in goals:
        digits = "{:.2f}" if abs(limit) < 10 else "{:.1f}" if abs(limit) < 100 else "{:.0f}"
        sign = "≤" if at_most else "≥"
        middle, text = spread(fn, digits)
        if middle is None:
            verdicts.append((name, "not measured"))
            print(f"- {name}: not measured, goal {sign} {digits.format(limit)}")
            continue
        verdict = "met" if (middle <= limit if at_most else middle >= limit) else "missed"
        verdicts.append((name, verdict))
        extra = ""
        if whole:
            _, whole_text = spread(whole, digits)
            other = "during transitions" if "show:" in name else "over the whole show"
            extra = f" ({other}: {whole_text or '-'})"
        print(f"- {name} = {text}, goal {sign} {digits.format(limit)}: {verdict}{extra}")
    print("\nSummary:")
    for name, verdict in verdicts:
        print(f"{verdict.upper():>12}  {name}")


def main(argv):
    if len(argv) >= 2 and argv[1] == "sample":
        args = dict(zip(argv[2::2], argv[3::2]))
        sample(int(args["--pid"]), int(args["--server"]), float(args["--seconds"]), args.get("--trace"))
    elif len(argv) == 3 and argv[1] == "trace":
        read_trace(argv[2])
    elif len(argv) == 3 and argv[1] == "swaps":
        read_swaps(argv[2])
    elif len(argv) == 4 and argv[1] == "report":
        report(argv[2], argv[3].split(","))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
